"""The real encoder and a real assembler: the include file holds exactly the
symbols that the encoder's own listing shows, and gpasm turns the firmware
texts of the README and the manual page, with that file beside them, into
the EEPROM bytes those symbols make, 8 per byte, MSB first, and code in
program memory. Runs without a terminal (the program's plain-line mode)."""

import shutil
import subprocess
import unittest
from pathlib import Path

from harness import (EARLIER_INCLUDE, ERROR_OUTPUT, INCLUDE, LISTING, E2ECase, include_bytes,
                     listing_symbols, manual_page_firmware, manual_page_text, mentions_count,
                     readme_snippets, require_posix, require_tool)

# raw message, given as the command tail (True) or on standard input (False)
# The message as given, on the command line or typed; what the encoder gets
# and the include file's header names.
MESSAGES = [
    ("CQ K1ABC FN42", True, "CQ K1ABC FN42"),          # standard messages
    ("K1ABC W9XYZ RR73", True, "K1ABC W9XYZ RR73"),
    ("K1ABC W9XYZ -15", True, "K1ABC W9XYZ -15"),      # more than 13: "K1ABC W9XYZ -"
    ("W9XYZ K1ABC EN37", False, "W9XYZ K1ABC EN37"),
    ("HELLO WORLD", True, "HELLO WORLD"),              # free text
    ("123 456+7-8.", True, "123 456+7-8."),            # digits and punctuation
    ("?/+-.", False, "?/+-."),
    ("cq dx test 123", False, "CQ DX TEST 123"),       # lower case
    ("tnx 73 gl", True, "TNX 73 GL"),
    ("A B C", True, "A B C"),                          # blanks inside, leading and trailing
    ("  HELLO  ", False, "  HELLO  "),
    ("   ", True, "   "),                              # blanks only: not the default
    ("", False, "MSK144 TEST  "),                      # Enter alone: the default
    ("MSK144 TEST  ", True, "MSK144 TEST  "),
]

# Messages the encoder cannot turn into 144 symbols of 0 and 1.
UNENCODABLE = ["<K1A W9X> 73", "@1000", "<K1AB W9XY> R"]

class RealEncoder(E2ECase):

    def setUp(self):
        self.encoder = require_tool(self, "msk144code")
        self.gpasm = require_tool(self, "gpasm")
        require_posix(self)

    def new_case(self):
        case = super().new_case()
        case.path.append(str(Path(self.encoder).parent))
        return case

    def own_listing(self, argument):
        return subprocess.run([self.encoder, argument], stdout=subprocess.PIPE,
                              check=True, timeout=60).stdout

    def test_messages(self):
        # The firmware that includes the file: the README's one asm block and
        # the manual page's example.
        require_tool(self, "man")
        [readme_snippet] = readme_snippets()
        firmware = {"readme.asm": readme_snippet,
                    "manual.asm": manual_page_firmware(manual_page_text())}
        for raw, as_tail, message in MESSAGES:
            with self.subTest(raw=raw, tail=as_tail):
                symbols = listing_symbols(self.own_listing(message))
                self.assertIsNotNone(symbols)
                self.assertRegex(symbols, r"^[01]{144}$")
                self.assertIn("1", symbols)

                case = self.new_case()
                if as_tail:
                    code = case.run_plain([raw])
                else:
                    code = case.run_plain(stdin=raw.encode() + b"\n")
                self.assertEqual(code, 0, case.stdout + case.stderr)
                self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))
                self.assertIsNone(case.get(LISTING))

                for name, text in firmware.items():
                    (case.work / name).write_text(text)
                    self.assert_firmware(*self.assemble(self.gpasm, case.work, name), symbols)

    def test_unencodable_messages(self):
        for raw in UNENCODABLE:
            with self.subTest(raw):
                case = self.new_case()
                self.assertEqual(case.run_plain([raw]), 1, case.stdout)
                self.assertIsNone(case.get(INCLUDE))
                kept = case.get(LISTING)
                self.assertIsNotNone(kept, "the listing was not kept")
                count = len(listing_symbols(kept))
                # The failure on standard error, naming the encoder that ran.
                out, err = case.stdout.decode("latin-1"), case.stderr.decode("latin-1")
                self.assertTrue(mentions_count(err, count), err)
                self.assertIn(shutil.which("msk144code"), err)
                self.assertNotIn("Symbols stored in", out + err)

    def test_a_text_msk144code_stops_on_keeps_its_backtrace_off_the_screen(self):
        # Its Fortran runtime stops it with a backtrace on standard error and
        # exit status 2: the reason quotes the runtime's error, and the whole
        # backtrace is kept beside the listing.
        for raw in ["K1A W9X +333", "CQ ?427 A61A"]:
            with self.subTest(raw):
                case = self.new_case()
                case.put(INCLUDE, EARLIER_INCLUDE)
                self.assertEqual(case.run_plain([raw]), 1, case.shown())
                shown = case.shown()
                self.assertRegex(shown, r'The encoder said "Fortran runtime error: [^"]+"\n')
                self.assertIn("(exit status 2) is kept in MSK144TEMP.TXT, its error output in "
                              f"{ERROR_OUTPUT}", shown)
                for part in ("At line", "Backtrace", "???"):
                    self.assertNotIn(part, shown)
                said = case.get(ERROR_OUTPUT).decode("latin-1")
                self.assertIn("Error termination. Backtrace:", said)
                self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)

    def test_texts_msk144code_has_no_defined_answer_for_get_the_built_in_one_every_run(self):
        # Checked by the built-in encoder (not forced), msk144code's answer
        # for such a text is never taken: each run writes what a forced
        # built-in run writes, or ends as it ends, and says so.
        undefined = "msk144code's answer for this text is not defined"
        for raw in ["K1A/P W9XY Z", "K1A W9X R AA", " T9Q D7MU R 1", "@1000"]:
            with self.subTest(raw):
                reference = self.new_case()
                reference.env["SYMPACKER_ENCODER"] = "builtin"
                want_code = reference.run_plain([raw])
                want = reference.get(INCLUDE)
                for _ in range(3):
                    case = self.new_case()
                    del case.env["SYMPACKER_ENCODER"]
                    case.put(INCLUDE, EARLIER_INCLUDE)
                    self.assertEqual(case.run_plain([raw]), want_code, case.shown())
                    if want_code == 0:
                        self.assertEqual(case.get(INCLUDE), want)
                        self.assertIn(undefined, case.stderr.decode("latin-1"))
                    else:
                        self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)
                        self.assertIn("The built-in encoder cannot send this message",
                                      case.shown())
                    self.assertIsNone(case.get(LISTING))
                    self.assertNotIn("Fortran", case.shown())


if __name__ == "__main__":
    unittest.main()
