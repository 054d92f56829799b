"""A directory prepared by someone else: whatever stands under the tool's
three names (the include file, the name of the old temporary include file,
the listing) is a link, a hard link, a pipe, a directory or a device. The
tool never writes through a link for a file it creates, never opens what
could block, never changes a byte outside its directory except the file
that a link at the include file's name points to (that file is the one the
user asked for), keeps an earlier include file byte for byte on a failure
and leaves no temporary file. Also: two runs at once in one directory, the
standard descriptors closed, an encoder that cannot be started. Without a
terminal (plain-line mode), as root and as an ordinary user."""

import fcntl
import hashlib
import os
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from harness import (EARLIER_INCLUDE, ERROR_OUTPUT, FIXTURES, INCLUDE, LISTING, PATTERN_FIXTURE,
                     E2ECase, cannot_start, include_bytes, listing_symbols, require_posix,
                     require_tool)

OLD_TEMPORARY = INCLUDE + ".tmp"
GOOD = PATTERN_FIXTURE
BAD = "short-40.txt"  # 40 symbols: rejected
USER = 65534
RUN_LIMIT = 20  # seconds: a run that a planted entry blocks never ends

# The fake encoder, held first where SYMPACKER_FAKE_HOLD is set until the
# file it names appears.
HOLDING_ENCODER = """#!/bin/sh
if [ -n "$SYMPACKER_FAKE_HOLD" ]; then
  : > %(rec)s/held
  until [ -e "$SYMPACKER_FAKE_HOLD" ]; do %(sleep)s 0.01; done
fi
exec %(fake)s "$@"
"""


def tree_hashes(root):
    """Path to (kind, content hash) of everything under root, links unfollowed."""
    result = {}
    for path in sorted(Path(root).rglob("*")):
        if path.is_symlink():
            result[str(path)] = ("link", os.readlink(path))
        elif path.is_file():
            result[str(path)] = ("file", hashlib.sha256(path.read_bytes()).hexdigest())
        else:
            result[str(path)] = ("other", path.stat().st_mode)
    return result


class Planted:
    """What a kind of entry plants under a name in the case's directory; the
    outside tree (beside work/) holds the sentinel files."""

    def __init__(self, case, outside):
        self.case = case
        self.outside = outside

    def plant(self, kind, name):
        work = self.case.work
        path = work / name
        if kind == "symlink inside":
            (work / "firmware").mkdir(exist_ok=True)
            target = work / "firmware" / "inside.inc"
            target.write_bytes(EARLIER_INCLUDE)
            os.symlink("firmware/inside.inc", path)
        elif kind == "symlink outside":
            os.symlink(self.outside / "sentinel.inc", path)
        elif kind == "dangling symlink":
            os.symlink(self.outside / "created-through-link", path)
        elif kind == "hard link":
            os.link(self.outside / "sentinel.inc", path)
        elif kind == "fifo":
            os.mkfifo(path)
        elif kind == "directory":
            path.mkdir()
            (path / "kept").write_bytes(b"kept")
        elif kind == "symlink to a fifo outside":
            os.mkfifo(self.outside / "pipe")
            os.symlink(self.outside / "pipe", path)
        else:
            raise ValueError(kind)


KINDS = ["symlink inside", "symlink outside", "dangling symlink", "hard link", "fifo",
         "directory", "symlink to a fifo outside"]


