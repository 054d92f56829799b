"""The Windows console under Wine in tmux: the user's own input mode while the
encoder runs, so that Ctrl+C reaches it, and the run's own mode again
afterwards; control codes of a message shown as glyphs, never passed on to
the terminal. Run by wine_e2e.py, like the suites of tests/e2e."""

import unittest

from harness import (BANNER, HEADER, INCLUDE, LIGHT_GREY, LIGHT_RED, PATTERN_FIXTURE,
                     E2ECase, include_bytes, listing_symbols)

ENABLE_PROCESSED_INPUT = 0x1
ENABLE_LINE_INPUT = 0x2


class HandOver(E2ECase):

    def test_the_encoder_runs_in_the_users_input_mode(self):
        case = self.new_case()
        case.install_encoder()
        symbols = listing_symbols(case.listing(PATTERN_FIXTURE))
        mode_file = case.rec / "console-mode"
        case.env["SYMPACKER_FAKE_CONSOLE_MODE"] = str(mode_file)
        term = self.terminal(case)
        term.start(args=["test"])
        term.wait_key_wait()
        mode = mode_file.read_text()
        self.assertNotEqual(mode, "none", "the encoder had no console")
        # A console's mode before the program: Ctrl+C processed, whole lines.
        self.assertEqual(int(mode) & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT),
                         ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT,
                         f"input mode {mode} while the encoder ran")
        # The run's mode again: one key, no Enter, ends the wait.
        self.assertTrue(term.still_running_after(0.3), "no key wait")
        term.type("q")
        self.assert_clean_end(term, 0)
        self.assertEqual(case.get(INCLUDE), include_bytes("TEST", symbols))



class ControlCodes(E2ECase):

    def test_escape_sequences_in_the_command_tail_stay_cells(self):
        # Each would clear the screen or colour the row if the terminal got it.
        case = self.new_case()
        case.install_encoder()
        symbols = listing_symbols(case.listing(PATTERN_FIXTURE))
        term = self.terminal(case)
        term.start(args=["a\x1b[2Jb\x1b[91m"])
        screen = term.wait_key_wait()
        self.assertIsNotNone(screen.find(BANNER), "the screen was cleared\n" + screen.dump())
        row = screen.find(HEADER)
        self.assertIsNotNone(row, screen.dump())
        shown = "A\u2190[2JB\u2190[91M"  # Esc as code page 437 draws it
        self.assertEqual(screen.row(row).rstrip(" "), HEADER + shown,
                         screen.dump())
        colours = set(screen.colours(row, 0, len(HEADER) + len(shown)))
        self.assertEqual(colours, {LIGHT_GREY}, screen.dump())
        self.assertNotIn(LIGHT_RED, set(screen.colours(row + 2, 0, 80)), screen.dump())
        term.type("q")
        self.assert_clean_end(term, 0)
        self.assertEqual(case.get(INCLUDE), include_bytes("A\x1b[2JB\x1b[91M", symbols))


if __name__ == "__main__":
    unittest.main()
