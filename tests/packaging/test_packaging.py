"""Installing and packaging, from the build tree the tests run in (nothing is
built again): cmake --install into a temporary prefix, the manual page as
man renders it, the .deb (contents, fields, dpkg -i) or the Windows .zip.

  SYMPACKER_BUILD_DIR   the build tree
  SYMPACKER_VERSION     the project's version, which every place must show
  SYMPACKER_PACKAGE     deb or zip
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile
from pathlib import Path

BUILD = Path(os.environ.get("SYMPACKER_BUILD_DIR", Path(__file__).resolve().parents[2] / "build"))
VERSION = os.environ.get("SYMPACKER_VERSION", "")
KIND = os.environ.get("SYMPACKER_PACKAGE", "deb")


def in_ci():
    return os.environ.get("CI", "").lower() == "true"


def run(*args, **options):
    return subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=300, **options)


class Packaging(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.assertTrue(VERSION, "SYMPACKER_VERSION is not set")
        self.temp = Path(tempfile.mkdtemp(prefix="sympacker-package-"))
        self.addCleanup(shutil.rmtree, self.temp, True)
        # Whatever a program run here writes lands in the test's own directory.
        self.addCleanup(os.chdir, os.getcwd())
        os.chdir(self.temp)

    def package(self, generator):
        done = run("cpack", "-G", generator, "--config", str(BUILD / "CPackConfig.cmake"),
                   "-B", str(self.temp / "out"))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        found = [p for p in (self.temp / "out").iterdir() if p.suffix == "." + generator.lower()]
        self.assertEqual(len(found), 1, list((self.temp / "out").iterdir()))
        return found[0]

    @unittest.skipUnless(KIND == "deb", "the POSIX build's")
    def test_install_into_a_prefix(self):
        prefix = self.temp / "prefix"
        done = run("cmake", "--install", str(BUILD), "--prefix", str(prefix))
        self.assertEqual(done.returncode, 0, done.stderr)
        program = prefix / "bin" / "sympacker"
        page = prefix / "share" / "man" / "man1" / "sympacker.1"
        self.assertTrue(os.access(program, os.X_OK))
        self.assertEqual(run(str(program), "--version").stdout, f"sympacker {VERSION}\n")
        # The page renders without a warning, and says what a user looks up.
        groff = run("groff", "-man", "-ww", "-z", str(page))
        self.assertEqual((groff.returncode, groff.stderr), (0, ""))
        shown = run("man", "-l", "-P", "cat", str(page),
                    env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0"))
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertEqual(shown.stderr, "")
        text = re.sub(".\b", "", shown.stdout)  # no overstruck bold
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "SCREENS", "FILES", "ENCODER",
                        "ENVIRONMENT", "EXIT STATUS", "EXAMPLE"):
            self.assertIn("\n" + heading, text)
        for word in ("MSK144SYMBS.INC", "MSK144TEMP.TXT", "msk144code", "SYMPACKER_ENCODER",
                     "NO_COLOR", "TERM", "gpasm", "130", f"sympacker {VERSION}"):
            self.assertIn(word, text)

    @unittest.skipUnless(KIND == "deb", "the POSIX build's")
    def test_debian_package(self):
        deb = self.package("DEB")
        listing = run("dpkg-deb", "-c", str(deb))
        self.assertEqual(listing.returncode, 0, listing.stderr)
        paths = [line.split()[-1] for line in listing.stdout.splitlines()]
        self.assertIn("./usr/bin/sympacker", paths)
        self.assertIn("./usr/share/man/man1/sympacker.1", paths)
        fields = {}
        for name in ("Package", "Version", "Depends", "Recommends", "Suggests"):
            fields[name] = run("dpkg-deb", "-f", str(deb), name).stdout.strip()
        self.assertEqual(fields, {"Package": "sympacker", "Version": VERSION, "Depends": "libc6",
                                  "Recommends": "wsjtx", "Suggests": "gputils"})
        if os.geteuid() != 0:
            if in_ci():
                self.fail("dpkg -i needs root in CI")
            self.skipTest("dpkg -i needs root")
        was_installed = run("dpkg-query", "-W", "-f=${Status}", "sympacker").stdout
        installed = run("dpkg", "-i", str(deb))
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        try:
            self.assertEqual(run("/usr/bin/sympacker", "--version").stdout,
                             f"sympacker {VERSION}\n")
            self.assertTrue(Path("/usr/share/man/man1/sympacker.1").is_file())
        finally:
            if "installed" not in was_installed:
                run("dpkg", "-r", "sympacker")

    @unittest.skipUnless(KIND == "zip", "the Windows build's")
    def test_windows_zip(self):
        archive = self.package("ZIP")
        with zipfile.ZipFile(archive) as z:
            self.assertEqual(sorted(z.namelist()), ["README.txt", "sympacker.exe"])
            readme = z.read("README.txt").decode()
            self.assertIn(f"sympacker {VERSION}", readme)
            self.assertTrue(z.read("sympacker.exe").startswith(b"MZ"))
        self.assertIn(VERSION, archive.name)


if __name__ == "__main__":
    unittest.main()
