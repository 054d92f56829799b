#!/usr/bin/env bash
# Builds sympacker (installing what it needs first) and runs it in the
# current directory: ./run.sh [message]
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps" run
cmake -S "$root" --preset default >/dev/null
cmake --build "$root/build" >/dev/null
exec "$root/build/sympacker" "$@"
