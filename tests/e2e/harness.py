"""End-to-end harness: the real program in a real terminal emulator (tmux),
one fresh temporary directory per case.

The target under test is chosen by environment variables, so that the same
cases run against another build of the program (for instance the Windows
build under Wine):

  SYMPACKER_E2E_COMMAND   how to start the program, as shell words, e.g.
                          "wine build-win/sympacker.exe"; default: the
                          SYMPACKER_BIN variable, else build/sympacker
  SYMPACKER_E2E_FAKE_ENCODER
                          the fake encoder program; default:
                          build/tests/fake-encoder. What it does for the
                          variables a case sets is its contract, written at
                          the top of tests/support/fake_encoder.cpp
  SYMPACKER_E2E_ENCODER_NAME
                          the name under which a case installs the fake
                          encoder in its directory; default msk144code
  SYMPACKER_E2E_PATH      directories, colon separated, that the program's
                          PATH needs besides the case's own bin directory
                          (the program runs with a PATH of only these, so
                          that no real encoder is found by accident)
  SYMPACKER_E2E_POSIX     "0" for a target that is not a plain POSIX process:
                          cases about signals, file modes, file size limits
                          and advisory locks are skipped
  SYMPACKER_E2E_CANARY    for the Windows target: a program that leaves the
                          file PWNED in its current directory when anything
                          runs it (tests/win/pwn.cpp)
  SYMPACKER_E2E_WINE      "1" for the Windows program under Wine's console
                          (set by tests/win/wine_e2e.py): turns on the
                          switches of Target below that say how it differs
  SYMPACKER_LAUNCHER      for the Windows target: the launcher
                          (tests/win/launcher.cpp) that hands the program a
                          command tail as a user would type it

A case that needs tmux, the real encoder, gpasm or gpsim fails instead of
being skipped when CI=true and the tool is missing.
"""

import fcntl
import os
import re
import shlex
import shutil
import stat
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
FIXTURES = Path(__file__).resolve().parent / "fixtures"

WIDTH = 80
HEIGHT = 25

# Texts of the run, as the user sees them.
BANNER = "Generate MSK144 PIC include file from  message"
CALLS = "Calls MSK144CODE.EXE"
PROMPT = "Message" + " " * 27
DEFAULT_MESSAGE = "MSK144 TEST  "
MESSAGE_LIMIT = 37  # what msk144code reads of its argument
HEADER = " ;MSK144 symbols stored 8 per byte, MSB first.   Message   "
STORED = "Symbols stored in "
INCLUDE = "MSK144SYMBS.INC"
LISTING = "MSK144TEMP.TXT"
ERROR_OUTPUT = "MSK144TEMP.ERR"  # the encoder's standard error, kept with a refused listing
ANY_KEY = "Any key to exit ..."
ENCODER_MISSING = (
    "MSK144CODE.EXE is not present.  Ensure this is in the same directory as SYMPACKER")
VISIT = "Visit the WSJT Website for full download"
NO_TEMP = "No Temp file created"
ENCODER_RUNNING = "The encoder is running (Ctrl+C stops it)"
ENCODER_REFUSED_ADVICE = "Move it away, or set SYMPACKER_ENCODER=builtin; nothing was written"
BUILTIN_USED = "MSK144CODE.EXE is not present: the built-in encoder is used"
BUILTIN_CHOSEN = "SYMPACKER_ENCODER is builtin: the built-in encoder is used"
ENCODERS_DISAGREE = ("The outside encoder disagrees with the built-in one: "
                     "its symbols are written")

# Console palette numbers the run uses.
DARK_CYAN, DARK_YELLOW, LIGHT_GREY, LIGHT_CYAN, LIGHT_RED = 3, 6, 7, 11, 12

# An include file from before the run; every failure must leave it as it was.
PATTERN_FIXTURE = "pattern-crlf.txt"  # 144 symbols, CRLF lines, 72 and 72

EARLIER_INCLUDE = (b" ;an include file from an earlier run\r\n\r\n"
                   b"    de  b'10101010', b'01010101'\r\n\r\n")


def in_ci():
    return os.environ.get("CI", "").lower() == "true"


def require_tool(test, name):
    """The path of a tool the case needs; fails in CI, skips elsewhere."""
    path = shutil.which(name)
    if path is None:
        if in_ci():
            test.fail(f"{name} is needed and not installed")
        test.skipTest(f"{name} is not installed")
    return path


# ---------------------------------------------------------------------------
# The target


