"""The formats other than the include file, and --output: each format's file
carries the real encoder's symbols, read back the way its toolchain reads
it (gcc compiles and runs the C formats, sdcc compiles the C array, gpasm
assembles the retlw table); the default format stays byte for byte what it
was; a file named elsewhere is written by the same safe replacement, and a
command line that cannot be used writes nothing."""

import os
import re
import subprocess
import unittest

from harness import (DARK_CYAN, HEADER, INCLUDE, LIGHT_CYAN, RETLW_TABLE, STORED, E2ECase,
                     hex_bytes, include_bytes, require_posix, require_tool)

C_HEADER = "MSK144SYMBS.H"
XC8_EEPROM = "MSK144EEPROM.H"

# Messages of every kind that no other suite writes in these formats, some
# longer than free text carries, which every header names whole.
MESSAGES = ["CQ W9XYZ EN37", "CQ KA1ABC FN42", "K1ABC W9XYZ R", "TNX BOB 73 GL",
            "FEDCBA9876543", "*/ INT X; /*", "K1ABC W9XYZ 6A WI",
            "<PA3XYZ/P> <DL1ABC> 570012 JO62QM"]

# Prints the array of the C format, one byte a line in decimal.
C_DRIVER = r"""#include <stdio.h>
#include "MSK144SYMBS.H"
#include "MSK144SYMBS.H"  /* twice: the guard keeps one */
int main(void)
{
    unsigned i;
    for (i = 0; i < sizeof msk144_symbols; ++i)
        printf("%u\n", msk144_symbols[i]);
    return 0;
}
"""

# The XC8 lines at file scope, where XC8 wants them, each one a declaration
# here; then inside main, where each appends its eight bytes. A line of
# another number of bytes does not compile.
XC8_DRIVER = r"""#include <stdio.h>
#include <string.h>
#define __EEPROM_DATA(a, b, c, d, e, f, g, h) extern const int eeprom_line
#include "MSK144EEPROM.H"
#undef __EEPROM_DATA
static unsigned char eeprom[64];
static unsigned filled;
#define __EEPROM_DATA(a, b, c, d, e, f, g, h) do { \
        const unsigned char row[8] = {a, b, c, d, e, f, g, h}; \
        memcpy(eeprom + filled, row, 8); \
        filled += 8; \
    } while (0)
int main(void)
{
    unsigned i;
#include "MSK144EEPROM.H"
    for (i = 0; i < filled; ++i)
        printf("%u\n", eeprom[i]);
    return 0;
}
"""

# The C array for an 8051 (a target of Debian's sdcc), with a pointer to it
# whose place the map file tells.
SDCC_DRIVER = r"""#include "MSK144SYMBS.H"
const unsigned char *const symbols_at = msk144_symbols;
unsigned char sum;
void main(void)
{
    unsigned char i;
    for (i = 0; i < sizeof msk144_symbols; ++i)
        sum += msk144_symbols[i];
}
"""

ERASED = 0xFF


def symbol_values(symbols):
    return [int(symbols[i:i + 8], 2) for i in range(0, 144, 8)]


