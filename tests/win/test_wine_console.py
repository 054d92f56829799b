"""The Windows console under Wine in tmux: the user's own input mode while the
encoder runs, so that Ctrl+C reaches it, and the run's own mode again
afterwards; control codes of a message shown as glyphs, never passed on to
the terminal; input redirected in a command window; Ctrl+C as the console
event that Wine makes of it; a window of the program's own that waits after
a failure; a line feed at the prompt. Run by wine_e2e.py, like the suites of
tests/e2e."""

import unittest

from harness import (ANY_KEY, BANNER, CALLS, EARLIER_INCLUDE, HEADER, INCLUDE, LIGHT_GREY,
                     LIGHT_RED, NO_TEMP, PATTERN_FIXTURE, PROMPT, TARGET, E2ECase,
                     closing_lines, include_bytes, listing_symbols, run_lines, windows_path,
                     without_running_row)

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
        term.start()
        term.enter_message("test")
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
        screen = self.assert_clean_end(term, 0)
        self.assertIsNotNone(screen.find(BANNER), "the screen was cleared\n" + screen.dump())
        row = screen.find(HEADER)
        self.assertIsNotNone(row, screen.dump())
        shown = "A\u2190[2JB\u2190[91M"  # Esc as code page 437 draws it
        self.assertEqual(screen.row(row).rstrip(" "), HEADER + shown,
                         screen.dump())
        colours = set(screen.colours(row, 0, len(HEADER) + len(shown)))
        self.assertEqual(colours, {LIGHT_GREY}, screen.dump())
        self.assertNotIn(LIGHT_RED, set(screen.colours(row + 2, 0, 80)), screen.dump())
        self.assertEqual(case.get(INCLUDE), include_bytes("A\x1b[2JB\x1b[91M", symbols))


