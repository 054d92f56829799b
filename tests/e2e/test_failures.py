"""Every failure end: what the user sees (texts, colours), exit code 1, and
an include file from before left byte for byte as it was; the encoder's
lookup; a stale listing. A directory that cannot be written and a disk
without room are faults of their own (test_faults.py)."""

import unittest

from harness import (ANY_KEY, BANNER, CALLS, EARLIER_INCLUDE, ENCODER_MISSING,
                     ENCODER_REFUSED_ADVICE, ENCODER_RUNNING, ERROR_OUTPUT, FIXTURES, INCLUDE,
                     LIGHT_GREY, LIGHT_RED, LISTING, NO_TEMP, PLAIN_OUTPUT, TARGET, VISIT, E2ECase,
                     HeldLock, alive, banner_lines, fake_error_output, include_bytes,
                     listing_symbols, make_read_only, require_posix, run_lines)

PATTERN = "pattern-crlf.txt"
PRE = 2  # lines printed before the program starts


class EarlyEnds(E2ECase):
    """Ends before any include file is written: at once, without a key wait."""

    def start(self, case, args=("test",)):
        case.put(INCLUDE, EARLIER_INCLUDE)
        term = self.terminal(case)
        term.start(args=list(args), pre_lines=PRE)
        return term

    def assert_early_end(self, case, term):
        # No key is sent: the program must end by itself.
        screen = self.assert_clean_end(term, 1)
        self.assert_earlier_include_kept(case)
        return screen

    def test_encoder_missing(self):
        setups = [
            ("no encoder anywhere", lambda case: None),
            ("a directory of that name",
             lambda case: (case.work / TARGET.encoder_name).mkdir()),
        ]
        for name, setup in setups:
            with self.subTest(name):
                case = self.new_case()
                setup(case)
                term = self.start(case)
                screen = self.assert_early_end(case, term)
                end = self.assert_start(screen, PRE, banner_lines() + [
                    [(ENCODER_MISSING, LIGHT_RED)], [(VISIT, LIGHT_GREY)]])
                self.assertTrue(screen.row(end).startswith("AFTER"), screen.dump())
                self.assertIsNone(case.get(LISTING))

    def test_an_encoder_that_is_there_but_cannot_run_is_named(self):
        # Only a POSIX file has a mode that forbids running it; it is not
        # passed over for another encoder.
        require_posix(self)
        case = self.new_case()
        case.install_encoder(mode=0o644)
        case.install_encoder(directory=case.bin)
        term = self.start(case)
        screen = self.assert_early_end(case, term)
        end = self.assert_start(screen, PRE, banner_lines() + [
            [(f"./{TARGET.encoder_name} is not executable (chmod +x makes it so)", LIGHT_RED)],
            [(ENCODER_REFUSED_ADVICE, LIGHT_GREY)]])
        self.assertTrue(screen.row(end).startswith("AFTER"), screen.dump())
        self.assertIsNone(case.encoder_args())

    def test_no_listing(self):
        # The encoder deletes the file its output went into.
        case = self.new_case()
        case.install_encoder()
        case.listing(PATTERN)
        case.env["SYMPACKER_FAKE_REMOVE_OUTPUT"] = "1"
        term = self.start(case)
        screen = self.assert_early_end(case, term)
        end = self.assert_start(screen, PRE, banner_lines() + [[(NO_TEMP, LIGHT_GREY)]])
        self.assertTrue(screen.row(end).startswith("AFTER"), screen.dump())
        self.assertEqual(case.encoder_args(), ["TEST"])

    def test_wrong_listing(self):
        # The listings of 144 symbols of 0 and 1 that every other case runs
        # are the other side of each count here.
        pattern = (FIXTURES / PATTERN).read_bytes()
        changed = {
            # The pattern with its last symbol taken away, or with one more.
            "one symbol too few": pattern.replace(b"1\r\n\r\n", b"\r\n\r\n"),
            "one symbol too many": pattern.replace(b"\r\n\r\n", b"\r\n1\r\n\r\n"),
        }
        cases = [
            # fixture or a changed pattern, symbols found
            ("no-marker.txt", 0),        # marker in capitals only
            ("empty.txt", 0),
            ("short-40.txt", 40),        # the encoder's listing of "<K1A W9X> 73"
            ("star.txt", 144),           # a '*' among them ("@1000")
            ("zeros.txt", 144),          # all 0 ("<K1AB W9XY> R")
            ("one symbol too few", 143),
            ("one symbol too many", 145),
        ]
        for fixture, count in cases:
            with self.subTest(fixture):
                case = self.new_case()
                case.install_encoder()
                if fixture in changed:
                    self.assertEqual(len(listing_symbols(changed[fixture])), count)
                    path = case.root / "changed.txt"
                    path.write_bytes(changed[fixture])
                    listing = case.listing(str(path))
                else:
                    listing = case.listing(fixture)
                term = self.start(case)
                screen = self.assert_early_end(case, term)
                end = self.assert_start(screen, PRE, banner_lines() + [[]])
                self.assert_listing_rejected(screen, end, count)
                self.assertEqual(case.get(LISTING), listing, "the listing was not kept")

    def test_frame_that_decodes_to_nothing(self):
        # msk144code's own listings of texts it answers with no message: the
        # tool never writes such a frame, and says what the built-in encoder
        # would send instead.
        cases = [
            # fixture, the message, what the built-in encoder would do
            ("failed-unpack.txt", "K1A W9X 0A WI",
             'The built-in encoder sends it as "K1A W9X 0A WI" (SYMPACKER_ENCODER=builtin)'),
            ("fields-never-set.txt", "K1A W9X/R",
             'The built-in encoder sends it as "K1A W9X/R" (SYMPACKER_ENCODER=builtin)'),
            ("blank-free-text.txt", "!!!",
             "The built-in encoder cannot send it either: nothing of this text can be sent"),
        ]
        for fixture, message, hint in cases:
            with self.subTest(fixture):
                case = self.new_case()
                case.install_encoder()
                listing = case.listing(fixture)
                term = self.start(case, args=message.split(" "))
                screen = self.assert_early_end(case, term)
                end = self.assert_start(screen, PRE, banner_lines() + [[]])
                self.assertEqual(screen.text(end), "msk144code could not pack this text: its "
                                 "frame would decode to nothing", screen.dump())
                self.assert_row_colour(screen, end, LIGHT_RED)
                self.assertEqual(screen.text(end + 1), hint, screen.dump())
                self.assertEqual(case.get(LISTING), listing, "the listing was not kept")

    def test_encoder_crashes_half_way(self):
        case = self.new_case()
        case.install_encoder()
        listing = case.listing(PATTERN)
        half = listing.index(b"Channel symbols\r\n") + len(b"Channel symbols\r\n") + 74
        case.env["SYMPACKER_FAKE_CRASH_AFTER"] = str(half)
        case.env["SYMPACKER_FAKE_STDERR"] = "fake encoder: about to crash"
        term = self.start(case)
        screen = self.assert_early_end(case, term)
        # The encoder's error output is kept beside the listing, off the
        # screen: the reason quotes it.
        end = self.assert_start(screen, PRE, banner_lines() + [[]])
        self.assert_listing_rejected(screen, end, 72, said="fake encoder: about to crash")
        self.assertEqual(case.get(LISTING), listing[:half])
        self.assertEqual(case.get(ERROR_OUTPUT),
                         fake_error_output(["fake encoder: about to crash"]))

    def test_hung_encoder_stopped_with_ctrl_c(self):
        case = self.new_case()
        case.install_encoder()
        case.listing(PATTERN)
        case.env["SYMPACKER_FAKE_SLEEP_MS"] = "60000"
        case.env["SYMPACKER_FAKE_PID"] = str(case.rec / "encoder-pid")
        term = self.start(case)
        term.wait_text(CALLS)
        term.wait_for(lambda s: case.encoder_args() is not None, "the encoder's start")
        if TARGET.windows:
            # The console's Ctrl+C reaches the encoder, which shares it.
            term.keys("C-c")
            screen = self.assert_early_end(case, term)
            red = [i for i in range(len(screen.cells)) if screen.text(i) and
                   set(screen.colours(i, 0, len(screen.text(i)))) == {LIGHT_RED}]
            self.assertTrue(red, screen.dump())
            self.assert_listing_rejected(screen, red[0], 0)
            return
        # Here it comes to this program alone, which ends the encoder's group.
        case.keep_running_row = True
        term.wait_text(ENCODER_RUNNING)
        term.keys("C-c")
        screen = self.assert_clean_end(term, 130)
        self.assert_earlier_include_kept(case)
        self.assertIsNotNone(screen.find("Interrupted"), screen.dump())
        self.assertIsNone(case.get(LISTING))
        self.assertEqual(case.files(), sorted([TARGET.encoder_name, INCLUDE]))
        self.assertFalse(alive(int((case.rec / "encoder-pid").read_text())), "the encoder runs on")


