"""The encoder's run on POSIX: in a process group of its own that ends with
the run, however the run ends; Ctrl+C, SIGTERM and SIGHUP meanwhile; the
time limit and the row that says it runs; the wait for another run's lock;
a listing too large to keep in memory; and the reasons a run gives for what
went wrong around the encoder and the directory. Without a terminal, but
for Ctrl+C itself."""

import fcntl
import os
import shutil
import signal
import subprocess
import time
import unittest
from pathlib import Path

from harness import (EARLIER_INCLUDE, ENCODER_RUNNING, INCLUDE, LISTING, PATTERN_FIXTURE,
                     E2ECase, alive, include_bytes, listing_symbols, require_posix,
                     require_tool)

GOOD = PATTERN_FIXTURE
INTERRUPTED = "Interrupted"

# An encoder that starts a process of its own and then waits: both must go.
HANGING = """#!/bin/sh
echo $$ > %(rec)s/encoder
%(sleep)s 30 &
echo $! > %(rec)s/grandchild
wait
"""


def wait_for_file(test, path, timeout=10):
    deadline = time.monotonic() + timeout
    while not (path.exists() and path.read_text().strip()):
        if time.monotonic() > deadline:
            test.fail(f"{path.name} never appeared")
        time.sleep(0.01)
    return int(path.read_text())


class EncoderRunCase(E2ECase):
    keep_running_row = True  # the row is what several cases are about

    def setUp(self):
        require_posix(self, "process groups and signals are the POSIX build's")

    def hanging_case(self, script=HANGING):
        case = self.new_case()
        case.install_encoder(directory=case.bin, script=script % {
            "rec": case.rec, "sleep": shutil.which("sleep")})
        case.put(INCLUDE, EARLIER_INCLUDE)
        return case

    def start(self, case, args=("test",), env=None):
        full = dict(os.environ)
        full.update(case.program_env())
        full.update(env or {})
        return subprocess.Popen(case.prefix() + case.command + list(args), cwd=case.work,
                                env=full, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, start_new_session=True)

    def assert_nothing_left(self, case, pids):
        # SIGKILL takes its moment to land.
        deadline = time.monotonic() + 3
        for pid in pids:
            while alive(pid) and time.monotonic() < deadline:
                time.sleep(0.01)
            self.assertFalse(alive(pid), f"process {pid} of the encoder's group runs on")
        self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)
        self.assertEqual(case.files(), [INCLUDE])


class Signals(EncoderRunCase):

    def test_interruptions_end_the_encoders_group_and_say_so(self):
        for number, code in ((signal.SIGINT, 130), (signal.SIGTERM, 143), (signal.SIGHUP, 129)):
            with self.subTest(signal=number.name):
                case = self.hanging_case()
                run = self.start(case)
                pids = [wait_for_file(self, case.rec / n) for n in ("encoder", "grandchild")]
                run.send_signal(number)
                shown = run.communicate(timeout=10)[0].decode("latin-1")
                self.assertEqual(run.returncode, code, shown)
                self.assertEqual(shown.rstrip("\n").split("\n")[-1], INTERRUPTED, shown)
                self.assert_nothing_left(case, pids)

    def test_any_other_ending_signal_ends_the_group_too(self):
        for number in (signal.SIGUSR1, signal.SIGALRM, signal.SIGQUIT):
            with self.subTest(signal=number.name):
                case = self.hanging_case()
                run = self.start(case)
                pids = [wait_for_file(self, case.rec / n) for n in ("encoder", "grandchild")]
                run.send_signal(number)
                run.communicate(timeout=10)
                self.assertEqual(run.returncode, -number)
                self.assert_nothing_left(case, pids)

    def test_the_encoders_group_does_not_outlive_a_killed_run(self):
        # SIGKILL, which no handler sees: the encoder dies with the run, and
        # the run's watcher ends what it started in its group.
        case = self.hanging_case()
        run = self.start(case)
        pids = [wait_for_file(self, case.rec / n) for n in ("encoder", "grandchild")]
        self.addCleanup(lambda: [os.kill(p, signal.SIGKILL) for p in pids if alive(p)])
        run.kill()
        run.wait(timeout=10)
        run.stdout.close()
        deadline = time.monotonic() + 10
        while any(alive(p) for p in pids) and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertFalse(alive(pids[0]), "the encoder runs on")
        self.assertFalse(alive(pids[1]), "the encoder's grandchild runs on")

    def test_ctrl_c_in_a_terminal(self):
        case = self.hanging_case()
        term = self.terminal(case)
        term.start(args=["test"])
        term.wait_text(ENCODER_RUNNING)
        pids = [wait_for_file(self, case.rec / n) for n in ("encoder", "grandchild")]
        term.keys("C-c")
        self.assert_clean_end(term, 130)
        self.assertIsNotNone(term.screen().find(INTERRUPTED))
        self.assert_nothing_left(case, pids)


