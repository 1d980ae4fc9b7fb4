#!/usr/bin/env bash
# Sets up, builds and runs every test: the debug build, the sanitizer build, then the page
# (Emscripten; its unit tests in node, the page in headless Chromium).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" --test
jobs="$(nproc)"
for preset in debug asan web; do
  echo "== $preset"
  cmake --preset "$preset" -S "$root" >/dev/null
  (cd "$root" && cmake --build --preset "$preset" -j "$jobs")
  (cd "$root" && ctest --preset "$preset" -j "$jobs")
done
