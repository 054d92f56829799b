"""No byte of the message runs anything: the encoder gets it as exactly one
argument, without double quotes and percent signs, and nothing else runs."""

import os
import unittest

from harness import (HEADER, INCLUDE, PATTERN_FIXTURE, TARGET, E2ECase, encoder_argument,
                     include_bytes, listing_symbols, message_of, require_posix)

# Each would run PWN, or make a file, if a shell saw the message.
MESSAGES = [
    "$(PWN)",
    "`PWN`",
    "A;PWN;B",
    "A|PWN",
    "A&PWN&B",
    '"&PWN&"',
    "%PATH%&PWN",
    "'A' >X <Y",
    "A'B\"C",
    "$HOME ${PATH}",
    "* ?",
    "\\ ( ) { } [ ]",
    "a\tb!#~^",
]


class Injection(E2ECase):

    def setup_case(self):
        case = self.new_case()
        case.install_encoder()
        symbols = listing_symbols(case.listing(PATTERN_FIXTURE))
        # A program that shows itself if anything runs it.
        canary = case.bin / "PWN"
        canary.write_text(f"#!/bin/sh\n: > '{case.rec}/pwned'\n")
        os.chmod(canary, 0o755)
        return case, symbols

    def assert_safe(self, case, raw, symbols):
        self.assertEqual(case.encoder_args(), [encoder_argument(raw)])
        self.assertFalse((case.rec / "pwned").exists(), "something ran the canary")
        self.assertEqual(case.files(), sorted([TARGET.encoder_name, INCLUDE]))
        # The header keeps the message as typed, quotes and percent signs too.
        self.assertEqual(case.get(INCLUDE), include_bytes(message_of(raw), symbols))

    def test_command_tail(self):
        require_posix(self)
        for raw in MESSAGES:
            with self.subTest(raw):
                case, symbols = self.setup_case()
                self.assertEqual(case.run_plain([raw]), 0, case.stdout)
                self.assert_safe(case, raw, symbols)

    def test_typed_at_the_prompt(self):
        require_posix(self)
        for raw in ('"$(PWN)";%X%', "`PWN`|PWN&"):
            with self.subTest(raw):
                case, symbols = self.setup_case()
                term = self.terminal(case)
                term.start()
                term.wait_prompt()
                term.type(raw)
                term.keys("Enter")
                term.wait_text(HEADER)
                term.wait_text("Any key")
                term.type("q")
                self.assert_clean_end(term, 0)
                self.assert_safe(case, raw, symbols)


if __name__ == "__main__":
    unittest.main()
