"""The terminal and the command line as users meet them: job control, input
from a pipe, leaving at the prompt, help and version, dumb terminals and
NO_COLOR, a late answer to the cursor query, and scrolling on the bottom
row."""

import os
import pty
import re
import select
import shlex
import signal
import subprocess
import termios
import time
import unittest
from pathlib import Path

from harness import (ANY_KEY, EARLIER_INCLUDE, INCLUDE, LISTING, PLAIN_OUTPUT, PROMPT, STORED,
                     TARGET, E2ECase, closing_lines, include_bytes, listing_symbols, require_posix,
                     run_lines, without_running_row)

PATTERN = "pattern-crlf.txt"

# A shell with job control around the program: it records the terminal's
# mode before the run, when the program stops, and after the shell changed
# it as shells do (their own settings back while a job is stopped); it
# resumes the job with fg when the case asks, and records the end. The job
# records the mode the program left before the shell puts back its own, as
# bash does when a job that it resumed ends; rec/pid is the job's first
# process, the program its child.
JOB_SCRIPT = r"""#!/bin/bash
unset ${!SYMPACKER_FAKE_@}
cd %(work)s || exit 99
set -m
rec=%(rec)s
stty -g > $rec/stty.before 2>&1
%(env)s /bin/bash -c 'echo $$ > "$0"; "${@:3}"; code=$?; "$1" -g > "$2"; exit $code' \
  $rec/pid "$(command -v stty)" $rec/stty.left %(command)s
code=$?
while [ "$code" = 148 ]; do
  stty -g > $rec/stty.stopped
  stty sane -echoctl -ixon
  stty -g > $rec/stty.changed
  : > $rec/stopped
  while [ ! -e $rec/resume ]; do sleep 0.05; done
  rm -f $rec/resume $rec/stopped
  fg > /dev/null
  code=$?
done
stty -g > $rec/stty.after 2>&1
printf '%%s' "$code" > $rec/exit
printf 'AFTER'
: > $rec/done
exec sleep 3600
"""

# The program with standard input from a pipe and its screen the terminal.
PIPE_SCRIPT = r"""#!/bin/bash
unset ${!SYMPACKER_FAKE_@}
cd %(work)s || exit 99
rec=%(rec)s
stty -g > $rec/stty.before 2>&1
printf %(input)s | %(env)s %(command)s
code=$?
stty -g > $rec/stty.after 2>&1
printf '%%s' "$code" > $rec/exit
printf 'AFTER'
: > $rec/done
exec sleep 3600
"""


def start_script(term, template, **fields):
    """Starts the terminal on a wrapper of this file instead of the harness's."""
    case = term.case
    values = {
        "work": shlex.quote(str(case.work)),
        "rec": shlex.quote(str(case.rec)),
        "env": " ".join(f"{k}={shlex.quote(v)}" for k, v in case.program_env().items()),
        "command": " ".join(shlex.quote(w) for w in case.prefix() + case.command),
    }
    values.update(fields)
    wrapper = case.root / "wrapper.sh"
    wrapper.write_text(template % values)
    term._tmux("-f", term.conf, "new-session", "-d", "-x", str(term.width), "-y",
               str(term.height), "-s", "e2e", f"/bin/bash {shlex.quote(str(wrapper))}")
    term.started = True
    term.test.addCleanup(term._stop)


# Far below the 20 MB piped in, with room for a sanitizer's own memory.
MEMORY_LIMIT_KIB = 24 * 1024


def peak_memory_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    raise AssertionError("no VmHWM in /proc")


