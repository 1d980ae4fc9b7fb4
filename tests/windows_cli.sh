#!/usr/bin/env bash
# marledit.exe's command line in wine: --help, --version, a bad option and --dir.
#   windows_cli.sh WINE_RUN LOADER MARLEDIT_EXE VERSION
set -euo pipefail
wine_run="$1"
loader="$2"
marledit="$(realpath "$3")"
version="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() {
  status=0
  "$wine_run" "$loader" "$work/wine" "$marledit" "$@" </dev/null >"$work/out" 2>"$work/err" ||
    status=$?
}

run --help
[ "$status" -eq 0 ] && grep -q "^usage: marledit" "$work/out" && grep -q -- "--aspect" "$work/out" ||
  fail "--help: $status $(cat "$work/out")"
run --version
[ "$status" -eq 0 ] && [ "$(tr -d '\r' <"$work/out")" = "marledit $version" ] ||
  fail "--version: $status $(cat "$work/out")"
run --scale=99
[ "$status" -eq 2 ] && grep -q "bad --scale '99'" "$work/err" && grep -q "^usage:" "$work/err" ||
  fail "--scale=99: $status $(cat "$work/err")"
run --fullscreen=yes
[ "$status" -eq 2 ] && grep -q "unknown option '--fullscreen=yes'" "$work/err" ||
  fail "--fullscreen=yes: $status $(cat "$work/err")"
run "--dir=$work/none"
[ "$status" -eq 2 ] && grep -q "cannot change to $work/none" "$work/err" ||
  fail "--dir to nothing: $status $(cat "$work/err")"
# A folder without the game file: the report of the missing file, status 53.
mkdir "$work/empty"
run "--dir=$work/empty"
[ "$status" -eq 53 ] && grep -q "File not found in module MARLEDIT" "$work/out" ||
  fail "--dir to a folder without the game: $status $(cat "$work/out")"
echo "marledit.exe command line: passed"
