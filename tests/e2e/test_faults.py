"""Faults and bad input from every side: odd bytes and huge messages, an
encoder that floods, fails or dies, a listing with a huge line, a read-only
directory, a full disk, a terminal resized, the program itself ended by a
signal. Every case ends with the checks that nothing was lost: the exit
code, the screen, an earlier include file byte for byte (or the new one on
success), no temporary include file left, the terminal's mode and attributes
given back."""

import json
import os
import signal
import subprocess
import time
import unittest

from harness import (ANY_KEY, CALLS, EARLIER_INCLUDE, ERROR_OUTPUT, FIXTURES, HEADER, INCLUDE,
                     LIGHT_GREY, LIGHT_RED, LISTING, MESSAGE_LIMIT, NO_TEMP, PATTERN_FIXTURE,
                     PROMPT, TARGET, UNDEFINED, E2ECase, alive, ansi_bytes, banner_lines,
                     closing_lines, data_lines, fake_error_output, include_bytes, listing_symbols,
                     mentions_count, require_posix, require_tool, rows_of, run_lines)

PRE = 2  # lines printed before the program starts
TEMPORARY = INCLUDE + ".tmp"
MARKER_LINE = b"Channel symbols\r\n"
MB = 1 << 20


def char_of(byte):
    """The character a Windows-1252 byte stands for."""
    return chr(byte) if byte in UNDEFINED else bytes([byte]).decode("cp1252")


def as_text(data):
    """Bytes as a str of the same code points, the form include_bytes takes."""
    return data.decode("latin-1")


def cell_of(byte):
    """What one cell shows for a byte of text the program writes; None for a
    control code, which shows as some glyph of its own."""
    if byte < 0x20 or byte == 0x7F:
        return None
    return "?" if byte in UNDEFINED else char_of(byte)


def display(data):
    return "".join(cell_of(b) for b in data)


def typed_echo(typed):
    """What the prompt row shows of typed characters (no control keys among
    them). The POSIX build echoes the byte each became; the Windows console
    echoes each UTF-16 code unit as typed, a C1 control as '?'."""
    if not TARGET.windows:
        return display(ansi_bytes(typed))
    units = typed.encode("utf-16-le")
    shown = ""
    for i in range(0, len(units), 2):
        unit = int.from_bytes(units[i:i + 2], "little")
        if 0x80 <= unit <= 0x9F:
            shown += "?"
        elif 0xD800 <= unit <= 0xDFFF and TARGET.one_column_per_cell:
            # A cell holds one code unit; Wine's console draws half of a
            # surrogate pair on the terminal as the replacement character.
            shown += "\ufffd"
        else:
            shown += chr(unit)
    return shown


def padded_to(size, listing):
    """The listing after a line of filler that makes it size bytes long."""
    return b"y" * (size - len(listing) - 2) + b"\r\n" + listing


def marker_end(listing):
    return listing.index(MARKER_LINE) + len(MARKER_LINE)