class Target:
    """The program under test, and switches for the ways in which the
    Windows program under Wine differs from a POSIX process in a terminal.
    SYMPACKER_E2E_WINE sets them all; the harness's reading of the screen,
    its checks and the cases that meet a difference follow the switch for
    it."""

    def __init__(self):
        command = os.environ.get("SYMPACKER_E2E_COMMAND")
        if command:
            words = shlex.split(command)
        else:
            words = [os.environ.get("SYMPACKER_BIN", str(ROOT / "build" / "sympacker"))]
        first = shutil.which(words[0]) or words[0]
        self.command = [str(Path(first).resolve())] + words[1:]
        self.fake_encoder = os.environ.get(
            "SYMPACKER_E2E_FAKE_ENCODER", str(ROOT / "build" / "tests" / "fake-encoder"))
        self.encoder_name = os.environ.get("SYMPACKER_E2E_ENCODER_NAME", "msk144code")
        self.path = [d for d in os.environ.get("SYMPACKER_E2E_PATH", "").split(":") if d]
        self.posix = os.environ.get("SYMPACKER_E2E_POSIX", "1") != "0"
        # The Windows program under Wine, whose console is known to fall
        # short in the ways the switches below name.
        self.wine = os.environ.get("SYMPACKER_E2E_WINE", "0") != "0"
        # The Windows program, wherever it runs: what is Windows' own and no
        # limit of Wine. Its text from the system comes from UTF-16 and is
        # converted with the code page's best fit (ansi_bytes), and its
        # prompt echoes characters as typed.
        self.windows = self.wine
        # The palette colour that a cell in the terminal's default foreground
        # stands for. Wine's console shows light grey on black (7 on 0), the
        # run's ordinary colours, in the terminal's default colours; every
        # other colour shows as itself. None: no palette colour.
        self.default_colour = LIGHT_GREY if self.wine else None
        # Whether the terminal shows the blanks that the program writes at
        # the end of a row. Wine's console leaves out blanks in the ordinary
        # colours there (the prompt's blanks, a message's trailing blanks), so
        # a row is then compared without them; the rest of it stays exact.
        self.trailing_blanks_shown = not self.wine
        # The fake encoder's Windows build prints a listing fixture with CR LF
        # line ends, as the encoder's Windows build does: the listing a case
        # expects is then the fixture with its lone LFs made CR LF.
        self.listing_in_crlf = self.windows
        # A Windows program gets its command line as one string, which wine
        # would make from the arguments with quotes and backslashes of its
        # own. The command tail a case gives is handed over as a user would
        # type it instead: this launcher starts the program with the command
        # line "program tail", the arguments joined by blanks.
        self.launcher = os.environ.get("SYMPACKER_LAUNCHER", "") if self.windows else ""
        # Whether the terminal's signal keys stay on while the program reads
        # keys. Wine's console leaves them on: Ctrl+\ ends Wine, and Ctrl+C
        # or Ctrl+Z throws away the keys typed just before that the terminal
        # has not yet handed on.
        self.signal_keys_on = self.wine
        # Whether each cell of the console, one UTF-16 code unit, takes one
        # column of the terminal, as Wine's console mirrors them: a
        # double-width character puts the row out of step, and half of a
        # surrogate pair shows as the replacement character.
        self.one_column_per_cell = self.wine
        # Whether the console takes the program to start on the terminal's
        # top row, as Wine's does: moving the cursor back up then lands too
        # high when the program started lower down.
        self.assumes_start_on_the_top_row = self.wine
        # Whether a key typed and not read by the program is left for the
        # shell after it. Wine reads the terminal itself and keeps what it
        # has read.
        self.keys_left_for_the_shell = not self.wine
        # Whether the key that ends the final wait is read, all of it, so
        # that none of it reaches the shell: the POSIX build's rule; the
        # Windows console leaves it in its input buffer.
        self.key_wait_consumes_the_key = not self.windows
        # A program that shows itself when run (tests/win/pwn.cpp): the
        # Windows target's stand-in for the POSIX shell-script canary.
        self.canary = os.environ.get("SYMPACKER_E2E_CANARY", "")


TARGET = Target()

# The failure texts that name the outside encoder: the Windows build's, and
# on POSIX what names msk144code, where it was looked for and what to do.
if not TARGET.windows:
    ENCODER_MISSING = "msk144code was found neither in this directory nor on the PATH"
    VISIT = "Install wsjtx, or use the built-in encoder: SYMPACKER_ENCODER=builtin"


def cannot_start(encoder):
    """The failure row for an encoder that cannot be started, found as
    encoder (the path the program runs)."""
    return ("MSK144CODE.EXE" if TARGET.windows else "The encoder " + encoder) + \
        " cannot be started"


def require_posix(test, why="needs a POSIX target"):
    if not TARGET.posix:
        test.skipTest(why)


# What a Windows program writes without a console goes nowhere, so the plain
# lines without a terminal are the POSIX build's alone.
PLAIN_OUTPUT = "plain output without a terminal is the POSIX build's"


def check_target(test):
    if not Path(TARGET.command[0]).is_file():
        test.fail(f"the program {TARGET.command[0]} is not built")


def windows_path(path):
    """A Unix path as Wine's drive Z: names it."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def with_crlf(data):
    """The bytes with each lone LF made CR LF."""
    return re.sub(rb"(?<!\r)\n", b"\r\n", data)


# ---------------------------------------------------------------------------
# Text from the system: the command tail and a typed line

# Windows-1252 leaves five bytes undefined; they stand for the C1 controls
# of the same number.
UNDEFINED = {0x81, 0x8D, 0x8F, 0x90, 0x9D}

# What Windows makes of characters that code page 1252 lacks, from
# Microsoft's best-fit table for it (bestfit1252.txt, WCTABLE): the entries
# of the characters the cases use. A character not here has no best fit.
BEST_FIT_1252 = {
    "\u03a9": "O",     # Greek capital omega
    "\u0301": "\xb4",  # combining acute accent: the acute accent
    "\uff02": '"',     # the fullwidth forms of " % & < > | ^ and letters
    "\uff05": "%",
    "\uff06": "&",
    "\uff1c": "<",
    "\uff1e": ">",
    "\uff3e": "^",
    "\uff5c": "|",
    **{chr(0xFF21 + i): chr(0x41 + i) for i in range(26)},
}


# What the POSIX build makes of a character of a message that Windows-1252
# lacks: a byte the code page leaves undefined, which intake makes a blank.
NO_CHARACTER = 0x8D


def ansi_bytes(text):
    """The Windows-1252 bytes the target makes of text from the system. A
    character that the code page lacks becomes NO_CHARACTER for the POSIX
    build, which converts its UTF-8 character by character; the Windows build gets
    UTF-16 and converts it with WideCharToMultiByte and no flags, which gives
    the character's best fit, else a '?' for each UTF-16 code unit (two for
    a character outside the BMP)."""
    out = bytearray()
    for char in text:
        if ord(char) in UNDEFINED:
            out.append(ord(char))
            continue
        try:
            out += char.encode("cp1252")
            continue
        except UnicodeEncodeError:
            pass
        if not TARGET.windows:
            out.append(NO_CHARACTER)
        elif char in BEST_FIT_1252:
            out += BEST_FIT_1252[char].encode("cp1252")
        else:
            out += b"?" * (len(char.encode("utf-16-le")) // 2)
    return bytes(out)


# ---------------------------------------------------------------------------
# Expected output


def fake_error_output(lines):
    """The bytes of the fake encoder's standard error for these lines
    (SYMPACKER_FAKE_STDERR), as the encoder's error output file keeps them."""
    data = ("\n".join(lines) + "\n").encode("utf-8")
    return with_crlf(data) if TARGET.listing_in_crlf else data


