"""What will really be sent: when the encoder sends other text than the
user gave, one row says what and why before the include file's echo; when
it sends the message as given, the screen is exactly as it always was. With
the installed msk144code and with the built-in encoder."""

import subprocess
import unittest
from pathlib import Path

from harness import (BUILTIN_CHOSEN, DARK_YELLOW, INCLUDE, TARGET, E2ECase, closing_lines,
                     include_bytes, listing_symbols, require_posix, require_tool, run_lines)

# The message as typed; what the include file's header holds; what the
# encoder gets; the rows the user must read, as POSIX breaks them between
# words for the 80 columns (a Windows console wraps the one row at its
# edge); a message sent as given gets none.
CHANGED = [
    ("HELLO@WORLD", "HELLO@WORLD", "HELLO@WORLD",
     ('Will be sent as "HELLO WORLD" (characters the encoder cannot send became', 'blanks)')),
    ("a_b", "A_B", "A_B",
     ('Will be sent as "A B" (characters the encoder cannot send became blanks)',)),
    ("TNX_73_GL", "TNX_73_GL", "TNX_73_GL",
     ('Will be sent as "TNX 73 GL" (characters the encoder cannot send became blanks)',)),
    ('A"B', 'A"B', "AB", ('Will be sent as "AB" (quotes and percent signs removed)',)),
    ("hello world this is", "HELLO WORLD THIS IS", "HELLO WORLD THIS IS",
     ('Will be sent as "HELLO WORLD T" (free text carries 13 characters: the first 13',
      'are sent)')),
    ("  LEADING", "  LEADING", "  LEADING",
     ('Will be sent as "LEADING" (leading blanks dropped)',)),
    ("A  B", "A  B", "A  B", ('Will be sent as "A B" (blanks in a row became one)',)),
    ("cq k1abc fn4", "CQ K1ABC FN4", "CQ K1ABC FN4",
     ('Will be sent as "CQ K1ABC" (the encoder read it as another message type and',
      'dropped words it could not place)')),
    ("  HELLO@WORLD", "  HELLO@WORLD", "  HELLO@WORLD",
     ('Will be sent as "HELLO WORLD" (leading blanks dropped; characters the encoder',
      'cannot send became blanks)')),
]

# Characters outside printable ASCII: on POSIX each becomes one blank at
# intake, so that msk144code and the built-in encoder get the same 13 bytes
# and the include file's header stays ASCII.
OUTSIDE_ASCII = [
    ("K1ABC \u2039\u00c9\u00c9\u00c9\u00c9\u00c9>", "K1ABC       >", "K1ABC       >",
     ('Will be sent as "K1ABC" (characters the encoder cannot send became blanks)',)),
    ("CQ \U0001f600 K1ABC", "CQ   K1ABC", "CQ   K1ABC",
     ('Will be sent as "CQ K1ABC" (characters the encoder cannot send became blanks;',
      'blanks in a row became one)')),
    ("\u4e2d\u6587 TEST", "   TEST", "   TEST",
     ('Will be sent as "TEST" (leading blanks dropped; characters the encoder cannot',
      'send became blanks)')),
]

UNCHANGED = [("CQ K1ABC FN42", "CQ K1ABC FN42"), ("tnx 73 gl", "TNX 73 GL"),
             ("MSK144 TEST  ", "MSK144 TEST  ")]

