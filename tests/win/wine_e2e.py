"""Runs end-to-end suites of tests/e2e against the Windows build under Wine:
python3 wine_e2e.py test_screen [more suites], from tests/e2e/.

Two things differ from the POSIX run, and are allowed for here:
- The Windows fake encoder (tests/win/fake-msk144code.cpp) prints a listing
  fixture with CR LF line ends, as the encoder's Windows build does; so the
  listing a case expects is the fixture with its lone LFs made CR LF.
- Wine's console shows the attribute light grey on black (7 on 0), the
  run's ordinary colours, in the terminal's default colours. So a cell in
  the default foreground counts as colour 7; every other colour is checked
  as it is.
"""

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

if __name__ == "__main__":
    unittest.main(module=None, argv=[sys.argv[0], "-v", *sys.argv[1:]])