class TimeLimit(EncoderRunCase):

    def test_an_encoder_that_does_not_end_or_stops_is_ended_at_the_limit(self):
        stopped = "#!/bin/sh\necho $$ > %(rec)s/encoder\necho $$ > %(rec)s/grandchild\nkill -STOP $$\n"
        for name, script in (("hangs", HANGING), ("stops itself", stopped)):
            with self.subTest(name):
                case = self.hanging_case(script)
                began = time.monotonic()
                run = self.start(case, env={"SYMPACKER_ENCODER_TIMEOUT": "1"})
                # Ended at its limit, not the default one: long before this.
                shown = run.communicate(timeout=20)[0].decode("latin-1")
                self.assertEqual(run.returncode, 1, shown)
                self.assertGreaterEqual(time.monotonic() - began, 1, "ended before its limit")
                lines = shown.split("\n")
                self.assertIn("The encoder took too long", lines)
                self.assertIn(f"{case.bin}/msk144code did not end within 1 second: it was ended",
                              lines)
                self.assertIn(ENCODER_RUNNING, lines)
                pids = [int((case.rec / n).read_text()) for n in ("encoder", "grandchild")]
                self.assert_nothing_left(case, pids)

    def test_the_limit_must_be_whole_seconds(self):
        for value in ("0", "-5", "1.5", "abc", "86401", "99999999999"):
            with self.subTest(value=value):
                case = self.new_case()
                case.install_encoder()
                case.listing(GOOD)
                case.env["SYMPACKER_ENCODER_TIMEOUT"] = value
                self.assertEqual(case.run_plain(["test"]), 1, case.stdout)
                self.assertIn(f'SYMPACKER_ENCODER_TIMEOUT is "{value}"; it must be a whole '
                              "number of seconds from 1 to 86400", case.shown())
                self.assertIsNone(case.encoder_args())

    def timed_run(self, case, sleep_ms):
        """A run of the fake encoder that sleeps sleep_ms: its lines, how
        long after the run's start the running row came (None: it did not),
        and how long the whole run took, both as seen from here."""
        began = time.monotonic()
        run = self.start(case, env={"SYMPACKER_FAKE_SLEEP_MS": str(sleep_ms)})
        lines, row_after = [], None
        for raw in run.stdout:
            line = raw.decode("latin-1").rstrip("\n")
            if line == ENCODER_RUNNING and row_after is None:
                row_after = time.monotonic() - began
            lines.append(line)
        self.assertEqual(run.wait(timeout=60), 0, lines)
        return lines, row_after, time.monotonic() - began

    def test_the_running_row_comes_after_half_a_second_and_only_then(self):
        # The row never comes sooner than half a second after the run began,
        # however busy the machine is. An encoder that runs longer gets it.
        # One that has ended before then gets none: a whole run that took
        # less than half a second shows that; on a machine too busy for
        # one, such a run is tried a few times.
        for sleep_ms in (1200, 0, 0, 0, 0, 0):
            with self.subTest(sleep_ms=sleep_ms):
                case = self.new_case()
                case.install_encoder()
                symbols = listing_symbols(case.listing(GOOD))
                lines, row_after, took = self.timed_run(case, sleep_ms)
                if row_after is not None:
                    self.assertGreaterEqual(row_after, 0.5, lines)
                if sleep_ms > 0:
                    self.assertIsNotNone(row_after, lines)
                self.assertEqual(case.get(INCLUDE), include_bytes("TEST", symbols))
                if sleep_ms == 0 and took < 0.5:
                    self.assertIsNone(row_after, lines)
                    break


