"""A directory that others may write, like /tmp: what another user planted
there under the tool's names is neither followed nor run, as two users
(root and uid 65534 through setpriv), each planting for the other. Also in
any directory: names of the tool that point at each other, a pipe whose
writer waits, and what a killed run left behind. Without a terminal."""

import os
import subprocess
import time
import unittest

from harness import (EARLIER_INCLUDE, FIXTURES, INCLUDE, LISTING, PATTERN_FIXTURE, E2ECase,
                     include_bytes, listing_symbols, require_posix, require_tool)

ROOT = 0
NOBODY = 65534
THIRD = 12345  # owns the shared directory: neither user, as /tmp belongs to neither
FOURTH = 23456  # another user still, who plants links for both
GOOD = PATTERN_FIXTURE


def contents(directory):
    """Each name in the directory with its bytes (links followed), or None."""
    return {p.name: p.read_bytes() if p.is_file() else None for p in directory.iterdir()}


class SharedCase(E2ECase):

    def setUp(self):
        require_posix(self, "file owners and modes are the POSIX build's")
        if os.geteuid() != 0:
            self.skipTest("two users need root to set up")
        require_tool(self, "setpriv")

    def shared_case(self, runner):
        """A case whose work/ is sticky and everyone's to write, owned by a
        third user, with the encoder on PATH; the run is runner's."""
        case = self.new_case()
        case.install_encoder(directory=case.bin)
        symbols = listing_symbols(case.listing(GOOD))
        if runner == NOBODY:
            case.drop_privileges()
        os.chown(case.work, THIRD, THIRD)
        os.chmod(case.work, 0o1777)
        victim = case.root / "victim"
        victim.mkdir()
        os.chmod(victim, 0o755)
        notes = victim / "notes.txt"
        notes.write_bytes(b"the victim's own notes\n")
        os.chown(victim, runner, runner)
        os.chown(notes, runner, runner)
        return case, symbols, notes

    def lines(self, case):
        return case.shown().split("\n")


class LinksOfAnotherUser(SharedCase):

    def test_a_link_of_another_user_is_not_followed_both_ways(self):
        for runner, planter in ((ROOT, NOBODY), (NOBODY, FOURTH), (NOBODY, THIRD)):
            with self.subTest(runner=runner, planter=planter):
                case, _, notes = self.shared_case(runner)
                link = case.work / INCLUDE
                os.symlink(notes, link)
                os.lchown(link, planter, planter)
                before = notes.read_bytes()
                self.assertEqual(case.run_plain(["test"]), 1, case.stdout)
                self.assertEqual(notes.read_bytes(), before, "the link was followed")
                self.assertTrue(link.is_symlink())
                lines = self.lines(case)
                failure = [i for i, l in enumerate(lines) if l.startswith(INCLUDE + " was not written")]
                self.assertTrue(failure, lines)
                said = lines[failure[0] + 1]
                self.assertIn(f"is a link that user {planter} put in a directory that everyone "
                              "may write: it is not followed", said)
                self.assertIsNone(case.get(LISTING))
                left = [n for n in case.files() if n.endswith(".tmp")]
                self.assertEqual(left, [])

    def test_a_link_on_the_way_counts_as_well(self):
        # The user's own link leads through one that the other user planted.
        case, _, notes = self.shared_case(NOBODY)
        planted = case.work / "planted"
        os.symlink(notes, planted)
        os.lchown(planted, FOURTH, FOURTH)
        own = case.work / INCLUDE
        os.symlink("planted", own)
        os.lchown(own, NOBODY, NOBODY)
        before = notes.read_bytes()
        self.assertEqual(case.run_plain(["test"]), 1, case.stdout)
        self.assertEqual(notes.read_bytes(), before)
        self.assertIn(f"is a link that user {FOURTH} put in", case.shown())

    def test_the_users_own_link_and_roots_are_followed(self):
        for owner in ("runner", "root"):
            with self.subTest(owner):
                case, symbols, notes = self.shared_case(NOBODY)
                link = case.work / INCLUDE
                os.symlink(notes, link)
                uid = NOBODY if owner == "runner" else ROOT
                os.lchown(link, uid, uid)
                self.assertEqual(case.run_plain(["test"]), 0, case.stdout)
                self.assertEqual(notes.read_bytes(), include_bytes("TEST", symbols))
                self.assertTrue(link.is_symlink())


