"""The program in scripts, builds and a job-control shell: the screen only
when standard output is a terminal, errors on standard error otherwise, a
failed write or a missing message never a success, unknown options
refused, Ctrl+Z typed at the keyboard stopping the job, the key that ends
the final wait read whole, and colours only where TERM has them. POSIX
rules: the Windows console keeps its own."""

import os
import shlex
import shutil
import signal
import subprocess
import time
import unittest

from harness import (ANY_KEY, BANNER, CALLS, DEFAULT_MESSAGE, EARLIER_INCLUDE, ENCODER_RUNNING,
                     EXAMPLE, INCLUDE, PLAIN_OUTPUT, PROMPT, STORED, TARGET, E2ECase,
                     closing_lines, include_bytes, listing_symbols, readme_snippets, require_posix,
                     require_tool, run_lines, waiting_for_key, without_running_row)
from test_terminal import start_script, wait_file, wait_until

PATTERN = "pattern-crlf.txt"

# An interactive shell with job control and nothing of the user's own set
# up, in the case's terminal; the case types its commands.
INTERACTIVE_SHELL = r"""#!/bin/bash
cd %(work)s || exit 99
exec env -i PATH=/usr/bin:/bin TERM="$TERM" PS1='$ ' HISTFILE=/dev/null \
    /bin/bash --norc --noprofile -i
"""


def shell_fields(case):
    """The words that run the program in the case's directory, for a shell."""
    return {
        "work": shlex.quote(str(case.work)),
        "env": " ".join(f"{k}={shlex.quote(v)}" for k, v in case.program_env().items()),
        "command": " ".join(shlex.quote(w) for w in case.prefix() + case.command),
    }


def plain_text(lines):
    """The console lines as the plain text that standard output gets."""
    return "".join("".join(text for text, _ in line) + "\n" for line in lines)


class ScriptCase(E2ECase):

    def setUp(self):
        require_posix(self, PLAIN_OUTPUT)

    def prepared(self):
        case = self.new_case()
        case.install_encoder()
        symbols = listing_symbols(case.listing(PATTERN))
        case.put(INCLUDE, EARLIER_INCLUDE)
        return case, symbols

    def assert_nothing_changed(self, case):
        self.assert_earlier_include_kept(case)
        self.assertEqual(case.files(), sorted([TARGET.encoder_name, INCLUDE]))

    def run_with(self, case, args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, **options):
        """Runs the program with these standard streams; gives the process."""
        env = dict(os.environ)
        for key in [k for k in env if k.startswith("SYMPACKER_FAKE_")]:
            del env[key]
        env.update(case.program_env())
        return subprocess.Popen(case.command + list(args), cwd=case.work, env=env, stdin=stdin,
                                stdout=stdout, stderr=subprocess.PIPE, start_new_session=True,
                                **options)