class PlantedEntries(E2ECase):
    """Every kind of entry under every name, in a run that succeeds and in one
    whose listing is rejected."""

    def setUp(self):
        require_posix(self, "links, pipes and file modes are the POSIX build's")

    def prepare(self, kind, name, good, unprivileged):
        case = self.new_case()
        case.install_encoder()
        listing = case.listing(GOOD if good else BAD)
        outside = case.root / "outside"
        outside.mkdir()
        (outside / "sentinel.inc").write_bytes(b"outside, not to be touched\r\n")
        (outside / "other.txt").write_bytes(b"other\r\n")
        if name != INCLUDE:
            case.put(INCLUDE, EARLIER_INCLUDE)
        Planted(case, outside).plant(kind, name)
        if unprivileged:
            case.drop_privileges()
            # The directory and what was planted in it are the user's own.
            for path in [case.work, *case.work.rglob("*")]:
                os.chown(path, USER, USER, follow_symlinks=False)
        return case, outside, listing

    def expected(self, kind, name, good, unprivileged):
        """(exit code, what the include file's name leads to afterwards:
        "new", "earlier" or None for the planted entry left as it was)."""
        if name == INCLUDE:
            if kind in ("dangling symlink", "fifo", "directory", "symlink to a fifo outside"):
                return 1, None
            if kind == "symlink outside" and unprivileged:
                return 1, None  # its directory is not the user's to write
            return (0, "new") if good else (1, None)
        if name.upper() == LISTING and kind == "directory":
            return 1, "earlier"  # refused before the encoder runs
        return (0, "new") if good else (1, "earlier")

    def run_case(self, kind, name, good, unprivileged):
        case, outside, listing = self.prepare(kind, name, good, unprivileged)
        symbols = listing_symbols(listing)
        new = include_bytes("TEST", symbols) if good else None
        before_outside = tree_hashes(outside)
        before_work = tree_hashes(case.work)
        code = case.run_plain(["test"], timeout=RUN_LIMIT)
        want_code, want_include = self.expected(kind, name, good, unprivileged)
        shown = (case.stdout + case.stderr).decode("latin-1")
        self.assertEqual(code, want_code, shown)

        # Outside the directory nothing changed, but the file that a link at
        # the include file's name points to, when the run succeeded.
        after_outside = tree_hashes(outside)
        sentinel = str(outside / "sentinel.inc")
        if name == INCLUDE and kind == "symlink outside" and want_code == 0:
            self.assertEqual((outside / "sentinel.inc").read_bytes(), new)
            before_outside.pop(sentinel)
            after_outside.pop(sentinel)
        self.assertEqual(after_outside, before_outside, "a byte outside the directory changed")

        work = case.work
        if want_include == "new":
            if name == INCLUDE and kind == "symlink inside":
                self.assertTrue((work / INCLUDE).is_symlink(), "the link became a file")
                self.assertEqual((work / "firmware" / "inside.inc").read_bytes(), new)
            elif name == INCLUDE and kind == "symlink outside":
                self.assertTrue((work / INCLUDE).is_symlink(), "the link became a file")
            else:
                self.assertFalse((work / INCLUDE).is_symlink())
                self.assertEqual(case.get(INCLUDE), new)
        elif want_include == "earlier":
            self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)
            self.assertFalse((work / INCLUDE).is_symlink())
        else:
            # The planted entry under the include file's name is as it was.
            after_work = tree_hashes(work)
            for path, state in before_work.items():
                if Path(path).name.upper() != LISTING:
                    self.assertEqual(after_work.get(path), state, path)

        # The planted entry under the old temporary name is never touched.
        if name == OLD_TEMPORARY:
            after_work = tree_hashes(work)
            for path, state in before_work.items():
                if Path(path).name == OLD_TEMPORARY or "/" + OLD_TEMPORARY + "/" in path:
                    self.assertEqual(after_work.get(path), state, path)
        # What stood under the listing's name is gone, unless a directory.
        if name.upper() == LISTING:
            entry = work / name
            if kind == "directory":
                self.assertTrue(entry.is_dir())
            else:
                self.assertFalse(entry.is_symlink() or entry.exists() and
                                 not entry.is_file(), "the planted listing entry is still there")
        # No temporary file of this run is left, here or beside a link's target.
        for directory in (work, outside, work / "firmware"):
            if directory.is_dir():
                left = [p.name for p in directory.iterdir()
                        if p.name.endswith(".tmp") and p.name != OLD_TEMPORARY]
                self.assertEqual(left, [], f"temporary files left in {directory}")
        if want_code == 1:
            self.assertNotIn("Symbols stored in", shown)

    def test_each_kind_under_each_name(self):
        names = [INCLUDE, OLD_TEMPORARY, LISTING, LISTING.lower()]
        for unprivileged in (False, True):
            if unprivileged and os.geteuid() != 0:
                continue  # already an ordinary user
            for name in names:
                for kind in KINDS:
                    for good in (True, False):
                        label = f"{kind} as {name}, {'good' if good else 'bad'} listing" + (
                            ", ordinary user" if unprivileged else "")
                        with self.subTest(label):
                            self.run_case(kind, name, good, unprivileged)

    def test_the_old_temporary_name_linked_to_the_include_file(self):
        # A hard link with a write that fails (a file size limit), and a
        # symbolic link with a run that succeeds: the include file stays a
        # file of its own, earlier or new, never cut short nor a link.
        cases = [("hard link", True, 250), ("symbolic link", True, None),
                 ("hard link", False, None)]
        for kind, good, limit in cases:
            with self.subTest(kind=kind, good=good, file_size_limit=limit):
                case = self.new_case()
                case.install_encoder()
                symbols = listing_symbols(case.listing(GOOD if good else BAD))
                include = case.put(INCLUDE, EARLIER_INCLUDE)
                if kind == "hard link":
                    os.link(include, case.work / OLD_TEMPORARY)
                else:
                    os.symlink(INCLUDE, case.work / OLD_TEMPORARY)
                if limit is not None:
                    case.command = [require_tool(self, "prlimit"), f"--fsize={limit}",
                                    "--"] + case.command
                code = case.run_plain(["test"])
                stored = good and limit is None
                self.assertEqual(code, 0 if stored else 1, case.stdout)
                self.assertFalse((case.work / INCLUDE).is_symlink())
                self.assertEqual(case.get(INCLUDE),
                                 include_bytes("TEST", symbols) if stored else EARLIER_INCLUDE)
                if kind == "hard link":
                    self.assertEqual(case.get(OLD_TEMPORARY), EARLIER_INCLUDE)
                else:
                    self.assertEqual(os.readlink(case.work / OLD_TEMPORARY), INCLUDE)

    def test_the_permissions_of_the_earlier_include_carry_over(self):
        for mode in (0o600, 0o640, 0o664):
            with self.subTest(mode=oct(mode)):
                case = self.new_case()
                case.install_encoder()
                symbols = listing_symbols(case.listing(GOOD))
                os.chmod(case.put(INCLUDE, EARLIER_INCLUDE), mode)
                self.assertEqual(case.run_plain(["test"]), 0, case.stdout)
                self.assertEqual(case.get(INCLUDE), include_bytes("TEST", symbols))
                self.assertEqual((case.work / INCLUDE).stat().st_mode & 0o7777, mode)

    def test_the_owner_of_the_earlier_include_carries_over_where_allowed(self):
        if os.geteuid() != 0:
            self.skipTest("only root may give a file to another user")
        case = self.new_case()
        case.install_encoder()
        case.listing(GOOD)
        earlier = case.put(INCLUDE, EARLIER_INCLUDE)
        os.chown(earlier, USER, USER)
        self.assertEqual(case.run_plain(["test"]), 0, case.stdout)
        info = (case.work / INCLUDE).stat()
        self.assertEqual((info.st_uid, info.st_gid), (USER, USER))


