"""The POSIX and the Windows build give the same include file, byte for byte,
for the same message. The POSIX build runs the real encoder (msk144code);
there is no Windows build of the encoder here, so the Windows build gets the
listing that the real encoder printed, from the Windows fake encoder, with
the CR LF line ends of the encoder's Windows build.

Both programs run without a terminal. Environment (set by CTest):
SYMPACKER_POSIX_BIN, and those of test_windows_rules.
"""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from test_windows_rules import WindowsCase, include_bytes, listing_symbols, windows_path

POSIX_BIN = os.environ.get("SYMPACKER_POSIX_BIN", "")

# The message on the command line, and what both builds send.
MESSAGES = [
    ("CQ K1ABC FN42", "CQ K1ABC FN42"),
    ("K1ABC W9XYZ -15", "K1ABC W9XYZ -15"),   # longer than free text carries: whole
    ("CQ KA1ABC FN42", "CQ KA1ABC FN42"),
    ("<PA3XYZ/P> <DL1ABC> 570012 JO62QM    EXTRA",
     "<PA3XYZ/P> <DL1ABC> 570012 JO62QM    "),  # cut to 37
    ("HELLO WORLD THIS IS", "HELLO WORLD THIS IS"),  # free text: its first 13
    ("tnx 73 gl", "TNX 73 GL"),         # lower case
    ("A B C", "A B C"),                 # blanks inside
    ("123 456+7-8.", "123 456+7-8."),
]


class SameIncludeFile(unittest.TestCase):
    def setUp(self):
        in_ci = os.environ.get("CI", "").lower() == "true"
        self.encoder = shutil.which("msk144code")
        missing = [what for what, ok in (("the POSIX build " + POSIX_BIN,
                                          POSIX_BIN and Path(POSIX_BIN).is_file()),
                                         ("msk144code", self.encoder)) if not ok]
        if missing:
            if in_ci:
                self.fail(f"needed and missing: {', '.join(missing)}")
            self.skipTest(f"missing: {', '.join(missing)}")

    def posix_include(self, message):
        work = Path(tempfile.mkdtemp(prefix="sympacker-same-"))
        self.addCleanup(shutil.rmtree, work, True)
        env = {k: v for k, v in os.environ.items() if not k.startswith("SYMPACKER_")}
        env["PATH"] = str(Path(self.encoder).parent)
        args = [POSIX_BIN, message] if message.strip() else [POSIX_BIN]
        proc = subprocess.run(args, cwd=work, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=60, start_new_session=True)
        self.assertEqual(proc.returncode, 0, proc.stdout.decode("latin-1"))
        return (work / "MSK144SYMBS.INC").read_bytes()

    def test_posix_and_windows_agree(self):
        for message, sent in MESSAGES:
            with self.subTest(message=message):
                listing = subprocess.run([self.encoder, sent],
                                         stdout=subprocess.PIPE, timeout=60, check=True).stdout
                posix = self.posix_include(message)

                case = WindowsCase(self)
                fixture = case.root / "listing.txt"
                fixture.write_bytes(listing)
                case.env["SYMPACKER_FAKE_LISTING"] = windows_path(fixture)
                code = case.run("sympacker.exe " + message)
                self.assertEqual(code, 0, case.output)
                windows = case.include()

                self.assertEqual(windows, posix)
                self.assertEqual(posix, include_bytes(sent, listing_symbols(listing)))


if __name__ == "__main__":
    unittest.main()
