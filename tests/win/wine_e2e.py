"""Runs end-to-end suites of tests/e2e against the Windows build under Wine:
python3 wine_e2e.py test_screen [more suites], from tests/e2e/.

It only turns on the harness's Wine switches (SYMPACKER_E2E_WINE; what they
allow for is written at harness.Target) and makes the harness importable for
the suites of tests/win; CTest sets the rest of the target's environment.
"""

import os
import sys
import unittest
from pathlib import Path

os.environ["SYMPACKER_E2E_WINE"] = "1"
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))

if __name__ == "__main__":
    unittest.main(module=None, argv=[sys.argv[0], "-v", *sys.argv[1:]])
