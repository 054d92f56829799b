"""What the Windows package hands its user, proven on the built files: the
README.txt in Windows' line ends, saying what the program does, with
examples that work as typed in a command window (run here in Wine's cmd);
sympacker.exe without debug sections or symbols, with a version resource
that carries the project's version.

Environment (set by CTest): SYMPACKER_WINE_ENV, SYMPACKER_EXE,
SYMPACKER_WIN_README, SYMPACKER_VERSION.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from harness import HEADER, INCLUDE, LISTING, fresh_directory  # noqa: E402

WINE_ENV = os.environ.get("SYMPACKER_WINE_ENV", "")
EXE = os.environ.get("SYMPACKER_EXE", "")
README = os.environ.get("SYMPACKER_WIN_README", "")
VERSION = os.environ.get("SYMPACKER_VERSION", "")


def required(test, name, value):
    if not value or not Path(value).is_file():
        test.fail(f"{name} is not built: {value!r}")
    return Path(value)


# ---------------------------------------------------------------------------
# The program file


def pe_sections(data):
    """The COFF header's symbol table fields and the section table of a PE
    file: (pointer to symbols, number of symbols, [(name, raw offset, raw
    size)])."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0", "no PE signature"
    _, count, _, symbols_at, symbols, optional_size, _ = struct.unpack_from("<HHIIIHH", data,
                                                                            pe + 4)
    table = pe + 24 + optional_size
    sections = []
    for i in range(count):
        entry = table + 40 * i
        name = data[entry:entry + 8].rstrip(b"\0").decode("latin-1")
        raw_size, raw_at = struct.unpack_from("<II", data, entry + 16)
        sections.append((name, raw_at, raw_size))
    return symbols_at, symbols, sections


def version_strings(resource):
    """The values of the version resource's string table, by key."""
    values = {}
    for key in ("FileVersion", "ProductVersion", "OriginalFilename"):
        wide = (key + "\0").encode("utf-16-le")
        at = resource.find(wide)
        if at < 0:
            continue
        at += len(wide)
        while resource[at:at + 2] == b"\0\0":  # the padding to a 32-bit boundary
            at += 2
        end = at
        while resource[end:end + 2] != b"\0\0":
            end += 2
        values[key] = resource[at:end].decode("utf-16-le")
    return values


def fixed_version(resource):
    """The file version words of VS_FIXEDFILEINFO."""
    at = resource.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None
    most, least = struct.unpack_from("<II", resource, at + 8)
    return (most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF)


class ProgramFile(unittest.TestCase):

    def test_no_debug_sections_and_no_symbols(self):
        data = required(self, "sympacker.exe", EXE).read_bytes()
        symbols_at, symbols, sections = pe_sections(data)
        self.assertEqual((symbols_at, symbols), (0, 0), "a symbol table is left")
        # Debug sections have long names, kept as "/offset" in the string
        # table of the symbols.
        names = [name for name, _, _ in sections]
        self.assertEqual([n for n in names if n.startswith(("/", ".debug"))], [], names)

    def test_a_version_resource_with_the_projects_version(self):
        data = required(self, "sympacker.exe", EXE).read_bytes()
        _, _, sections = pe_sections(data)
        resources = [data[at:at + size] for name, at, size in sections if name == ".rsrc"]
        self.assertEqual(len(resources), 1, "no resource section")
        resource = resources[0]
        self.assertTrue(VERSION, "the project's version is not given")
        parts = [int(p) for p in VERSION.split(".")]
        self.assertEqual(fixed_version(resource), tuple(parts + [0] * (4 - len(parts))))
        self.assertEqual(version_strings(resource),
                         {"FileVersion": VERSION, "ProductVersion": VERSION,
                          "OriginalFilename": "sympacker.exe"})


# ---------------------------------------------------------------------------
# README.txt

# What each example of the README does, typed in a command window in a
# directory with sympacker.exe and message.txt and without MSK144CODE.EXE:
# the include file's message, or a text of the output and no include file.
MESSAGE_FILE = b"cq k1abc fn42\r\n"
EXAMPLES = {
    "sympacker CQ K1ABC FN42": ("include", "CQ K1ABC FN42"),
    "sympacker < message.txt": ("include", "CQ K1ABC FN42"),
    "> out.txt sympacker CQ K1ABC FN42": ("redirected", "CQ K1ABC FN42"),
    "sympacker /?": ("output", "Usage: sympacker"),
    "sympacker --version": ("output", f"sympacker {VERSION}"),
}


class ReadMe(unittest.TestCase):

    def text(self):
        data = required(self, "README.txt", README).read_bytes()
        self.assertEqual(re.findall(rb"(?<!\r)\n|\r(?!\n)", data), [],
                         "a line end that is not CR LF")
        return data.decode("ascii")

    def test_what_it_says(self):
        text = " ".join(self.text().split())
        self.assertIn(f"sympacker {VERSION} for Windows", text)
        self.assertIn("built-in encoder does the work", text)
        self.assertIn("MSK144CODE.EXE", text)
        # The listing's fate as it is: deleted, but kept when it is wrong.
        self.assertRegex(text, rf"{LISTING} .*deleted after the run, but kept")
        self.assertIn("quotes around it are part of the message", text)
        self.assertIn("Ctrl+C at the prompt", text)

    def test_the_examples_work_as_typed(self):
        examples = [line.strip() for line in self.text().split("\r\n")
                    if line.startswith("       ") and "sympacker" in line]
        self.assertEqual(examples, list(EXAMPLES), "the README's examples and this test's")
        if shutil.which("wine") is None:
            self.fail("wine is needed and not installed")
        for example, (kind, want) in EXAMPLES.items():
            with self.subTest(example):
                work = fresh_directory(self, prefix="sympacker-readme-") / "work"
                work.mkdir()
                shutil.copyfile(required(self, "sympacker.exe", EXE), work / "sympacker.exe")
                (work / "message.txt").write_bytes(MESSAGE_FILE)
                (work / "example.bat").write_bytes(f"@echo off\r\n{example}\r\n".encode())
                proc = subprocess.run(
                    [required(self, "wine-env", WINE_ENV), "wine", "cmd", "/c", "example.bat"],
                    cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                    stderr=subprocess.STDOUT, timeout=120)
                output = proc.stdout.decode("latin-1")
                self.assertEqual(proc.returncode, 0, output)
                include = work / INCLUDE
                if kind in ("include", "redirected"):
                    self.assertTrue(include.exists(), output)
                    self.assertEqual(include.read_bytes().split(b"\r\n")[0],
                                     (HEADER + want).encode())
                if kind == "redirected":
                    # The lines as plain text; nothing waits for a key.
                    text = (work / "out.txt").read_bytes().decode("latin-1")
                    self.assertIn(HEADER + want + "\r\n", text)
                    self.assertIn(f"\r\nSymbols stored in {INCLUDE}\r\n", text)
                    self.assertNotIn("\x1b", text)
                    self.assertNotIn("Any key", output + text)
                if kind == "output":
                    self.assertIn(want, output)
                    self.assertFalse(include.exists())


if __name__ == "__main__":
    unittest.main()
