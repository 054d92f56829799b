"""sympacker --read: a beacon's include file or gpasm's HEX file of the
example beacon read back, for messages held out from the unit tests, named
as msk144code's listing names them; changed symbols found at their place;
bad files refused quickly, with bounded memory, and nothing written."""

import os
import re
import shutil
import subprocess
import unittest

from harness import (DEFAULT_MESSAGE, EEPROM, EXAMPLE, EXAMPLE_12F508, INCLUDE, RETLW_TABLE,
                     TARGET, E2ECase, include_bytes, listing_symbols, require_tool)

# One or more of each kind the encoder packs, none of them in the unit tests.
MESSAGES = [
    "CQ W1AW FN31",      # standard
    "K9AN W1AW -07",     # standard with a report
    "VK2DX ZL1AB RR73",  # standard, longer than free text carries
    "K1ABC W9XYZ 6A WI",  # field day
    "TU; W9XYZ K1ABC R 579 MA",  # RTTY roundup
    "<PA3XYZ/P> <DL1ABC> 570012 JO62QM",  # EU VHF contest
    "G4ABC/P PA9XY",     # /P
    "W1AW/R K9AN",       # /R
    "HELLO WORLD",       # free text
    "QRV 2300Z?",        # free text with its signs
    "7FF3A29C01",        # telemetry
    "<W1AW> K9AN",       # a hashed call
    "CQ DL/W1AW",        # a nonstandard call
    "K9AN <DL/W1AW>",    # a nonstandard call hashed
    "",                  # the default message
]

VALID = "holds a valid MSK144 frame."
NOT_VALID = "does not hold a valid MSK144 frame."


def listing_message(listing):
    """The Decoded text and the type, i3.n3 and name, of msk144code's listing."""
    lines = listing.decode("latin-1").splitlines()
    titles = next(i for i, line in enumerate(lines) if "Decoded" in line)
    head, line = lines[titles], lines[titles + 2]
    decoded = line[head.index("Decoded"):head.index("Err")].strip()
    kind = " ".join(line[head.index("i3.n3"):].split())
    return decoded, kind


def hex_records(path):
    return path.read_text().splitlines()


def with_checksum(record_bytes):
    body = bytes(record_bytes[:-1])
    return ":" + (body + bytes([-sum(body) & 0xFF])).hex().upper()