class TwoUsers(E2ECase):
    """Another user's say outside sticky directories: a directory everyone
    may write that is not sticky, and root at work in another user's
    directory. Another user's link under the include file's name is not
    followed there; in a sticky directory root does not replace another
    user's file; the user's own link to an encoder is judged by where it
    leads. Root and uid 65534 (through setpriv), each planting for the other."""

    OTHER = 23456  # a user who is neither of the two

    def setUp(self):
        require_posix(self, "file owners and modes are the POSIX build's")
        if os.geteuid() != 0:
            self.skipTest("two users need root to set up")
        require_tool(self, "setpriv")

    def prepared(self, runner, directory_owner, mode):
        """A case whose work/ has this owner and mode, a victim's file outside
        that belongs to the runner, and the encoder on PATH."""
        case = self.new_case()
        case.install_encoder(directory=case.bin)
        symbols = listing_symbols(case.listing(GOOD))
        if runner == USER:
            case.drop_privileges()
        os.chown(case.work, directory_owner, directory_owner)
        os.chmod(case.work, mode)
        victim = case.root / "victim"
        victim.mkdir(mode=0o755)
        notes = victim / "notes.txt"
        notes.write_bytes(b"the victim's own notes\n")
        os.chown(victim, runner, runner)
        os.chown(notes, runner, runner)
        return case, symbols, notes

    def test_another_users_link_is_not_followed_where_others_may_write(self):
        cases = [
            # runner, directory's owner, its mode, the link's owner
            (0, 0, 0o777, USER),
            (USER, 0, 0o777, self.OTHER),
            (USER, self.OTHER, 0o777, self.OTHER),
            (0, USER, 0o755, USER),  # root in another user's directory
            (0, USER, 0o700, USER),
        ]
        for runner, owner, mode, planter in cases:
            with self.subTest(runner=runner, directory=(owner, oct(mode)), planter=planter):
                case, _, notes = self.prepared(runner, owner, mode)
                link = case.work / INCLUDE
                os.symlink(notes, link)
                os.lchown(link, planter, planter)
                before = tree_hashes(notes.parent)
                self.assertEqual(case.run_plain(["test"]), 1, case.stdout)
                self.assertEqual(tree_hashes(notes.parent), before, "the link was followed")
                self.assertTrue(link.is_symlink())
                self.assertIn(f"{INCLUDE} is a link that user {planter} put in a directory",
                              case.shown())
                self.assertIn("it is not followed", case.shown())
                self.assertNotIn("Symbols stored in", case.shown())
                left = [n for n in case.files() if n.endswith(".tmp")]
                self.assertEqual(left, [])
                # Nor is it read back.
                self.assertEqual(case.run_plain(["--read"]), 1, case.shown())
                self.assertIn("it is not followed", case.shown())

    def test_the_users_own_link_is_followed_in_the_users_directory(self):
        for runner in (0, USER):
            with self.subTest(runner=runner):
                case, symbols, notes = self.prepared(runner, runner, 0o755)
                link = case.work / INCLUDE
                os.symlink(notes, link)
                os.lchown(link, runner, runner)
                self.assertEqual(case.run_plain(["test"]), 0, case.shown())
                self.assertEqual(notes.read_bytes(), include_bytes("TEST", symbols))
                self.assertTrue(link.is_symlink())
                # And read back through it.
                self.assertEqual(case.run_plain(["--read"]), 1, case.shown())
                self.assertIn(f"{INCLUDE} (include file) does not hold a valid MSK144 frame",
                              case.shown())

    def test_root_does_not_take_over_another_users_file_in_a_sticky_directory(self):
        for owner in (self.OTHER, 0):
            with self.subTest(directory_owner=owner):
                case, _, _ = self.prepared(0, owner, 0o1777)
                planted = case.put(INCLUDE, EARLIER_INCLUDE)
                os.chown(planted, USER, USER)
                self.assertEqual(case.run_plain(["test"]), 1, case.stdout)
                self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)
                self.assertEqual(planted.stat().st_uid, USER)
                self.assertIn(f"{INCLUDE} belongs to user {USER} in a directory that everyone "
                              "may write: it is not replaced", case.shown())
        # The directory owner's own file is the owner's to have replaced.
        case, symbols, _ = self.prepared(0, USER, 0o1777)
        planted = case.put(INCLUDE, EARLIER_INCLUDE)
        os.chown(planted, USER, USER)
        self.assertEqual(case.run_plain(["test"]), 0, case.stdout)
        self.assertEqual(case.get(INCLUDE), include_bytes("TEST", symbols))

    def test_a_link_to_an_encoder_is_judged_by_where_it_leads(self):
        # The user's own link in the user's directory: to an encoder in a
        # directory of root's it runs; to one in a directory that others may
        # write, it does not; another user's link does not run either.
        safe = Path(fresh_directory_of(self, 0o755))
        unsafe = Path(fresh_directory_of(self, 0o777))
        cases = [(safe, None, True), (unsafe, None, False), (safe, self.OTHER, False)]
        for place, link_owner, runs in cases:
            for runner in (0, USER):
                with self.subTest(place=oct(place.stat().st_mode & 0o777), runner=runner,
                                  link_owner=link_owner):
                    case, symbols, _ = self.prepared(runner, runner, 0o755)
                    encoder = case.install_encoder(directory=place)
                    link = case.work / "msk144code"
                    os.symlink(encoder, link)
                    os.lchown(link, link_owner if link_owner else runner, runner)
                    code = case.run_plain(["test"])
                    self.assertEqual(code, 0 if runs else 1, case.shown())
                    self.assertEqual(case.encoder_args() is not None, runs, case.shown())
                    if not runs:
                        self.assertIn("./msk144code is not run", case.shown())


