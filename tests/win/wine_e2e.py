"""Runs end-to-end suites of tests/e2e against the Windows build under Wine:
python3 wine_e2e.py test_screen [more suites], from tests/e2e/.

What differs from the POSIX run is allowed for here:
- The Windows fake encoder (tests/support/fake_msk144code.cpp) prints a listing
  fixture with CR LF line ends, as the encoder's Windows build does; so the
  listing a case expects is the fixture with its lone LFs made CR LF.
- Wine's console shows the attribute light grey on black (7 on 0), the
  run's ordinary colours, in the terminal's default colours. So a cell in
  the default foreground counts as colour 7; every other colour is checked
  as it is.
- Wine's console leaves out blanks in those colours at the end of a row
  (the prompt's blanks, a message's trailing blanks): under Wine a row is
  compared without them. Everything else of the row stays exact.
- A Windows program gets its command line as one string, which wine would
  make from the arguments with quotes and backslashes of its own. The
  command tail a case gives is handed over as a user would type it: the
  launcher (tests/win/launcher.cpp, SYMPACKER_LAUNCHER) starts the program
  with the command line "program tail", the arguments joined by blanks.
- Wine's console leaves the terminal's signal keys on: Ctrl+\ ends Wine,
  and Ctrl+C or Ctrl+Z throws away the keys typed just before that the
  terminal has not yet handed on; and it mirrors each cell onto one column
  of the terminal, so a double-width character puts a row out of step. The
  cases that type such keys or characters allow for it where they do
  (TARGET.wine).
- What is Windows' own and no limit of Wine (TARGET.windows): text from the
  system is converted from UTF-16 with the code page's best fit (ansi_bytes
  in the harness), and the prompt echoes characters as typed.
"""

import os
import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
import harness  # noqa: E402

LIGHT_GREY = 7
_colours = harness.Screen.colours


def colours(self, index, start, end):
    return [LIGHT_GREY if c is None else c for c in _colours(self, index, start, end)]


harness.Screen.colours = colours


def with_crlf(data):
    return re.sub(rb"(?<!\r)\n", b"\r\n", data)


_listing = harness.Case.listing


def listing(self, fixture):
    return with_crlf(_listing(self, fixture))


harness.Case.listing = listing

harness.TARGET.wine = True
harness.TARGET.windows = True
LAUNCHER = os.environ.get("SYMPACKER_LAUNCHER", "")


def windows_path(path):
    """A Unix path as Wine's drive Z: names it."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


_start = harness.Terminal.start


def start(self, args=(), **options):
    if not args:
        return _start(self, **options)
    if not Path(LAUNCHER).is_file():
        self.test.fail(f"the launcher is not built: {LAUNCHER!r}")
    case = self.case
    line = case.root / "command-line"
    line.write_bytes((windows_path(case.command[-1]) + " " + " ".join(args)).encode("utf-8"))
    command = case.command
    case.command = command[:-1] + [LAUNCHER, f"--line={windows_path(line)}", command[-1]]
    try:
        return _start(self, **options)
    finally:
        case.command = command


harness.Terminal.start = start


def without_trailing_blanks(row):
    row = list(row)
    while row and row[-1][0] == " " and row[-1][1] in (None, LIGHT_GREY):
        row.pop()
    return row


_expected_screen = harness.expected_screen


def expected_screen(pre_lines, lines, height=harness.HEIGHT):
    rows, cursor_row = _expected_screen(pre_lines, lines, height)
    return [without_trailing_blanks(row) for row in rows], cursor_row


harness.expected_screen = expected_screen
_assert_rows = harness.E2ECase.assert_rows


def assert_rows(self, screen, rows, first=0):
    return _assert_rows(self, screen, [without_trailing_blanks(row) for row in rows], first)


def assert_row_text(self, screen, index, text):
    self.assertEqual(screen.row(index).rstrip(" "), text.rstrip(" "),
                     f"row {index}\n" + screen.dump())


def find(self, text):
    # A text that ends in blanks may end a row.
    for i in range(self.height):
        row = self.row(i)
        if text in row or row.rstrip(" ").endswith(text.rstrip(" ")) and text.strip(" "):
            return i
    return None


harness.Screen.find = find
harness.E2ECase.assert_rows = assert_rows
harness.E2ECase.assert_row_text = assert_row_text

if __name__ == "__main__":
    unittest.main(module=None, argv=[sys.argv[0], "-v", *sys.argv[1:]])
