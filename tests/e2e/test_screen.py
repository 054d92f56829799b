"""The run's screen in a terminal, row by row with colours; the key wait
after a message typed at the prompt, and none after one from the command
tail; the terminal's mode and attributes at every end; the plain output
without a terminal."""

import os
import signal
import unittest

from harness import (ANY_KEY, CALLS, DEFAULT_MESSAGE, ENCODER_RUNNING, FIXTURES, HEADER, INCLUDE,
                     LISTING, PLAIN_OUTPUT, PROMPT, TARGET, WIDTH, E2ECase, closing_lines,
                     include_bytes, listing_symbols, require_posix, run_lines)

PATTERN = "pattern-crlf.txt"


class Transcript(E2ECase):
    """The whole dialogue of a successful run, from the command tail and from
    the prompt, started below printed lines and on the bottom row."""

    def run_to_key_wait(self, pre_lines=3, keyboard=None, listing=PATTERN):
        case = self.new_case()
        case.install_encoder()
        symbols = listing_symbols(case.listing(listing))
        term = self.terminal(case)
        term.start(pre_lines=pre_lines)
        if keyboard:
            keyboard(term)
        screen = term.wait_key_wait()
        return case, term, screen, symbols

    def finish(self, case, term, message, symbols):
        term.type("q")
        self.assert_clean_end(term, 0)
        self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))
        self.assertEqual(case.files(), sorted([TARGET.encoder_name, INCLUDE]), "listing or temporary left")

    def test_from_command_tail(self):
        # A script's run (a Makefile's): it ends by itself, with no key
        # wait and no row asking for a key. pre_lines 3: mid-screen; 30: the
        # program starts on the bottom row.
        for pre_lines in (3, 30):
            with self.subTest(pre_lines=pre_lines):
                args = ["cq", "dx", "test", "123"]
                case = self.new_case()
                case.install_encoder()
                symbols = listing_symbols(case.listing(PATTERN))
                term = self.terminal(case)
                term.start(args=args, pre_lines=pre_lines)
                screen = self.assert_clean_end(term, 0)  # no key typed
                message = "CQ DX TEST 123"
                self.assert_screen(screen, pre_lines,
                                   run_lines(message, symbols) + closing_lines(key_wait=False),
                                   ended=True)
                self.assertEqual(case.encoder_args(), [message])
                self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))
                self.assertEqual(case.files(), sorted([TARGET.encoder_name, INCLUDE]))

    def test_from_prompt(self):
        def typing(*steps, wait_prompt=True):
            def act(term):
                if wait_prompt:
                    term.wait_prompt()
                else:
                    term.wait_text(CALLS)
                for kind, value in steps:
                    if kind == "text":
                        term.type(value)
                    else:
                        term.keys(value)
                term.keys("Enter")
            return act

        wrap_typed = "ABCDEFGHIJ" * 5
        cases = [
            # name, pre_lines, keyboard, what the prompt row shows, the message
            ("Enter alone, mid-screen", 3, typing(), "", DEFAULT_MESSAGE),
            ("Enter alone, bottom row", 30, typing(), "", DEFAULT_MESSAGE),
            ("typed text", 3, typing(("text", "cq k1abc fn42")), "cq k1abc fn42",
             "CQ K1ABC FN42"),
            ("Backspace", 3,
             typing(("key", "BSpace"), ("text", "cq k1abcX"), ("key", "BSpace"),
                    ("text", " fn42")),
             "cq k1abc fn42", "CQ K1ABC FN42"),
            ("more than free text carries", 3, typing(("text", "hello world from here")),
             "hello world from here", "HELLO WORLD FROM HERE"),
            ("blanks only", 3, typing(("text", "   ")), "   ", "   "),
            ("extended keys change nothing", 3,
             typing(("text", "ab"), ("key", "Left"), ("key", "Home"), ("key", "Tab"),
                    ("key", "F1"), ("key", "DC"), ("key", "PageUp"), ("text", "c")),
             "abc", "ABC"),
            ("typed before the prompt", 3,
             typing(("text", "tnx 73"), wait_prompt=False), "tnx 73", "TNX 73"),
            # 46 characters fill the prompt row to the right edge: the line end
            # after it leaves one empty row. The message is their first 37.
            ("row filled exactly", 3, typing(("text", wrap_typed[:46])), wrap_typed[:46],
             "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFG"),
            # Backspace steps back across the row wrap. Where the console
            # takes the program to start on the terminal's top row (Wine's),
            # it starts there.
            ("Backspace across the wrap", 0 if TARGET.assumes_start_on_the_top_row else 3,
             typing(("text", wrap_typed), *[("key", "BSpace")] * 5), wrap_typed[:45],
             "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFG"),
        ]
        for name, pre_lines, keyboard, shown, message in cases:
            with self.subTest(name):
                case, term, screen, symbols = self.run_to_key_wait(pre_lines, keyboard)
                lines = run_lines(message, symbols, typed=shown, default_echo=(shown == ""))
                self.assert_screen(screen, pre_lines, lines + closing_lines())
                header_row = screen.find(HEADER)
                # The message's trailing blanks are on the screen, too; a long
                # header goes on in the next row.
                header = HEADER + message
                for row, start in enumerate(range(0, len(header), WIDTH)):
                    self.assert_row_text(screen, header_row + row, header[start:start + WIDTH])
                if shown == "":
                    self.assert_row_text(screen, header_row - 2, DEFAULT_MESSAGE)
                self.assertEqual(case.encoder_args(), [message])
                self.finish(case, term, message, symbols)