def fresh_directory_of(test, mode):
    """A directory of root's with this mode, which others may enter."""
    path = tempfile.mkdtemp(prefix="sympacker-e2e-encoders-")
    test.addCleanup(shutil.rmtree, path, True)
    os.chmod(path, mode)
    return path


class Reasons(E2ECase):
    """Why a run failed, on a row of its own after the failure's row."""

    def setUp(self):
        require_posix(self)

    def test_an_encoder_that_cannot_be_started(self):
        # In the directory it wins over a working one on PATH, which is not
        # tried: the user sees which one failed and why.
        cases = [
            ("a script without a #! line", b"echo 'Channel symbols'\n"),
            ("a Windows program", b"MZ\x90\x00\x03\x00\x00\x00" + b"\x00" * 56),
        ]
        for name, content in cases:
            with self.subTest(name):
                case = self.new_case()
                case.install_encoder(directory=case.bin)
                case.listing(GOOD)
                encoder = case.work / "MSK144CODE.EXE"
                encoder.write_bytes(content)
                os.chmod(encoder, 0o755)
                case.put(INCLUDE, EARLIER_INCLUDE)
                self.assertEqual(case.run_plain(["test"]), 1, case.stdout)
                lines = case.stderr.decode("latin-1").split("\n")
                failure = lines.index(cannot_start("./MSK144CODE.EXE"))
                self.assertIn("./MSK144CODE.EXE cannot be started", lines[failure + 1])
                self.assertIn("not a program this system can run", lines[failure + 1])
                self.assertNotIn("channel symbols", case.stdout.decode("latin-1"))
                self.assertIsNone(case.encoder_args(), "the one on PATH ran")
                self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)
                self.assertEqual(case.files(), sorted(["MSK144CODE.EXE", INCLUDE]))

    def test_a_listing_name_that_cannot_be_cleared(self):
        # The listing's name, or the name of the encoder's error output.
        for name in (LISTING, ERROR_OUTPUT):
            with self.subTest(name):
                case = self.new_case()
                case.install_encoder()
                case.listing(GOOD)
                (case.work / name).mkdir()
                case.put(INCLUDE, EARLIER_INCLUDE)
                self.assertEqual(case.run_plain(["test"]), 1, case.stdout)
                lines = case.stderr.decode("latin-1").split("\n")
                failure = lines.index(name + " from an earlier run cannot be deleted")
                self.assertEqual(lines[failure + 1], name + " is a directory")
                self.assertIsNone(case.encoder_args())
                self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)