class ListingOfAnotherUser(SharedCase):

    def test_another_users_listing_that_cannot_go_is_named_with_its_owner(self):
        case, _, _ = self.shared_case(NOBODY)
        planted = case.put(LISTING, b"another user's listing\n")
        os.chown(planted, FOURTH, FOURTH)
        self.assertEqual(case.run_plain(["test"]), 1, case.stdout)
        lines = self.lines(case)
        failure = lines.index(LISTING + " from an earlier run cannot be deleted")
        self.assertEqual(lines[failure + 1], f"{LISTING} belongs to user {FOURTH}, and in this "
                         "directory only its owner may delete it")
        self.assertEqual(planted.read_bytes(), b"another user's listing\n")
        self.assertIsNone(case.encoder_args())


class EncoderOfAnotherUser(SharedCase):

    def test_an_encoder_planted_in_a_shared_directory_is_not_run_both_ways(self):
        for runner, planter in ((ROOT, NOBODY), (NOBODY, ROOT)):
            for name in ("msk144code", "MSK144CODE.EXE", "Msk144Code"):
                with self.subTest(runner=runner, planter=planter, name=name):
                    case, _, _ = self.shared_case(runner)
                    ran = case.rec / "planted-ran"
                    planted = case.install_encoder(name=name, script=f"#!/bin/sh\nid > {ran}\n")
                    os.chown(planted, planter, planter)
                    case.put(INCLUDE, EARLIER_INCLUDE)
                    os.chown(case.work / INCLUDE, runner, runner)
                    self.assertEqual(case.run_plain(["test"]), 1, case.stdout)
                    self.assertFalse(ran.exists(), "the planted encoder ran")
                    self.assertIsNone(case.encoder_args(), "the one on PATH ran instead")
                    lines = self.lines(case)
                    refusal = f"./{name} is not run: other users may write in its directory"
                    self.assertIn(refusal, lines)
                    self.assertIn("SYMPACKER_ENCODER=builtin", lines[lines.index(refusal) + 1])
                    self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)


class NamesThatPointAtEachOther(E2ECase):
    """The include file that leads to the listing, in any letter case and by
    any way, is refused before anything is written or run."""

    def setUp(self):
        require_posix(self)

    def test_the_include_file_as_the_listing(self):
        cases = [
            # name, what is planted, by the built-in encoder too
            ("a link to the listing's name",
             lambda w: os.symlink(LISTING, w / INCLUDE)),
            ("a link to the earlier include under the listing's name in small letters",
             lambda w: ((w / LISTING.lower()).write_bytes(EARLIER_INCLUDE),
                        os.symlink(LISTING.lower(), w / INCLUDE))),
            ("a link by a way round",
             lambda w: ((w / "sub").mkdir(), os.symlink("sub/../" + LISTING, w / INCLUDE))),
            ("a hard link under the listing's name",
             lambda w: ((w / INCLUDE).write_bytes(EARLIER_INCLUDE),
                        os.link(w / INCLUDE, w / LISTING.lower()))),
            # The directory is read in many parts; the search ends at the link.
            ("a hard link among thousands of other names",
             lambda w: ((w / INCLUDE).write_bytes(EARLIER_INCLUDE),
                        [(w / f"an-entry-with-a-long-name-so-few-fit-in-one-read-{i}").touch()
                         for i in range(3000)],
                        os.link(w / INCLUDE, w / LISTING.lower()))),
        ]
        for name, plant in cases:
            for encoder in ("outside", "builtin"):
                with self.subTest(name, encoder=encoder):
                    case = self.new_case()
                    case.install_encoder()
                    case.listing(GOOD)
                    case.env["SYMPACKER_ENCODER"] = encoder
                    plant(case.work)
                    before = contents(case.work)
                    self.assertEqual(case.run_plain(["test"]), 1, case.stdout)
                    self.assertEqual(contents(case.work), before, "a file changed")
                    self.assertIsNone(case.encoder_args())
                    shown = case.shown()
                    self.assertIn(INCLUDE + " cannot be written", shown)
                    self.assertTrue(f"leads to {LISTING}" in shown or
                                    f"is the same file as {LISTING}" in shown, shown)
                    self.assertNotIn("Symbols stored in", shown)


    def test_an_encoder_that_points_the_include_file_at_the_listing_while_it_runs(self):
        for plant in ("/bin/ln -sf MSK144TEMP.TXT MSK144SYMBS.INC",
                      "/bin/rm -f MSK144SYMBS.INC; /bin/ln MSK144TEMP.TXT MSK144SYMBS.INC"):
            with self.subTest(plant):
                case = self.new_case()
                fixture = FIXTURES / "cq-k1abc-fn42.txt"
                encoder = case.bin / "msk144code"
                encoder.write_text(f"#!/bin/sh\n{plant}\n/bin/cat {fixture}\n")
                os.chmod(encoder, 0o755)
                case.put(INCLUDE, EARLIER_INCLUDE)
                self.assertEqual(case.run_plain(["test"]), 1, case.shown())
                shown = case.shown()
                self.assertIn(INCLUDE + " cannot be written", shown)
                self.assertNotIn("Symbols stored in", shown)
                self.assertEqual([n for n in case.files() if n.endswith(".tmp")], [])