def listing_symbols(data):
    """The symbols of an encoder listing: the characters of the lines after
    the first line holding the marker, up to an empty line or the end."""
    lines = re.split(rb"\r\n|\r|\n", data)
    for i, line in enumerate(lines):
        if b"hannel symbols" in line:
            symbols = b""
            for symbol_line in lines[i + 1:]:
                if not symbol_line:
                    break
                symbols += symbol_line
            return symbols.decode("latin-1")
    return None


def symbol_bytes(symbols):
    assert len(symbols) == 144, len(symbols)
    return [symbols[i:i + 8] for i in range(0, 144, 8)]


# An include file as the program wrote it, for CQ K1ABC FN42: the layout
# that every case expects, with the case's own message and bits put in.
INCLUDE_LAYOUT = (FIXTURES / "include-layout.inc").read_bytes().decode("latin-1").split("\r\n")
BITS = re.compile(r"b'[01]{8}'")


def data_lines(symbols):
    """The include file's data lines for the symbols: the layout's, the bits
    of each byte put in, in order."""
    groups = iter(symbol_bytes(symbols))
    return [BITS.sub(lambda _: f"b'{next(groups)}'", line)
            for line in INCLUDE_LAYOUT if BITS.search(line)]


def mentions_count(text, count):
    """Whether text names the number count on its own, not inside another."""
    return re.search(rf"(?<![0-9]){count}(?![0-9])", text) is not None


def include_bytes(message, symbols):
    """The include file for the message, as its header holds it, and the
    symbols: the layout's lines, its header and its data lines replaced."""
    data = iter(data_lines(symbols))
    lines = [HEADER + message if line.startswith(HEADER) else
             next(data) if BITS.search(line) else line for line in INCLUDE_LAYOUT]
    return "\r\n".join(lines).encode("latin-1")


def banner_lines():
    return [[], [], [(BANNER, LIGHT_CYAN)], [(CALLS, DARK_YELLOW)], []]


def run_lines(message, symbols, typed=None, default_echo=False):
    """The console lines of a normal run, each a list of (text, colour)
    segments; colour None is not checked. typed: the prompt row's text after
    the prompt, None when the message came from the command tail."""
    lines = banner_lines()
    if typed is not None:
        lines.append([(PROMPT + typed, LIGHT_GREY)])
    if default_echo:
        lines.append([(DEFAULT_MESSAGE, LIGHT_GREY)])
    lines.append([])
    lines.append([(HEADER + message, LIGHT_GREY)])
    lines.append([])
    lines += [[(line, LIGHT_GREY)] for line in data_lines(symbols)]
    lines += [[], []]
    return lines


def closing_lines(key_wait=True):
    """The rows that close a successful run: the file stored, then the key
    wait's row after a message typed at the prompt (key_wait); a message
    from the command tail ends the run without one."""
    stored = [[(STORED, DARK_CYAN), (INCLUDE, LIGHT_CYAN)]]
    return stored + [[(ANY_KEY, LIGHT_GREY)]] if key_wait else stored


def rows_of(lines, width=WIDTH):
    """Screen rows of console lines: a line wraps at the right edge at once,
    so one that fills its last row exactly leaves an empty row after it."""
    rows = []
    for segments in lines:
        cells = [(ch, colour) for text, colour in segments for ch in text]
        if not cells:
            rows.append([])
            continue
        for start in range(0, len(cells), width):
            rows.append(cells[start:start + width])
        if len(cells) % width == 0:
            rows.append([])
    return rows


def pre_rows(count):
    return [[(ch, None) for ch in f"line {i}"] for i in range(1, count + 1)]


def expected_screen(pre_lines, lines, height=HEIGHT):
    """The visible rows when the program started on an empty row below
    pre_lines printed lines, wrote lines and left its cursor on the row
    after them."""
    rows = [as_shown(row) for row in pre_rows(pre_lines) + rows_of(lines)] + [[]]
    if len(rows) > height:
        return rows[-height:], height - 1
    cursor_row = len(rows) - 1
    return rows + [[]] * (height - len(rows)), cursor_row


def as_shown(row):
    """An expected row of (character, colour) cells as the terminal shows it:
    without the trailing blanks in the ordinary colours where it leaves them
    out (TARGET.trailing_blanks_shown)."""
    row = list(row)
    if TARGET.trailing_blanks_shown:
        return row
    while row and row[-1][0] == " " and row[-1][1] in (None, LIGHT_GREY):
        row.pop()
    return row


# ---------------------------------------------------------------------------
# Screen capture


SGR = re.compile(r"\x1b\[([0-9;]*)m")
WINDOWS_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]  # ANSI bit 0 is red, Windows bit 0 blue


class Cell:
    __slots__ = ("char", "fg", "bg")

    def __init__(self, char, fg, bg):
        self.char, self.fg, self.bg = char, fg, bg

    def __repr__(self):
        return f"{self.char!r}/{self.fg}/{self.bg}"


def apply_sgr(params, fg, bg):
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            fg = bg = None
        elif 30 <= c <= 37:
            fg = WINDOWS_OF_ANSI[c - 30]
        elif 90 <= c <= 97:
            fg = 8 + WINDOWS_OF_ANSI[c - 90]
        elif c == 39:
            fg = None
        elif 40 <= c <= 47:
            bg = WINDOWS_OF_ANSI[c - 40]
        elif 100 <= c <= 107:
            bg = 8 + WINDOWS_OF_ANSI[c - 100]
        elif c == 49:
            bg = None
        elif c in (38, 48):
            # 256-colour or RGB forms: not a palette colour of the run.
            skip = 2 if i + 1 < len(codes) and codes[i + 1] == 5 else 4
            value = ("x", codes[i + 1:i + 1 + skip])
            if c == 38:
                fg = value
            else:
                bg = value
            i += skip
        i += 1
    return fg, bg