class TheLock(EncoderRunCase):
    """Another process holds the directory's lock."""

    def held(self, case):
        fd = os.open(case.work, os.O_RDONLY | os.O_DIRECTORY)
        self.addCleanup(os.close, fd)
        fcntl.flock(fd, fcntl.LOCK_EX)

    def read_until(self, run, text):
        """run's output up to the first line that holds text (or all of it,
        should it end first)."""
        shown = b""
        for line in run.stdout:
            shown += line
            if text in line:
                break
        return shown

    def wait_asleep(self, run):
        """Until run sleeps: after the rows of the wait, only the wait for
        the lock does."""
        deadline = time.monotonic() + 30
        while Path(f"/proc/{run.pid}/stat").read_text().rsplit(")", 1)[1].split()[0] != "S":
            self.assertLess(time.monotonic(), deadline, "the run never waited")
            time.sleep(0.005)

    def test_the_wait_is_shown_at_once_with_who_holds_the_lock(self):
        case = self.new_case()
        case.install_encoder()
        case.listing(GOOD)
        self.held(case)
        run = self.start(case)
        self.addCleanup(run.kill)
        self.addCleanup(run.stdout.close)
        shown = self.read_until(run, b"Its lock is held by")
        self.assertIn(b"Another run of SYMPACKER is using this directory: waiting up to 10 seconds",
                      shown)
        self.assertIn(f"Its lock is held by process {os.getpid()} (".encode(), shown)
        # Shown while it waits, not when it gives up.
        self.assertIsNone(run.poll())

    def test_an_interrupted_wait_changes_nothing(self):
        for number, code in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            with self.subTest(signal=number.name):
                case = self.new_case()
                case.install_encoder()
                case.listing(GOOD)
                case.put(INCLUDE, EARLIER_INCLUDE)
                self.held(case)
                run = self.start(case)
                shown = self.read_until(run, b"Its lock is held by")
                self.wait_asleep(run)
                run.send_signal(number)
                shown = (shown + run.communicate(timeout=10)[0]).decode("latin-1")
                self.assertEqual(run.returncode, code, shown)
                self.assertIn(INTERRUPTED, shown)
                self.assertIsNone(case.encoder_args())
                self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)

    def test_ctrl_c_in_a_terminal_cancels_the_wait(self):
        case = self.new_case()
        case.install_encoder()
        case.listing(GOOD)
        case.put(INCLUDE, EARLIER_INCLUDE)
        self.held(case)
        term = self.terminal(case)
        term.start(args=["test"])
        term.wait_text("waiting up to 10 seconds")
        term.keys("C-c")
        self.assert_clean_end(term, 130)
        self.assertIsNone(case.encoder_args())
        self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)