class Streams(ScriptCase):
    """With standard output redirected the text goes there as plain lines,
    with no key wait, whatever standard input is; errors and warnings go to
    standard error."""

    def redirected(self, case, shell):
        """The program at the terminal's keyboard, its standard output
        redirected by this shell text ($0 is the program)."""
        case.command = ["/bin/bash", "-c", shell] + case.command
        term = self.terminal(case)
        return term

    def test_a_keyboard_and_standard_output_elsewhere(self):
        for how, shell in (("file", 'exec "$0" "$@" > out.txt'),
                           ("pipe", '"$0" "$@" | /usr/bin/wc -c > out.txt'),
                           ("both streams", 'exec "$0" "$@" > out.txt 2>&1')):
            with self.subTest(how):
                case, symbols = self.prepared()
                term = self.redirected(case, shell)
                term.start(args=["cq k1abc fn42"])
                # No key is typed: the run ends by itself.
                self.assertEqual(term.wait_end(), 0, term.screen().dump())
                want = plain_text(run_lines("CQ K1ABC FN42", symbols) +
                                  closing_lines(key_wait=False))
                out = (case.work / "out.txt").read_text(encoding="latin-1")
                (case.work / "out.txt").unlink()
                if how == "pipe":
                    # The count, with the running row if the encoder was slow.
                    self.assertIn(int(out), (len(want), len(want) + len(ENCODER_RUNNING) + 1))
                else:
                    self.assertEqual(without_running_row(out), want)
                self.assertEqual(case.get(INCLUDE), include_bytes("CQ K1ABC FN42", symbols))
                # Nothing of the run reached the terminal.
                screen = term.wait_text("AFTER")
                self.assertEqual(screen.find(BANNER), None, screen.dump())

    def test_the_prompt_shows_on_the_terminal_while_the_text_goes_elsewhere(self):
        case, symbols = self.prepared()
        term = self.redirected(case, 'exec "$0" "$@" > out.txt')
        term.start()
        term.wait_text(PROMPT.rstrip())
        term.type("cq k1abc")
        term.keys("Enter")
        self.assertEqual(term.wait_end(), 0, term.screen().dump())
        want = plain_text(run_lines("CQ K1ABC", symbols, typed="cq k1abc") +
                          closing_lines(key_wait=False))
        self.assertEqual(
            without_running_row((case.work / "out.txt").read_text(encoding="latin-1")), want)
        self.assertEqual(case.get(INCLUDE), include_bytes("CQ K1ABC", symbols))

    def test_errors_and_warnings_go_to_standard_error(self):
        case, symbols = self.prepared()
        case.env["SYMPACKER_ENCODER"] = "builtin"
        self.assertEqual(case.run_plain(["a_b"]), 0, case.stderr)
        notice = 'Will be sent as "A B" (characters the encoder cannot send became blanks)\n'
        self.assertEqual(case.stderr.decode(), notice)
        self.assertNotIn(b"Will be sent", case.stdout)
        # A failure: standard output keeps what came before it.
        case = self.new_case()
        case.put(INCLUDE, EARLIER_INCLUDE)
        self.assertEqual(case.run_plain(["test"]), 1)
        self.assertEqual(case.stdout.decode(), plain_text([[], [], [(BANNER, None)],
                                                           [(CALLS, None)], []]))
        self.assertIn("msk144code", case.stderr.decode())
        self.assertNotIn("\x1b", case.stderr.decode())

    def test_a_failed_write_is_no_success(self):
        for args in (["test"], ["--help"], ["--version"], ["--read"]):
            with self.subTest(args=args):
                case, _ = self.prepared()
                if args == ["--read"]:
                    # A valid frame, which --read reports with exit code 0.
                    case.env["SYMPACKER_ENCODER"] = "builtin"
                    self.assertEqual(case.run_plain(["cq k1abc fn42"]), 0, case.stderr)
                    self.assertEqual(case.run_plain(["--read"]), 0, case.stderr)
                before = case.get(INCLUDE)
                with open("/dev/full", "wb") as full:
                    proc = self.run_with(case, args, stdout=full)
                    _, err = proc.communicate(timeout=30)
                self.assertEqual(proc.returncode, 1, err)
                self.assertIn(b"full" if args == ["test"] else b"No space", err)
                self.assertEqual(case.get(INCLUDE), before)
                self.assertEqual(case.files(), sorted([TARGET.encoder_name, INCLUDE]))

    def test_help_to_a_reader_that_has_gone_is_a_failed_write(self):
        # Not a death by SIGPIPE: the write fails, and says so by its exit code.
        for args in (["--help"], ["--version"]):
            with self.subTest(args=args):
                case, _ = self.prepared()
                reader, writer = os.pipe()
                os.close(reader)
                try:
                    proc = self.run_with(case, args, stdout=writer)
                finally:
                    os.close(writer)
                _, err = proc.communicate(timeout=30)
                self.assertEqual(proc.returncode, 1, err)
                self.assertEqual(err, b"")

    def test_signals_ignored_at_start_stay_ignored(self):
        # As under nohup or trap '' INT: neither the program nor the encoder
        # it runs is ended by them.
        ignored = (signal.SIGINT, signal.SIGHUP)
        case, symbols = self.prepared()
        case.env["SYMPACKER_FAKE_SLEEP_MS"] = "1500"
        pid_file = case.rec / "encoder.pid"
        case.env["SYMPACKER_FAKE_PID"] = str(pid_file)

        def ignore():
            for s in ignored:
                signal.signal(s, signal.SIG_IGN)

        proc = self.run_with(case, ["test"], preexec_fn=ignore)
        wait_file(self, pid_file, "the encoder's start")
        wait_until(self, "its process id", lambda: pid_file.read_text().strip())
        encoder = int(pid_file.read_text())
        for pid in (proc.pid, encoder):
            for s in ignored:
                os.kill(pid, s)
        _, err = proc.communicate(timeout=30)
        self.assertEqual(proc.returncode, 0, err)
        self.assertEqual(case.get(INCLUDE), include_bytes("TEST", symbols))

    def test_a_reader_that_goes_away_ends_the_run_quietly(self):
        case, _ = self.prepared()
        case.env["SYMPACKER_FAKE_SLEEP_MS"] = "500"  # the reader leaves while it runs
        proc = self.run_with(case, ["test"])
        seen = b""
        while CALLS.encode() not in seen:
            line = proc.stdout.readline()
            self.assertTrue(line, "the banner never came")
            seen += line
        proc.stdout.close()
        err = proc.stderr.read()
        proc.stderr.close()
        self.assertEqual(proc.wait(timeout=30), -signal.SIGPIPE)
        self.assertEqual(err, b"")
        self.assertIsNotNone(case.encoder_args(), "the encoder did not run")
        self.assert_nothing_changed(case)