def wait_until(test, what, found, timeout=10):
    """What found() gives once it is true; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        result = found()
        if result:
            return result
        if time.monotonic() > deadline:
            test.fail(f"timed out waiting for {what}")
        time.sleep(0.02)


def wait_file(test, path, what, timeout=10):
    wait_until(test, what, path.exists, timeout)


def process_fields(pid):
    """The fields of /proc/PID/stat after the command's name: state, parent,
    ...; None once the process is gone."""
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except OSError:
        return None


class JobControl(E2ECase):
    """A stop and fg at the prompt and at the key wait: the user's mode while
    stopped, the run's raw mode again afterwards (Enter and a single key
    work), the mode the shell left at the end."""

    def stop_and_resume(self, term):
        # The program first, its parent once it has stopped: the shell sees
        # the job stop only after the program gave the terminal back.
        case = term.case
        job = term.pid()

        def program():
            return [int(p) for p in os.listdir("/proc") if p.isdigit()
                    and (process_fields(p) or ["", ""])[1] == str(job)]
        pid = wait_until(self, "the program's start", program)[0]
        os.kill(pid, signal.SIGTSTP)
        wait_until(self, "the program's stop", lambda: (process_fields(pid) or [""])[0] == "T")
        os.kill(job, signal.SIGTSTP)
        wait_file(self, case.rec / "stopped", "the stop")
        before = (case.rec / "stty.before").read_text()
        self.assertEqual((case.rec / "stty.stopped").read_text(), before,
                         "the user's mode was not given back at the stop")
        changed = (case.rec / "stty.changed").read_text()
        self.assertNotEqual(changed, before)
        (case.rec / "resume").write_text("")
        # Keys typed now must find the run again: the program going on, the
        # terminal in its raw mode (no line buffering, no echo) once more.
        tty = term._tmux("display-message", "-p", "-t", "e2e", "#{pane_tty}").stdout.strip()

        def running_raw():
            if (process_fields(pid) or ["T"])[0] == "T":
                return False
            fd = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
            try:
                local_modes = termios.tcgetattr(fd)[3]
            finally:
                os.close(fd)
            return not local_modes & (termios.ICANON | termios.ECHO)

        wait_until(self, "the program's raw mode after fg", running_raw)
        return changed

    def test_stop_and_continue(self):
        require_posix(self)
        for where in ("prompt", "key wait"):
            with self.subTest(where):
                case = self.new_case()
                case.install_encoder()
                symbols = listing_symbols(case.listing(PATTERN))
                term = self.terminal(case)
                start_script(term, JOB_SCRIPT,
                             command=" ".join(shlex.quote(w) for w in case.command))
                if where == "prompt":
                    term.wait_prompt()
                    term.type("cq ")
                    term.wait_for(lambda s: s.cursor[0] == len(PROMPT) + 3, "the echo")
                    changed = self.stop_and_resume(term)
                    # The line so far is shown again where the cursor is now.
                    term.wait_text("cq ")
                    term.type("k1abc")
                    term.keys("Enter")
                    message = "CQ K1ABC"
                    term.wait_key_wait()
                else:
                    term.enter_message("test")
                    term.wait_key_wait()
                    changed = self.stop_and_resume(term)
                    self.assertTrue(term.still_running_after(0.3), "ended without a key")
                    message = "TEST"
                term.type("q")  # one key, no Enter
                self.assertEqual(term.wait_end(), 0, term.screen().dump())
                self.assertEqual((case.rec / "stty.left").read_text(), changed,
                                 "the mode at the end is not the one the shell left")
                self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))


class EndingSignals(E2ECase):
    """Every signal whose default action ends the program, not only the
    usual four, gives the terminal its mode and colours back first; at the
    prompt and at the key wait."""

    def test_signals_that_end_the_program(self):
        require_posix(self)
        signals = [signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM,
                   signal.SIGPROF, signal.SIGRTMIN + 1]
        for where in ("prompt", "key wait"):
            for sig in signals:
                with self.subTest(where=where, signal=int(sig)):
                    case = self.new_case()
                    case.install_encoder()
                    case.listing(PATTERN)
                    case.put(INCLUDE, EARLIER_INCLUDE)
                    term = self.terminal(case)
                    term.start()
                    if where == "prompt":
                        term.wait_prompt()
                    else:
                        term.enter_message("test")
                        term.wait_key_wait()
                    os.kill(term.pid(), sig)
                    self.assert_clean_end(term, 128 + sig)
                    if where == "prompt":
                        self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)
                        self.assertEqual(case.files(), sorted([TARGET.encoder_name, INCLUDE]))


class PipedInput(E2ECase):
    """Standard input that is not a terminal supplies the message line, by the
    prompt's rules, and the run ends without the key wait or its row."""

    def test_pipe_with_control_bytes_and_the_screen_a_terminal(self):
        require_posix(self)
        # Tab, Esc and a Ctrl+C byte are dropped, Backspace drops the X.
        piped = b"cq\t k1abX\x08c \x1b\x03fn42\r\nsecond line\n"
        echo, message = "cq k1abc fn42", "CQ K1ABC FN42"
        case = self.new_case()
        case.install_encoder()
        symbols = listing_symbols(case.listing(PATTERN))
        term = self.terminal(case)
        start_script(term, PIPE_SCRIPT, input=shlex.quote(
            "".join(f"\\{b:03o}" for b in piped)))
        self.assertEqual(term.wait_end(), 0, term.screen().dump())
        screen = term.wait_text("AFTER")
        self.assertIsNotNone(screen.find(PROMPT + echo), screen.dump())
        self.assertEqual(screen.text(screen.find("AFTER") - 1), STORED + INCLUDE, screen.dump())
        self.assertIsNone(screen.find(ANY_KEY), screen.dump())
        self.assertEqual(case.encoder_args(), [message])
        self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))
        before, after = term.stty()
        self.assertEqual(after, before)

    def test_twenty_megabytes_in_bounded_memory(self):
        require_posix(self, PLAIN_OUTPUT)
        case = self.new_case()
        case.install_encoder()
        symbols = listing_symbols(case.listing(PATTERN))
        case.env["SYMPACKER_FAKE_PID"] = str(case.rec / "encoder-pid")
        case.env["SYMPACKER_FAKE_SLEEP_MS"] = "500"
        env = dict(os.environ, **case.program_env())
        out_path = case.rec / "stdout"
        started = time.monotonic()
        with open(out_path, "wb") as out:
            proc = subprocess.Popen(case.command, cwd=case.work, env=env, stdin=subprocess.PIPE,
                                    stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
            self.addCleanup(proc.kill)
            proc.stdin.write(b"k1abc " * (20 * 1024 * 1024 // 6) + b"\n")
            proc.stdin.close()
            # While the encoder runs, the line has been read and echoed: the
            # program's own peak so far is that of its whole run.
            wait_file(self, case.rec / "encoder-pid", "the encoder's start", timeout=30)
            peak_kib = peak_memory_kib(proc.pid)
            code = proc.wait(timeout=60)
        seconds = time.monotonic() - started
        self.assertEqual(code, 0, out_path.read_bytes()[-2000:])
        self.assertLess(peak_kib, MEMORY_LIMIT_KIB)
        self.assertLess(seconds, 5)
        output = out_path.read_bytes()
        # The echo is the kept line: the 10000-character limit.
        echoed = [line for line in output.split(b"\n") if line.startswith(PROMPT.encode())]
        self.assertEqual(len(echoed), 1)
        self.assertEqual(len(echoed[0]) - len(PROMPT), 10000)
        self.assertEqual(case.get(INCLUDE), include_bytes("K1ABC K1ABC K1ABC K1ABC K1ABC K1ABC K",
                                                      symbols))


class LeavingAtThePrompt(E2ECase):
    """Ctrl+C (and, on POSIX, Ctrl+D on an empty line) at the prompt ends the
    run at once: nothing written, nothing left, the terminal as it was."""

    def test_ctrl_c_and_ctrl_d(self):
        # Wine makes the terminal's Ctrl+C a console control event, not the
        # key: the Windows build leaves the prompt for either.
        cases = [
            # name, keys after the prompt, exit code
            ("Ctrl+C", [("text", "cq k1"), ("key", "C-c")], 130 if TARGET.posix else 1),
            ("Ctrl+C on an empty line", [("key", "C-c")], 130 if TARGET.posix else 1),
            ("Ctrl+D on an empty line", [("key", "C-d")], 1),
            ("Ctrl+D after text is ignored, Ctrl+C leaves",
             [("text", "cq"), ("key", "C-d"), ("key", "C-c")], 130),
        ]
        for name, steps, code in cases:
            if not TARGET.posix and "Ctrl+D" in name:
                continue
            with self.subTest(name):
                case = self.new_case()
                case.install_encoder()
                case.listing(PATTERN)
                case.put(INCLUDE, EARLIER_INCLUDE)
                term = self.terminal(case)
                term.start()
                term.wait_prompt()
                for kind, value in steps:
                    if kind == "text":
                        term.type(value)
                    else:
                        term.keys(value)
                self.assert_clean_end(term, code)
                self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)
                self.assertEqual(case.files(), sorted([TARGET.encoder_name, INCLUDE]))
                self.assertIsNone(case.encoder_args())


class CommandLineWords(E2ECase):
    """-h, --help, /? and --version alone are answered and touch nothing;
    with anything else they are the message; after -- too."""

    def test_help_and_version(self):
        # Plain standard output, with or without a console, on every target.
        version = (Path(__file__).resolve().parents[2] / "CMakeLists.txt").read_text()
        version = version.split("project(sympacker VERSION ", 1)[1].split()[0]
        for args in (["-h"], ["--help"], ["/?"], ["--version"]):
            with self.subTest(args=args):
                case = self.new_case()
                case.install_encoder()
                case.listing(PATTERN)
                case.put(INCLUDE, EARLIER_INCLUDE)
                self.assertEqual(case.run_plain(args), 0)
                text = case.stdout.decode().replace("\r\n", "\n")
                self.assertIn(f"sympacker {version}", text)
                if args != ["--version"]:
                    for word in ("Usage:", INCLUDE, LISTING, "msk144code", "PATH",
                                 "SYMPACKER_ENCODER", "Exit codes", "130"):
                        self.assertIn(word, text)
                else:
                    self.assertEqual(text, f"sympacker {version}\n")
                self.assertIsNone(case.encoder_args())
                self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)
                self.assertEqual(case.files(), sorted([TARGET.encoder_name, INCLUDE]))

    def test_other_tails_are_messages(self):
        tails = [(["--", "-h"], "-H"), (["--", "/?"], "/?"), (["-12", "k1abc"], "-12 K1ABC"),
                 (["+5"], "+5")]
        if TARGET.windows:
            # Words that look like options are refused on POSIX only
            # (test_scripts.py); Windows keeps them as the message.
            tails += [(["-h", "x"], "-H X"), (["-H"], "-H"), (["--versions"], "--VERSIONS")]
        for args, message in tails:
            with self.subTest(args=args):
                case = self.new_case()
                case.install_encoder()
                symbols = listing_symbols(case.listing(PATTERN))
                self.assertEqual(case.run_plain(args), 0, case.stdout)
                self.assertEqual(case.encoder_args(), [message])
                self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))