class Formats(E2ECase):

    def compile_and_run(self, case, source):
        gcc = require_tool(self, "gcc")
        (case.work / "driver.c").write_text(source)
        built = subprocess.run([gcc, "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror",
                                "-o", "driver", "driver.c"], cwd=case.work,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               timeout=60)
        self.assertEqual(built.returncode, 0, built.stdout)
        run = subprocess.run([str(case.work / "driver")], stdout=subprocess.PIPE, text=True,
                             check=True, timeout=10)
        return [int(v) for v in run.stdout.split()]

    def test_the_default_format_is_the_include_file_byte_for_byte(self):
        for raw in MESSAGES[:2]:
            for args in ([], ["--format", "de"], ["--output", INCLUDE]):
                with self.subTest(raw=raw, args=args):
                    symbols, case = self.written_by_real_encoder(raw, args)
                    self.assertEqual(case.files(), [INCLUDE])
                    self.assertEqual(case.get(INCLUDE), include_bytes(raw, symbols))

    def test_the_c_array_compiles_with_gcc_and_holds_the_symbols(self):
        for raw in MESSAGES:
            with self.subTest(raw):
                symbols, case = self.written_by_real_encoder(raw, ["--format", "c"])
                self.assertEqual(case.files(), [C_HEADER])
                self.assertEqual(self.compile_and_run(case, C_DRIVER), symbol_values(symbols))
                header = case.get(C_HEADER).split(b"\r\n")[0].decode("latin-1")
                self.assertIn(raw.replace("*/", "* /").replace("/*", "/ *"), header)

    def test_the_xc8_eeprom_lines_compile_with_gcc_and_hold_the_symbols(self):
        for raw in MESSAGES:
            with self.subTest(raw):
                symbols, case = self.written_by_real_encoder(raw, ["--format", "xc8-eeprom"])
                self.assertEqual(case.files(), [XC8_EEPROM])
                self.assertEqual(self.compile_and_run(case, XC8_DRIVER),
                                 symbol_values(symbols) + [ERASED] * 6)

    def test_the_c_array_compiles_with_sdcc(self):
        sdcc = require_tool(self, "sdcc")
        symbols, case = self.written_by_real_encoder(MESSAGES[0], ["--format", "c"])
        (case.work / "beacon.c").write_text(SDCC_DRIVER)
        built = subprocess.run([sdcc, "-mmcs51", "beacon.c"], cwd=case.work,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               timeout=60)
        self.assertEqual(built.returncode, 0, built.stdout)
        code = hex_bytes(case.work / "beacon.ihx")
        place = re.search(r"^C:\s+([0-9A-F]{8})\s+_symbols_at\b",
                          (case.work / "beacon.map").read_text(), re.M)
        self.assertIsNotNone(place, "no symbols_at in the map file")
        pointer = int(place.group(1), 16)
        array = code[pointer] | code[pointer + 1] << 8
        self.assertEqual([code[array + i] for i in range(18)], symbol_values(symbols))

    def test_the_retlw_table_assembles_only_where_a_call_returns_its_bytes(self):
        # For each part, places where gpasm takes the table and gpsim gets
        # every byte back, and places where gpasm stops: there, the same
        # table without its checks assembles into code that returns the
        # wrong bytes, so the check that stopped it was needed.
        gpasm, gpsim = require_tool(self, "gpasm"), require_tool(self, "gpsim")
        symbols, case = self.written_by_real_encoder(MESSAGES[1], ["--format", "retlw"])
        self.assertEqual(case.files(), [RETLW_TABLE])
        text = case.get(RETLW_TABLE).decode("latin-1")
        self.assertTrue(text.startswith(HEADER + MESSAGES[1] + "\r\n"), text)
        table_bytes = [int(symbols[i:i + 8], 2) for i in range(0, 144, 8)]
        self.assertEqual([int(b, 2) for b in re.findall(r"retlw +b'([01]{8})'", text)],
                         table_bytes)
        unchecked = re.sub(r"(?ms)^        if high.*", "", text)
        self.assertNotIn("error", unchecked)
        crosses = "msk144_symbols crosses a 256-word page"
        past_the_call = "msk144_symbols is past the first 256 words a call reaches"
        cases = [
            # part, place, what stops gpasm (None: the table works there)
            ("12f508", 0x020, None), ("12f508", 0x0ED, None), ("12f508", 0x0EE, crosses),
            ("12f508", 0x100, past_the_call), ("12f508", 0x1EC, past_the_call),
            ("10f200", 0x0EC, None), ("10f200", 0x0EE, crosses),
            ("16f628a", 0x0ED, None), ("16f628a", 0x100, None), ("16f628a", 0x1EE, crosses),
            ("16f628a", 0x6ED, None),
        ]
        for part, place, stops in cases:
            with self.subTest(part=part, place=hex(place)):
                (case.work / "checked.inc").write_text(text)
                built = self.build_table_caller(gpasm, case.work, part, place, "checked.inc")
                if stops is None:
                    self.assertEqual(built.returncode, 0, built.stdout)
                    self.assertEqual(self.bytes_returned(gpsim, case.work), table_bytes)
                else:
                    self.assertNotEqual(built.returncode, 0, built.stdout)
                    self.assertIn(stops, built.stdout)
                    (case.work / "unchecked.inc").write_text(unchecked)
                    built = self.build_table_caller(gpasm, case.work, part, place,
                                                    "unchecked.inc")
                    self.assertEqual(built.returncode, 0, built.stdout)
                    self.assertNotEqual(self.bytes_returned(gpsim, case.work), table_bytes)

    def build_table_caller(self, gpasm, work, part, place, table):
        """A program for the part that calls the table at place for each of
        its 18 bytes and stores each in the register result."""
        mid_range = part.startswith("16")
        source = (f"        list p={part}, r=dec\n        #include <p{part}.inc>\n"
                  f"        cblock {0x20 if mid_range else 0x10}\n"
                  "          index\n          result\n        endc\n"
                  "        org 0\n        clrf index\n"
                  "next\n")
        if mid_range:
            source += "        movlw high msk144_symbols\n        movwf PCLATH\n"
        source += ("        movf index, w\n        call msk144_symbols\n"
                   "        movwf result\n        incf index, f\n        movlw 18\n"
                   "        subwf index, w\n        btfss STATUS, Z\n"
                   "        goto next\n"
                   "done\n        goto done\n"
                   f"        org {place:#x}\n        #include \"{table}\"\n        end\n")
        (work / "caller.asm").write_text(source)
        return subprocess.run([gpasm, "caller.asm"], cwd=work, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, timeout=60)

    def bytes_returned(self, gpsim, work):
        """What the built caller stores in result, in order, in gpsim."""
        (work / "caller.stc").write_text("load caller.cod\nlog on result.log\nlog w result\n"
                                         "break c 3000\nrun\nquit\n")
        run = subprocess.run([gpsim, "-i", "-S", "disable", "-c", "caller.stc"], cwd=work,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stdout)
        log = (work / "result.log").read_text()
        return [int(v, 16) for v in re.findall(r"Wrote: 0x([0-9A-Fa-f]+) to result\(", log)]