class Builds(ScriptCase):
    """A build run from a terminal: make's rule runs the program with the
    message on its command line and goes on by itself, no key pressed."""

    def test_the_readmes_makefile_rule_in_a_terminal(self):
        gpasm = require_tool(self, "gpasm")
        require_tool(self, "make")
        [makefile] = readme_snippets("make")
        case, symbols = self.prepared()
        shutil.copyfile(EXAMPLE, case.work / "beacon.asm")
        case.put("Makefile", makefile.encode())
        os.symlink(case.command[0], case.bin / "sympacker")
        os.symlink(gpasm, case.bin / "gpasm")
        case.command = [shutil.which("make"), "--no-print-directory"]
        term = self.terminal(case)
        term.start()
        # No key is typed: standard output is the terminal, yet nothing waits.
        screen = self.assert_clean_end(term, 0)
        self.assertIsNone(screen.find(ANY_KEY), screen.dump())
        self.assertIsNotNone(screen.find(STORED + INCLUDE), screen.dump())
        self.assertEqual(case.get(INCLUDE), include_bytes("CQ K1ABC FN42", symbols))
        self.assertTrue((case.work / "beacon.hex").is_file(), case.files())


class Input(ScriptCase):
    """Standard input that ends before any character, or cannot be read, is
    no message: exit 1, nothing written; an empty line is the default."""

    def test_no_line_at_all(self):
        for name in ("empty", "a directory"):
            with self.subTest(name):
                case, _ = self.prepared()
                if name == "empty":
                    code, err = case.run_plain(), case.stderr.decode()
                else:
                    directory = os.open(case.work, os.O_RDONLY | os.O_DIRECTORY)
                    self.addCleanup(os.close, directory)
                    proc = self.run_with(case, [], stdin=directory)
                    _, err = proc.communicate(timeout=30)
                    code, err = proc.returncode, err.decode()
                self.assertEqual(code, 1, err)
                self.assertIn("Nothing was written", err)
                self.assertIn("ended before any character" if name == "empty" else
                              "It is a directory", err)
                self.assertIsNone(case.encoder_args())
                self.assert_nothing_changed(case)

    def test_an_empty_line_is_the_default_message(self):
        case, symbols = self.prepared()
        self.assertEqual(case.run_plain(stdin=b"\n"), 0, case.stderr)
        self.assertEqual(case.get(INCLUDE), include_bytes(DEFAULT_MESSAGE, symbols))


class Options(ScriptCase):
    """A first word that looks like an option and is none is refused: the
    usage line, a hint to put -- first, exit 2, nothing run or written."""

    def test_unknown_options_are_refused(self):
        for args in (["--verison"], ["-x"], ["--foo"], ["-V"], ["--help", "foo"],
                     ["-x", "cq", "k1abc"]):
            with self.subTest(args=args):
                case, _ = self.prepared()
                self.assertEqual(case.run_plain(args), 2, case.stderr)
                err = case.stderr.decode()
                self.assertEqual(case.stdout, b"")
                self.assertIn("Usage: sympacker", err)
                self.assertIn("sympacker -- " + " ".join(args), err)
                self.assertIsNone(case.encoder_args())
                self.assert_nothing_changed(case)

    def test_after_the_separator_and_with_a_digit_they_are_messages(self):
        for args, message in ((["--", "-x"], "-X"), (["-12"], "-12"),
                              (["--", "--help", "foo"], "--HELP FOO")):
            with self.subTest(args=args):
                case, symbols = self.prepared()
                self.assertEqual(case.run_plain(args), 0, case.stderr)
                self.assertEqual(case.encoder_args(), [message])
                self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))