class NothingOpenedThatIsNoFile(E2ECase):

    def test_a_writer_waiting_on_a_pipe_under_the_include_files_name_stays_waiting(self):
        require_posix(self)
        case = self.new_case()
        case.install_encoder()
        case.listing(GOOD)
        fifo = case.work / INCLUDE
        os.mkfifo(fifo)
        released = case.rec / "released"
        writer = subprocess.Popen(["/bin/sh", "-c", f"printf x > '{fifo}' && : > '{released}'"],
                                  start_new_session=True)
        self.addCleanup(writer.wait)
        self.addCleanup(writer.kill)
        self.assertEqual(case.run_plain(["test"]), 1, case.stdout)
        self.assertIn(INCLUDE + " is not a regular file", case.shown())
        time.sleep(0.3)
        self.assertFalse(released.exists(), "the pipe was opened")
        self.assertIsNone(writer.poll())


class WhatAKilledRunLeft(E2ECase):
    """The next run removes its own leftovers: temporary include files of the
    tool's pattern that are the user's, and a listing; nothing else."""

    def test_leftovers_are_removed_and_nothing_else(self):
        require_posix(self)
        for encoder in ("outside", "builtin"):
            with self.subTest(encoder=encoder):
                case = self.new_case()
                case.install_encoder()
                symbols = listing_symbols(case.listing(GOOD))
                case.env["SYMPACKER_ENCODER"] = encoder
                case.put(INCLUDE, EARLIER_INCLUDE)
                for name in (INCLUDE + ".k3j4h5g6.tmp", "msk144symbs.inc.00000000.tmp", LISTING):
                    case.put(name, b"left by a killed run")
                kept = [INCLUDE + ".tmp", INCLUDE + ".k3j4h5g6.tmp.old", INCLUDE + ".K3J4H5G6.tmp",
                        "other.inc.k3j4h5g6.tmp"]
                for name in kept:
                    case.put(name, b"not the tool's")
                if os.geteuid() == 0:
                    theirs = case.put(INCLUDE + ".abcdefgh.tmp", b"another user's")
                    os.chown(theirs, 65534, 65534)
                    kept.append(theirs.name)
                self.assertEqual(case.run_plain(["test"]), 0, case.stdout)
                self.assertEqual(case.files(), sorted(kept + [INCLUDE, "msk144code"]))
                self.assertNotEqual(case.get(INCLUDE), EARLIER_INCLUDE)
                if encoder == "outside":
                    self.assertEqual(case.get(INCLUDE), include_bytes("TEST", symbols))


if __name__ == "__main__":
    unittest.main()
