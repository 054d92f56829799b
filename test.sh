#!/usr/bin/env bash
# Builds everything and runs every test suite; fails on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
scripts/install-deps test
cmake --preset default
cmake --build --preset default
ctest --preset default