class KeyWait(E2ECase):

    def test_waits_for_a_key_and_consumes_it_or_leaves_it_for_the_shell(self):
        case = self.new_case()
        case.install_encoder()
        case.listing(PATTERN)
        term = self.terminal(case)
        term.start(leftover=True)
        term.enter_message("test")
        term.wait_key_wait()
        self.assertTrue(term.still_running_after(0.5), "ended without a key")
        term.type("q")
        self.assert_clean_end(term, 0)
        if TARGET.key_wait_consumes_the_key:
            self.assertEqual(term.leftover(), "")
        elif TARGET.keys_left_for_the_shell:
            self.assertEqual(term.leftover(), "q")

    def test_key_typed_while_the_encoder_runs_ends_the_wait_at_once(self):
        case = self.new_case()
        case.install_encoder()
        case.listing(PATTERN)
        case.env["SYMPACKER_FAKE_SLEEP_MS"] = "2000"
        case.keep_running_row = True
        term = self.terminal(case)
        term.start(leftover=True)
        term.enter_message("test")
        term.wait_text(ENCODER_RUNNING)
        term.type("x")
        # No further key: the one typed ahead must end the wait.
        self.assert_clean_end(term, 0)
        screen = term.screen()
        self.assertIsNotNone(screen.find(ANY_KEY))
        # The key's echo while the encoder ran must not shift what follows.
        header_row = screen.find(HEADER)
        self.assert_row_text(screen, header_row, HEADER + "TEST")
        if TARGET.key_wait_consumes_the_key:
            self.assertEqual(term.leftover(), "", "the key that ended the wait reached the shell")
        elif TARGET.keys_left_for_the_shell:
            self.assertEqual(term.leftover(), "x",
                             "the typed-ahead key was not left for the shell")


class TerminalMode(E2ECase):
    """The mode is restored and attributes reset at a signal from outside
    while the program waits at the prompt (normal and early ends are checked
    by the other cases)."""

    def test_signal_at_the_prompt(self):
        require_posix(self)
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(sig.name):
                case = self.new_case()
                case.install_encoder()
                case.listing(PATTERN)
                term = self.terminal(case)
                term.start()
                term.wait_prompt()
                os.kill(term.pid(), sig)
                self.assert_clean_end(term, 128 + sig)
                self.assertIsNone(case.encoder_args())


class PlainOutput(E2ECase):
    """Without a terminal the dialogue is plain lines on standard output;
    an empty line is the default message (the end of input before any
    character is a failure: test_scripts.py)."""

    def test_no_terminal(self):
        require_posix(self, PLAIN_OUTPUT)
        cases = [
            ("message on standard input", b"cq k1abc fn42\n", "cq k1abc fn42", "CQ K1ABC FN42"),
            ("empty line", b"\n", "", DEFAULT_MESSAGE),
        ]
        for name, stdin, line, message in cases:
            with self.subTest(name):
                case = self.new_case()
                case.install_encoder()
                symbols = listing_symbols(case.listing(PATTERN))
                self.assertEqual(case.run_plain(stdin=stdin), 0, case.stdout)
                lines = run_lines(message, symbols, typed=line, default_echo=(line == ""))
                # Nothing waits for a key, and no row asks for one.
                want = "".join("".join(t for t, _ in line) + "\n"
                               for line in lines + closing_lines(key_wait=False))
                self.assertNotIn(b"\x1b", case.stdout)
                self.assertEqual(case.stdout.decode("latin-1"), want)
                self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))
                self.assertIsNone(case.get(LISTING))


if __name__ == "__main__":
    unittest.main()
