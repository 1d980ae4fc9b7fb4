#!/usr/bin/env bash
# The command line and the settings file of the real binary, as a user types them in a
# terminal: no display is needed, since none of these cases opens the window.
#   cli.sh MARLEDIT MKGAME VERSION MARLEDIT_SAMPLE
set -euo pipefail
marledit="$(realpath "$1")"
mkgame="$(realpath "$2")"
version="$3"
sample="$(realpath "$4")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export XDG_CONFIG_HOME="$work/config"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
unset DISPLAY WAYLAND_DISPLAY
mkdir "$work/here" "$work/empty" "$work/config"
cd "$work/here"

# run ARGS...: status in $status, streams in $work/out and $work/err.
run() {
  status=0
  timeout 10 "$marledit" "$@" </dev/null >"$work/out" 2>"$work/err" || status=$?
}
usage="usage: marledit [--dir=PATH | PATH] [--fullscreen | --window] [--scale=N]
                [--aspect=4:3|square] [--strokes=joined|points] [--play=COMMAND]
                [--classic] [--desktop] [--help] [--version]"

run --help
[ "$status" -eq 0 ] && [ ! -s "$work/err" ] || fail "--help: status $status"
[ "$(head -n 3 "$work/out")" = "$usage" ] || fail "--help: $(head -n 3 "$work/out")"
# Every line within 80 columns, and the keys listed.
[ "$(awk '{ if (length($0) > m) m = length($0) } END { print m + 0 }' "$work/out")" -le 80 ] ||
  fail "--help is wider than 80 columns"
for key in "Left button" F1 F2 F3 Ctrl+Z Ctrl+Y "Esc, any key" Alt+Enter/F11 "Close button"; do
  grep -q -- "^  $key " "$work/out" || fail "--help does not list $key"
done
# The key list is laid out at 80 columns, not at the help screen's 40: no line of it ends where
# the next line's first word would still have fitted.
awk 'f && substr($0, 1, 18) ~ /^ *$/ && substr($0, 19, 1) ~ /[^ ]/ {
       split(substr($0, 19), w, " ")
       if (length(prev) + 1 + length(w[1]) <= 80) { print "room on: " prev; bad = 1 } }
     f { prev = $0 } /^The mouse and the keys/ { f = 1 } END { exit bad }' "$work/out" ||
  fail "--help breaks its key list short of 80 columns"
grep -qx "  Left button     in the picture: the ground goes to the pointer; drag to paint" "$work/out" ||
  fail "--help breaks an action that fits in 80 columns"
for option in --dir=PATH --fullscreen --window --scale=N --aspect=4:3 --strokes=joined --classic \
              --desktop \
              --version; do
  grep -q -- "^ *$option" "$work/out" || fail "--help does not describe $option"
done
run -h
[ "$status" -eq 0 ] && [ "$(head -n 3 "$work/out")" = "$usage" ] || fail "-h"
run --version
[ "$status" -eq 0 ] && [ "$(cat "$work/out")" = "marledit $version" ] || fail "--version: $(cat "$work/out")"

# --help and --version that standard output does not take (a full device, a closed stream):
# status 1 and one line saying why, for marledit and marledit-sample alike.
for program in "$marledit" "$sample"; do
  name="$(basename "$program")"
  for option in --help --version; do
    status=0
    if [ -e /dev/full ]; then
      "$program" "$option" </dev/null >/dev/full 2>"$work/err" || status=$?
      [ "$status" -eq 1 ] && [ "$(cat "$work/err")" = \
        "$name: cannot write to standard output: No space left on device" ] ||
        fail "$name $option to a full device: status $status, $(cat "$work/err")"
    fi
    status=0
    "$program" "$option" </dev/null >&- 2>"$work/err" || status=$?
    [ "$status" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] &&
      grep -q "^$name: cannot write to standard output: " "$work/err" ||
      fail "$name $option to a closed stream: status $status, $(cat "$work/err")"
  done
done

# Bad options and values: a usage line on stderr, status 2, nothing started or written. A
# file not named vandrel2.exe, a path that is not there, two paths, a path with --dir.
: >"$work/empty/other.exe"
for bad in --scale=0 --scale=17 --scale=x --scale --aspect=wide --dir= --frobnicate -q \
           --strokes=lines --strokes \
           --window=1 vandrel2.exe "$work/empty/other.exe" "$work/empty $work/here" \
           "--dir=$work/empty $work/here"; do
  # shellcheck disable=SC2086
  [[ "$bad" == *" "* ]] && set -- $bad || set -- "$bad"
  run "$@"
  [ "$status" -eq 2 ] || fail "$bad: status $status"
  [ ! -s "$work/out" ] || fail "$bad: wrote to stdout"
  [ "$(tail -n 3 "$work/err")" = "$usage" ] || fail "$bad: $(cat "$work/err")"
  [ -z "$(ls -A)" ] || fail "$bad: files made"
done

# A copy named on the command line is there, a regular file, and beside the game: each that
# is not says which, then the usage line.
mkfifo "$work/empty/pipe"
while IFS='|' read -r given message; do
  run "$given"
  [ "$status" -eq 2 ] && [ "$(cat "$work/err")" = "$message"$'\n'"$usage" ] ||
    fail "$given: status $status, $(cat "$work/err")"
