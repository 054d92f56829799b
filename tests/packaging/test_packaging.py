"""Installing and packaging, from the build tree the tests run in (nothing is
built again): cmake --install into a temporary prefix, the manual page as
man renders it and the names it gives against the program's, the .deb
(contents, fields, lintian, dpkg -i) or the Windows .zip. And ./run.sh in a
copy of the sources, which builds the program alone, without GoogleTest.

  SYMPACKER_BUILD_DIR   the build tree
  SYMPACKER_VERSION     the project's version, which every place must show
  SYMPACKER_PACKAGE     deb or zip
  SYMPACKER_MAINTAINER  the packages' maintainer the build was configured with
  SYMPACKER_STATIC      ON where the program is linked statically
"""

import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

# The end-to-end suites' rule for a tool a case needs.
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from harness import require_tool  # noqa: E402

BUILD = Path(os.environ.get("SYMPACKER_BUILD_DIR", Path(__file__).resolve().parents[2] / "build"))
VERSION = os.environ.get("SYMPACKER_VERSION", "")
KIND = os.environ.get("SYMPACKER_PACKAGE", "deb")
MAINTAINER = os.environ.get("SYMPACKER_MAINTAINER", "")
STATIC = os.environ.get("SYMPACKER_STATIC", "OFF") == "ON"
ROOT = Path(__file__).resolve().parents[2]
LICENSE = ROOT / "LICENSE"


def run(*args, **options):
    return subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=300, **options)


def roff_sections(source):
    """Section name to its roff text."""
    parts = re.split(r"^\.SH (.+)\n", source, flags=re.M)
    return {name.strip('"'): text for name, text in zip(parts[1::2], parts[2::2])}


def roff_tags(text):
    """The bold tags of the .TP paragraphs, as shown."""
    return [unroff(tag) for tag in re.findall(r"^\.TP\n\.B (.+)$", text, re.M)]


def unroff(text):
    return text.replace("\\-", "-").replace('"', "")


def usage_names(usage, heading):
    """The names of a list in the usage text, each with its line: the first
    word of each line indented by two blanks after the line that starts
    with heading (lines indented further go on the line before)."""
    block = re.search(rf"^{heading}[^\n]*:\n((?:  .*\n?)*)", usage, re.M)
    assert block, f"no {heading!r} list in the usage text"
    return {line.split()[0]: line for line in block.group(1).splitlines()
            if re.match(r"  \S", line)}


def options_in(text):
    return set(re.findall(r"(?<![\w-])(--?[a-z][a-z-]*|/\?)", text))