def bytes_up_to(listing, symbols):
    """How many bytes of the listing hold its first symbols: 72 and a line
    end to a line after the marker's."""
    return marker_end(listing) + symbols + 2 * (symbols // 72)


# What the program makes of the messages of the cases below, on this target:
# the include file's header, the header's row on the screen where it differs,
# and the encoder's argument, taken from its runs.
EXPECTED_MESSAGES = json.loads((FIXTURES / "message-bytes.json").read_text())[
    "windows" if TARGET.windows else "posix"]


def command_tails():
    """Every character of Windows-1252 in tails of 13, and characters that
    it lacks."""
    text = "".join(char_of(b) for b in range(0x01, 0x100))
    tails = [text[i:i + 13] for i in range(0, len(text), 13)]
    tails.append("a\u03a9\u4e2d\U0001f600\u0301b\ufffd")
    return tails


def prompt_orders():
    """The keys of the cases typed at the prompt: (name, steps), each step
    ("text", characters), ("key", a tmux key) or ("pause", None); and the
    keys that the terminal turns into signals. Control keys typed at the
    prompt are dropped (tmux sends them as the terminal would); everything
    else is echoed (typed_echo) and the line's first characters in the code
    page make the message."""
    high = "".join(char_of(b) for b in range(0x80, 0x100))
    ascii_ = "".join(chr(b) for b in range(0x20, 0x7F))
    outside = "\u03a9\u4e2d\U0001f600"
    # (Ctrl+C and Ctrl+D leave the program: test_terminal.py.)
    controls = [f"C-{c}" for c in "abefgknopqrstuvwxyz"] + ["C-\\", "C-]", "C-^", "C-_",
                                                             "Tab", "C-j"]
    if TARGET.one_column_per_cell:
        # A double-width character would push the rest of the row out of
        # step: a narrow one stands in for it.
        outside = outside.replace("\u4e2d", "\u0416")
    if TARGET.signal_keys_on:
        # Wine's console leaves the terminal's signal keys on, and Wine
        # ends (with exit code 0) on the SIGQUIT of Ctrl+\; on Windows
        # it is a key like the others. (Ctrl+C becomes Wine's Ctrl+C
        # event, which leaves the prompt as the key does.)
        controls.remove("C-\\")
    if TARGET.windows:
        # A line feed (Ctrl+J) ends the line at a Windows console's
        # prompt, as Enter does (tests/win/test_wine_console.py).
        controls.remove("C-j")
    # Keys the terminal turns into signals under Wine: the terminal
    # throws away what it has not yet handed on when it does, so the
    # keys before them are let through first, as a person's pace would.
    signal_keys = {"C-c", "C-z"} if TARGET.signal_keys_on else set()
    orders = [
        ("high half first", [("text", high + outside + ascii_)]),
        # Lower case first, a control key after every character.
        ("controls among lower case",
         [step for c, key in zip(ascii_[0x41:0x5E], controls)
          for step in (("text", c), ("key", key))] +
         [("key", "Escape"), ("pause", None), ("text", ascii_ + high[:40])]),
    ]
    return orders, signal_keys


class FaultCase(E2ECase):
    """A case directory with the fake encoder and an earlier include file."""

    def prepared(self, listing=PATTERN_FIXTURE):
        case = self.new_case()
        case.install_encoder()
        listing_data = case.listing(listing) if listing else None
        case.put(INCLUDE, EARLIER_INCLUDE)
        return case, listing_data

    def start(self, case, args=("test",), **options):
        term = self.terminal(case)
        term.start(args=list(args), pre_lines=PRE, **options)
        return term

    def assert_failure_end(self, case, term, exit_code=1):
        screen = self.assert_clean_end(term, exit_code)
        self.assert_earlier_include_kept(case)
        return screen

    def assert_success_end(self, case, term, message, symbols):
        screen = self.assert_clean_end(term, 0)
        self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))
        self.assertNotIn(TEMPORARY, case.files())
        self.assertIsNone(case.get(LISTING), "the listing was not deleted")
        return screen

    def encoder_pid(self, case, term):
        """The running encoder's process id; it does not outlive the case."""
        path = case.rec / "encoder.pid"
        term.wait_for(lambda s: path.exists() and path.read_text().strip(), "the encoder's start")
        pid = int(path.read_text())
        self.addCleanup(lambda: alive(pid) and os.kill(pid, signal.SIGKILL))
        return pid

    def assert_tail_of_run(self, screen, message_text, symbols, width, ended=False):
        """The rows from the header to the closing lines stand right above
        the cursor, as the terminal's width wraps them. ended: a run from
        the command tail, which has ended without a key wait; the wrapper's
        AFTER stands where it left the cursor."""
        lines = [[(HEADER + message_text, LIGHT_GREY)], []]
        lines += [[(line, LIGHT_GREY)] for line in data_lines(symbols)]
        lines += [[], []] + closing_lines(key_wait=not ended)
        rows = rows_of(lines, width)
        column, cursor_row = screen.cursor
        self.assertEqual(column, len("AFTER") if ended else 0, screen.dump())
        shown = rows[-cursor_row:] if len(rows) > cursor_row else rows
        self.assert_rows(screen, shown, cursor_row - len(shown))


# ---------------------------------------------------------------------------