class Output(E2ECase):
    """--output with the built-in encoder: the same checks and the same
    replacement as the include file in the current directory has."""

    RAW = "CQ K1ABC FN42"

    def reference(self, fmt):
        """The file that a run in the current directory writes in a format."""
        case = self.builtin_case()
        self.assertEqual(case.run_plain(["--format", fmt, self.RAW]), 0, case.stdout)
        (name,) = case.files()
        return case.get(name)

    def run_output(self, case, target, fmt="c"):
        code = case.run_plain(["--format", fmt, "--output", str(target), self.RAW])
        return code, (case.stdout + case.stderr).decode("utf-8", "replace")

    def test_a_file_named_elsewhere_is_written_there_alone(self):
        require_posix(self)
        want = self.reference("c")
        # A name with blanks is one argument, as the shell split it.
        for where in ("sub/SYMS.H", "../fw/SYMS.H", "absolute", "my beacon.h",
                      "sub dir/my beacon.h"):
            with self.subTest(where):
                case = self.builtin_case()
                if where == "absolute":
                    target = case.root / "fw" / "SYMS.H"
                    target.parent.mkdir()
                else:
                    target = case.work / where
                    target.parent.mkdir(exist_ok=True)
                    target = where
                path = case.work / target
                code, out = self.run_output(case, target)
                self.assertEqual(code, 0, out)
                self.assertIn(f"Symbols stored in {target} as a C array", out)
                self.assertEqual(path.read_bytes(), want)
                # Nothing else anywhere: no default file, no temporary one.
                self.assertEqual(sorted(p.name for p in path.parent.iterdir()), [path.name])
                self.assertEqual([n for n in case.files()
                                  if n not in ("sub", "sub dir", path.name)], [])

    def test_an_earlier_file_elsewhere_is_replaced_keeping_its_mode_and_its_link(self):
        require_posix(self)
        want = self.reference("xc8-eeprom")
        case = self.builtin_case()
        fw = case.root / "fw"
        fw.mkdir()
        real = fw / "real.h"
        real.write_bytes(b"old\r\n" * 500)
        os.chmod(real, 0o640)
        (fw / "LINK.H").symlink_to("real.h")
        code, out = self.run_output(case, fw / "LINK.H", "xc8-eeprom")
        self.assertEqual(code, 0, out)
        self.assertTrue((fw / "LINK.H").is_symlink())
        self.assertEqual(real.read_bytes(), want)
        self.assertEqual(os.stat(real).st_mode & 0o777, 0o640)
        self.assertEqual(sorted(p.name for p in fw.iterdir()), ["LINK.H", "real.h"])

    def test_what_cannot_be_replaced_elsewhere_is_left_as_it_was(self):
        require_posix(self)
        for kind in ("directory", "fifo", "read-only", "missing directory"):
            with self.subTest(kind):
                case = self.builtin_case()
                fw = case.root / "fw"
                fw.mkdir()
                target = fw / "SYMS.INC"
                if kind == "directory":
                    target.mkdir()
                elif kind == "fifo":
                    os.mkfifo(target)
                elif kind == "read-only":
                    target.write_bytes(b"earlier\r\n")
                    os.chmod(target, 0o444)
                else:
                    target = fw / "nowhere" / "SYMS.INC"
                before = sorted(p.name for p in fw.iterdir())
                code, out = self.run_output(case, target, "retlw")
                self.assertEqual(code, 1, out)
                self.assertIn(f"{target} was not written", out)
                # Only a file that was there is said to be kept.
                self.assertEqual("the earlier one is unchanged" in out, kind == "read-only", out)
                self.assertEqual(sorted(p.name for p in fw.iterdir()), before)
                if kind == "fifo":
                    self.assertTrue(target.is_fifo())
                if kind == "read-only":
                    self.assertEqual(target.read_bytes(), b"earlier\r\n")
                self.assertEqual(case.files(), [])

    def test_a_command_line_that_cannot_be_used_writes_nothing(self):
        cases = [
            (["--format", "asm", self.RAW], "--format asm: the format is one of de, retlw, c, "
                                            "xc8-eeprom or wav"),
            (["--format"], "--format needs a format: de, retlw, c, xc8-eeprom or wav"),
            (["--output"], "--output needs a file name"),
            (["--output", "", self.RAW], "--output needs a file name"),
            (["--output=", self.RAW], "--output needs a file name"),
            (["--output", "a\x7fb.h", self.RAW],
             "--output a?b.h: a file name cannot hold control characters"),
            (["--output", "a", "--output", "b", self.RAW], "--output is given twice"),
            (["--output", "sub/", self.RAW], "--output sub/: it names a directory, not a file"),
            (["--output", "msk144temp.txt", self.RAW],
             "--output msk144temp.txt: that is the encoder's listing, which the run deletes"),
            (["--output", "a?.h", self.RAW], "--output a?.h: a file name cannot hold"),
            (["--ppm", "-500", self.RAW], "--ppm is for --format wav alone"),
            (["--format", "wav", "--centre", "90", self.RAW],
             "--centre 90: the centre frequency must be from 600 to 4000 Hz"),
        ]
        require_posix(self)
        for args, fault in cases:
            with self.subTest(args):
                case = self.new_case()
                encoder = case.install_encoder()
                # A command line refused, with the usage.
                self.assertEqual(case.run_plain(args), 2, case.stdout)
                self.assertIn("sympacker: " + fault, case.stderr.decode())
                self.assertIn("Usage: sympacker", case.stderr.decode())
                self.assertNotRegex(case.stderr, rb"[\x00-\x09\x0b-\x1f\x7f]")
                self.assertEqual(case.stdout, b"")
                # The encoder never ran: no listing, no file of any kind.
                self.assertIsNone(case.encoder_args())
                self.assertEqual(case.files(), [encoder.name])

    # Names as the user wrote them, in directories of such names too, and
    # how the rows and reasons show them: in their characters, a byte that
    # is no UTF-8 character as '?'.
    NAMES = [
        ("\u03a9beacon.inc".encode(), "\u03a9beacon.inc"),  # Greek
        ("\u043c\u0430\u044f\u043a/\u0444\u0430\u0439\u043b.inc".encode(),
         "\u043c\u0430\u044f\u043a/\u0444\u0430\u0439\u043b.inc"),  # Cyrillic
        ("\u65e5\u672c/\u4fe1\u6807.inc".encode(), "\u65e5\u672c/\u4fe1\u6807.inc"),  # CJK
        ("\U0001f4e1\u2603.inc".encode(), "\U0001f4e1\u2603.inc"),  # an emoji, a snowman
        (b"\xff.inc", "?.inc"),  # no UTF-8
        ("\u03a9\u03b1/".encode() + b"\xe9t\xe9.inc", "\u03a9\u03b1/?t?.inc"),
    ]

    def test_a_name_is_written_and_read_under_the_users_own_bytes(self):
        require_posix(self)
        want = self.reference("de")
        for name, shown in self.NAMES:
            with self.subTest(name=name):
                case = self.builtin_case()
                directory, _, base = name.rpartition(b"/")
                if directory:
                    os.mkdir(bytes(case.work) + b"/" + directory)
                self.assertEqual(case.run_plain([b"--output", name, self.RAW]), 0, case.stdout)
                self.assertIn(f"Symbols stored in {shown}\n", case.stdout.decode())
                where = bytes(case.work) + (b"/" + directory if directory else b"")
                self.assertEqual(sorted(os.listdir(where)), [base])
                with open(bytes(case.work) + b"/" + name, "rb") as written:
                    self.assertEqual(written.read(), want)
                self.assertEqual(case.run_plain([b"--read", name]), 0, case.stderr)
                self.assertTrue(case.stdout.decode().startswith(
                    shown + " (include file) holds a valid MSK144 frame.\n"), case.stdout)
                # Missing, it is reported as missing, by its name.
                missing = (directory + b"/" if directory else b"") + b"old-" + base
                self.assertEqual(case.run_plain([b"--read", missing]), 1, case.stdout)
                self.assertEqual(case.stderr.decode(), shown.rpartition("/")[0] +
                                 ("/" if directory else "") + "old-" + shown.rpartition("/")[2] +
                                 " cannot be opened: it does not exist\n")
        # A control character in a name, C0 or C1, never reaches the terminal.
        case = self.builtin_case()
        self.assertEqual(case.run_plain([b"--read", b"\x1b[2J\xc2\x9b1m.inc"]), 1, case.stdout)
        self.assertEqual(case.stderr, b"?[2J?1m.inc cannot be opened: it does not exist\n")

    def test_the_screen_shows_a_name_in_its_characters(self):
        require_posix(self)
        cases = [("\u03a9\u65e5.inc", 0, [STORED + "\u03a9\u65e5.inc"]),
                 ("\u03a9\u03bc/\u00fc.inc", 1, ["\u03a9\u03bc/\u00fc.inc was not written",
                                              "The directory \u03a9\u03bc does not exist"])]
        for name, code, rows in cases:
            with self.subTest(name):
                case = self.builtin_case()
                term = self.terminal(case)
                term.start(args=["--output", name, self.RAW])
                screen = self.assert_clean_end(term, code)
                for text in rows:
                    self.assertIsNotNone(screen.find(text), screen.dump())

    def test_a_directory_on_the_way_that_is_missing_is_named(self):
        require_posix(self)
        cases = [("nodir/x.h", "The directory nodir does not exist"),
                 ("a/b/x.h", "The directory a does not exist"),
                 ("plain/x.h", "plain is not a directory"),
                 ("\u03a9\u03bc/x.h", "The directory \u03a9\u03bc does not exist"),
                 ("\u65e5\u672c/b/x.h", "The directory \u65e5\u672c does not exist"),
                 (os.fsdecode(b"\xff\xfe/x.h"), "The directory ?? does not exist")]
        for name, said in cases:
            with self.subTest(name):
                case = self.builtin_case()
                case.put("plain", b"a file\n")
                self.assertEqual(case.run_plain(["--output", name, self.RAW]), 1, case.stdout)
                self.assertIn(said, case.stderr.decode())
                self.assertNotIn("link", case.stderr.decode())
                self.assertEqual(case.files(), ["plain"])

    def test_the_screen_names_the_file_and_its_format(self):
        case = self.builtin_case()
        term = self.terminal(case)
        term.start(args=["--format", "retlw", self.RAW])
        screen = self.assert_clean_end(term, 0)
        row = screen.find(STORED + RETLW_TABLE)
        self.assertIsNotNone(row, screen.dump())
        self.assertEqual(screen.text(row),
                         STORED + RETLW_TABLE + " as a program-memory retlw table")
        start, end = len(STORED), len(STORED) + len(RETLW_TABLE)
        self.assertEqual(set(screen.colours(row, start, end)), {LIGHT_CYAN})
        self.assertEqual(set(screen.colours(row, end, len(screen.text(row)))), {DARK_CYAN})
        # The echo is the file's lines: its last ones stand above two blank rows.
        table = case.get(RETLW_TABLE).decode("latin-1").split("\r\n")
        self.assertEqual([screen.text(r) for r in range(row - 5, row)], table[-5:-2] + ["", ""])


if __name__ == "__main__":
    unittest.main()