def parse_cells(escaped):
    """Rows of cells from capture-pane -e output; tmux carries the SGR state
    from one row to the next."""
    fg = bg = None
    rows = []
    for line in escaped.split("\n"):
        row = []
        pos = 0
        for m in SGR.finditer(line):
            row += [Cell(ch, fg, bg) for ch in line[pos:m.start()]]
            fg, bg = apply_sgr(m.group(1), fg, bg)
            pos = m.end()
        row += [Cell(ch, fg, bg) for ch in line[pos:]]
        rows.append(row)
    return rows


class Screen:
    def __init__(self, escaped, cursor, height=HEIGHT):
        self.height = height
        self.cells = parse_cells(escaped)[:height]
        while len(self.cells) < height:
            self.cells.append([])
        self.cursor = cursor  # (column, row)

    def row(self, index):
        """The row's text with the blanks the program wrote at its end."""
        return "".join(c.char for c in self.cells[index])

    def text(self, index):
        return self.row(index).rstrip(" ")

    def rows(self):
        return [self.text(i) for i in range(self.height)]

    def find(self, text):
        for i in range(self.height):
            row = self.row(i)
            if text in row:
                return i
            # Where the terminal leaves out a row's trailing blanks, a text
            # that ends in blanks may end a row.
            if (not TARGET.trailing_blanks_shown and text.strip(" ")
                    and row.rstrip(" ").endswith(text.rstrip(" "))):
                return i
        return None

    def dump(self):
        lines = [f"{i:2d}|{self.row(i)}" for i in range(self.height)]
        lines.append(f"cursor column {self.cursor[0]}, row {self.cursor[1]}")
        return "\n".join(lines)

    def colours(self, index, start, end):
        """The palette colours of the cells' text (TARGET.default_colour for
        the terminal's default)."""
        return [TARGET.default_colour if c.fg is None else c.fg
                for c in self.cells[index][start:end]]


# ---------------------------------------------------------------------------
# A case: its directories, the fake encoder and the records of the run


WRAPPER = r"""#!/bin/bash
unset ${!SYMPACKER_FAKE_@}
cd %(work)s || exit 99
for ((i = 1; i <= %(pre)d; i++)); do printf 'line %%d\n' "$i"; done
stty -g > %(rec)s/stty.before 2>&1
%(env)s /bin/bash -c 'echo $$ > "$0"; exec "$@"' %(rec)s/pid %(command)s
code=$?
%(settle)s
stty -g > %(rec)s/stty.after 2>&1
printf '%%s' "$code" > %(rec)s/exit
printf 'AFTER'
%(leftover)s
: > %(rec)s/done
exec sleep 3600
"""

# Wine's console (conhost) draws the program's last cells on the terminal and
# gives the terminal its mode back when the program has ended, as a process
# of its own: the terminal is the program's last state only once no conhost
# holds it any more (at most 20 s: a conhost that stays is then the case's
# failure to see).
SETTLE = r"""tty=$(tty)
for ((i = 0; i < 400; i++)); do
  held=
  for p in /proc/[0-9]*; do
    comm=
    read -r comm 2>/dev/null < "$p/comm"
    [[ $comm == conhost.exe ]] || continue
    for fd in "$p"/fd/*; do [[ $(readlink "$fd") == "$tty" ]] && held=1 && break; done
    [[ $held ]] && break
  done
  [[ $held ]] || break
  sleep 0.05
done"""

LEFTOVER = r"""IFS= read -r -s -n 1 -t 3 key; printf '%%s' "$key" > %(rec)s/leftover"""


def fresh_directory(test, prefix="sympacker-e2e-"):
    """A new empty directory of the case's own, removed with all it holds
    when the case ends, whatever modes the case gave its files."""
    root = Path(tempfile.mkdtemp(prefix=prefix))

    def remove():
        for d, _, files in os.walk(root):
            os.chmod(d, 0o755)
            for f in files:
                p = Path(d) / f
                if not p.is_symlink():
                    os.chmod(p, 0o644)
        shutil.rmtree(root, ignore_errors=True)

    test.addCleanup(remove)
    return root