done <<CASES
$work/empty/missing.exe|marledit: no folder or file '$work/empty/missing.exe'
$work/empty/pipe|marledit: '$work/empty/pipe' is neither a folder nor a regular file
$work/empty/other.exe|marledit: '$work/empty/other.exe' is not a copy of the game: no vandrel2.exe in its folder
CASES
rm "$work/empty/pipe"

# Bad options by name, each message exactly as written, then the usage line.
while IFS='|' read -r given message; do
  run "$given"
  [ "$status" -eq 2 ] && [ "$(cat "$work/err")" = "$message"$'\n'"$usage" ] ||
    fail "$given: status $status, $(cat "$work/err")"
done <<'CASES'
--help=3|marledit: option '--help' takes no value
--version=1|marledit: option '--version' takes no value
--fullscreen=yes|marledit: option '--fullscreen' takes no value
--d|marledit: option '--d' is ambiguous: --dir, --desktop
--d=x|marledit: option '--d' is ambiguous: --dir, --desktop
CASES

# mkgame takes no option for a path: its help on stdout with status 0, anything else that
# starts with "-" its usage line on stderr with status 2; no file is made either way.
while read -r want_status stream args; do
  status=0
  # shellcheck disable=SC2086
  (cd "$work/here" && "$mkgame" $args) >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$want_status" ] || fail "mkgame $args: status $status"
  [ "$(cat "$work/$stream")" = "usage: mkgame PATH" ] || fail "mkgame $args: no usage on std$stream"
  [ -z "$(ls -A)" ] || fail "mkgame $args: files made: $(ls -A)"
done <<'CASES'
0 out --help
0 out -h
2 err --frobnicate
2 err -o
2 err -
2 err
2 err a.exe b.exe
CASES
"$mkgame" ./-dash.exe && [ "$(stat -c %s ./-dash.exe)" -eq 50000 ] || fail "mkgame ./-dash.exe"
rm ./-dash.exe

# --dir changes folder before the game file is looked for: the report names the missing
# file of the empty folder, not the game file of the folder it started in.
"$mkgame" "$work/here/vandrel2.exe"
run --dir="$work/empty"
[ "$status" -eq 53 ] && grep -q "^File not found" "$work/out" || fail "--dir: status $status"
run --dir="$work/none"
[ "$status" -eq 2 ] && grep -q "cannot change to $work/none" "$work/err" || fail "--dir to nothing"

# The settings file: its folder is used, a line not understood is reported by number and
# skipped, and the command line wins.
mkdir "$XDG_CONFIG_HOME/marledit"
printf 'dir = %s\nscale = 99\ncolour = red\n' "$work/empty" >"$XDG_CONFIG_HOME/marledit/marledit.conf"
run
[ "$status" -eq 53 ] || fail "settings dir: status $status"
grep -q "marledit.conf:2: scale" "$work/err" || fail "bad line 2 not reported: $(cat "$work/err")"
grep -q "marledit.conf:3: unknown setting 'colour'" "$work/err" || fail "bad line 3 not reported"
run --dir="$work/none"
[ "$status" -eq 2 ] || fail "the command line's --dir does not win"

# Whatever stands where the settings file is, --version ends at once with one line about it.
settings="$XDG_CONFIG_HOME/marledit/marledit.conf"
for kind in fifo zero big folder; do
  rm -rf "$settings"
  case "$kind" in
    fifo) mkfifo "$settings"; reason="not a regular file" ;;
    zero) ln -s /dev/zero "$settings"; reason="not a regular file" ;;
    big) printf 'scale = 3\n' >"$settings"; truncate -s 100M "$settings"; reason="larger than 64 KiB" ;;
    folder) mkdir "$settings"; reason="not a regular file" ;;
  esac
  run --version
  [ "$status" -eq 0 ] && [ "$(cat "$work/out")" = "marledit $version" ] ||
    fail "settings $kind: --version status $status"
  [ "$(cat "$work/err")" = "marledit: $settings: $reason; the defaults apply" ] ||
    fail "settings $kind: $(head -c 300 "$work/err")"
done
rm -rf "$settings"

# A folder named on the command line wins over the settings' dir; so does the folder of a
# game file named there, in any case; ~ in dir is the home folder.
mkdir "$work/other" "$work/home"
run "$work/other"
[ "$status" -eq 53 ] && grep -q "^marledit: no vandrel2.exe in $work/other:" "$work/err" ||
  fail "marledit DIR: status $status: $(cat "$work/err")"
"$mkgame" "$work/other/VANDREL2.EXE"
printf 'dir = ~/games\n' >"$XDG_CONFIG_HOME/marledit/marledit.conf"
mkdir "$work/home/games"
HOME="$work/home" run
[ "$status" -eq 53 ] && grep -q "^marledit: no vandrel2.exe in $work/home/games:" "$work/err" ||
  fail "dir = ~/games: status $status: $(cat "$work/err")"
echo "command line and settings: passed"
