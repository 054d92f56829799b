"""The real encoder and a real assembler: the include file holds exactly the
symbols that the encoder's own listing shows, and gpasm turns it into the
EEPROM bytes those symbols make, 8 per byte, MSB first. Runs without a
terminal (the program's plain-line mode)."""

import subprocess
import unittest
from pathlib import Path

from harness import (INCLUDE, LISTING, E2ECase, encoder_argument, include_bytes,
                     listing_symbols, mentions_count, message_of, require_posix,
                     require_tool)

# raw message, given as the command tail (True) or on standard input (False)
MESSAGES = [
    ("CQ K1ABC FN42", True),          # standard messages
    ("K1ABC W9XYZ RR73", True),
    ("K1ABC W9XYZ -15", True),        # more than 13: "K1ABC W9XYZ -"
    ("W9XYZ K1ABC EN37", False),
    ("HELLO WORLD", True),            # free text
    ("123 456+7-8.", True),           # digits and punctuation
    ("?/+-.", False),
    ("cq dx test 123", False),        # lower case, and cut
    ("tnx 73 gl", True),
    ("A B C", True),                  # blanks inside, leading and trailing
    ("  HELLO  ", False),
    ("   ", True),                    # blanks only: not the default
    ("", False),                      # Enter alone: the default "MSK144 TEST  "
    ("MSK144 TEST  ", True),
]

# Messages the encoder cannot turn into 144 symbols of 0 and 1.
UNENCODABLE = ["<K1A W9X> 73", "@1000", "<K1AB W9XY> R"]

PROGRAM = """\tlist p=16f84a
\t#include <p16f84a.inc>
\torg 0x2100
\t#include "MSK144SYMBS.INC"
\tend
"""

EEPROM = 0x4200  # byte address of data EEPROM word 0 in gpasm's hex file


def hex_words(path):
    """Byte address to byte of an Intel hex file."""
    memory = {}
    upper = 0
    for line in Path(path).read_text().split():
        data = bytes.fromhex(line[1:])
        count, address, kind = data[0], int.from_bytes(data[1:3], "big"), data[3]
        payload = data[4:4 + count]
        if kind == 0:
            for i, b in enumerate(payload):
                memory[upper + address + i] = b
        elif kind == 4:
            upper = int.from_bytes(payload, "big") << 16
        elif kind == 1:
            break
    return memory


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
        for raw, as_tail in MESSAGES:
            with self.subTest(raw=raw, tail=as_tail):
                argument = encoder_argument(raw)
                symbols = listing_symbols(self.own_listing(argument))
                self.assertIsNotNone(symbols)
                self.assertRegex(symbols, r"^[01]{144}$")
                self.assertIn("1", symbols)

                case = self.new_case()
                if as_tail:
                    code = case.run_plain([raw])
                else:
                    code = case.run_plain(stdin=raw.encode() + b"\n")
                self.assertEqual(code, 0, case.stdout + case.stderr)
                message = message_of(raw)
                self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))
                self.assertIsNone(case.get(LISTING))

                (case.work / "prog.asm").write_text(PROGRAM)
                assembled = subprocess.run([self.gpasm, "prog.asm"], cwd=case.work,
                                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                           timeout=60)
                self.assertEqual(assembled.returncode, 0, assembled.stdout)
                memory = hex_words(case.work / "prog.hex")
                eeprom = {a: b for a, b in memory.items() if a >= EEPROM}
                want = [int(symbols[i:i + 8], 2) for i in range(0, 144, 8)]
                # One EEPROM word per byte, its low byte the data.
                self.assertEqual(sorted(eeprom), list(range(EEPROM, EEPROM + 36)))
                self.assertEqual([eeprom[EEPROM + 2 * i] for i in range(18)], want)
                self.assertEqual({eeprom[EEPROM + 2 * i + 1] for i in range(18)}, {0})

    def test_unencodable_messages(self):
        for raw in UNENCODABLE:
            with self.subTest(raw):
                case = self.new_case()
                self.assertEqual(case.run_plain([raw]), 1, case.stdout)
                self.assertIsNone(case.get(INCLUDE))
                kept = case.get(LISTING)
                self.assertIsNotNone(kept, "the listing was not kept")
                count = len(listing_symbols(kept))
                out = case.stdout.decode("latin-1")
                self.assertTrue(mentions_count(out, count), out)
                self.assertNotIn("Symbols stored in", out)


if __name__ == "__main__":
    unittest.main()
