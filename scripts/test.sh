#!/usr/bin/env bash
# Sets up, builds and runs every test: the debug build, then the sanitizer build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
jobs="$(nproc)"
for preset in debug asan; do
  echo "== $preset"
  cmake --preset "$preset" -S "$root" >/dev/null
  cmake --build "$root/build/$preset" -j "$jobs"
  (cd "$root" && ctest --preset "$preset" -j "$jobs")
done