class StandardDescriptors(E2ECase):
    """Started with standard input, output or error closed, the run still
    gives the encoder a standard output of its own, and a standard input and
    error open, as no file of the run's own lands on them."""

    def test_closed_descriptors(self):
        require_posix(self)
        for closed in ("<&-", ">&-", "2>&-", "<&- >&- 2>&-"):
            with self.subTest(closed=closed):
                case = self.new_case()
                case.install_encoder()
                symbols = listing_symbols(case.listing(GOOD))
                case.env["SYMPACKER_FAKE_DESCRIPTORS"] = str(case.rec / "descriptors")
                env = dict(os.environ)
                env.update(case.program_env())
                command = " ".join(f"'{w}'" for w in case.command)
                done = subprocess.run(["/bin/bash", "-c", f"exec {command} test {closed}"],
                                      cwd=case.work, env=env, timeout=20,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                      stdin=subprocess.DEVNULL, start_new_session=True)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(case.get(INCLUDE), include_bytes("TEST", symbols))
                self.assertIsNone(case.get(LISTING))
                self.assertEqual((case.rec / "descriptors").read_text().split(),
                                 ["open"] * 3, "the encoder's standard input, output, error")


class Concurrency(E2ECase):
    """Runs at once in one directory take turns: every include file is one
    run's whole, and a run that says it kept the earlier file did."""

    def setUp(self):
        require_posix(self)

    def start(self, case, message, fixture, sleep_ms=0, hold=None):
        env = dict(os.environ)
        for key in list(env):
            if key.startswith("SYMPACKER_FAKE_"):
                del env[key]
        env.update(case.program_env())
        env["SYMPACKER_FAKE_LISTING"] = str(FIXTURES / fixture)
        env.pop("SYMPACKER_FAKE_ARGV", None)
        if sleep_ms:
            env["SYMPACKER_FAKE_SLEEP_MS"] = str(sleep_ms)
        if hold:
            env["SYMPACKER_FAKE_HOLD"] = str(hold)
        return subprocess.Popen(case.command + [message], cwd=case.work, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, start_new_session=True)

    def test_many_pairs_started_together(self):
        fixtures = {"AAAA": GOOD, "BBBB": "cq-k1abc-fn42.txt"}
        references = {m: include_bytes(m, listing_symbols((FIXTURES / f).read_bytes()))
                      for m, f in fixtures.items()}
        case = self.new_case()
        case.install_encoder()
        case.put(INCLUDE, EARLIER_INCLUDE)
        for pair in range(60):
            runs = {m: self.start(case, m, f, sleep_ms=pair % 3) for m, f in fixtures.items()}
            results = {m: (p.wait(timeout=60), p.stdout.read().decode("latin-1"))
                       for m, p in runs.items()}
            for p in runs.values():
                p.stdout.close()
            final = case.get(INCLUDE)
            self.assertIn(final, list(references.values()) + [EARLIER_INCLUDE],
                          f"pair {pair}: a mixed include file")
            for message, (code, shown) in results.items():
                self.assertEqual(code, 0, f"pair {pair} {message}:\n{shown}")
                self.assertIn("Symbols stored in", shown)
            self.assertNotEqual(final, EARLIER_INCLUDE)
            self.assertEqual(sorted(case.files()), sorted(["msk144code", INCLUDE]),
                             f"pair {pair}")

    def test_a_second_run_waits_and_says_so(self):
        # The first run's encoder runs, so that it holds the directory, until
        # the second has said that it waits.
        case = self.new_case()
        fake = case.install_encoder(name="fake-encoder", directory=case.root)
        release = case.rec / "release"
        script = HOLDING_ENCODER % {"rec": case.rec, "sleep": shutil.which("sleep"), "fake": fake}
        case.install_encoder(name="msk144code", script=script)
        first = self.start(case, "AAAA", GOOD, hold=release)
        self.addCleanup(release.touch)
        deadline = time.monotonic() + 30
        while not (case.rec / "held").exists():
            if first.poll() is not None:
                self.fail("the first run ended first:\n" + first.stdout.read().decode("latin-1"))
            self.assertLess(time.monotonic(), deadline, "the first run's encoder never ran")
            time.sleep(0.01)
        second = self.start(case, "BBBB", "cq-k1abc-fn42.txt")
        waiting = "Another run of SYMPACKER is using this directory: waiting up to 10 seconds"
        lines = []
        for raw in second.stdout:
            lines.append(raw.decode("latin-1").rstrip("\n"))
            if lines[-1] == waiting:
                release.touch()
        second_shown = "\n".join(lines)
        self.assertEqual(second.wait(timeout=30), 0, second_shown)
        first_shown = first.communicate(timeout=30)[0].decode("latin-1")
        self.assertEqual(first.returncode, 0, first_shown)
        self.assertIn(waiting, lines)
        symbols = listing_symbols((FIXTURES / "cq-k1abc-fn42.txt").read_bytes())
        self.assertEqual(case.get(INCLUDE), include_bytes("BBBB", symbols))

    def test_a_run_that_waits_too_long_changes_nothing(self):
        case = self.new_case()
        case.install_encoder()
        case.listing(GOOD)
        case.put(INCLUDE, EARLIER_INCLUDE)
        held = os.open(case.work, os.O_RDONLY | os.O_DIRECTORY)
        self.addCleanup(os.close, held)
        fcntl.flock(held, fcntl.LOCK_EX)
        # It gives up after its wait, long before this time limit.
        self.assertEqual(case.run_plain(["test"], timeout=30), 1, case.stdout)
        shown = case.stderr.decode("latin-1")
        self.assertIn("Another run of SYMPACKER is still using this directory", shown)
        self.assertIsNone(case.encoder_args())
        self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)