def debian_licence(copyright_text):
    """The licence text of a machine-readable copyright file's License
    paragraph, as plain lines."""
    paragraph = re.search(r"^License: Expat\n((?: .*\n?)*)", copyright_text, re.M)
    assert paragraph, copyright_text
    return "".join("\n" if line == " ." else line[1:] + "\n"
                   for line in paragraph.group(1).splitlines())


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
        page = prefix / "share" / "man" / "man1" / "sympacker.1.gz"
        docs = prefix / "share" / "doc" / "sympacker"
        self.assertTrue(os.access(program, os.X_OK))
        self.assertEqual(run(str(program), "--version", cwd=self.temp).stdout,
                         f"sympacker {VERSION}\n")
        for name in ("copyright", "changelog.gz", "examples/beacon.asm", "examples/README.md"):
            self.assertTrue((docs / name).is_file(), name)
        # The page renders without a warning, and says what a user looks up.
        (self.temp / "sympacker.1").write_bytes(gzip.decompress(page.read_bytes()))
        groff = run("groff", "-man", "-ww", "-z", str(self.temp / "sympacker.1"))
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
    def test_manual_page_names_what_the_program_has(self):
        """Options, files, environment variables and exit statuses: the
        page's against the usage text the program prints, and each file and
        variable it names against the strings of the program itself."""
        program = BUILD / "sympacker"
        usage = run(str(program), "--help", cwd=self.temp).stdout
        binary = program.read_bytes()
        source = (BUILD / "sympacker.1").read_text()
        sections = roff_sections(source)

        # The usage text's synopsis: from "Usage:" to the first empty line.
        usage_synopsis = re.search(r"^Usage:.*?(?=\n\n)", usage, re.M | re.S)
        self.assertIsNotNone(usage_synopsis, usage)
        self.assertEqual(options_in(unroff(sections["SYNOPSIS"])),
                         options_in(usage_synopsis.group(0)))

        files = set(roff_tags(sections["FILES"]))
        self.assertEqual(files, set(usage_names(usage, "Files")))
        for name in set(re.findall(r"\bMSK144\w*\.[A-Z]{3}\b", source)) | files:
            self.assertIn(name.encode() + b"\0", binary, f"{name}: not a name the program has")

        variables = set(roff_tags(sections["ENVIRONMENT"]))
        posix_variables = {name for name, line in usage_names(usage, "Environment").items()
                           if "(Windows)" not in line}
        self.assertLessEqual(posix_variables, variables)
        for name in variables:
            self.assertIn(name.encode() + b"\0", binary, f"{name}: the program reads no such variable")

        self.assertEqual(set(roff_tags(sections["EXIT STATUS"])),
                         set(usage_names(usage, "Exit codes")))

    @unittest.skipUnless(KIND == "deb", "the POSIX build's")
    def test_debian_package(self):
        deb = self.package("DEB")
        listing = run("dpkg-deb", "-c", str(deb))
        self.assertEqual(listing.returncode, 0, listing.stderr)
        paths = [line.split()[-1] for line in listing.stdout.splitlines()]
        for path in ("./usr/bin/sympacker", "./usr/share/man/man1/sympacker.1.gz",
                     "./usr/share/doc/sympacker/copyright",
                     "./usr/share/doc/sympacker/changelog.gz",
                     "./usr/share/doc/sympacker/examples/beacon.asm"):
            self.assertIn(path, paths)
        fields = {}
        for name in ("Package", "Version", "Maintainer", "Recommends", "Suggests"):
            fields[name] = run("dpkg-deb", "-f", str(deb), name).stdout.strip()
        self.assertEqual(fields, {"Package": "sympacker", "Version": VERSION,
                                  "Maintainer": MAINTAINER, "Recommends": "wsjtx",
                                  "Suggests": "gputils"})
        description = run("dpkg-deb", "-f", str(deb), "Description").stdout.splitlines()
        self.assertGreater(len(description), 2, "no extended description")
        if STATIC:
            # A static program needs no other package.
            self.assertEqual(run("dpkg-deb", "-f", str(deb), "Depends").stdout.strip(), "")

        unpacked = self.temp / "unpacked"
        self.assertEqual(run("dpkg-deb", "-x", str(deb), str(unpacked)).returncode, 0)
        docs = unpacked / "usr" / "share" / "doc" / "sympacker"
        # The copyright file carries the licence's own holder and notice.
        copyright_text = (docs / "copyright").read_text()
        licence = LICENSE.read_text()
        holder = re.search(r"^Copyright \(c\) (.+)$", licence, re.M).group(1)
        self.assertRegex(copyright_text, rf"(?m)^Copyright: {re.escape(holder)}$")
        self.assertEqual(debian_licence(copyright_text),
                         licence[licence.index("Permission"):].rstrip("\n") + "\n")
        changelog = gzip.decompress((docs / "changelog.gz").read_bytes()).decode()
        self.assertTrue(changelog.startswith(f"sympacker ({VERSION}) "), changelog)

        if STATIC:
            # Debian's own checks: not one error or warning.
            lintian = require_tool(self, "lintian")
            checked = run(lintian, "--fail-on", "error,warning", str(deb))
            complaints = [line for line in checked.stdout.splitlines()
                          if re.match(r"[EW]: ", line)]
            self.assertEqual((checked.returncode, complaints), (0, []),
                             checked.stdout + checked.stderr)

        # dpkg -i into a root of its own: the machine's packages, its dpkg
        # lock and /usr stay untouched, and no root is needed. That root holds
        # no other package, so a dynamic build's libraries are taken as there.
        root = self.temp / "root"
        admin = root / "var" / "lib" / "dpkg"
        for sub in ("info", "updates", "triggers"):
            (admin / sub).mkdir(parents=True)
        for name in ("status", "available"):
            (admin / name).touch()
        installed = run("dpkg", "--root", str(root), "--log", str(self.temp / "dpkg.log"),
                        "--force-not-root", *([] if STATIC else ["--force-depends"]),
                        "-i", str(deb))
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        status = run("dpkg", "--root", str(root), "-s", "sympacker").stdout
        self.assertIn("Status: install ok installed", status)
        self.assertEqual(run(str(root / "usr/bin/sympacker"), "--version", cwd=self.temp).stdout,
                         f"sympacker {VERSION}\n")
        self.assertTrue((root / "usr/share/man/man1/sympacker.1.gz").is_file())

    @unittest.skipUnless(KIND == "zip", "the Windows build's")
    def test_windows_zip(self):
        archive = self.package("ZIP")
        with zipfile.ZipFile(archive) as z:
            self.assertEqual(sorted(z.namelist()),
                             ["LICENSE.txt", "README.txt", "THIRD-PARTY.txt", "sympacker.exe"])
            readme = z.read("README.txt").decode()
            self.assertIn(f"sympacker {VERSION}", readme)
            self.assertTrue(z.read("sympacker.exe").startswith(b"MZ"))
            # The licence, with the line ends of Windows.
            self.assertEqual(z.read("LICENSE.txt"),
                             LICENSE.read_bytes().replace(b"\n", b"\r\n"))
            # The licences of the code it carries from others, whole.
            third_party = z.read("THIRD-PARTY.txt")
            for licence in ("dr_wav/LICENSE", "speexdsp/COPYING"):
                text = (LICENSE.parent / "third_party" / licence).read_bytes()
                self.assertIn(text.strip().replace(b"\n", b"\r\n"), third_party)
        self.assertIn(VERSION, archive.name)


