"""No byte of the message runs anything: the encoder gets it as exactly one
argument, without double quotes and percent signs, and nothing else runs."""

import os
import shutil
import subprocess
import unittest

from harness import (HEADER, INCLUDE, PATTERN_FIXTURE, TARGET, E2ECase, include_bytes,
                     listing_symbols, require_posix)

# Each would run PWN, or make a file, if a shell saw the message. Beside
# each, what the encoder gets (without double quotes and percent signs, a
# blank for a control character) and the message the include file's header
# holds (as given, but for a control character on POSIX).
MESSAGES = [
    ("$(PWN)", "$(PWN)", "$(PWN)"),
    ("`PWN`", "`PWN`", "`PWN`"),
    ("A;PWN;B", "A;PWN;B", "A;PWN;B"),
    ("A|PWN", "A|PWN", "A|PWN"),
    ("A&PWN&B", "A&PWN&B", "A&PWN&B"),
    ('"&PWN&"', "&PWN&", '"&PWN&"'),
    ("%PATH%&PWN", "PATH&PWN", "%PATH%&PWN"),
    ("'A' >X <Y", "'A' >X <Y", "'A' >X <Y"),
    ("A'B\"C", "A'BC", "A'B\"C"),
    ("$HOME ${PATH}", "$HOME ${PATH}", "$HOME ${PATH}"),
    ("* ?", "* ?", "* ?"),
    ("\\ ( ) { } [ ]", "\\ ( ) { } [ ]", "\\ ( ) { } [ ]"),
    ("a\tb!#~^", "A B!#~^", "A\tB!#~^" if TARGET.windows else "A B!#~^"),
    # Backslashes before the closing quote must not escape it for the
    # encoder's own argument parsing (the quote of the last one is removed).
    ("AB\\", "AB\\", "AB\\"),
    ("A\\\\", "A\\\\", "A\\\\"),
    ('A\\"', "A\\", 'A\\"'),
]

# Each would run PWN, or make a file, if the Windows command interpreter saw
# more in it than the one quoted argument it stands in: there only a double
# quote ends the quotes, a percent sign expands a variable (an exclamation
# mark too, where delayed expansion is on), and a line end might end the
# command. Fullwidth forms become their ASCII best fits in the code page
# before the quotes and percent signs are taken out. A line end in the
# header is a blank, as it would end the comment.
WINDOWS_MESSAGES = [
    ("A & PWN", "A & PWN", "A & PWN"),
    ('A" & PWN & "B', "A & PWN & B", 'A" & PWN & "B'),
    ('"" & PWN & ""', " & PWN & ", '"" & PWN & ""'),
    ("A | PWN", "A | PWN", "A | PWN"),
    ("%COMSPEC%&PWN", "COMSPEC&PWN", "%COMSPEC%&PWN"),
    ('A^" & PWN', "A^ & PWN", 'A^" & PWN'),
    ('A^"^&PWN', "A^^&PWN", 'A^"^&PWN'),
    ("A > PWNED", "A > PWNED", "A > PWNED"),
    ("A < X", "A < X", "A < X"),
    ("!COMSPEC!&PWN", "!COMSPEC!&PWN", "!COMSPEC!&PWN"),
    ("A\n&PWN", "A &PWN", "A &PWN"),
    ("A\r\n&PWN&", "A  &PWN&", "A  &PWN&"),
    ("\uff02&PWN&\uff02", "&PWN&", '"&PWN&"'),
    ("\uff05COMSPEC\uff05", "COMSPEC", "%COMSPEC%"),
    ("A\uff06PWN\uff5cPWN", "A&PWN|PWN", "A&PWN|PWN"),
]

CANARY_MADE = "PWNED"  # what the Windows canary leaves in its current directory


class MessageRunsNothing(E2ECase):

    def setup_case(self):
        case = self.new_case()
        case.install_encoder()
        symbols = listing_symbols(case.listing(PATTERN_FIXTURE))
        # A program that shows itself if anything runs it.
        if TARGET.windows:
            # In the current directory, where the command interpreter looks
            # for a command first.
            if not os.path.isfile(TARGET.canary):
                self.fail(f"the canary is not built: {TARGET.canary!r}")
            shutil.copyfile(TARGET.canary, case.work / "PWN.EXE")
        else:
            canary = case.bin / "PWN"
            canary.write_text(f"#!/bin/sh\n: > '{case.rec}/pwned'\n")
            os.chmod(canary, 0o755)
        return case, symbols

    def expected_files(self):
        extra = ["PWN.EXE"] if TARGET.windows else []
        return sorted([TARGET.encoder_name, INCLUDE] + extra)

    def assert_canary_works(self):
        """The Windows canary runs when the command interpreter is asked to,
        so that its silence means something."""
        case, _ = self.setup_case()
        wine = TARGET.command[:-1]
        subprocess.run(wine + ["cmd", "/C", "PWN"], cwd=case.work, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertTrue((case.work / CANARY_MADE).exists(), "the canary does not run")

    def assert_safe(self, case, argument, header, symbols):
        made = case.work / CANARY_MADE
        if TARGET.windows and made.exists():
            self.fail("something ran the canary: "
                      + made.read_bytes().decode("utf-16-le", "replace"))
        self.assertEqual(case.encoder_args(), [argument])
        self.assertFalse((case.rec / "pwned").exists(), "something ran the canary")
        self.assertEqual(case.files(), self.expected_files())
        # The header keeps the message as typed, quotes and percent signs too.
        self.assertEqual(case.get(INCLUDE), include_bytes(header, symbols))

    def run_in_terminal(self, case, args=(), typed=None):
        term = self.terminal(case)
        term.start(args=list(args))
        if typed is not None:
            term.enter_message(typed)
        term.wait_text(HEADER)
        if typed is not None:  # a run from the command tail ends by itself
            term.wait_key_wait()
            term.type("q")
        self.assert_clean_end(term, 0)

    def test_command_tail(self):
        if TARGET.windows:
            self.assert_canary_works()
            messages = MESSAGES + WINDOWS_MESSAGES
        else:
            require_posix(self)
            messages = MESSAGES
        for raw, argument, header in messages:
            with self.subTest(raw):
                case, symbols = self.setup_case()
                if TARGET.posix:
                    self.assertEqual(case.run_plain([raw]), 0, case.stdout)
                else:
                    # The tail exactly as given, through the launcher.
                    self.run_in_terminal(case, args=[raw])
                self.assert_safe(case, argument, header, symbols)

    def test_typed_at_the_prompt(self):
        if TARGET.windows:
            messages = (('A" & PWN & "B', "A & PWN & B", 'A" & PWN & "B'),
                        ("%COMSPEC%&PWN", "COMSPEC&PWN", "%COMSPEC%&PWN"),
                        ("\uff02&PWN&\uff02|PWN", "&PWN&|PWN", '"&PWN&"|PWN'))
        else:
            require_posix(self)
            messages = (('"$(PWN)";%X%', "$(PWN);X", '"$(PWN)";%X%'),
                        ("`PWN`|PWN&", "`PWN`|PWN&", "`PWN`|PWN&"))
        for raw, argument, header in messages:
            with self.subTest(raw):
                case, symbols = self.setup_case()
                self.run_in_terminal(case, typed=raw)
                self.assert_safe(case, argument, header, symbols)


if __name__ == "__main__":
    unittest.main()