class MessageBytes(FaultCase):
    """Every byte 0x01-0xFF in a message: no crash; the header shows it
    upper-cased and cut to MESSAGE_LIMIT, control codes as one cell each; the encoder
    gets one argument without double quotes and percent signs."""

    def assert_message(self, case, screen, message, argument, symbols):
        header_row = self.assert_start(screen, PRE, banner_lines() + [[]])
        cells = screen.cells[header_row]
        self.assertEqual("".join(c.char for c in cells[:len(HEADER)]), HEADER, screen.dump())
        shown = cells[len(HEADER):]
        self.assertEqual(len(shown), len(message), "one cell per byte\n" + screen.dump())
        colours = screen.colours(header_row, len(HEADER), len(HEADER) + len(shown))
        for byte, cell, colour in zip(message, shown, colours):
            want = cell_of(byte)
            if want is None:
                self.assertTrue(cell.char.isprintable() and not cell.char.isspace()
                                and ord(cell.char) >= 0xA0,
                                f"control code {byte:#04x} shows as {cell.char!r}\n"
                                + screen.dump())
            else:
                self.assertEqual(cell.char, want, f"byte {byte:#04x}\n" + screen.dump())
            self.assertEqual(colour, LIGHT_GREY, f"byte {byte:#04x}")
        self.assert_tail_of_run(screen, "".join(c.char for c in shown), symbols, 80, ended=True)
        self.assertEqual(case.encoder_args(), [argument])

    def test_every_byte_in_the_command_tail(self):
        # As UTF-8, the way a POSIX command line carries them (as UTF-16 on
        # Windows); NUL cannot be in one. Last, characters that Windows-1252
        # lacks (a wide one, one outside the BMP, a combining accent): a
        # blank on POSIX (like every byte outside printable ASCII there), the
        # best fit or '?' per UTF-16 code unit on Windows.
        tails = command_tails()
        expected = EXPECTED_MESSAGES["tails"]
        self.assertEqual([want["tail"] for want in expected], tails)
        covered = set()
        for tail, want in zip(tails, expected):
            raw = ansi_bytes(tail)
            with self.subTest(raw=raw):
                case, listing = self.prepared()
                symbols = listing_symbols(listing)
                term = self.start(case, [tail])
                # The screen shows the message's bytes; the file's header has
                # a blank for a line end, which would end its comment.
                shown = want.get("shown", want["header"]).encode("latin-1")
                screen = self.assert_success_end(case, term, want["header"], symbols)
                self.assert_message(case, screen, shown, want["argument"], symbols)
                covered.update(raw)
        self.assertTrue(set(range(1, 256)) <= covered)

    def test_bytes_that_are_no_utf8(self):
        # Each byte 0x80-0xFF on its own between ASCII letters is malformed
        # UTF-8 and becomes one '?'. No terminal: these runs are about the
        # bytes, not the screen.
        require_posix(self)
        high = list(range(0x80, 0x100))
        for start in range(0, len(high), 6):
            chunk = high[start:start + 6]
            tail = b"".join(b"cdefgh"[i:i + 1] + bytes([b]) for i, b in enumerate(chunk))
            with self.subTest(tail=tail):
                case, listing = self.prepared()
                symbols = listing_symbols(listing)
                self.assertEqual(case.run_plain([tail + b"z"]), 0, case.stdout)
                message = (b"C?D?E?F?G?H?" if len(chunk) == 6 else b"C?D?") + b"Z"
                self.assertIn(("\n" + HEADER + as_text(message) + "\n").encode(), case.stdout)
                self.assertEqual(case.encoder_args(), [as_text(message)])
                self.assertEqual(case.get(INCLUDE), include_bytes(as_text(message), symbols))
                self.assertEqual(case.files(), sorted([TARGET.encoder_name, INCLUDE]))

    def test_every_character_typed_at_the_prompt(self):
        orders, signal_keys = prompt_orders()
        expected = EXPECTED_MESSAGES["typed"]
        self.assertEqual([want["name"] for want in expected], [name for name, _ in orders])
        for (name, steps), want in zip(orders, expected):
            with self.subTest(name):
                case, listing = self.prepared()
                symbols = listing_symbols(listing)
                term = self.terminal(case)
                term.start(pre_lines=0)
                prompt_row = term.wait_prompt().cursor[1]
                typed = ""
                for kind, value in steps:
                    if kind == "text":
                        term.type(value)
                        typed += value
                    elif kind == "key":
                        if value in signal_keys:
                            shown = len(PROMPT) + len(typed_echo(typed))
                            place = (shown % term.width, prompt_row + shown // term.width)
                            term.wait_for(lambda s: s.cursor == place, f"the echo of {typed!r}")
                        term.keys(value)
                    else:
                        time.sleep(0.2)  # a lone Esc is told by the pause after it
                term.keys("Enter")
                screen = term.wait_key_wait()
                message = want["header"].encode("latin-1")
                lines = run_lines(display(message), symbols, typed=typed_echo(typed))
                self.assert_screen(screen, 0, lines + closing_lines())
                self.assertEqual(case.encoder_args(), [want["argument"]])
                term.type("q")
                self.assert_success_end(case, term, as_text(message), symbols)


class LongCommandTail(FaultCase):
    """A command tail of 10,000 characters is cut to MESSAGE_LIMIT; the
    encoder gets those."""

    def test_ten_thousand_characters(self):
        words = ("cq dx k1abc fn42 " * 600).split()
        many = " ".join(words)[:10000].rstrip()
        many += "x" * (10000 - len(many))
        tails = [
            ("one word", ["abcdefghij" * 1000], "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFG"),
            ("many words", many.split(" "), "CQ DX K1ABC FN42 CQ DX K1ABC FN42 CQ "),
        ]
        for name, args, message in tails:
            with self.subTest(name):
                tail = " ".join(args)
                self.assertEqual(len(tail), 10000)
                case, listing = self.prepared()
                symbols = listing_symbols(listing)
                term = self.start(case, args)
                screen = self.assert_success_end(case, term, message, symbols)
                self.assertEqual(len(message), MESSAGE_LIMIT)
                self.assert_screen(screen, PRE,
                                   run_lines(message, symbols) + closing_lines(key_wait=False),
                                   ended=True)
                self.assertEqual(case.encoder_args(), [message])


class EncoderFaults(FaultCase):
    """The encoder floods its listing, writes only to standard error, or
    dies: the listing alone decides, a wrong one is rejected with its count
    and kept, and nothing else is lost."""

    def test_writes_only_to_standard_error(self):
        case, _ = self.prepared(listing=None)
        error = ["msk144code: cannot encode this message", "second line of the error"]
        case.env["SYMPACKER_FAKE_STDERR"] = "\n".join(error)
        term = self.start(case)
        screen = self.assert_failure_end(case, term)
        # Its first line is the reason; the whole of it is kept beside the
        # listing, off the screen.
        end = self.assert_start(screen, PRE, banner_lines() + [[]])
        self.assert_listing_rejected(screen, end, 0, said=error[0])
        self.assertEqual(case.get(LISTING), b"")
        self.assertEqual(case.get(ERROR_OUTPUT), fake_error_output(error))

    def test_a_runtimes_backtrace_stays_off_the_screen(self):
        # As msk144code stops on a text its Fortran runtime cannot read: the
        # listing's column titles, then a backtrace on standard error (here
        # with control codes that must not reach the terminal) and exit
        # status 2.
        case = self.new_case()
        case.install_encoder()
        head = case.root / "stopped.txt"
        head.write_bytes(b"    Message" + b" " * 31 + b"Decoded\n" + b"-" * 100 + b"\n")
        case.listing(head)
        case.put(INCLUDE, EARLIER_INCLUDE)
        backtrace = ["At line 87 of file /build/wsjtx/lib/genmsk_128_90.f90",
                     "Fortran runtime error: Bad value during integer read", "",
                     "Error termination. Backtrace:", "#0  0x7f0e442218c2 in ???",
                     "\x1b[2J\x1b[H\x1b[31m#1  0x7f0e442223b9 in ???\x07",
                     "\tat ../sysdeps/nptl/libc_start_call_main.h:58"]
        case.env["SYMPACKER_FAKE_STDERR"] = "\n".join(backtrace)
        case.env["SYMPACKER_FAKE_EXIT"] = "2"
        term = self.start(case)
        screen = self.assert_failure_end(case, term)
        # The banner still stands: no code of it cleared the screen.
        end = self.assert_start(screen, PRE, banner_lines() + [[]])
        self.assert_listing_rejected(screen, end, 0, said=backtrace[1])
        for row in screen.rows():
            for part in ("At line", "Backtrace", "???", "sysdeps"):
                self.assertNotIn(part, row, screen.dump())
        if not TARGET.windows:
            self.assertIn("(exit status 2)", "".join(screen.rows()))
        self.assertEqual(case.get(ERROR_OUTPUT), fake_error_output(backtrace))

    def test_error_output_of_a_run_that_succeeds_is_neither_shown_nor_kept(self):
        case, listing = self.prepared()
        symbols = listing_symbols(listing)
        case.env["SYMPACKER_FAKE_STDERR"] = ("Note: The following floating-point exceptions are "
                                             "signalling: IEEE_DENORMAL")
        term = self.start(case)
        screen = self.assert_success_end(case, term, "TEST", symbols)
        self.assert_screen(screen, PRE, run_lines("TEST", symbols) + closing_lines(key_wait=False),
                           ended=True)
        self.assertIsNone(case.get(ERROR_OUTPUT))

    def test_big_listings(self):
        # Up to 1 MiB a listing is read, at any length of line; past it, it
        # is refused unread (the POSIX encoder is stopped at the limit).
        filler = b"x" * 98 + b"\r\n"
        symbol_line = b"01" * 36 + b"\r\n"
        cases = [
            # name, listing from the good one, symbols found (None: accepted;
            # "too large": refused for its size)
            ("900 kB of lines before the marker",
             lambda good: filler * (900 * 1000 // len(filler)) + good, None),
            ("one line of 900 kB before the marker",
             lambda good: b"y" * (900 * 1000) + b"\r\n" + good, None),
            ("900 kB of symbol lines",
             lambda good: MARKER_LINE + symbol_line * (900 * 1000 // len(symbol_line)),
             72 * (900 * 1000 // len(symbol_line))),
            ("a line of 512 kB after the marker",
             lambda good: MARKER_LINE + b"1" * (512 * 1024) + b"\r\n\r\n", 512 * 1024),
            ("10 MB of lines before the marker",
             lambda good: filler * (10 * MB // len(filler)) + good, "too large"),
            ("one line of 10 MB before the marker",
             lambda good: b"y" * (10 * MB) + b"\r\n" + good, "too large"),
            ("10 MB of symbol lines",
             lambda good: MARKER_LINE + symbol_line * (10 * MB // len(symbol_line)), "too large"),
            ("exactly 1 MiB", lambda good: padded_to(MB, good), None),
            ("1 MiB and a byte", lambda good: padded_to(MB + 1, good), "too large"),
        ]
        if not TARGET.windows:
            # The encoder is stopped at the limit, under a soft file size
            # limit of the user's above it too.
            cases += [(name + ", under a file size limit of 4 MiB", build, count, 4 * MB)
                      for name, build, count in cases if count == "too large"]
        for name, build, count, *file_size_limit in cases:
            with self.subTest(name):
                case, good = self.prepared()
                data = build(good)
                path = case.root / "big-listing.txt"
                path.write_bytes(data)
                case.listing(str(path))
                term = self.start(case, file_size_limit=(file_size_limit or [None])[0])
                if count is None:
                    symbols = listing_symbols(good)
                    screen = self.assert_success_end(case, term, "TEST", symbols)
                    self.assert_start(screen, PRE, run_lines("TEST", symbols) +
                                      closing_lines(key_wait=False))
                elif count == "too large":
                    screen = self.assert_failure_end(case, term)
                    row = len(banner_lines()) + PRE + 1
                    self.assert_row_colour(screen, row, LIGHT_RED)
                    shown = screen.text(row) + " " + screen.text(row + 1)
                    self.assertIn("larger than", shown, screen.dump())
                    kept = case.get(LISTING)
                    self.assertIsNotNone(kept, "the listing was not kept")
                    self.assertLessEqual(len(kept), len(data) if TARGET.windows else MB + 1)
                else:
                    screen = self.assert_failure_end(case, term)
                    self.assert_listing_rejected(screen, len(banner_lines()) + PRE + 1, count)
                    self.assertEqual(case.get(LISTING), data, "the listing was not kept")

    def test_an_encoder_that_lifts_its_file_size_limit_is_kept_at_the_limit(self):
        # Raised again by the encoder (root may raise the hard limit too):
        # the listing refused is kept at the size allowed, not at its own.
        require_posix(self)
        case, _ = self.prepared(listing=None)
        big = case.root / "big-listing.txt"
        big.write_bytes(b"y" * (3 * MB) + b"\r\n" + (FIXTURES / PATTERN_FIXTURE).read_bytes())
        os.chmod(big, 0o644)
        case.install_encoder(directory=case.bin, script=(
            "#!/bin/sh\nulimit -H -f unlimited 2>/dev/null\n"
            f"ulimit -S -f unlimited 2>/dev/null\n/bin/cat {big}\n"))
        os.unlink(case.work / TARGET.encoder_name)
        code = case.run_plain(["test"])
        self.assertEqual(code, 1, case.shown())
        self.assertIn("larger than", case.shown())
        kept = case.get(LISTING)
        self.assertIsNotNone(kept, "the listing was not kept")
        self.assertLessEqual(len(kept), MB + 1)
        self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)

    def test_dies(self):
        # The Windows encoder dies of one kind of crash, an access violation:
        # it stands in for each signal at the same point. A process killed
        # from outside is the POSIX target's.
        cases = [
            # name, signal, cut after symbols (None: whole listing; "outside":
            # killed by another process while it works), symbols found (None:
            # accepted)
            ("segfault in a symbol line", None, 100, 100),
            ("segfault one symbol before the end", None, 143, 143),
            ("abort right after the marker line", signal.SIGABRT, 0, 0),
            ("killed half-way", signal.SIGKILL, 72, 72),
            ("killed after the whole listing", signal.SIGKILL, None, None),
            ("killed from outside while it works", signal.SIGKILL, "outside", 0),
            ("ended from outside while it works", signal.SIGTERM, "outside", 0),
        ]
        for name, sig, cut, count in cases:
            with self.subTest(name):
                if cut == "outside":
                    require_posix(self)
                case, listing = self.prepared()
                symbols = listing_symbols(listing)
                if not TARGET.posix and cut is None:
                    case.env["SYMPACKER_FAKE_CRASH_AFTER"] = str(len(listing))
                elif sig is not None and cut != "outside":
                    case.env["SYMPACKER_FAKE_SIGNAL"] = str(int(sig))
                if cut == "outside":
                    case.env["SYMPACKER_FAKE_SLEEP_MS"] = "30000"
                    case.env["SYMPACKER_FAKE_PID"] = str(case.rec / "encoder.pid")
                    expected_listing = b""
                elif cut is not None:
                    size = bytes_up_to(listing, cut)
                    case.env["SYMPACKER_FAKE_CRASH_AFTER"] = str(size)
                    expected_listing = listing[:size]
                    self.assertEqual(len(listing_symbols(expected_listing)), count)
                term = self.start(case)
                if cut == "outside":
                    pid = self.encoder_pid(case, term)
                    os.kill(pid, sig)
                if count is None:
                    screen = self.assert_success_end(case, term, "TEST", symbols)
                    self.assert_start(screen, PRE, run_lines("TEST", symbols) +
                                      closing_lines(key_wait=False))
                else:
                    screen = self.assert_failure_end(case, term)
                    self.assert_start(screen, PRE, banner_lines() + [[]])
                    self.assert_listing_rejected(screen, len(banner_lines()) + PRE + 1, count)
                    self.assertEqual(case.get(LISTING), expected_listing)


class UnwritableDirectory(FaultCase):
    """The current directory cannot be written: the run ends early, says
    why, and leaves the directory as it was."""

    def snapshot(self, case):
        return {p.name: (p.read_bytes(), p.stat().st_mtime_ns) for p in case.work.iterdir()}

    def test_read_only_directory(self):
        require_posix(self)
        for stale in (False, True):
            with self.subTest("a listing from before" if stale else "no listing from before"):
                case, _ = self.prepared()
                if stale:
                    old = (FIXTURES / "hello-world.txt").read_bytes()
                    case.put(LISTING, old)
                case.drop_privileges()
                os.chmod(case.work, 0o555)
                before = self.snapshot(case)
                term = self.start(case)
                screen = self.assert_failure_end(case, term)
                if stale:
                    # It cannot be deleted: the run says so and stops before
                    # the encoder call.
                    end = self.assert_start(screen, PRE, banner_lines())
                    self.assert_row_colour(screen, end, LIGHT_RED)
                    self.assertIn(LISTING, screen.text(end))
                    self.assert_row_colour(screen, end + 1, LIGHT_GREY)
                    self.assertIsNone(case.encoder_args())
                    self.assertEqual(case.get(LISTING), old)
                else:
                    end = self.assert_start(screen, PRE,
                                            banner_lines() + [[(NO_TEMP, LIGHT_GREY)]])
                    self.assert_row_colour(screen, end, LIGHT_GREY)
                    self.assertIn("The directory cannot be written", screen.text(end))
                    self.assertTrue(screen.row(end + 1).startswith("AFTER"), screen.dump())
                    self.assertIsNone(case.get(LISTING))
                self.assertEqual(self.snapshot(case), before, "the directory changed")


class NoRoomToWrite(FaultCase):
    """A file size limit or a full disk stops the encoder's listing part-way
    or leaves no room for the include file."""

    def test_file_size_limit_cuts_the_listing_short(self):
        # The encoder's listing hits the limit: it dies of it half-way (or
        # at its first byte, or one symbol before the end) and what it wrote
        # is rejected. (The include file hitting the limit: IncludeNotWritten.)
        require_posix(self)
        pattern = (FIXTURES / PATTERN_FIXTURE).read_bytes()
        for limit in (0, 120, bytes_up_to(pattern, 143)):
            with self.subTest(limit=limit):
                case, listing = self.prepared()
                term = self.start(case, file_size_limit=limit)
                screen = self.assert_failure_end(case, term)
                count = len(listing_symbols(listing[:limit]) or "")
                self.assert_listing_rejected(screen, len(banner_lines()) + PRE + 1, count)
                self.assertEqual(case.get(LISTING), listing[:limit])

    def mount_small_disk(self, case):
        """A file system of its own as the case's directory; skipped where
        mounting is not allowed (CI may not allow it either)."""
        require_posix(self)
        if os.geteuid() != 0:
            self.skipTest("mounting needs root")
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0755", "tmpfs",
                               str(case.work)], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
        if done.returncode != 0:
            self.skipTest("cannot mount a tmpfs here: " + done.stdout.strip())
        self.addCleanup(subprocess.run, ["umount", "-l", str(case.work)])

    def fill(self, case, leave_one_block):
        """Fills the disk with one-byte files, a block each; frees one block
        again when asked."""
        fillers = []
        for i in range(10000):
            path = case.work / f"filler{i}"
            try:
                path.write_bytes(b"f")
            except OSError:
                path.unlink(missing_ok=True)
                break
            fillers.append(path)
        else:
            self.fail("the small disk did not fill up")
        if leave_one_block:
            fillers.pop().unlink()

    def test_root_writes_into_the_blocks_kept_for_it(self):
        # A disk whose blocks are all kept for root is not full to root:
        # a junk listing is no listing cut short.
        require_posix(self)
        if os.geteuid() != 0:
            self.skipTest("the blocks kept for root are root's to use")
        mke2fs = require_tool(self, "mke2fs")
        case = self.new_case()
        image = case.root / "disk.img"
        with open(image, "wb") as disk:
            disk.truncate(2 * MB)
        # A file system in a plain file: nothing but the tool is needed.
        made = subprocess.run([mke2fs, "-q", "-F", "-m", "50", str(image)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(made.returncode, 0, "mke2fs failed: " + made.stdout.strip())
        mounted = subprocess.run(["mount", "-o", "loop", str(image), str(case.work)],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if mounted.returncode != 0:
            self.skipTest("cannot mount a disk image here: " + mounted.stdout.strip())
        self.addCleanup(subprocess.run, ["umount", "-l", str(case.work)])
        case.install_encoder(directory=case.bin)
        listing = case.listing("short-40.txt")
        with open(case.work / "filler", "wb") as filler:
            while os.statvfs(case.work).f_bavail > 0:
                filler.write(b"f" * 4096)
                filler.flush()
                os.fsync(filler.fileno())
        self.assertGreater(os.statvfs(case.work).f_bfree, 0)
        self.assertEqual(case.run_plain(["test"]), 1, case.shown())
        self.assertTrue(mentions_count(case.shown(), 40), case.shown())
        self.assertNotIn("disk is full", case.shown())
        self.assertEqual(case.get(LISTING), listing)

    def test_disk_full(self):
        cases = [
            # name, a block left for the listing
            ("room for the listing only", True),
            ("no room at all", False),
        ]
        for name, room in cases:
            with self.subTest(name):
                case = self.new_case()
                self.mount_small_disk(case)
                # The encoder lies outside, on PATH.
                case.install_encoder(directory=case.bin)
                listing = case.listing(PATTERN_FIXTURE)
                symbols = listing_symbols(listing)
                case.put(INCLUDE, EARLIER_INCLUDE)
                self.fill(case, room)
                term = self.start(case)
                if room:
                    # From the command tail: the run ends at once, with no key wait.
                    screen = self.assert_failure_end(case, term)
                    end = self.assert_start(screen, PRE, run_lines("TEST", symbols))
                    self.assert_row_colour(screen, end, LIGHT_RED)
                    self.assertIn(INCLUDE, screen.text(end))
                    self.assert_row_colour(screen, end + 1, LIGHT_GREY)
                    self.assertIn("the disk is full", screen.text(end + 1))
                    self.assertEqual(screen.text(end + 2), "AFTER", screen.dump())
                    self.assertIsNone(case.get(LISTING))
                else:
                    screen = self.assert_failure_end(case, term)
                    # The fault, why, what became of the listing, the end.
                    row = len(banner_lines()) + PRE + 1
                    self.assert_row_colour(screen, row, LIGHT_RED)
                    self.assertTrue(mentions_count(screen.text(row), 0), screen.dump())
                    self.assertEqual(screen.text(row + 1),
                                     "The disk is full, so the listing may be cut short")
                    # What became of the listing, on as many rows as it takes.
                    after = screen.find("AFTER")
                    self.assertIsNotNone(after, screen.dump())
                    self.assertGreater(after, row + 2, screen.dump())
                    for kept in range(row + 2, after):
                        self.assert_row_colour(screen, kept, LIGHT_GREY)
                    self.assertEqual(case.get(LISTING), b"")


class OnTheDiskFirst(FaultCase):
    """The new include file is on the disk before it takes the name: after
    a power loss the name holds the earlier file or the new one."""

    def test_the_include_is_synced_before_it_is_renamed(self):
        require_posix(self)
        strace = require_tool(self, "strace")
        case, listing = self.prepared()
        log = case.rec / "calls"
        case.command = [strace, "-f", "-qq", "-o", str(log),
                        "-e", "trace=openat,fsync,fdatasync,close,rename,renameat,renameat2",
                        "--"] + case.command
        self.assertEqual(case.run_plain(["test"]), 0, case.shown())
        self.assertEqual(case.get(INCLUDE), include_bytes("TEST", listing_symbols(listing)))
        # Each call, with the temporary file's number once it is open.
        synced, renamed, fd = False, False, None
        for line in log.read_text().splitlines():
            call = line.split(None, 1)[1] if line[:1].isdigit() else line
            if call.startswith("openat(") and ".tmp\"" in call and "O_CREAT" in call:
                fd = call.rsplit("= ", 1)[1].strip()
            elif fd is not None and call.startswith((f"fsync({fd})", f"fdatasync({fd})")):
                synced = call.rstrip().endswith("= 0")
            elif fd is not None and call.startswith(f"close({fd})"):
                fd = None
            elif call.startswith("rename") and f"\"{INCLUDE}\"" in call:
                self.assertTrue(synced, "renamed before it was synced:\n" + log.read_text())
                renamed = True
        self.assertTrue(renamed, log.read_text())


class Resized(FaultCase):
    """The terminal changes size at the prompt, while the encoder runs and
    at the final key wait: the rows written after it stay coherent and the
    include file is right."""

    def test_resized_during_the_run(self):
        cases = [
            # name, size at the prompt, while the encoder runs, at the key wait
            ("smaller at the prompt", (50, 15), None, None),
            ("larger while the encoder runs", None, (100, 30), None),
            ("smaller, larger, then smaller again", (60, 20), (120, 35), (70, 18)),
            ("tiny while the encoder runs", None, (30, 8), None),
        ]
        typed = "cq resize test"
        for name, at_prompt, while_encoding, at_key_wait in cases:
            with self.subTest(name):
                case = self.new_case()
                case.install_encoder()
                symbols = listing_symbols(case.listing(PATTERN_FIXTURE))
                case.put(INCLUDE, EARLIER_INCLUDE)
                case.env["SYMPACKER_FAKE_SLEEP_MS"] = "600"
                term = self.terminal(case)
                term.start(pre_lines=3)
                term.wait_prompt()
                if at_prompt:
                    term.resize(*at_prompt)
                term.type(typed)
                term.keys("Enter")
                term.wait_for(lambda s: case.encoder_args() is not None, "the encoder's start")
                if while_encoding:
                    term.resize(*while_encoding)
                screen = term.wait_for(
                    lambda s: s.cursor[1] > 0 and s.text(s.cursor[1] - 1) == ANY_KEY,
                    "the final key wait")
                message = typed.upper()
                self.assert_tail_of_run(screen, message, symbols, term.width)
                self.assertEqual(case.encoder_args(), [message])
                if at_key_wait:
                    term.resize(*at_key_wait)
                    self.assertTrue(term.still_running_after(0.3), "a resize ended the wait")
                    self.assertIsNotNone(term.screen().find(ANY_KEY))
                term.type("q")
                self.assert_clean_end(term, 0)
                self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))
                self.assertEqual(case.files(), sorted([TARGET.encoder_name, INCLUDE]))


    def test_resized_while_typing_at_the_prompt(self):
        # The prompt's row is written again for the new width, at once, with
        # the characters as typed (on POSIX, two of the code page's that
        # could pass for UTF-8 too): Backspace and typing then go on from
        # where it ends.
        typed, message = (("cq resize tes", "CQ RESIZE TEST") if TARGET.windows else
                          ("cq r\u00c3\u00a9size tes", "CQ R  SIZE TEST"))
        for width in (30, 60, 100):
            with self.subTest(width=width):
                case = self.new_case()
                case.install_encoder()
                symbols = listing_symbols(case.listing(PATTERN_FIXTURE))
                term = self.terminal(case)
                term.start(pre_lines=3)
                row = term.wait_prompt().cursor[1]
                term.type(typed + "X")
                term.wait_for(lambda s: s.cursor == (len(PROMPT) + len(typed) + 1, row),
                              "the echo")
                term.resize(width, term.height)
                self.wait_prompt_row(term, PROMPT + typed + "X")
                term.keys("BSpace")
                term.type("t")
                self.wait_prompt_row(term, PROMPT + typed + "t")
                term.keys("Enter")
                term.wait_key_wait()
                term.type("q")
                self.assert_clean_end(term, 0)
                self.assertEqual(case.encoder_args(), [message])
                self.assertEqual(case.get(INCLUDE), include_bytes(message, symbols))

    def wait_prompt_row(self, term, text):
        """The screen once the rows above the cursor hold text, wrapped at
        the terminal's width, and the cursor stands right after it."""
        width = term.width

        def shown(screen):
            column, last = screen.cursor
            if column != len(text) % width:
                return False
            first = last - len(text) // width
            rows = [text[i:i + width] for i in range(0, len(text), width)]
            return first >= 0 and all(screen.text(first + i) == r.rstrip(" ")
                                      for i, r in enumerate(rows))
        return term.wait_for(shown, f"{text!r} at the width {width}")


class EndedBySignal(FaultCase):
    """SIGTERM to the program at the prompt, during the encoder run and at
    the final key wait."""

    def test_sigterm(self):
        require_posix(self)
        for when in ("at the prompt", "during the encoder run", "at the key wait"):
            with self.subTest(when):
                case, listing = self.prepared()
                symbols = listing_symbols(listing)
                if when == "during the encoder run":
                    case.env["SYMPACKER_FAKE_SLEEP_MS"] = "30000"
                    case.env["SYMPACKER_FAKE_PID"] = str(case.rec / "encoder.pid")
                term = self.terminal(case)
                term.start(pre_lines=PRE)
                term.wait_prompt()
                if when != "at the prompt":
                    term.type("test")
                    term.keys("Enter")
                if when == "during the encoder run":
                    encoder = self.encoder_pid(case, term)
                elif when == "at the key wait":
                    term.wait_key_wait()
                os.kill(term.pid(), signal.SIGTERM)
                screen = self.assert_clean_end(term, 128 + signal.SIGTERM)
                self.assertNotIn(TEMPORARY, case.files())
                prompt_row = self.assert_start(screen, PRE, banner_lines())
                self.assertTrue(screen.text(prompt_row).startswith(PROMPT.rstrip()),
                                screen.dump())
                if when == "at the key wait":
                    self.assertEqual(case.get(INCLUDE), include_bytes("TEST", symbols))
                    self.assertIsNone(case.get(LISTING))
                    continue
                self.assert_earlier_include_kept(case)
                self.assertIsNone(screen.find(HEADER), screen.dump())
                if when == "at the prompt":
                    self.assertIsNone(case.encoder_args())
                    self.assertIsNone(case.get(LISTING))
                    continue
                # The encoder's group is ended with the run, the listing it
                # was writing into is gone, and the next run does its job.
                self.assertFalse(alive(encoder), "the encoder runs on")
                self.assertIsNone(case.get(LISTING))
                self.assertIsNotNone(screen.find("Interrupted"), screen.dump())
                case.env["SYMPACKER_FAKE_SLEEP_MS"] = "0"
                self.assertEqual(case.run_plain(["again"]), 0, case.stdout)
                self.assertEqual(case.get(INCLUDE), include_bytes("AGAIN", symbols))
                self.assertEqual(case.files(), sorted([TARGET.encoder_name, INCLUDE]))

    def test_encoder_does_not_outlive_the_program(self):
        # A signal that ends the program ends a hung encoder with it.
        require_posix(self)
        case, _ = self.prepared()
        case.env["SYMPACKER_FAKE_SLEEP_MS"] = "30000"
        case.env["SYMPACKER_FAKE_PID"] = str(case.rec / "encoder.pid")
        term = self.start(case)
        term.wait_text(CALLS)
        encoder = self.encoder_pid(case, term)
        os.kill(term.pid(), signal.SIGTERM)
        self.assert_clean_end(term, 128 + signal.SIGTERM)
        deadline = time.monotonic() + 3
        while alive(encoder) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertFalse(alive(encoder), "the encoder is still running")

    def test_what_the_encoder_starts_and_leaves_ends_with_the_run(self):
        # A process the encoder started in a session of its own (setsid ...
        # &) is ended before the run ends, with a listing accepted or not.
        require_posix(self)
        for fixture in (PATTERN_FIXTURE, "short-40.txt"):
            with self.subTest(fixture):
                case, _ = self.prepared(listing=None)
                left = case.rec / "left.pid"
                case.install_encoder(directory=case.bin, script=(
                    "#!/bin/sh\n"
                    f"/usr/bin/setsid /bin/sh -c 'echo $$ > {left}; exec /bin/sleep 30' "
                    "</dev/null >/dev/null 2>&1 &\n"
                    f"while [ ! -s {left} ]; do /bin/sleep 0.01; done\n"
                    f"/bin/cat {FIXTURES / fixture}\n"))
                os.unlink(case.work / TARGET.encoder_name)
                case.run_plain(["test"])
                self.assertTrue(left.exists(), case.shown())
                pid = int(left.read_text())
                self.addCleanup(lambda: alive(pid) and os.kill(pid, signal.SIGKILL))
                self.assertFalse(alive(pid), "what the encoder left still runs")


if __name__ == "__main__":
    unittest.main()