class Case:
    """A fresh directory tree: work/ is the program's current directory,
    bin/ its PATH, rec/ what the wrapper and the fake encoder record."""

    def __init__(self, test):
        check_target(test)
        self.test = test
        self.root = fresh_directory(test)
        self.work = self.root / "work"
        self.bin = self.root / "bin"
        self.rec = self.root / "rec"
        for d in (self.work, self.bin, self.rec):
            d.mkdir()
        # The outside encoder alone, as the suites about its listing need:
        # cases about the choice of encoder set or drop SYMPACKER_ENCODER.
        self.env = {"SYMPACKER_FAKE_ARGV": str(self.rec / "argv"),
                    "SYMPACKER_ENCODER": "outside"}
        self.path = [str(self.bin)] + TARGET.path
        self.command = list(TARGET.command)
        self.unprivileged = False
        # The row that says the encoder is still running comes after half a
        # second, which a busy machine can take for any encoder: unless a
        # case is about that row, its screens and output are read without it.
        self.keep_running_row = test.keep_running_row

    # files
    def install_encoder(self, name=None, directory=None, mode=0o755, script=None):
        """The fake encoder as name in directory (the encoder's name in work/
        by default); script: a program of the case's own in its place (a
        shell script that does what the fake cannot)."""
        target = Path(directory or self.work) / (name or TARGET.encoder_name)
        if script is not None:
            target.write_text(script)
        else:
            if not Path(TARGET.fake_encoder).is_file():
                self.test.fail(f"the fake encoder {TARGET.fake_encoder} is not built")
            shutil.copyfile(TARGET.fake_encoder, target)
        os.chmod(target, mode)
        return target

    def listing(self, fixture):
        """The fake encoder prints this fixture (a name in fixtures/ or a path)."""
        path = Path(fixture)
        if not path.is_absolute():
            path = FIXTURES / fixture
        self.env["SYMPACKER_FAKE_LISTING"] = str(path)
        data = path.read_bytes()
        return with_crlf(data) if TARGET.listing_in_crlf else data

    def put(self, name, data, mode=None):
        path = self.work / name
        path.write_bytes(data)
        if mode is not None:
            os.chmod(path, mode)
        return path

    def get(self, name):
        path = self.work / name
        return path.read_bytes() if path.exists() else None

    def files(self):
        return sorted(p.name for p in self.work.iterdir())

    def encoder_args(self):
        """The arguments the fake encoder got, or None when it did not run."""
        path = self.rec / "argv"
        if not path.exists():
            return None
        data = path.read_bytes()
        return [a.decode("utf-8") for a in data.split(b"\0")[:-1]]

    def drop_privileges(self):
        """Run the program as a user that file modes bind even when the tests
        run as root, so that an unwritable directory is one."""
        if os.geteuid() != 0:
            return
        require_tool(self.test, "setpriv")
        self.unprivileged = True
        os.chmod(self.root, 0o755)
        os.chmod(self.bin, 0o755)
        os.chmod(self.rec, 0o777)
        # The tree the tests run from may be closed to other users: that
        # user gets copies of the program and the listing fixture.
        shared = self.root / "shared"
        shared.mkdir(mode=0o755)
        program = shared / Path(self.command[0]).name
        shutil.copyfile(self.command[0], program)
        os.chmod(program, 0o755)
        self.command = [str(program)] + self.command[1:]
        listing = self.env.get("SYMPACKER_FAKE_LISTING")
        if listing:
            copy = shared / Path(listing).name
            shutil.copyfile(listing, copy)
            os.chmod(copy, 0o644)
            self.env["SYMPACKER_FAKE_LISTING"] = str(copy)

    def prefix(self, file_size_limit=None):
        words = []
        if file_size_limit is not None:
            words += [require_tool(self.test, "prlimit"), f"--fsize={file_size_limit}", "--"]
        if self.unprivileged:
            words += [shutil.which("setpriv"), "--reuid=65534", "--regid=65534",
                      "--clear-groups", "--"]
        return words

    def command_with_tail(self, args):
        """The words that start the program with the command tail args, in a
        terminal (see TARGET.launcher)."""
        if not args or not TARGET.windows:
            return self.command + list(args)
        if not Path(TARGET.launcher).is_file():
            self.test.fail(f"the launcher is not built: {TARGET.launcher!r}")
        line = self.root / "command-line"
        line.write_bytes((windows_path(self.command[-1]) + " " + " ".join(args)).encode("utf-8"))
        return self.command[:-1] + [TARGET.launcher, f"--line={windows_path(line)}",
                                    self.command[-1]]

    def program_env(self):
        env = dict(self.env)
        env["PATH"] = ":".join(self.path)
        return env

    # no terminal: pipes and files only
    def run_plain(self, args=(), stdin=b"", timeout=60):
        """Runs the program without a terminal (a new session, so no
        controlling terminal either): stdin a pipe, stdout and stderr files."""
        env = dict(os.environ)
        for key in list(env):
            if key.startswith("SYMPACKER_FAKE_"):
                del env[key]
        env.update(self.program_env())
        out_path, err_path = self.rec / "stdout", self.rec / "stderr"
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            proc = subprocess.run(self.prefix() + self.command + list(args), cwd=self.work,
                                  env=env, input=stdin, stdout=out, stderr=err,
                                  timeout=timeout, start_new_session=True)
        self.stdout = self.as_if_quick(out_path.read_bytes())
        self.stderr = err_path.read_bytes()
        return proc.returncode

    def as_if_quick(self, output):
        """Plain output as an encoder quicker than the running row gives it."""
        return output if self.keep_running_row else without_running_row(output)

    def shown(self):
        """What the last run_plain showed: its lines on standard output, then
        its errors and warnings, which go to standard error without a
        terminal."""
        return (self.stdout + self.stderr).decode("latin-1")


def without_running_row(output):
    """Plain output (bytes or text) without the encoder's running row."""
    text = isinstance(output, str)
    row, end, cr = (ENCODER_RUNNING, "\n", "\r") if text else (ENCODER_RUNNING.encode(), b"\n",
                                                               b"\r")
    return end.join(line for line in output.split(end) if line.rstrip(cr) != row)


def waiting_for_key(screen):
    row = screen.cursor[1]
    return screen.cursor[0] == 0 and row > 0 and screen.text(row - 1) == ANY_KEY