class Redirected(E2ECase):
    """In a command window, input from a file or a pipe is the message line:
    the run takes it, writes the include file and ends by itself; input that
    ends before any character is no message, and the earlier include file
    stays. Output redirected to a file gets plain lines, the failures go to
    standard error, and nothing waits for a key."""

    def test_from_a_file_and_from_a_pipe_in_a_batch_file(self):
        program = windows_path(TARGET.command[-1])
        lines = {
            "a file": f'"{program}" < msg.txt',
            "a pipe": f'echo cq k1abc fn42| "{program}"',
        }
        for name, line in lines.items():
            with self.subTest(name):
                case = self.new_case()
                case.install_encoder()
                symbols = listing_symbols(case.listing(PATTERN_FIXTURE))
                case.put("msg.txt", b"cq k1abc fn42\r\n")
                case.put("run.bat", f"@echo off\r\n{line}\r\n".encode())
                case.put(INCLUDE, EARLIER_INCLUDE)
                case.command = TARGET.command[:-1] + ["cmd", "/c", "run.bat"]
                term = self.terminal(case)
                term.start()
                # No key is typed: the run must end by itself.
                self.assertEqual(term.wait_end(), 0, term.screen().dump())
                screen = term.screen()
                self.assertIsNotNone(screen.find(PROMPT + "cq k1abc fn42"), screen.dump())
                self.assertIsNone(screen.find(ANY_KEY), screen.dump())
                self.assertEqual(case.encoder_args(), ["CQ K1ABC FN42"])
                self.assertEqual(case.get(INCLUDE), include_bytes("CQ K1ABC FN42", symbols))

    def test_input_without_a_line_keeps_the_earlier_include(self):
        program = windows_path(TARGET.command[-1])
        lines = {
            "an empty file": f'"{program}" < empty.txt',
            "NUL": f'"{program}" < NUL',
            "type nul": f'type nul | "{program}"',
        }
        for name, line in lines.items():
            with self.subTest(name):
                case = self.new_case()
                case.install_encoder()
                case.listing(PATTERN_FIXTURE)
                case.put("empty.txt", b"")
                case.put("run.bat", f"@echo off\r\n{line}\r\nexit /b %errorlevel%\r\n".encode())
                case.put(INCLUDE, EARLIER_INCLUDE)
                case.command = TARGET.command[:-1] + ["cmd", "/c", "run.bat"]
                term = self.terminal(case)
                term.start()
                self.assertEqual(term.wait_end(), 1, term.screen().dump())
                screen = term.screen()
                self.assertIsNotNone(
                    screen.find("No message was given: the input ended before any character"),
                    screen.dump())
                self.assertIsNotNone(screen.find("Nothing was written"), screen.dump())
                self.assertIsNone(case.encoder_args())
                self.assert_earlier_include_kept(case)

    def test_output_to_a_file_is_plain_lines(self):
        program = windows_path(TARGET.command[-1])
        for name, env, code in (("a run", {}, 0),
                                ("a failure", {"SYMPACKER_ENCODER": "bogus"}, 1)):
            with self.subTest(name):
                case = self.new_case()
                case.install_encoder()
                symbols = listing_symbols(case.listing(PATTERN_FIXTURE))
                case.env.update(env)
                case.put(INCLUDE, EARLIER_INCLUDE)
                # The redirection first: cmd would keep the blank before it
                # in the message.
                case.put("run.bat", f'@echo off\r\n> out.txt "{program}" cq k1abc fn42\r\n'
                         "exit /b %errorlevel%\r\n".encode())
                case.command = TARGET.command[:-1] + ["cmd", "/c", "run.bat"]
                term = self.terminal(case)
                term.start()
                # No key is typed: the run must end by itself.
                self.assertEqual(term.wait_end(), code, term.screen().dump())
                out = without_running_row(case.get("out.txt").decode("latin-1"))
                screen = term.screen()
                self.assertNotIn(ANY_KEY, out)
                self.assertIsNone(screen.find(ANY_KEY), screen.dump())
                self.assertIsNone(screen.find(BANNER), screen.dump())
                want = out.split("\r\n")
                if code == 0:
                    lines = run_lines("CQ K1ABC FN42", symbols) + closing_lines(key_wait=False)
                    self.assertEqual(want, ["".join(t for t, _ in line) for line in lines] + [""])
                    self.assertEqual(case.get(INCLUDE), include_bytes("CQ K1ABC FN42", symbols))
                else:
                    self.assertEqual(want, ["", "", BANNER, CALLS, "", ""])
                    # The failure on standard error, which is the console.
                    self.assertIsNotNone(screen.find('SYMPACKER_ENCODER is "bogus"'),
                                         screen.dump())
                    self.assert_earlier_include_kept(case)

    def test_ctrl_c_leaves_while_the_line_is_awaited(self):
        # The pipe's writer outlives the Ctrl+C and writes its line later: a
        # run that went on would take it.
        case = self.new_case()
        case.install_encoder()
        case.listing(PATTERN_FIXTURE)
        case.put(INCLUDE, EARLIER_INCLUDE)
        case.command = ["/bin/bash", "-c", "(trap '' INT; sleep 4; echo late) | \"$@\"",
                        "bash"] + TARGET.command
        term = self.terminal(case)
        term.start()
        term.wait_text(PROMPT.rstrip())
        term.keys("C-c")
        self.assertEqual(term.wait_end(), 1, term.screen().dump())
        self.assertIsNone(case.encoder_args())
        self.assert_earlier_include_kept(case)


class ControlEvents(E2ECase):
    """Wine's console makes the terminal's Ctrl+C a console control event,
    not a key (leaving at the prompt is tested in test_terminal): at the
    final key wait it ends the wait as a key would."""

    def test_ctrl_c_ends_the_final_wait(self):
        case = self.new_case()
        case.install_encoder()
        symbols = listing_symbols(case.listing(PATTERN_FIXTURE))
        term = self.terminal(case)
        term.start()
        term.enter_message("test")
        term.wait_key_wait()
        self.assertTrue(term.still_running_after(0.3), "no key wait")
        term.keys("C-c")
        self.assertEqual(term.wait_end(), 0, term.screen().dump())
        self.assertEqual(case.get(INCLUDE), include_bytes("TEST", symbols))


