#!/usr/bin/env bash
# scripts/test.sh on a project of its own with two presets, one whose test fails and one that
# builds nothing: every preset runs, the end names each failing test, and the status says so.
#   test_command.sh TEST_SH
set -euo pipefail
script="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; echo "$out" >&2; exit 1; }

mkdir -p "$work/scripts"
cp "$script" "$work/scripts/test.sh"
cp "$(dirname "$script")/skipped_tests.py" "$work/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$work/scripts/deps.sh"
chmod +x "$work/scripts/deps.sh"
cat >"$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(presets NONE)
enable_testing()
add_test(NAME holds COMMAND sh -c "exit 0")
if(BREAK)
  add_test(NAME breaks COMMAND sh -c "echo broken; exit 1")
  add_test(NAME breaks_too COMMAND sh -c "exit 3")
endif()
if(NO_BUILD)
  add_custom_target(never ALL COMMAND false)
endif()
CMAKE
cat >"$work/CMakePresets.json" <<'JSON'
{
  "version": 6,
  "configurePresets": [
    {"name": "first", "binaryDir": "${sourceDir}/build/first", "cacheVariables": {"BREAK": "ON"}},
    {"name": "second", "binaryDir": "${sourceDir}/build/second", "generator": "Unix Makefiles",
     "cacheVariables": {"NO_BUILD": "ON"}},
    {"name": "third", "binaryDir": "${sourceDir}/build/third"}
  ],
  "buildPresets": [
    {"name": "first", "configurePreset": "first"},
    {"name": "second", "configurePreset": "second"},
    {"name": "third", "configurePreset": "third"}
  ],
  "testPresets": [
    {"name": "first", "configurePreset": "first"},
    {"name": "second", "configurePreset": "second"},
    {"name": "third", "configurePreset": "third"}
  ]
}
JSON
status=0
out="$("$work/scripts/test.sh" first second third 2>&1)" || status=$?
[ "$status" -ne 0 ] || fail "status 0 with failing presets"
summary="$(sed -n '/^== summary$/,$p' <<<"$out")"
grep -qx 'first: FAILED: breaks breaks_too' <<<"$summary" || fail "the failing tests are not named"
grep -qx 'second: FAILED (build)' <<<"$summary" || fail "the failed build is not said"
grep -qx 'third: passed (1 tests)' <<<"$summary" || fail "the preset after the failures did not run"
grep -qx 'tests: 2 passed, 2 failed' <<<"$summary" || fail "the totals"

out="$("$work/scripts/test.sh" third 2>&1)" || fail "status $? when every preset passed"
echo "test command: passed"