class EndedBySignal(E2ECase):
    """A signal that ends the run at any moment leaves the earlier include
    file or the new one, whole, and no temporary file."""

    def test_sigterm_at_random_moments(self):
        require_posix(self)
        import random
        import signal
        case = self.new_case()
        case.install_encoder()
        symbols = listing_symbols(case.listing(GOOD))
        new = include_bytes("TEST", symbols)
        env = dict(os.environ)
        env.update(case.program_env())
        rng = random.Random(144)
        outcomes = set()
        for attempt in range(120):
            case.put(INCLUDE, EARLIER_INCLUDE)
            run = subprocess.Popen(case.command + ["test"], cwd=case.work, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
            time.sleep(rng.uniform(0, 0.02))
            run.send_signal(signal.SIGTERM)
            code = run.wait(timeout=20)
            outcomes.add(code)
            include = case.get(INCLUDE)
            self.assertIn(include, (EARLIER_INCLUDE, new), f"attempt {attempt}")
            if code == 0:
                self.assertEqual(include, new)
            left = [n for n in case.files() if n.endswith(".tmp")]
            self.assertEqual(left, [], f"attempt {attempt}: a temporary file was left")
            for name in case.files():
                if name.upper() == LISTING:
                    (case.work / name).unlink()
        # Some runs were ended, some may have finished first.
        self.assertIn(-signal.SIGTERM, outcomes)


class ControlBytes(E2ECase):
    """A control byte in a command-line message reaches the real encoder as a
    blank, so it cannot end the listing's data before the symbols; on POSIX
    the include file's header shows the blank too."""

    def test_ctrl_z_with_the_real_encoder(self):
        require_posix(self)
        encoder = require_tool(self, "msk144code")
        case = self.new_case()
        case.path.append(str(Path(encoder).parent))
        for raw, message in (("CQ\x1aK1ABC", "CQ K1ABC"), ("HELLO\x01\x7fWORLD", "HELLO  WORLD")):
            with self.subTest(raw=raw):
                listing = subprocess.run([encoder, message], stdout=subprocess.PIPE,
                                         check=True, timeout=60).stdout
                symbols = listing_symbols(listing)
                self.assertEqual(len(symbols), 144)
                self.assertEqual(case.run_plain([raw]), 0, case.stdout)
                self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))


if __name__ == "__main__":
    unittest.main()