def flip_in_hex(path, symbol, eeprom=0x4200, stride=2):
    """Changes one symbol of the data EEPROM in gpasm's HEX file (its bytes
    from the HEX address eeprom on, stride apart); gives the line (from 1)
    of the record that holds it."""
    address = eeprom + stride * (symbol // 8)
    lines = hex_records(path)
    base = 0
    for number, line in enumerate(lines, 1):
        data = bytearray.fromhex(line[1:])
        start = base + int.from_bytes(data[1:3], "big")
        if data[3] == 4:
            base = int.from_bytes(data[4:6], "big") << 16
        if data[3] == 0 and start <= address < start + data[0]:
            data[4 + address - start] ^= 0x80 >> (symbol % 8)
            lines[number - 1] = with_checksum(data)
            path.write_text("\n".join(lines) + "\n")
            return number
    raise AssertionError(f"no record holds {address:#x}")


# A PIC18 beacon's sources: the include file where its data EEPROM starts.
PIC18_BEACON = """        list p=18f2520
        #include <p18f2520.inc>
        org 0
start   goto start
        org 0xF00000
        #include "MSK144SYMBS.INC"
        end
"""


class ReadBack(E2ECase):

    def read(self, case, *args):
        code = case.run_plain(["--read", *args])
        out = case.stdout.decode("utf-8").replace("\r\n", "\n")
        err = case.stderr.decode("utf-8").replace("\r\n", "\n")
        return code, out, err

    def test_include_and_hex_name_what_msk144code_sends(self):
        encoder = require_tool(self, "msk144code")
        gpasm = require_tool(self, "gpasm")
        for raw in MESSAGES:
            with self.subTest(raw):
                message = raw or DEFAULT_MESSAGE
                listing = subprocess.run([encoder, message], stdout=subprocess.PIPE,
                                         check=True, timeout=60).stdout
                symbols = listing_symbols(listing)
                decoded, kind = listing_message(listing)
                self.assertRegex(symbols, r"^[01]{144}$")

                case = self.new_case()
                case.put(INCLUDE, include_bytes(message, symbols))
                code, out, err = self.read(case)
                self.assertEqual((code, err), (0, ""), out)
                self.assertEqual(out, f"{INCLUDE} (include file) {VALID}\n"
                                      f"Sends: {decoded}\nType:  {kind}\n"
                                      f"The header's message \"{message}\" agrees with the "
                                      "symbols.\n")

                # The example built with it: the symbols alone, no header.
                shutil.copyfile(EXAMPLE, case.work / EXAMPLE.name)
                self.assemble(gpasm, case.work, EXAMPLE.name)
                code, out, err = self.read(case, "beacon.hex")
                self.assertEqual((code, err), (0, ""), out)
                unnamed = re.sub(r"<[^>]*>", "<...>", decoded)
                self.assertTrue(out.startswith(
                    f"beacon.hex (Intel HEX, data EEPROM at 0x2100) {VALID}\n"
                    f"Sends: {unnamed}\n"), out)
                self.assertIn(f"\nType:  {kind}\n", out)
                self.assertEqual("<...> is a hashed call" in out, unnamed != decoded, out)

    def test_a_changed_symbol_is_found_at_its_place(self):
        encoder = require_tool(self, "msk144code")
        gpasm = require_tool(self, "gpasm")
        listing = subprocess.run([encoder, "CQ W1AW FN31"], stdout=subprocess.PIPE,
                                 check=True, timeout=60).stdout
        symbols = listing_symbols(listing)
        case = self.new_case()
        case.put(INCLUDE, include_bytes("CQ W1AW FN31", symbols))
        shutil.copyfile(EXAMPLE, case.work / EXAMPLE.name)
        self.assemble(gpasm, case.work, EXAMPLE.name)
        built = (case.work / "beacon.hex").read_text()
        for symbol in (0, 7, 8, 63, 64, 100, 143):
            with self.subTest(symbol=symbol):
                (case.work / "beacon.hex").write_text(built)
                line = flip_in_hex(case.work / "beacon.hex", symbol)
                code, out, err = self.read(case, "beacon.hex")
                self.assertEqual((code, err), (1, ""), out)
                was, now = symbols[symbol], "10"[int(symbols[symbol])]
                self.assertEqual(out, (
                    f"beacon.hex (Intel HEX, data EEPROM at 0x2100) {NOT_VALID}\n"
                    "1 symbol differs from the nearest valid frame:\n"
                    f"  symbol {symbol} = byte {symbol // 8}, bit {7 - symbol % 8} "
                    f"(EEPROM 0x{0x2100 + symbol // 8:04X}, line {line}): {now} here, {was} in "
                    "the valid frame\n"
                    "Sends: CQ W1AW FN31  (the nearest valid frame)\n"
                    "Type:  1. Standard msg\n"))

                # The same symbol changed in the include file, whose header
                # still gives the message.
                changed = symbols[:symbol] + now + symbols[symbol + 1:]
                case.put("changed.inc", include_bytes("CQ W1AW FN31", changed))
                code, out, err = self.read(case, "changed.inc")
                self.assertEqual(code, 1, out)
                self.assertIn(f"  symbol {symbol} = byte {symbol // 8}, bit {7 - symbol % 8} "
                              f"(line {3 + symbol // 32}): {now} here, {was} in the valid "
                              "frame\n", out)
                self.assertIn("The header's message \"CQ W1AW FN31\" agrees with the nearest "
                              "valid frame.\n", out)

    def test_a_pic18_hex_file_is_read_from_its_data_eeprom(self):
        # gpasm places a PIC18's de bytes one an address from 0xF00000.
        gpasm = require_tool(self, "gpasm")
        case = self.builtin_case()
        self.assertEqual(case.run_plain(["CQ", "W1AW", "FN31"]), 0, case.stdout)
        (case.work / "beacon18.asm").write_text(PIC18_BEACON)
        self.assemble(gpasm, case.work, "beacon18.asm")
        code, out, err = self.read(case, "beacon18.hex")
        self.assertEqual((code, err), (0, ""), out)
        self.assertEqual(out, f"beacon18.hex (Intel HEX, data EEPROM at 0xF00000) {VALID}\n"
                              "Sends: CQ W1AW FN31\nType:  1. Standard msg\n")
        line = flip_in_hex(case.work / "beacon18.hex", 77, eeprom=0xF00000, stride=1)
        code, out, err = self.read(case, "beacon18.hex")
        self.assertEqual(code, 1, out)
        self.assertIn(f"  symbol 77 = byte 9, bit 2 (EEPROM 0xF00009, line {line}): ", out)
        self.assertIn("Sends: CQ W1AW FN31  (the nearest valid frame)\n", out)

    def test_the_tools_own_include_reads_back_and_a_wrong_header_shows(self):
        case = self.builtin_case()
        self.assertEqual(case.run_plain(["cq", "k9an", "en52"]), 0, case.stdout)
        written = case.get(INCLUDE)
        code, out, err = self.read(case)
        self.assertEqual((code, err), (0, ""), out)
        self.assertIn("Sends: CQ K9AN EN52\nType:  1. Standard msg\n", out)
        case.put(INCLUDE, written.replace(b"CQ K9AN EN52", b"CQ K9AN EN53"))
        code, out, err = self.read(case)
        self.assertEqual(code, 0, out)
        self.assertIn("Sends: CQ K9AN EN52\n", out)
        self.assertIn("The header's message \"CQ K9AN EN53\" does not agree: it would send "
                      "\"CQ K9AN EN53\" (1. Standard msg).\n", out)
        self.assertEqual(case.files(), [INCLUDE])

    def test_the_verdict_is_on_what_gpasm_builds_of_the_line_ends(self):
        # gpasm ends a line at LF alone: a file of CRs alone is one comment
        # line to it, two lines joined by a CR are one line, a Ctrl-Z is no
        # text. The frame is valid exactly where gpasm puts the symbols in
        # the data EEPROM.
        gpasm = require_tool(self, "gpasm")
        case = self.builtin_case()
        self.assertEqual(case.run_plain(["cq", "k9an", "en52"]), 0, case.stdout)
        written = case.get(INCLUDE)
        first_data = written.index(b"    de")
        variants = {
            "CR LF": written,
            "LF alone": written.replace(b"\r\n", b"\n"),
            "CR alone": written.replace(b"\r\n", b"\r"),
            "a CR between two data lines": written.replace(b"'\r\n    de", b"'\r    de", 1),
            "a CR alone on a line": written[:first_data] + b"\r\r\n" + written[first_data:],
            "a Ctrl-Z at the end": written + b"\x1a",
            "a Ctrl-Z in a comment": written + b"; end \x1a\r\n",
        }
        eeprom_symbols = []
        for name, data in variants.items():
            with self.subTest(name):
                case.put("variant.inc", data)
                (case.work / "build.asm").write_text(
                    "        list p=16f628a\n        org 0x2100\n"
                    "        #include \"variant.inc\"\n        end\n")
                memory, said = self.assemble(gpasm, case.work, "build.asm", may_fail=True)
                eeprom = [memory.get(EEPROM + 2 * i) for i in range(18)]
                symbols = "".join(f"{b:08b}" for b in eeprom) if None not in eeprom else None
                code, out, err = self.read(case, "variant.inc")
                valid = code == 0 and "holds a valid MSK144 frame" in out
                self.assertEqual(valid, symbols is not None, (said, out, err))
                if symbols is not None:
                    eeprom_symbols.append(symbols)
        self.assertEqual(len(set(eeprom_symbols)), 1)
        self.assertEqual(len(eeprom_symbols), 4)

    def test_a_retlw_table_in_a_hex_files_program_memory_is_read(self):
        # The PIC12F508 beacon, and a mid-range part's table, as gpasm builds
        # them; a symbol changed in the table is found at its retlw.
        gpasm = require_tool(self, "gpasm")
        case = self.builtin_case()
        self.assertEqual(case.run_plain(["--format", "retlw", "cq", "k9an", "en52"]), 0,
                         case.stdout)
        table = case.get(RETLW_TABLE)
        first = re.search(rb"retlw   b'([01]{8})'", table)
        changed = (table[:first.start(1)] + bytes([first.group(1)[0] ^ 1]) +
                   table[first.start(1) + 1:])
        shutil.copyfile(EXAMPLE_12F508, case.work / EXAMPLE_12F508.name)
        mid_range = ("        list p=16f628a\n        #include <p16f628a.inc>\n"
                     "        org 0x300\n        #include \"MSK144TBL.INC\"\n        end\n")
        (case.work / "mid.asm").write_text(mid_range)
        cases = [
            # source, its table's place, the table, valid
            (EXAMPLE_12F508.name, "a baseline retlw table in program memory at 0x0002", table,
             True),
            ("mid.asm", "a mid-range retlw table in program memory at 0x0300", table, True),
            ("mid.asm", "a mid-range retlw table in program memory at 0x0300", changed, False),
        ]
        for source, place, data, valid in cases:
            with self.subTest(source=source, valid=valid):
                case.put(RETLW_TABLE, data)
                self.assemble(gpasm, case.work, source)
                code, out, err = self.read(case, source.replace(".asm", ".hex"))
                self.assertEqual(code, 0 if valid else 1, out + err)
                self.assertIn(f"(Intel HEX, {place}) ", out)
                if valid:
                    self.assertIn("Sends: CQ K9AN EN52\n", out)
                else:
                    self.assertRegex(out, r"symbol 0 = byte 0, bit 7 \(retlw at 0x0301, line \d+\)")

    def test_the_c_formats_the_tool_writes_read_back(self):
        for fmt, name in (("c", "MSK144SYMBS.H"), ("xc8-eeprom", "MSK144EEPROM.H")):
            with self.subTest(fmt):
                case = self.builtin_case()
                self.assertEqual(case.run_plain(["--format", fmt, "cq", "k9an", "en52"]), 0,
                                 case.stdout)
                code, out, err = self.read(case, name)
                self.assertEqual((code, err), (0, ""), out)
                self.assertIn(f"{name} (C source) holds a valid MSK144 frame.\n"
                              "Sends: CQ K9AN EN52\n", out)
                self.assertIn("The header's message \"CQ K9AN EN52\" agrees", out)

    def test_bad_files_are_refused_with_their_reason(self):
        case = self.new_case()
        good = include_bytes("CQ W1AW FN31", "01" * 72)
        cases = [
            ("empty.inc", b"", "the file holds no text"),
            ("cut.inc", b"\r\n".join(good.split(b"\r\n")[:4]),
             "only 8 bytes of data; a frame is 18"),
            ("binary.inc", b"\x7fELF\x02\x01\x01\x00" + bytes(range(256)), "not a text file"),
            ("two.inc", good + good, "more than 18 bytes"),
            ("cut.hex", b":10420000C300550055005500350083006400C3000D\r\n", "no end record"),
        ]
        for name, data, said in cases:
            with self.subTest(name):
                case.put(name, data)
                code, out, err = self.read(case, name)
                self.assertEqual((code, out), (1, ""), err)
                self.assertIn(said, err)
        (case.work / "directory.inc").mkdir()
        for name in ("missing.inc", "directory.inc"):
            with self.subTest(name):
                code, out, err = self.read(case, name)
                self.assertEqual((code, out), (1, ""))
                self.assertIn(name, err)
        self.assertEqual(case.files(), sorted([n for n, _, _ in cases] + ["directory.inc"]))

    def test_a_huge_file_is_refused_quickly_with_little_memory(self):
        case = self.new_case()
        with open(case.work / "huge.inc", "wb") as f:
            # 1 TiB of nothing, sparse: a reader that went through it would
            # take far longer than the run's time limit.
            f.truncate(1 << 40)
        code, out, err = self.read(case, "huge.inc")
        self.assertEqual((code, out), (1, ""))
        self.assertIn("huge.inc is larger than 1024 KiB", err)
        if not TARGET.posix:
            return
        # A POSIX process's peak memory, and a FIFO that must not be waited on.
        os.mkfifo(case.work / "fifo.inc")
        for name, said in (("huge.inc", "is larger than 1024 KiB"),
                           ("fifo.inc", "not a regular file")):
            with self.subTest(name):
                with open(case.rec / "stdout", "wb") as out, open(case.rec / "stderr", "wb") as err:
                    proc = subprocess.Popen(case.command + ["--read", name], cwd=case.work,
                                            stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                            start_new_session=True)
                    _, status, usage = os.wait4(proc.pid, 0)
                self.assertEqual(os.waitstatus_to_exitcode(status), 1)
                self.assertIn(said, (case.rec / "stderr").read_text())
                # ru_maxrss in KiB; the sanitizer build's own share included.
                self.assertLess(usage.ru_maxrss, 200 * 1024)

    def test_in_a_terminal_it_ends_by_itself(self):
        case = self.new_case()
        # Eight of the sync symbols, which every frame has, differ in these.
        case.put(INCLUDE, include_bytes("CQ W1AW FN31", "01" * 72))
        term = self.terminal(case)
        term.start(["--read"])
        self.assertEqual(term.wait_end(), 1)
        screen = term.wait_text("AFTER")
        self.assertIsNotNone(screen.find(NOT_VALID), screen.dump())
        self.assertIsNotNone(screen.find("more than 4 symbols from any valid frame"),
                             screen.dump())
        before, after = term.stty()
        self.assertEqual(after, before)
        self.assertEqual(case.files(), [INCLUDE])


if __name__ == "__main__":
    unittest.main()
