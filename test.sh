#!/usr/bin/env bash
# Builds everything and runs every test suite; fails on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
scripts/install-deps test
cmake --preset default
cmake --build --preset default
ctest --preset default
# The Windows build, cross-compiled, and its tests under a quiet Wine.
scripts/wine-env
cmake --preset windows
cmake --build --preset windows
ctest --preset windows
# The end-to-end suites again, against the Windows program under Wine in tmux.
ctest --preset windows-e2e
# The same suites again under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
# Every fuzz target for a bounded time (seconds each, all at once).
scripts/fuzz "${SYMPACKER_FUZZ_SECONDS:-60}"