class Keys(ScriptCase):
    """Ctrl+Z typed stops the job, with the terminal given back, and fg shows
    the prompt with its label, or the key-wait row, again; the key that ends
    the final wait is read whole, so none of it reaches the shell."""

    def test_ctrl_z_typed_at_the_prompt_and_at_the_key_wait(self):
        # An interactive shell with job control, as the user has: Ctrl+Z
        # typed, then fg, twice.
        case, symbols = self.prepared()
        term = self.terminal(case)
        start_script(term, INTERACTIVE_SHELL)
        term.wait_for(lambda s: s.text(s.cursor[1]) == "$", "the shell's prompt")
        before = self.terminal_mode(term)
        term.type("cd %(work)s && %(env)s %(command)s" % shell_fields(case))
        term.keys("Enter")
        term.wait_prompt()
        term.type("cq ")
        term.wait_for(lambda s: s.cursor[0] == len(PROMPT) + 3, "the echo")
        self.stop_and_resume(term, before)
        prompt_row = (PROMPT + "cq").rstrip()
        term.wait_for(lambda s: s.rows().count(prompt_row) == 2 and s.cursor[0] == len(PROMPT) + 3,
                      "the prompt with its label again")
        term.type("k1abc")
        term.keys("Enter")
        term.wait_key_wait()
        self.stop_and_resume(term, before)
        term.wait_for(lambda s: s.rows().count(ANY_KEY) == 2 and waiting_for_key(s),
                      "the key-wait row again")
        term.type("q")
        term.wait_for(lambda s: s.text(s.cursor[1]) == "$", "the shell after the run")
        self.assertEqual(self.terminal_mode(term), before, "the terminal mode was not restored")
        term.type("echo $? > %s/exit" % shlex.quote(str(case.rec)))
        term.keys("Enter")
        wait_file(self, case.rec / "exit", "the exit code")
        self.assertEqual((case.rec / "exit").read_text().strip(), "0")
        self.assertEqual(case.get(INCLUDE), include_bytes("CQ K1ABC", symbols))

    def terminal_mode(self, term):
        """The terminal's mode as the shell at its prompt sees it."""
        path = term.case.rec / "mode"
        if path.exists():
            path.unlink()
        term.type("stty -g > %s" % shlex.quote(str(path)))
        term.keys("Enter")
        wait_file(self, path, "the terminal's mode")
        term.wait_for(lambda s: s.text(s.cursor[1]) == "$", "the shell's prompt")
        time.sleep(0.1)
        return path.read_text()

    def stop_and_resume(self, term, before):
        # Until then the program has the cursor: the shell's prompt under
        # its report says that the job stopped.
        term.keys("C-z")
        term.wait_for(lambda s: any("Stopped" in r for r in s.rows()) and
                      s.text(s.cursor[1]) == "$", "the stop")
        self.assertEqual(self.terminal_mode(term), before,
                         "the user's mode was not given back at the stop")
        term.type("fg")
        term.keys("Enter")

    def test_the_key_that_ends_the_wait_is_read_whole(self):
        for key in ("Up", "Escape", "F5", "q", "C-c"):
            with self.subTest(key):
                case, symbols = self.prepared()
                term = self.terminal(case)
                term.start(leftover=True)
                term.enter_message("test")
                term.wait_key_wait()
                term.keys(key)
                # The shell's next key is the one typed next, whole.
                wait_file(self, case.rec / "exit", "the end")
                term.type("z")
                self.assert_clean_end(term, 0)
                self.assertEqual(term.leftover(), "z")
                self.assertEqual(case.get(INCLUDE), include_bytes("TEST", symbols))


class Colours(ScriptCase):
    """Colour codes only where TERM names a terminal with colours."""

    def screen_with(self, term_name):
        case, _ = self.prepared()
        if term_name:
            case.env["TERM"] = term_name
        term = self.terminal(case)
        term.start(args=["test"], pre_lines=2)
        return self.assert_clean_end(term, 0)

    def test_terminals_without_colours_get_none(self):
        coloured = self.screen_with("xterm-256color")
        self.assertTrue(any(c.fg is not None for row in coloured.cells for c in row))
        for name in ("vt100", "vt220"):
            with self.subTest(name):
                plain = self.screen_with(name)
                self.assertEqual(plain.rows(), coloured.rows())
                self.assertEqual(plain.cursor, coloured.cursor)
                self.assertTrue(all(c.fg is None and c.bg is None
                                    for row in plain.cells for c in row), plain.dump())


if __name__ == "__main__":
    unittest.main()
