#!/usr/bin/env bash
# Sets up, builds and runs every test: the debug build, the sanitizer build, the page
# (Emscripten; its unit tests in node, the page in headless Chromium), the Windows build
# (MinGW-w64; its tests, the program and its installer in wine), the arm64 build (its unit
# tests in qemu-user, its packages checked), then a short, repeatable run of every fuzz target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" --test
jobs="$(nproc)"
for preset in debug asan web windows arm64 fuzz; do
  echo "== $preset"
  cmake --preset "$preset" -S "$root" >/dev/null
  (cd "$root" && cmake --build --preset "$preset" -j "$jobs")
  # Every failing test's output, and after the run every skipped test with its reason.
  results="$root/build/$preset/ctest-results.xml"
  rm -f "$results"
  status=0
  (cd "$root" && ctest --preset "$preset" -j "$jobs" --output-on-failure --output-junit "$results") ||
    status=$?
  [ ! -f "$results" ] || python3 "$root/scripts/skipped_tests.py" "$results"
  [ "$status" -eq 0 ] || exit "$status"
done
echo "== fuzz"
cmake --preset fuzz -S "$root" >/dev/null
(cd "$root" && cmake --build --preset fuzz -j "$jobs")
"$root/fuzz/run.sh" --build "$root/build/fuzz" --jobs 3