class WindowOfItsOwn(E2ECase):
    """Started alone on its console, as a double-click starts it, the program
    waits for a key after a failure too, so that its window stays open; from
    a command window (here the launcher, which shares the console) a failure
    ends the run at once. Under Wine a program started from a terminal is
    alone on its console, so the direct start here stands for the
    double-click."""

    FAILURES = [
        # name, environment, command tail (None: the prompt, and what is typed
        # there), row, exit code
        ("a bad SYMPACKER_ENCODER", {"SYMPACKER_ENCODER": "bogus"}, ["test"],
         'SYMPACKER_ENCODER is "bogus"', 1),
        ("no listing", {"SYMPACKER_FAKE_REMOVE_OUTPUT": "1"}, None, NO_TEMP, 1),
        ("a refused command line", {}, ["--format", "bogus", "test"],
         "--format bogus: the format is one of", 2),
    ]

    def failing_case(self, env):
        case = self.new_case()
        case.install_encoder()
        case.listing(PATTERN_FIXTURE)
        case.env.update(env)
        case.put(INCLUDE, EARLIER_INCLUDE)
        return case

    def test_a_failure_waits_for_a_key_when_the_window_is_its_own(self):
        for name, env, tail, row, code in self.FAILURES:
            with self.subTest(name):
                case = self.failing_case(env)
                # Alone on its console: the tail as wine's own arguments.
                case.command = case.command + (tail or [])
                term = self.terminal(case)
                term.start()
                if tail is None:
                    term.wait_prompt()
                    term.type("test")
                    term.keys("Enter")
                screen = term.wait_key_wait()
                shown = screen.find(row)
                self.assertIsNotNone(shown, screen.dump())
                # The key wait comes last, under the reason.
                self.assertGreater(screen.find(ANY_KEY), shown, screen.dump())
                if code == 2:
                    self.assertIsNotNone(screen.find("Usage: sympacker"), screen.dump())
                self.assertTrue(term.still_running_after(0.5), "ended without a key")
                term.type("q")
                self.assert_clean_end(term, code)
                self.assert_earlier_include_kept(case)

    def test_a_failure_ends_at_once_from_a_command_window(self):
        for name, env, tail, row, code in self.FAILURES:
            if tail is None:
                continue  # the command tail replaces the prompt here
            with self.subTest(name):
                case = self.failing_case(env)
                term = self.terminal(case)
                term.start(args=tail)  # through the launcher, which shares the console
                self.assertEqual(term.wait_end(), code, term.screen().dump())
                screen = term.screen()
                self.assertIsNotNone(screen.find(row), screen.dump())
                self.assertIsNone(screen.find(ANY_KEY), screen.dump())
                self.assert_earlier_include_kept(case)


class LineFeed(E2ECase):
    """A line feed ends the prompt's line like Enter: Ctrl+J, and the Enter of
    a line typed before the program started, which the terminal has made a
    line feed by then."""

    def test_a_line_feed_ends_the_line(self):
        for name in ("typed before the start", "Ctrl+J at the prompt"):
            with self.subTest(name):
                case = self.new_case()
                case.install_encoder()
                symbols = listing_symbols(case.listing(PATTERN_FIXTURE))
                term = self.terminal(case)
                term.start()
                if name == "Ctrl+J at the prompt":
                    term.wait_prompt()
                    term.type("cq dx")
                    term.keys("C-j")
                else:
                    term.type("cq dx")
                    term.keys("Enter")
                term.wait_key_wait()
                term.type("q")
                self.assert_clean_end(term, 0)
                self.assertEqual(case.encoder_args(), ["CQ DX"])
                self.assertEqual(case.get(INCLUDE), include_bytes("CQ DX", symbols))


if __name__ == "__main__":
    unittest.main()
