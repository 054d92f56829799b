"""The built-in encoder: used when no outside encoder is reachable, forced
either way by SYMPACKER_ENCODER, and checking the outside encoder's symbols
when both are there. (A forced outside encoder that is missing ends the run
as it always did: every suite forces it, test_failures checks that end.) The reference symbols come from the installed
msk144code, run by the test itself."""

import subprocess
import unittest

from harness import (BUILTIN_CHOSEN, BUILTIN_USED, EARLIER_INCLUDE, ENCODERS_DISAGREE, FIXTURES,
                     INCLUDE, LISTING, TARGET,
                     DARK_YELLOW, LIGHT_RED, E2ECase, closing_lines,
                     include_bytes, listing_symbols, require_tool, run_lines)


class BuiltInEncoder(E2ECase):

    def setUp(self):
        self.reference = require_tool(self, "msk144code")

    def reference_listing(self, message):
        return subprocess.run([self.reference, message], stdout=subprocess.PIPE,
                              check=True, timeout=60).stdout

    def start_typed(self, case, typed):
        term = self.terminal(case)
        term.start()
        term.wait_prompt()
        term.type(typed)
        term.keys("Enter")
        return term, term.wait_key_wait()

    def test_without_an_outside_encoder_the_built_in_one_writes_the_reference_file(self):
        # Some longer than free text carries, which it packs whole.
        for typed, message in (("cq k1abc fn42", "CQ K1ABC FN42"), ("tnx 73 gl", "TNX 73 GL"),
                               ("123456789abc", "123456789ABC"), ("k1abc/p w9xyz", "K1ABC/P W9XYZ"),
                               ("cq ka1abc fn42", "CQ KA1ABC FN42"),
                               ("k1abc w9xyz 6a wi", "K1ABC W9XYZ 6A WI"),
                               ("<pj4/k1abc> w9xyz rr73", "<PJ4/K1ABC> W9XYZ RR73")):
            with self.subTest(typed):
                case = self.new_case()
                del case.env["SYMPACKER_ENCODER"]  # the choice the user gets by default
                symbols = listing_symbols(self.reference_listing(message))
                term, screen = self.start_typed(case, typed)
                lines = run_lines(message, symbols, typed=typed)
                # The row that says which encoder is used stands under the banner.
                lines.insert(4, [(BUILTIN_USED, DARK_YELLOW)])
                self.assert_screen(screen, 0, lines + closing_lines())
                term.type("q")
                self.assert_clean_end(term, 0)
                self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))
                # Nothing but the include file: no listing was ever made.
                self.assertEqual(case.files(), [INCLUDE])

    def test_forced_built_in_encoder_leaves_an_outside_one_unused(self):
        case = self.new_case()
        case.env["SYMPACKER_ENCODER"] = "builtin"
        case.install_encoder()
        case.listing("pattern-crlf.txt")
        raw = "CQ K1ABC FN42"
        symbols = listing_symbols(self.reference_listing(raw))
        term = self.terminal(case)
        term.start(args=[raw])
        screen = self.assert_clean_end(term, 0)
        lines = run_lines(raw, symbols)
        lines.insert(4, [(BUILTIN_CHOSEN, DARK_YELLOW)])
        self.assert_screen(screen, 0, lines + closing_lines(key_wait=False), ended=True)
        self.assertIsNone(case.encoder_args(), "the outside encoder ran")
        self.assertEqual(case.get(INCLUDE), include_bytes(raw, symbols))
        self.assertIsNone(case.get(LISTING))

    def test_a_whole_message_from_the_command_line_is_msk144codes_frame(self):
        for args in (["CQ", "KA1ABC", "FN42"], ["TU;", "W9XYZ", "K1ABC", "R", "579", "MA"],
                     ["123456789ABCDEF012"]):
            with self.subTest(args):
                case = self.new_case()
                case.env["SYMPACKER_ENCODER"] = "builtin"
                raw = " ".join(args)
                symbols = listing_symbols(self.reference_listing(raw))
                self.assertEqual(case.run_plain(args), 0, case.stdout + case.stderr)
                self.assertEqual(case.get(INCLUDE), include_bytes(raw, symbols))
                self.assertNotIn(b"Will be sent as", case.stdout + case.stderr)

    def test_unknown_choice_is_refused_before_anything_is_touched(self):
        case = self.new_case()
        case.env["SYMPACKER_ENCODER"] = "built-in"
        case.install_encoder()
        case.listing("pattern-crlf.txt")
        term = self.terminal(case)
        term.start(args=["CQ K1ABC FN42"])
        self.assertEqual(term.wait_end(), 1)
        screen = term.screen()
        row = screen.find("SYMPACKER_ENCODER")
        self.assertIsNotNone(row, screen.dump())
        self.assert_row_colour(screen, row, LIGHT_RED)
        self.assertIsNone(case.encoder_args())
        self.assertEqual(case.files(), [TARGET.encoder_name])

    def test_a_text_it_cannot_send_is_refused_with_its_reason(self):
        cases = [
            # message, the reason
            ("@1000", "a message that starts with '@' cannot be sent"),
            ("!!!", "nothing of this text can be sent"),
        ]
        for raw, reason in cases:
            with self.subTest(raw):
                case = self.new_case()
                case.env["SYMPACKER_ENCODER"] = "builtin"
                case.put(INCLUDE, EARLIER_INCLUDE)
                term = self.terminal(case)
                term.start(args=[raw])
                self.assertEqual(term.wait_end(), 1)
                screen = term.screen()
                row = screen.find("The built-in encoder cannot send this message")
                self.assertIsNotNone(row, screen.dump())
                self.assert_row_colour(screen, row, LIGHT_RED)
                self.assertEqual(screen.text(row + 1), reason, screen.dump())
                self.assert_earlier_include_kept(case)
                self.assertIsNone(case.get(LISTING))

    def outside_case(self, listing):
        """A case whose outside encoder, checked, prints this listing (CR LF
        lines, which both builds read as lines)."""
        case = self.new_case()
        del case.env["SYMPACKER_ENCODER"]
        case.install_encoder()
        fixture = case.root / "outside.txt"
        fixture.write_bytes(listing.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"))
        return case, listing_symbols(case.listing(fixture))

    def test_outside_encoder_that_disagrees_is_named_and_its_symbols_are_written(self):
        # A valid frame, of another message than the built-in encoder's.
        raw = "CQ K1ABC FN42"
        own, other = self.reference_listing(raw), self.reference_listing("CQ K1ABC FN43")
        marker = b"Channel symbols"
        listing = own[:own.index(marker)] + other[other.index(marker):]
        case, outside_symbols = self.outside_case(listing)
        term = self.terminal(case)
        term.start(args=[raw])
        screen = self.assert_clean_end(term, 0)
        lines = run_lines(raw, outside_symbols)
        # After the blank row that follows the encoder call, before the echo.
        lines.insert(6, [(ENCODERS_DISAGREE, LIGHT_RED)])
        self.assert_screen(screen, 0, lines + closing_lines(key_wait=False), ended=True)
        self.assertEqual(case.get(INCLUDE), include_bytes(raw, outside_symbols))

    def test_outside_symbols_that_are_no_frame_are_refused(self):
        # One symbol changed, and a pattern far from any frame.
        raw = "CQ K1ABC FN42"
        listing = bytearray(self.reference_listing(raw))
        marker = listing.index(b"Channel symbols")
        flipped = listing.index(b"\n", marker) + 1 + 40
        listing[flipped] = ord("1") if listing[flipped] == ord("0") else ord("0")
        cases = [(bytes(listing), "1 symbol off the nearest one"),
                 ((FIXTURES / "pattern-crlf.txt").read_bytes(), "more than 4 symbols off any frame")]
        for data, how_far in cases:
            with self.subTest(how_far):
                case, _ = self.outside_case(data)
                case.put(INCLUDE, EARLIER_INCLUDE)
                term = self.terminal(case)
                term.start(args=[raw])
                self.assertEqual(term.wait_end(), 1)
                screen = term.screen()
                row = screen.find(f"The encoder's symbols are no MSK144 frame ({how_far})")
                self.assertIsNotNone(row, screen.dump())
                self.assert_row_colour(screen, row, LIGHT_RED)
                self.assertIn("the listing", screen.text(row + 1))
                self.assertIsNotNone(screen.find("The built-in encoder sends it as"),
                                     screen.dump())
                self.assertIsNone(screen.find("Symbols stored in"), screen.dump())
                self.assert_earlier_include_kept(case)
                self.assertIsNotNone(case.get(LISTING), "the listing was not kept")

if __name__ == "__main__":
    unittest.main()