class BoundedMemory(EncoderRunCase):

    def test_a_huge_listing_is_refused_within_a_small_address_space(self):
        # 40 MB of short lines: kept line by line it took 1 GB. A sanitizer
        # reserves more address space than any such limit: there the peak
        # of memory in use tells alone.
        prlimit = require_tool(self, "prlimit")
        case = self.new_case()
        case.install_encoder()
        huge = case.root / "huge.txt"
        huge.write_bytes(b"x\r\n" * (40 * 1000 * 1000 // 3))
        case.listing(str(huge))
        case.put(INCLUDE, EARLIER_INCLUDE)
        sanitized = b"__asan_init" in Path(case.command[0]).read_bytes()
        limit = [] if sanitized else [prlimit, "--as=200000000", "--"]
        full = dict(os.environ)
        full.update(case.program_env())
        run = subprocess.Popen(limit + case.command + ["test"], cwd=case.work, env=full,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, start_new_session=True)
        shown = run.stdout.read().decode("latin-1")
        _, status, usage = os.wait4(run.pid, 0)
        run.returncode = os.waitstatus_to_exitcode(status)
        self.assertEqual(run.returncode, 1, shown)
        self.assertIn("The encoder's listing is larger than 1 MiB", shown)
        self.assertNotIn("not enough memory", shown)
        self.assertLess(usage.ru_maxrss, 64 * 1024, "the run's peak memory in KiB")
        self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)
        self.assertLessEqual(len(case.get(LISTING)), 1024 * 1024 + 1)


class Reasons(EncoderRunCase):
    """True reasons, each on the row after the failure's."""

    def test_no_room_for_another_process(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to run as a user with no processes")
        prlimit = require_tool(self, "prlimit")
        case = self.new_case()
        case.install_encoder(directory=case.bin)
        case.listing(GOOD)
        case.drop_privileges()
        os.chown(case.work, 65534, 65534)
        case.command = [prlimit, "--nproc=0", "--"] + case.command
        self.assertEqual(case.run_plain(["test"]), 1, case.stdout)
        shown = case.shown()
        self.assertIn("cannot be started: the limit on running processes is reached", shown)
        self.assertNotIn("held open", shown)

    def test_a_deleted_current_directory(self):
        case = self.new_case()
        gone = case.root / "gone"
        gone.mkdir()
        env = dict(os.environ)
        env.update(case.program_env())
        env["SYMPACKER_ENCODER"] = "builtin"
        command = " ".join(f"'{w}'" for w in case.command)
        done = subprocess.run(["/bin/sh", "-c", f"cd '{gone}' && {shutil.which('rmdir')} '{gone}' && "
                               f"exec {command} test"], env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=20,
                              start_new_session=True)
        shown = done.stdout.decode("latin-1")
        self.assertEqual(done.returncode, 1, shown)
        self.assertIn("The current directory has been deleted", shown)
        self.assertNotIn("does not exist", shown)

    def test_no_earlier_include_is_said_to_be_kept_only_when_there_was_one(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to run as a user the directory's mode binds")
        for earlier in (False, True):
            with self.subTest(earlier=earlier):
                case = self.new_case()
                case.env["SYMPACKER_ENCODER"] = "builtin"
                if earlier:
                    case.put(INCLUDE, EARLIER_INCLUDE)
                case.drop_privileges()
                os.chmod(case.work, 0o555)
                self.assertEqual(case.run_plain(["test"]), 1, case.stdout)
                lines = case.shown().split("\n")
                said = INCLUDE + " was not written" + (
                    "; the earlier one is unchanged" if earlier else "")
                self.assertIn(said, lines)
                self.assertIn("The directory cannot be written: permission is denied",
                              lines[lines.index(said) + 1])

    def test_an_encoder_whose_interpreter_is_missing(self):
        case = self.new_case()
        encoder = case.install_encoder(directory=case.bin, script="#!/nonexistent/interpreter\n")
        self.assertEqual(case.run_plain(["test"]), 1, case.stdout)
        self.assertIn(f"{encoder} cannot be started: its interpreter /nonexistent/interpreter "
                      "does not exist", case.shown())

    def test_the_directory_that_cannot_be_written_is_named(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to run as a user the directory's mode binds")
        case = self.new_case()
        case.install_encoder(directory=case.bin)
        case.listing(GOOD)
        firmware = case.root / "firmware"
        firmware.mkdir()
        (firmware / "symbols.inc").write_bytes(EARLIER_INCLUDE)
        os.symlink("../firmware/symbols.inc", case.work / INCLUDE)
        case.drop_privileges()
        os.chown(case.work, 65534, 65534)
        os.lchown(case.work / INCLUDE, 65534, 65534)
        os.chown(firmware / "symbols.inc", 65534, 65534)
        os.chmod(firmware, 0o755)  # root's: not the user's to write
        self.assertEqual(case.run_plain(["test"]), 1, case.stdout)
        self.assertIn("The directory ../firmware cannot be written: permission is denied",
                      case.shown())
        self.assertEqual((firmware / "symbols.inc").read_bytes(), EARLIER_INCLUDE)


if __name__ == "__main__":
    unittest.main()