class IncludeNotWritten(E2ECase):
    """The include file cannot be written: the data lines are still shown,
    a colour-12 message takes the place of the closing row, the key wait
    follows as usual after a message typed at the prompt, and the earlier
    file stays as it was."""

    def run_case(self, case, reason, file_size_limit=None):
        case.install_encoder()
        symbols = listing_symbols(case.listing(PATTERN))
        term = self.terminal(case)
        term.start(pre_lines=PRE, file_size_limit=file_size_limit)
        term.enter_message("test")
        screen = term.wait_key_wait()
        end = self.assert_start(screen, PRE, run_lines("TEST", symbols, typed="test"))
        self.assert_row_colour(screen, end, LIGHT_RED)
        self.assertIn(INCLUDE, screen.text(end))
        # Why, in the user's words, on a row of its own in colour 7.
        self.assert_row_colour(screen, end + 1, LIGHT_GREY)
        self.assertIn(reason, screen.text(end + 1))
        self.assertEqual(screen.text(end + 2), ANY_KEY)
        self.assertEqual(screen.cursor, (0, end + 3))
        self.assertTrue(term.still_running_after(0.3), "no key wait")
        term.type("q")
        self.assert_clean_end(term, 1)
        self.assert_earlier_include_kept(case)
        self.assertIsNone(case.get(LISTING))

    def test_read_only(self):
        # Under Wine a file without write permission has the read-only
        # attribute.
        case = self.new_case()
        make_read_only(case.put(INCLUDE, EARLIER_INCLUDE))
        self.run_case(case, "read-only")

    def test_held_open(self):
        require_posix(self)
        case = self.new_case()
        lock = HeldLock(case.put(INCLUDE, EARLIER_INCLUDE))
        self.addCleanup(lock.release)
        self.run_case(case, "held open by another program")

    def test_file_size_limit(self):
        # Room for the fake encoder's listing (under 200 bytes), not for the
        # include file (352 bytes).
        require_posix(self)
        case = self.new_case()
        case.put(INCLUDE, EARLIER_INCLUDE)
        self.run_case(case, "would be too large", file_size_limit=250)


