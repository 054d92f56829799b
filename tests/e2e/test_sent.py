"""What will really be sent: when the encoder sends other text than the
user gave, one row says what and why before the include file's echo; when
it sends the message as given, the screen is exactly as it always was. With
the installed msk144code and with the built-in encoder."""

import subprocess
import unittest
from pathlib import Path

from harness import (BUILTIN_CHOSEN, DARK_YELLOW, INCLUDE, E2ECase, closing_lines, encoder_argument,
                     include_bytes, listing_symbols, message_of, require_posix, require_tool,
                     run_lines)

# raw message, the row the user must read; a message sent as given gets none
CHANGED = [
    ("HELLO@WORLD",
     'Will be sent as "HELLO WORLD" (characters the encoder cannot send became blanks)'),
    ("a_b", 'Will be sent as "A B" (characters the encoder cannot send became blanks)'),
    ("TNX_73_GL", 'Will be sent as "TNX 73 GL" (characters the encoder cannot send became blanks)'),
    ('A"B', 'Will be sent as "AB" (quotes and percent signs removed)'),
    ("K1ABC W9XYZ -15", 'Will be sent as "K1ABC W9XYZ -" (cut to 13 characters)'),
    ("  LEADING", 'Will be sent as "LEADING" (leading blanks dropped)'),
]

UNCHANGED = ["CQ K1ABC FN42", "tnx 73 gl", "MSK144 TEST  "]


class WhatWillBeSent(E2ECase):

    def setUp(self):
        self.reference = require_tool(self, "msk144code")

    def check(self, choice, raw, notice):
        case = self.new_case()
        case.env["SYMPACKER_ENCODER"] = choice
        if choice == "outside":
            case.path.append(str(Path(self.reference).parent))
        symbols = listing_symbols(subprocess.run(
            [self.reference, encoder_argument(raw)], stdout=subprocess.PIPE, check=True,
            timeout=60).stdout)
        # Typed at the prompt, which keeps leading blanks on both builds
        # (a Windows command tail drops them before the encoder could).
        term = self.terminal(case)
        term.start()
        term.wait_prompt()
        term.type(raw)
        term.keys("Enter")
        screen = term.wait_key_wait()
        lines = run_lines(message_of(raw), symbols, typed=raw)
        if choice == "builtin":
            lines.insert(4, [(BUILTIN_CHOSEN, DARK_YELLOW)])
        if notice:
            # After the blank row that follows the encoder, before the echo.
            lines.insert(len(lines) - 9, [(notice, DARK_YELLOW)])
        self.assert_screen(screen, 0, lines + closing_lines())
        term.type("q")
        self.assert_clean_end(term, 0)
        self.assertEqual(case.get(INCLUDE), include_bytes(message_of(raw), symbols))

    def check_all(self, choice):
        for raw, notice in CHANGED + [(raw, None) for raw in UNCHANGED]:
            with self.subTest(raw=raw):
                self.check(choice, raw, notice)

    def test_outside_encoder(self):
        require_posix(self, "the Windows build has no outside encoder of its own here")
        self.check_all("outside")

    def test_built_in_encoder(self):
        self.check_all("builtin")


if __name__ == "__main__":
    unittest.main()
