#!/usr/bin/env bash
# Long fuzz runs: builds the `fuzz` preset and runs every target SECONDS long, JOBS at a time
# (3 by default), each with its runs per second at the end.
#   bench/fuzz.sh SECONDS [JOBS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:?usage: bench/fuzz.sh SECONDS [JOBS]}"
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-6}"
exec "$root/fuzz/run.sh" --time "$seconds" --jobs "${2:-3}"
