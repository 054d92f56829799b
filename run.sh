#!/usr/bin/env bash
# Builds sympacker (installing what it needs first) and runs it in the
# current directory: ./run.sh [message]. Only the program is built (no tests,
# so no GoogleTest); the build's progress goes to standard error, and a
# second run finds the build done and starts at once.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps" run
# Configured once; a build tree that test.sh or a developer configured, with
# the tests or without, is used as it is.
if [[ ! -f $root/build/build.ninja ]]; then
  cmake -S "$root" --preset program >&2
fi
cmake --build "$root/build" --target sympacker >&2
exec "$root/build/sympacker" "$@"