class Pty:
    """The program on a pseudo-terminal that this test plays: every byte the
    program writes is seen as written, and the test answers (or not) the
    cursor query."""

    def __init__(self, test, case, args=(), env=None, answer_after=None, held=False):
        self.test = test
        environment = dict(os.environ, **case.program_env())
        environment.update(env or {})
        for key in [k for k, v in environment.items() if v is None]:
            del environment[key]
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(case.work)
            os.execve(case.command[0], case.command + list(args), environment)
        test.addCleanup(self.close)
        self.output = b""
        self.answer_after = answer_after
        self.held = held  # the queries seen are answered only after release()
        self.queries = 0  # cursor queries seen so far
        self.answers_due = []  # when each unanswered one is answered
        self.answered = 0
        self.status = None

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except OSError:
                pass
        os.close(self.fd)

    def pump(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.answers_due and time.monotonic() >= self.answers_due[0]:
                os.write(self.fd, b"\x1b[5;1R")
                self.answers_due.pop(0)
                self.answered += 1
            ready, _, _ = select.select([self.fd], [], [], 0.02)
            if ready:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    data = b""
                if not data:
                    return
                self.output += data
                queries = self.output.count(b"\x1b[6n")
                if self.answer_after is not None and not self.held:
                    self.answers_due += [time.monotonic() + self.answer_after] * (
                        queries - self.queries)
                self.queries = queries

    def release(self):
        """Answers the queries held back so far, answer_after from now, and
        those to come as they come."""
        self.held = False
        self.answers_due = [time.monotonic() + self.answer_after] * (self.queries - self.answered)

    def pump_until(self, condition, what, timeout=10):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                self.test.fail(f"timed out waiting for {what}; output: {self.output!r}")
            self.pump(0.02)

    def wait_for(self, text, timeout=10):
        deadline = time.monotonic() + timeout
        while text not in self.output:
            if time.monotonic() > deadline:
                self.test.fail(f"timed out waiting for {text!r}; output: {self.output!r}")
            self.pump(0.05)

    def send(self, data):
        os.write(self.fd, data)

    def ended(self):
        pid, status = os.waitpid(self.pid, os.WNOHANG)
        if pid:
            self.status = os.waitstatus_to_exitcode(status)
        return self.status is not None

    def wait_end(self, timeout=10):
        deadline = time.monotonic() + timeout
        while not self.ended():
            if time.monotonic() > deadline:
                self.test.fail(f"the program did not end; output: {self.output!r}")
            self.pump(0.05)
        self.pump(0.1)
        return self.status


class PlainTerminals(E2ECase):
    """TERM=dumb or no TERM: plain text, as without a terminal, and no
    question to the terminal. NO_COLOR: the same screen without colours."""

    def test_dumb_or_missing_term_gets_plain_text(self):
        require_posix(self)
        for term_value in ("dumb", None, ""):
            with self.subTest(TERM=term_value):
                case = self.new_case()
                case.install_encoder()
                symbols = listing_symbols(case.listing(PATTERN))
                run = Pty(self, case, env={"TERM": term_value})
                run.wait_for(PROMPT.encode())
                run.send(b"cq k1X\x7f")
                run.send(b"abc\r")
                run.wait_for(ANY_KEY.encode())
                run.send(b"q")
                self.assertEqual(run.wait_end(), 0)
                self.assertNotIn(b"\x1b", run.output)
                lines = run_lines("CQ K1ABC", symbols, typed="cq k1X\b \babc")
                want = "".join("".join(t for t, _ in line) + "\r\n"
                               for line in lines + closing_lines())
                self.assertEqual(without_running_row(run.output.decode("latin-1")), want)
                self.assertEqual(case.get(INCLUDE), include_bytes("CQ K1ABC", symbols))

    def test_no_color_gives_the_same_screen_without_colours(self):
        # Set and empty, it counts as not set.
        require_posix(self)
        screens = {}
        for no_color in (None, "", "1"):
            case = self.new_case()
            case.install_encoder()
            case.listing(PATTERN)
            if no_color is not None:
                case.env["NO_COLOR"] = no_color
            term = self.terminal(case)
            term.start(args=["test"], pre_lines=3)
            screens[no_color] = self.assert_clean_end(term, 0)
        plain, coloured = screens["1"], screens[None]
        self.assertEqual(plain.rows(), coloured.rows())
        self.assertEqual(plain.cursor, coloured.cursor)
        self.assertTrue(all(c.fg is None and c.bg is None for row in plain.cells for c in row),
                        plain.dump())
        self.assertTrue(any(c.fg is not None for row in coloured.cells for c in row))
        cells = {key: [[(c.char, c.fg, c.bg) for c in row] for row in screen.cells]
                 for key, screen in screens.items()}
        self.assertEqual(cells[""], cells[None], screens[""].dump())


class ColourByTerminalName(E2ECase):
    """Colours go to the terminals known to show them, by TERM's name; the
    others get the same cursor codes without colours."""

    def test_colours_only_where_the_name_says_so(self):
        require_posix(self)
        cases = [
            # TERM, colours
            ("xterm", True), ("xterm-256color", True), ("screen.xterm-256color", True),
            ("tmux-256color", True), ("linux", True), ("st", True), ("vt100", False),
            ("vt220", False), ("xterm-mono", False), ("rxvt-m", False), ("sterm", False),
        ]
        for term_value, coloured in cases:
            with self.subTest(TERM=term_value):
                case = self.new_case()
                case.install_encoder()
                case.listing(PATTERN)
                run = Pty(self, case, args=["test"], env={"TERM": term_value}, answer_after=0)
                self.assertEqual(run.wait_end(), 0)  # from the command tail: no key wait
                colours = [p for sgr in re.findall(rb"\x1b\[([0-9;]*)m", run.output)
                           for p in sgr.split(b";") if p and 30 <= int(p) <= 107]
                self.assertEqual(bool(colours), coloured, run.output)
                self.assertIn(b"\x1b[", run.output)


class LateCursorAnswer(E2ECase):
    """A terminal that answers the cursor query after half a second: the
    answer is read and passed by, at the prompt and at the key wait."""

    def test_late_answer_is_no_key(self):
        require_posix(self)
        for where in ("prompt", "key wait"):
            with self.subTest(where):
                case = self.new_case()
                case.install_encoder()
                symbols = listing_symbols(case.listing(PATTERN))
                # Every question is answered, each half a second late: the
                # first at the prompt, before the line is typed; or, held
                # back until the key wait with the line typed at once, there
                # (the second, asked after the encoder's run, too).
                run = Pty(self, case, env={"TERM": "xterm"}, answer_after=0.5,
                          held=where == "key wait")
                run.wait_for(PROMPT.encode())
                if where == "prompt":
                    run.pump_until(lambda: run.answered == 1, "the late answer")
                    run.send(b"cq\r")
                    message = "CQ"
                else:
                    run.send(b"test\r")
                    message = "TEST"
                run.wait_for(ANY_KEY.encode())
                self.assertEqual(run.queries, 2)
                if run.held:
                    run.release()
                run.pump_until(lambda: run.answered == run.queries, "the late answers")
                run.pump(0.5)
                self.assertFalse(run.ended(), "the late answer ended the key wait")
                self.assertNotIn(b"5;1R", run.output.split(b"\x1b[6n", 1)[1])
                run.send(b"q")
                self.assertEqual(run.wait_end(), 0)
                self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))


    def test_answers_still_owed_at_the_end_are_read_first(self):
        # A run from the command tail ends without a key wait: the answers
        # still owed are read before it ends, so that none reaches the shell
        # as if typed there.
        require_posix(self)
        case = self.new_case()
        case.install_encoder()
        symbols = listing_symbols(case.listing(PATTERN))
        # Held back until the second is asked, after the encoder's run (an
        # answer there first would be a key waiting, and no second asked).
        run = Pty(self, case, args=["test"], env={"TERM": "xterm"}, answer_after=0.2, held=True)
        run.pump_until(lambda: run.queries == 2 or run.ended(), "the second question")
        run.release()
        self.assertEqual(run.wait_end(), 0)
        self.assertGreaterEqual(run.queries, 2)
        self.assertEqual(run.answered, run.queries, "the run ended before its answers came")
        self.assertEqual(case.get(INCLUDE), include_bytes("TEST", symbols))


class BottomRow(E2ECase):
    """A long typed message from the bottom row scrolls the screen row by
    row: nothing is written over the rows above."""

    def test_long_message_fills_the_screen_past_its_bottom(self):
        typed = ("CQ DX K1ABC FN42 " * 40)[:600]
        case = self.new_case()
        case.install_encoder()
        symbols = listing_symbols(case.listing(PATTERN))
        term = self.terminal(case)
        term.start(pre_lines=30)
        term.wait_prompt()
        for start in range(0, len(typed), 100):
            term.type(typed[start:start + 100])
        term.keys("Enter")
        screen = term.wait_key_wait(timeout=30)
        message = "CQ DX K1ABC FN42 CQ DX K1ABC FN42 CQ "  # the first 37, upper-cased
        self.assert_screen(screen, 30, run_lines(message, symbols, typed=typed) +
                           closing_lines())
        term.type("q")
        self.assert_clean_end(term, 0)
        self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))


if __name__ == "__main__":
    unittest.main()