class Terminal:
    """A tmux server of its own for one case, its one pane W x H running the
    wrapper that starts the program."""

    def __init__(self, case, width=WIDTH, height=HEIGHT):
        self.case = case
        self.test = case.test
        self.tmux = require_tool(self.test, "tmux")
        self.socket = str(case.root / "tmux.sock")
        self.width, self.height = width, height
        conf = case.root / "tmux.conf"
        conf.write_text("set -g status off\nset -g history-limit 2000\n")
        self.conf = str(conf)
        self.started = False

    def _tmux(self, *args, check=True):
        return subprocess.run([self.tmux, "-S", self.socket, *args], check=check,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True, timeout=20)

    def start(self, args=(), pre_lines=0, leftover=False, file_size_limit=None):
        case = self.case
        assigns = " ".join(f"{k}={shlex.quote(v)}" for k, v in case.program_env().items())
        command = " ".join(shlex.quote(w) for w in
                           case.prefix(file_size_limit) + case.command_with_tail(args))
        rec = shlex.quote(str(case.rec))
        script = WRAPPER % {
            "work": shlex.quote(str(case.work)),
            "pre": pre_lines,
            "rec": rec,
            "env": assigns,
            "command": command,
            "settle": SETTLE if TARGET.wine else "",
            "leftover": LEFTOVER % {"rec": rec} if leftover else "",
        }
        wrapper = case.root / "wrapper.sh"
        wrapper.write_text(script)
        self._tmux("-f", self.conf, "new-session", "-d", "-x", str(self.width),
                   "-y", str(self.height), "-s", "e2e", f"/bin/bash {shlex.quote(str(wrapper))}")
        self.started = True
        self.test.addCleanup(self._stop)
        size = self._tmux("display-message", "-p", "-t", "e2e",
                          "#{pane_width}x#{pane_height}").stdout.strip()
        self.test.assertEqual(size, f"{self.width}x{self.height}")

    def _stop(self):
        if self.started:
            self._tmux("kill-server", check=False)
            self.started = False

    # keyboard
    def keys(self, *keys):
        """Named keys (Enter, BSpace, C-c, ...) or text that tmux reads as keys."""
        self._tmux("send-keys", "-t", "e2e", *keys)

    def type(self, text):
        """Literal text, character by character."""
        self._tmux("send-keys", "-t", "e2e", "-l", text)

    # screen
    def screen(self, timeout=10):
        """The screen now; without the running row (see Case.keep_running_row),
        taken again while the program writes between two captures, for up to
        timeout seconds."""
        deadline = time.monotonic() + timeout
        while True:
            escaped = self._tmux("capture-pane", "-p", "-e", "-N", "-t", "e2e").stdout
            pos = self._tmux("display-message", "-p", "-t", "e2e",
                             "#{cursor_x} #{cursor_y} #{history_size}").stdout.split()
            screen = Screen(escaped.rstrip("\n"), (int(pos[0]), int(pos[1])), self.height)
            if self.case.keep_running_row:
                return screen
            quick = self._without_running_rows(screen, int(pos[2]))
            if quick is not None:
                return quick
            if time.monotonic() > deadline:
                self.test.fail("the screen kept changing between two captures for "
                               f"{timeout} s; the last one:\n{screen.dump()}" + self._how_it_ended())

    def _without_running_rows(self, screen, history):
        """The screen as an encoder quicker than the running row leaves it
        (see Case.keep_running_row): the rows after such a row move up by
        one, or, where the screen scrolled after it, the rows before it move
        down by one and the row that scrolled away comes back."""
        column, cursor_row = screen.cursor
        found = [i for i in range(cursor_row) if screen.text(i) == ENCODER_RUNNING]
        if not found:
            return screen
        back = min(len(found), history)
        cells = screen.cells
        if back:
            escaped = self._tmux("capture-pane", "-p", "-e", "-N", "-t", "e2e",
                                 "-S", str(-back)).stdout
            cells = parse_cells(escaped.rstrip("\n"))[:back + self.height]
            cells += [[] for _ in range(back + self.height - len(cells))]
            # The program went on writing between the two captures: the
            # screen is taken again (None).
            if [[c.char for c in row] for row in cells[back:]] != \
                    [[c.char for c in row] for row in screen.cells]:
                return None
        kept = [row for i, row in enumerate(cells) if i - back not in found]
        kept += [[] for _ in range(self.height - len(kept))]
        screen.cells = kept[:self.height]
        screen.cursor = (column, cursor_row - (len(found) - back))
        return screen

    def resize(self, width, height):
        """The user makes the terminal this size."""
        self._tmux("resize-window", "-t", "e2e", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    def _how_it_ended(self):
        """How the program ended, if it has: for a failure's report."""
        code = self.case.rec / "exit"
        return f"\nthe program ended with exit {code.read_text()}" if code.exists() else ""

    def wait_for(self, condition, what, timeout=10):
        """Polls the screen until condition(screen) holds."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if condition(screen):
                return screen
            if time.monotonic() > deadline:
                self.test.fail(f"timed out waiting for {what}; the screen:\n{screen.dump()}"
                               + self._how_it_ended())
            time.sleep(0.05)

    def wait_text(self, text, timeout=10):
        return self.wait_for(lambda s: s.find(text) is not None, repr(text), timeout)

    def wait_prompt(self):
        return self.wait_for(lambda s: s.cursor[0] == len(PROMPT) and
                             s.text(s.cursor[1]) == PROMPT.rstrip(), "the prompt")

    def enter_message(self, text):
        """Types the message at the prompt, once it is there, and Enter."""
        self.wait_prompt()
        self.type(text)
        self.keys("Enter")

    def wait_key_wait(self, timeout=10):
        """The screen once the program waits for its final key: the cursor at
        the start of the row under "Any key to exit ..."."""
        return self.wait_for(waiting_for_key, "the final key wait", timeout)

    # the program's end
    def ended(self):
        return (self.case.rec / "done").exists()

    def wait_end(self, timeout=15):
        """Waits for the program's end; gives its exit code."""
        deadline = time.monotonic() + timeout
        while not self.ended():
            if time.monotonic() > deadline:
                self.test.fail("the program did not end; the screen:\n" + self.screen().dump())
            time.sleep(0.05)
        return int((self.case.rec / "exit").read_text())

    def still_running_after(self, seconds):
        """True when the program has not ended within a short time."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if (self.case.rec / "exit").exists():
                return False
            time.sleep(0.05)
        return True

    def pid(self):
        path = self.case.rec / "pid"
        deadline = time.monotonic() + 10
        while not path.exists() or not path.read_text().strip():
            if time.monotonic() > deadline:
                self.test.fail("the program did not start")
            time.sleep(0.05)
        return int(path.read_text())

    def stty(self):
        return ((self.case.rec / "stty.before").read_text(),
                (self.case.rec / "stty.after").read_text())

    def leftover(self):
        path = self.case.rec / "leftover"
        return path.read_text() if path.exists() else None


# ---------------------------------------------------------------------------
# Firmware: the example beacon, the README's snippet of it, gpasm's output

EXAMPLE = ROOT / "examples" / "beacon.asm"
EXAMPLE_12F508 = ROOT / "examples" / "beacon12f508.asm"
RETLW_TABLE = "MSK144TBL.INC"
README = ROOT / "README.md"
# The example's firmware layout as the build cuts it from the example, and
# the manual page that shows it.
FIRMWARE_LAYOUT = Path(os.environ.get("SYMPACKER_FIRMWARE_LAYOUT",
                                      ROOT / "build" / "firmware-layout.asm"))
MAN_PAGE = Path(os.environ.get("SYMPACKER_MAN_PAGE", ROOT / "build" / "sympacker.1"))
# The line that stands for the example's lines left out of the layout.
ELISION = "        ; ..."

# Where gpasm's hex file puts the words of a mid-range PIC (two bytes a word,
# low byte first): program memory from 0 (the PIC16F628A has 2048 words),
# the data EEPROM from word 0x2100 on, one EEPROM byte a word.
PROGRAM_WORDS = 0x800
EEPROM = 0x4200


def firmware_layout():
    return FIRMWARE_LAYOUT.read_text()


def readme_snippets(language="asm"):
    """The text of each block of the README in this language, without the
    indent of a block inside a list item."""
    blocks = re.findall(rf"^( *)```{language}\n(.*?)^\1```$", README.read_text(), re.M | re.S)
    return ["".join(line[len(indent):] for line in text.splitlines(keepends=True))
            for indent, text in blocks]


def manual_page_text(page=MAN_PAGE):
    """The manual page as man shows it at 80 columns, without overstrikes."""
    shown = subprocess.run(["man", "-l", "-P", "cat", str(page)], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True, timeout=60,
                           env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0",
                                    LC_ALL="C.UTF-8"))
    assert shown.returncode == 0 and not shown.stderr, shown.stderr
    return re.sub(".\b", "", shown.stdout)


def manual_page_firmware(text):
    """The firmware text of the manual page's EXAMPLE: its last block, after
    the paragraph that ends "cut from it:", set in as far as the commands
    of the example's first block."""
    example = re.search(r"^EXAMPLE\n(.*?)^\S", text, re.M | re.S).group(1)
    indent = re.search(r"^( +)\$ sympacker ", example, re.M).group(1)
    block = example.split("cut from it:\n", 1)[1].strip("\n").splitlines()
    assert all(line.startswith(indent) or not line for line in block), block
    return "".join(line[len(indent):] + "\n" for line in block)


def hex_bytes(path):
    """Byte address to byte of an Intel hex file."""
    memory = {}
    upper = 0
    for line in Path(path).read_text().split():
        data = bytes.fromhex(line[1:])
        count, address, kind = data[0], int.from_bytes(data[1:3], "big"), data[3]
        payload = data[4:4 + count]
        if kind == 0:
            for i, b in enumerate(payload):
                memory[upper + address + i] = b
        elif kind == 4:
            upper = int.from_bytes(payload, "big") << 16
        elif kind == 1:
            break
    return memory


def listing_label(listing, name):
    """The value of a label in the symbol table of a gpasm listing, or None."""
    match = re.search(rf"^{re.escape(name)}\s+([0-9A-F]{{8}})$", listing, re.M)
    return int(match.group(1), 16) if match else None


# ---------------------------------------------------------------------------
# Assertions shared by the suites


class E2ECase(unittest.TestCase):
    maxDiff = None
    keep_running_row = False  # see Case.keep_running_row

    def new_case(self):
        return Case(self)

    def builtin_case(self):
        """A case whose runs use the built-in encoder."""
        case = self.new_case()
        case.env["SYMPACKER_ENCODER"] = "builtin"
        return case

    def terminal(self, case):
        return Terminal(case)

    def assert_screen(self, screen, pre_lines, lines, ended=False):
        """The whole visible screen: text of every row, colour of every cell
        that an expected colour is given for, and the cursor's place. ended:
        the program has ended, and the wrapper's AFTER stands where it left
        the cursor."""
        rows, cursor_row = expected_screen(pre_lines, lines)
        if ended:
            rows[cursor_row] = [(ch, None) for ch in "AFTER"]
        want = ["".join(ch for ch, _ in row).rstrip(" ") for row in rows]
        self.assertEqual(screen.rows(), want, "\n" + screen.dump())
        for i, row in enumerate(rows):
            got = screen.colours(i, 0, len(row))
            for col, (ch, colour) in enumerate(row):
                if colour is not None:
                    self.assertEqual(got[col], colour,
                                     f"colour of {ch!r} at row {i} column {col}\n" + screen.dump())
        self.assertEqual(screen.cursor, (len("AFTER") if ended else 0, cursor_row),
                         "cursor\n" + screen.dump())

    def assert_rows(self, screen, rows, first=0):
        """Rows from first on: their text and the colour of every cell that
        an expected colour is given for."""
        for i, row in enumerate((as_shown(row) for row in rows), first):
            want = "".join(ch for ch, _ in row).rstrip(" ")
            self.assertEqual(screen.text(i), want, f"row {i}\n" + screen.dump())
            got = screen.colours(i, 0, len(row))
            for col, (ch, colour) in enumerate(row):
                if colour is not None:
                    self.assertEqual(got[col], colour,
                                     f"colour of {ch!r} at row {i} column {col}\n" + screen.dump())
        return first + len(rows)

    def assert_row_text(self, screen, index, text):
        """The row's text exactly, with the blanks the program wrote at its end
        where the terminal shows them."""
        if not TARGET.trailing_blanks_shown:
            screen_row, text = screen.row(index).rstrip(" "), text.rstrip(" ")
        else:
            screen_row = screen.row(index)
        self.assertEqual(screen_row, text, f"row {index}\n" + screen.dump())

    def assert_start(self, screen, pre_lines, lines):
        """The screen begins with pre_lines printed lines and then lines;
        gives the index of the row after them."""
        return self.assert_rows(screen, pre_rows(pre_lines) + rows_of(lines))

    def assert_listing_rejected(self, screen, row, count, said=None):
        """The listing's fault in colour 12 naming the count of symbols
        found, a line in colour 7 (broken between words where the encoder's
        path makes it long), then the end. said: the line of the encoder's
        error output that the reason quotes, on the row under the fault; the
        last line then names the file that keeps the whole of it."""
        self.assert_row_colour(screen, row, LIGHT_RED)
        self.assertTrue(mentions_count(screen.text(row), count),
                        f"the message does not name {count} symbols\n" + screen.dump())
        if said is not None:
            self.assertEqual(screen.text(row + 1), f'The encoder said "{said}"', screen.dump())
        end = row + 2
        while end < screen.height - 1 and not screen.row(end).startswith("AFTER"):
            end += 1
        for grey in range(row + 1, end):
            self.assert_row_colour(screen, grey, LIGHT_GREY)
        self.assertTrue(screen.row(end).startswith("AFTER"), screen.dump())
        if not TARGET.windows:
            # The listing is named with the encoder and how it ended.
            kept = " ".join(screen.text(r) for r in range(row + 1, end))
            self.assertRegex(kept, r"listing of \S+ \((exit status \d+|signal \d+)\)")
        # Blanks aside: the Windows console wraps a row where it fills up.
        kept = "".join("".join(screen.text(r) for r in range(row + 1, end)).split())
        self.assertEqual(kept.endswith(f",itserroroutputin{ERROR_OUTPUT}"), said is not None,
                         screen.dump())
        self.assertLessEqual(end - row, 3 if said is None else 4, screen.dump())

    def assemble(self, gpasm, work, source, may_fail=False):
        """gpasm builds source in work; returns the hex file's bytes and the
        listing's text. may_fail: a source that gpasm refuses gives no bytes
        and what gpasm said instead."""
        built = subprocess.run([gpasm, source], cwd=work, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, timeout=60)
        if may_fail and built.returncode != 0:
            return {}, built.stdout.decode("latin-1")
        self.assertEqual(built.returncode, 0, built.stdout)
        stem = Path(work) / Path(source).stem
        return hex_bytes(stem.with_suffix(".hex")), stem.with_suffix(".lst").read_text()

    def assert_firmware(self, memory, listing, symbols):
        """The data EEPROM holds the symbols, 8 a byte, MSB first, and nothing
        else; the code at the label start lies in program memory."""
        eeprom = {a: b for a, b in memory.items() if EEPROM <= a < EEPROM + 0x200}
        want = [int(symbols[i:i + 8], 2) for i in range(0, 144, 8)]
        # One EEPROM word per byte, its low byte the data.
        self.assertEqual(sorted(eeprom), list(range(EEPROM, EEPROM + 36)),
                         "the data EEPROM holds more than the symbols: code assembled there?")
        self.assertEqual([eeprom[EEPROM + 2 * i] for i in range(18)], want)
        self.assertEqual({eeprom[EEPROM + 2 * i + 1] for i in range(18)}, {0})
        start = listing_label(listing, "start")
        self.assertIsNotNone(start, "no label start in the listing")
        self.assertLess(start, PROGRAM_WORDS, f"start is at {start:#x}, not in program memory")
        self.assertIn(2 * start, memory, f"no code at start ({start:#x})")

    def written_by_real_encoder(self, typed, args=(), sent=None):
        """The symbols of the real encoder's listing for the message sent (by
        default the line typed as it is), and a case in which the tool, with
        that encoder and these arguments before the message, has written
        them for the line typed at the prompt."""
        encoder = require_tool(self, "msk144code")
        require_posix(self)
        listing = subprocess.run([encoder, typed if sent is None else sent],
                                 stdout=subprocess.PIPE, check=True, timeout=60).stdout
        symbols = listing_symbols(listing)
        self.assertRegex(symbols or "", r"^[01]{144}$")
        case = self.new_case()
        case.path.append(str(Path(encoder).parent))
        self.assertEqual(case.run_plain(list(args), stdin=typed.encode() + b"\n"), 0,
                         case.stdout + case.stderr)
        return symbols, case

    def assert_row_colour(self, screen, index, colour):
        row = screen.text(index)
        self.assertTrue(row, f"row {index} is empty\n" + screen.dump())
        self.assertEqual(set(screen.colours(index, 0, len(row))), {colour},
                         f"colour of row {index}\n" + screen.dump())

    def assert_clean_end(self, term, exit_code):
        """Exit code, terminal mode as before, attributes reset (the shell's
        text after the program shows in the terminal's default colours)."""
        self.assertEqual(term.wait_end(), exit_code)
        before, after = term.stty()
        self.assertTrue(before.strip(), "no terminal mode recorded")
        self.assertEqual(after, before, "terminal mode not restored")
        screen = term.wait_text("AFTER")
        row = screen.find("AFTER")
        col = screen.row(row).index("AFTER")
        cells = screen.cells[row][col:col + 5]
        self.assertEqual([(c.fg, c.bg) for c in cells], [(None, None)] * 5,
                         "attributes not reset at the end\n" + screen.dump())
        return screen

    def assert_earlier_include_kept(self, case):
        self.assertEqual(case.get(INCLUDE), EARLIER_INCLUDE)
        self.assertNotIn(INCLUDE + ".tmp", case.files())
        self.assertFalse([n for n in case.files() if n.upper().startswith("MSK144SYMBS")
                          and n != INCLUDE], case.files())


def alive(pid):
    """Whether the process is still there; a zombie has ended too."""
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return True


class HeldLock:
    """Another process's hold on a file: an exclusive advisory lock."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_RDONLY)
        fcntl.flock(self.fd, fcntl.LOCK_EX)

    def release(self):
        os.close(self.fd)


def make_read_only(path):
    os.chmod(path, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