# Messages longer than free text carries: packed whole, or as free text its
# first 13; and one longer than the encoder reads.
WHOLE = [
    ("cq ka1abc fn42", "CQ KA1ABC FN42", "CQ KA1ABC FN42", None),
    ("K1ABC W9XYZ -15", "K1ABC W9XYZ -15", "K1ABC W9XYZ -15", None),
    ("K1ABC RR73; W9XYZ <KH1/KH7Z> -08", "K1ABC RR73; W9XYZ <KH1/KH7Z> -08",
     "K1ABC RR73; W9XYZ <KH1/KH7Z> -08", None),
    ("<PA3XYZ/P> <DL1ABC> 570012 JO62QM", "<PA3XYZ/P> <DL1ABC> 570012 JO62QM",
     "<PA3XYZ/P> <DL1ABC> 570012 JO62QM", None),
    ("hello  world this is", "HELLO  WORLD THIS IS", "HELLO  WORLD THIS IS",
     ('Will be sent as "HELLO WORLD T" (blanks in a row became one; free text carries',
      '13 characters: the first 13 are sent)')),
    ("<PA3XYZ/P> <DL1ABC> 570012 JO62QM    extra", "<PA3XYZ/P> <DL1ABC> 570012 JO62QM    ",
     "<PA3XYZ/P> <DL1ABC> 570012 JO62QM    ",
     ('Will be sent as "<PA3XYZ/P> <DL1ABC> 570012 JO62QM" (cut to 37 characters)',)),
]


class WhatWillBeSent(E2ECase):

    def setUp(self):
        self.reference = require_tool(self, "msk144code")

    def check(self, choice, raw, message, argument, notice, symbols=None):
        case = self.new_case()
        case.env["SYMPACKER_ENCODER"] = choice
        if choice == "outside":
            case.path.append(str(Path(self.reference).parent))
        if symbols is None:
            symbols = listing_symbols(subprocess.run(
                [self.reference, argument], stdout=subprocess.PIPE, check=True,
                timeout=60).stdout)
        # Typed at the prompt, which keeps leading blanks on both builds
        # (a Windows command tail drops them before the encoder could).
        term = self.terminal(case)
        term.start()
        term.wait_prompt()
        term.type(raw)
        term.keys("Enter")
        screen = term.wait_key_wait()
        # The prompt echoes a character that Windows-1252 lacks as '?'.
        echo = "".join(c if c.encode("cp1252", "replace") != b"?" else "?" for c in raw)
        lines = run_lines(message, symbols, typed=echo)
        if choice == "builtin":
            lines.insert(4, [(BUILTIN_CHOSEN, DARK_YELLOW)])
        if notice:
            # After the blank row that follows the encoder, before the echo;
            # broken between words where it is long.
            at = len(lines) - 9
            rows = [" ".join(notice)] if TARGET.windows else notice
            lines[at:at] = [[(row, DARK_YELLOW)] for row in rows]
        self.assert_screen(screen, 0, lines + closing_lines())
        term.type("q")
        self.assert_clean_end(term, 0)
        self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))

    def check_all(self, choice):
        cases = CHANGED + [(raw, message, message, None) for raw, message in UNCHANGED] + WHOLE
        if not TARGET.windows:
            cases += OUTSIDE_ASCII
        for raw, message, argument, notice in cases:
            with self.subTest(raw=raw):
                self.check(choice, raw, message, argument, notice)

    def test_outside_encoder(self):
        require_posix(self, "the Windows build has no outside encoder of its own here")
        self.check_all("outside")

    def test_built_in_encoder(self):
        self.check_all("builtin")

    def test_text_without_a_defined_packing_goes_as_free_text_with_a_note(self):
        # Texts msk144code was seen to send as free text, where its answer
        # depends on memory it never set: the built-in encoder sends the same
        # symbols on every machine, and says why.
        observed = Path(__file__).resolve().parents[1] / "encoder" / "observed-free-text.tsv"
        rows = [line.rstrip("\n").split("\t") for line in observed.read_text().splitlines()
                if line and not line.startswith("#")]
        for raw, symbols in rows[:3]:
            with self.subTest(raw=raw):
                # Texts of 13 characters, all of them sent: the row breaks
                # at the same word.
                self.assertEqual(len(raw), 13)
                self.check("builtin", raw, raw, raw,
                           (f'Will be sent as "{raw}" (as free text: msk144code\'s packing of '
                            'it is', 'not defined)'), symbols)


if __name__ == "__main__":
    unittest.main()
