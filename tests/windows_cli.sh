#!/usr/bin/env bash
# marledit.exe's command line in wine: --help, --version, a bad option and --dir.
#   windows_cli.sh WINE_RUN LOADER MARLEDIT_EXE VERSION
set -euo pipefail
wine_run="$1"
loader="$2"
marledit="$(realpath "$3")"
version="$4"
work="$(mktemp -d)"
wine_server="$(dirname "$wine_run")/wine_server.sh"
trap '"$wine_server" stop "$loader" "$work/wine" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# The prefix and one wine server for all the runs below.
"$wine_server" start "$loader" "$work/wine" || fail "no wine server"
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
for given in --fullscreen=yes --help=3; do
  run "$given"
  [ "$status" -eq 2 ] && grep -q "^marledit: option '${given%%=*}' takes no value" "$work/err" ||
    fail "$given: $status $(cat "$work/err")"
done
run --d
[ "$status" -eq 2 ] && grep -q "^marledit: option '--d' is ambiguous: --dir, --desktop" "$work/err" ||
  fail "--d: $status $(cat "$work/err")"
# The settings file in the user's application data, named as the path used.
(
  unset XDG_CONFIG_HOME
  roaming="$(find "$work/wine/drive_c/users" -maxdepth 3 -type d -name Roaming | head -n 1)"
  [ -n "$roaming" ] || fail "no AppData\\Roaming in the wine prefix"
  mkdir -p "$roaming/marledit"
  printf 'colour = red\r\n' >"$roaming/marledit/marledit.conf"
  run --version
  [ "$status" -eq 0 ] &&
    grep -q 'AppData\\Roaming\\marledit\\marledit.conf:1: unknown setting .colour.' "$work/err" ||
    fail "settings in APPDATA: $status $(cat "$work/err")"
  rm -r "$roaming/marledit"
)
run "--dir=$work/none"
[ "$status" -eq 2 ] && grep -q "cannot change to $work/none" "$work/err" ||
  fail "--dir to nothing: $status $(cat "$work/err")"
# A folder without the game file: the report of the missing file, status 53.
mkdir "$work/empty"
run "--dir=$work/empty"
[ "$status" -eq 53 ] && grep -q "File not found in module MARLEDIT" "$work/out" ||
  fail "--dir to a folder without the game: $status $(cat "$work/out")"
# A copy named on the command line is there and beside the game (a FIFO, the other case of
# the Linux build, has no Windows counterpart on disk).
mkdir "$work/nogame"
: >"$work/nogame/mod1.exe"
while IFS='|' read -r given message; do
  run "$given"
  [ "$status" -eq 2 ] && grep -qF "$message" "$work/err" && grep -q "^usage:" "$work/err" ||
    fail "$given: $status $(cat "$work/err")"
done <<CASES
$work/nogame/missing.exe|marledit: no folder or file '$work/nogame/missing.exe'
$work/nogame/mod1.exe|marledit: '$work/nogame/mod1.exe' is not a copy of the game: no vandrel2.exe in its folder
CASES
echo "marledit.exe command line: passed"
