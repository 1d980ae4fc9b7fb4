#!/usr/bin/env bash
# Sets up, builds and runs every test: the debug build, the sanitizer build, the page
# (Emscripten; its unit tests in node, the page in headless Chromium), the Windows build
# (MinGW-w64; its tests, the program and its installer in wine), the arm64 build (its unit
# tests in qemu-user, its packages checked), then a short, repeatable run of every fuzz target.
# Every preset runs even when one before it failed; the end gives one line a preset (passed,
# or what failed) and the status is 1 when any failed.
#   test.sh [PRESET...]      only those presets (debug asan web windows arm64 fuzz)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" --test || exit 2
jobs="$(nproc)"
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(debug asan web windows arm64 fuzz)
summary=()
failed_presets=0
tests_passed=0
tests_failed=0

# run_preset NAME: configures, builds and tests one preset; its line goes to the summary.
run_preset() {
  local preset="$1" build="$root/build/$1"
  echo "== $preset"
  if ! cmake --preset "$preset" -S "$root" >/dev/null; then
    summary+=("$preset: FAILED (configure)")
    failed_presets=$((failed_presets + 1))
    return
  fi
  if ! (cd "$root" && cmake --build --preset "$preset" -j "$jobs"); then
    summary+=("$preset: FAILED (build)")
    failed_presets=$((failed_presets + 1))
    return
  fi
  # Every failing test's output, and after the run every skipped test with its reason.
  local results="$build/ctest-results.xml" failures="$build/Testing/Temporary/LastTestsFailed.log"
  rm -f "$results" "$failures"
  local status=0
  (cd "$root" && ctest --preset "$preset" -j "$jobs" --output-on-failure --output-junit "$results") |
    tee "$build/ctest.log" || status=$?
  [ ! -f "$results" ] || python3 "$root/scripts/skipped_tests.py" "$results"
  # ctest's closing line: "100% tests passed, 0 tests failed out of 665".
  local counts ran=0 bad=0
  counts="$(sed -n 's/.* tests passed, \([0-9]*\) tests\? failed out of \([0-9]*\)$/\1 \2/p' "$build/ctest.log")"
  [ -z "$counts" ] || read -r bad ran <<<"$counts"
  tests_passed=$((tests_passed + ran - bad))
  tests_failed=$((tests_failed + bad))
  local line="$preset: passed ($ran tests)"
  if [ "$status" -ne 0 ]; then
    if [ -s "$failures" ]; then
      line="$preset: FAILED: $(cut -d: -f2- "$failures" | paste -sd' ')"
    else
      line="$preset: FAILED (ctest status $status)"
    fi
  fi
  # The fuzz preset then runs every target over its corpus and a fixed number of new inputs.
  if [ "$preset" = fuzz ] && ! "$root/fuzz/run.sh" --build "$build" --jobs 3; then
    if [ "$status" -eq 0 ]; then line="fuzz: FAILED (a finding, above)"; else line="$line; a fuzz finding"; fi
    status=1
  fi
  summary+=("$line")
  [ "$status" -eq 0 ] || failed_presets=$((failed_presets + 1))
}

for preset in "${presets[@]}"; do run_preset "$preset"; done
echo "== summary"
printf '%s\n' "${summary[@]}"
echo "presets: ${#summary[@]} run, $failed_presets failed"
echo "tests: $tests_passed passed, $tests_failed failed"
[ "$failed_presets" -eq 0 ]
