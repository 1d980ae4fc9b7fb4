#!/usr/bin/env bash
# How cmake/wine_run.sh starts the Windows programs: a GoogleTest run that ends before its tests
# did fails even with status 0, one that runs them all keeps its status, and the program runs
# without address randomization.
#   wine_run_check.sh WINE_RUN LOADER PREFIX MARL_TESTS_EXE
set -euo pipefail
wine_run="$1"
loader="$2"
prefix="$3"
tests_exe="$4"
source "$(dirname "$0")/wait.sh"
work="$(mktemp -d)"
program_pid=""
trap '[ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
one_test=History.UndoOfAStrokeGivesBackTheEarlierPictureAndTerrain

# cmd.exe ends with status 0 and runs no tests.
status=0
WINE_RUN_GTEST=1 "$wine_run" "$loader" "$prefix" cmd /c exit 0 </dev/null >/dev/null \
  2>"$work/err" || status=$?
[ "$status" -eq 1 ] && grep -q "cmd ended before its tests did, with status 0" "$work/err" ||
  fail "a run without its tests: status $status, $(cat "$work/err")"

status=0
WINE_RUN_GTEST=1 "$wine_run" "$loader" "$prefix" "$tests_exe" --gtest_filter="$one_test" \
  </dev/null >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] && grep -q "PASSED.* 1 test" "$work/out" && ! grep -q "ended before" "$work/err" ||
  fail "a whole run: status $status, $(cat "$work/out" "$work/err")"

# The wrapper becomes the loader (it execs, through setarch); the kernel shows its personality.
"$wine_run" "$loader" "$prefix" "$tests_exe" --gtest_filter="$one_test" --gtest_repeat=-1 \
  </dev/null >/dev/null 2>&1 &
program_pid=$!
is_loader() { [ "$(readlink "/proc/$program_pid/exe")" = "$(realpath "$loader")" ]; }
wait_until 30 "the wine loader" is_loader || fail "no wine loader"
personality="$(cat "/proc/$program_pid/personality")"
[ $((16#$personality & 0x0040000)) -ne 0 ] ||
  fail "the program runs with address randomization (personality $personality)"
echo "wine_run.sh: unfinished tests fail, finished ones pass, no address randomization"