class EncoderLookup(E2ECase):
    """The encoder is a plain executable file msk144code in any letter case,
    with or without .exe, in the current directory, else on PATH."""

    def test_found(self):
        require_posix(self)
        places = [("work", "msk144code"), ("work", "MSK144CODE"), ("work", "Msk144Code.exe"),
                  ("work", "MSK144CODE.EXE"), ("bin", "msk144code")]
        for where, name in places:
            with self.subTest(f"{where}/{name}"):
                case = self.new_case()
                case.install_encoder(name, case.work if where == "work" else case.bin)
                symbols = listing_symbols(case.listing(PATTERN))
                self.assertEqual(case.run_plain(["test"]), 0, case.stdout)
                self.assertEqual(case.encoder_args(), ["TEST"])
                self.assertEqual(case.get(INCLUDE), include_bytes("TEST", symbols))

    def test_not_found_without_a_terminal(self):
        require_posix(self, PLAIN_OUTPUT)
        case = self.new_case()
        case.put(INCLUDE, EARLIER_INCLUDE)
        self.assertEqual(case.run_plain(["test"]), 1)
        # The banner on standard output, the failure on standard error.
        lines = case.stdout.decode("latin-1").split("\n")
        self.assertEqual(lines, ["", "", BANNER, CALLS, "", ""])
        self.assertEqual(case.stderr.decode("latin-1"), ENCODER_MISSING + "\n" + VISIT + "\n")
        self.assertNotIn(ANY_KEY, case.stdout.decode("latin-1"))
        self.assert_earlier_include_kept(case)


class StaleListing(E2ECase):
    """A listing left from before is deleted before the encoder call and
    never read."""

    def run_early_end(self, case):
        """Runs the program to its end; gives its exit code and what it
        showed. Without a terminal where its output shows without one."""
        if TARGET.posix:
            code = case.run_plain(["test"])
            return code, (case.stdout + case.stderr).decode("latin-1")
        term = self.terminal(case)
        term.start(args=["test"])
        code = term.wait_end()
        return code, "\n".join(term.screen().rows())

    def test_deleted_before_the_call(self):
        for name in (LISTING, LISTING.lower()):
            with self.subTest(name):
                case = self.new_case()
                case.install_encoder()
                case.listing(PATTERN)
                case.env["SYMPACKER_FAKE_REMOVE_OUTPUT"] = "1"
                case.put(name, (FIXTURES / "hello-world.txt").read_bytes())
                case.put(INCLUDE, EARLIER_INCLUDE)
                code, shown = self.run_early_end(case)
                self.assertEqual(code, 1)
                self.assertIn(NO_TEMP, shown)
                self.assertEqual([n for n in case.files() if n.upper() == LISTING], [])
                self.assert_earlier_include_kept(case)

    def test_replaced_by_this_call(self):
        case = self.new_case()
        case.install_encoder()
        symbols = listing_symbols(case.listing(PATTERN))
        case.put(LISTING.lower(), (FIXTURES / "hello-world.txt").read_bytes())
        self.assertEqual(case.run_plain(["test"]), 0)
        self.assertEqual(case.get(INCLUDE), include_bytes("TEST", symbols))
        self.assertEqual([n for n in case.files() if n.upper() == LISTING], [])


if __name__ == "__main__":
    unittest.main()
