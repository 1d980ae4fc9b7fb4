#!/usr/bin/env bash
# scripts/skipped_tests.py on a real ctest run: a project of its own whose tests skip the two
# ways ctest knows (GoogleTest's message, a skip code), pass and fail.
#   skipped_tests.sh SCRIPT
set -euo pipefail
script="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(skips NONE)
enable_testing()
add_test(NAME by_message COMMAND sh -c "echo '[ RUN      ] A.B'; echo 'a_test.cpp:3: Skipped'; echo 'the browser build starts no programs'; echo '[  SKIPPED ] A.B (1 ms)'")
set_tests_properties(by_message PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME by_code COMMAND sh -c "echo 'starting'; echo 'no X server here' >&2; exit 77")
set_tests_properties(by_code PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME passes COMMAND sh -c "echo fine")
add_test(NAME fails COMMAND sh -c "echo broken; exit 1")
CMAKE
cmake -S "$work" -B "$work/build" >/dev/null
(cd "$work/build" && ctest --output-junit "$work/results.xml" >/dev/null 2>&1) || true
out="$(python3 "$script" "$work/results.xml")"
echo "$out"
grep -qx 'skipped: by_message: the browser build starts no programs' <<<"$out" || fail "GoogleTest's reason"
grep -qx 'skipped: by_code: no X server here' <<<"$out" || fail "the skip code's reason"
grep -q 'passes\|fails' <<<"$out" && fail "a test that ran is listed"
[ "$(tail -n 1 <<<"$out")" = "2 skipped" ] || fail "the count"
echo "skip reasons: passed"