class RunScript(unittest.TestCase):
    """./run.sh in a copy of the sources, as a newcomer runs it: only the
    program is configured and built, so a machine without GoogleTest (or
    Python) builds it; the build shows its progress on standard error; the
    program runs in the caller's directory; a second run builds nothing."""

    # A configure that looks for GoogleTest or Python fails with these set:
    # what a machine without them would do.
    WITHOUT_TEST_PACKAGES = ("CMAKE_DISABLE_FIND_PACKAGE_GTest:BOOL=ON\n"
                             "CMAKE_DISABLE_FIND_PACKAGE_Python3:BOOL=ON\n")

    def setUp(self):
        if KIND != "deb":
            self.skipTest("the POSIX build's")
        self.temp = Path(tempfile.mkdtemp(prefix="sympacker-run-"))
        self.addCleanup(shutil.rmtree, self.temp, True)
        self.sources = self.temp / "sources"
        shutil.copytree(ROOT, self.sources, symlinks=True,
                        ignore=lambda folder, names: [
                            n for n in names if Path(folder) == ROOT
                            and (n.startswith("build") or n == ".git")])

    def without_test_packages(self):
        """A build tree of the copy whose configure cannot find them."""
        build = self.sources / "build"
        shutil.rmtree(build, True)
        build.mkdir()
        (build / "CMakeCache.txt").write_text(self.WITHOUT_TEST_PACKAGES)

    def test_the_stand_in_for_a_bare_machine_stops_the_test_build(self):
        self.without_test_packages()
        configured = run("cmake", "--preset", "default", cwd=self.sources)
        self.assertNotEqual(configured.returncode, 0, configured.stdout)
        self.assertIn("GTest", configured.stderr)

    def test_run_builds_the_program_alone_and_runs_it_here(self):
        self.without_test_packages()
        work = self.temp / "work"
        work.mkdir()
        script = str(self.sources / "run.sh")
        first = run(script, "CQ", "K1ABC", "FN42", cwd=work)
        self.assertEqual(first.returncode, 0, first.stdout + first.stderr)
        # CMake's and ninja's own progress, on standard error only.
        self.assertIn("-- Build files have been written to", first.stderr)
        self.assertRegex(first.stderr, r"\[\d+/\d+\] Linking CXX executable sympacker")
        self.assertNotIn("Build files", first.stdout)
        self.assertIn("Symbols stored in MSK144SYMBS.INC", first.stdout)
        include = (work / "MSK144SYMBS.INC").read_text()
        self.assertIn("Message   CQ K1ABC FN42", include)
        self.assertEqual(len(re.findall(r"b'[01]{8}'", include)), 18)
        built = self.sources / "build"
        self.assertEqual([p.name for p in built.glob("tests")], [], "the tests were configured")
        self.assertNotRegex((built / "CMakeCache.txt").read_text(), r"(?m)^GTest_DIR")

        # The second run: no configure, nothing to build.
        second = run(script, "--version", cwd=work)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertEqual(second.stdout, f"sympacker {VERSION}\n")
        self.assertNotIn("Configuring", second.stderr)
        self.assertIn("no work to do", second.stderr)

    def test_without_root_or_sudo_it_names_the_line_to_run_as_root(self):
        # A machine where the build tools are missing, for a user without
        # sudo or whom sudo refuses: nothing is tried past that, and the
        # one line that root runs is given.
        tools = self.temp / "tools"
        tools.mkdir()
        for name in ("bash", "dirname", "grep", "id"):
            os.symlink(shutil.which(name), tools / name)
        log = self.temp / "apt-get.log"
        fakes = {"dpkg-query": "exit 1",  # nothing is installed
                 "apt-get": f'echo "$@" >> {log}; exit 100'}
        for name, body in fakes.items():
            (tools / name).write_text(f"#!/bin/sh\n{body}\n")
            (tools / name).chmod(0o755)
        as_user = []
        if os.geteuid() == 0:
            as_user = [require_tool(self, "setpriv"), "--reuid=65534", "--regid=65534",
                       "--clear-groups", "--"]
            os.chmod(self.temp, 0o755)
            os.chmod(tools, 0o755)
        work = self.temp / "work"
        work.mkdir(mode=0o777)
        os.chmod(work, 0o777)
        for sudo in ("no sudo", "a sudo that refuses"):
            with self.subTest(sudo):
                if sudo == "a sudo that refuses":
                    refusing = tools / "sudo"
                    refusing.write_text("#!/bin/sh\necho 'not in the sudoers file' >&2\nexit 1\n")
                    refusing.chmod(0o755)
                done = run(*as_user, str(self.sources / "run.sh"), "CQ", cwd=work,
                           env={"PATH": str(tools)})
                self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
                self.assertIn("as root, run:\n  apt-get update && apt-get install "
                              "--no-install-recommends cmake ninja-build g++\n", done.stderr)
                self.assertFalse(log.exists(), "apt-get ran")
                self.assertEqual(list(work.iterdir()), [])


if __name__ == "__main__":
    unittest.main()
