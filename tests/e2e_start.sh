#!/usr/bin/env bash
# End-to-end: how marledit finds the game when started from a desktop, in a real X server
# under a window manager: a folder or the game file named on the command line (as the
# desktop entry's %f hands it over) and dir = ~/x in the settings file each start in that
# folder, seen in the title, which names the game file as that folder spells it.
#   e2e_start.sh MARLEDIT MKGAME
set -euo pipefail
marledit="$(realpath "$1")"
mkgame="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../scripts/x_session.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"  # the X and SDL libraries keep caches
wm_pid=""
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; end_session' EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$work/editor.out" ] && cat "$work/editor.out" >&2; exit 1; }

start_xvfb "$work/xvfb.log" 1280x720x24 || fail "Xvfb did not start"
openbox --config-file /dev/null >"$work/wm.log" 2>&1 &
wm_pid=$!
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; }
wait_until 10 "the window manager" wm_ready || fail "openbox did not start"

# The title is UTF-8: read it so, whatever locale the tests were started in.
export LC_ALL=C.UTF-8
dash=$'\u2014'
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$work/a" "$work/b" "$HOME/x" "$XDG_CONFIG_HOME/marledit" "$work/elsewhere"
"$mkgame" "$work/a/VANDREL2.EXE"
"$mkgame" "$work/b/vandrel2.EXE"
"$mkgame" "$HOME/x/Vandrel2.exe"
"$mkgame" "$work/elsewhere/vandrel2.exe"  # where it is started: never the one opened
cd "$work/elsewhere"

title() { xprop -id "$wid" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }
titled() { [ "$(title)" = "$1" ]; }
expect_title() { wait_until 10 "the title '$1'" titled "$1" || fail "$2: the title reads '$(title)'"; }
# run_case WHAT TITLE-FILE ARGS...: starts marledit, checks the title and ends it.
run_case() {
  local what="$1" file="$2"
  shift 2
  start_editor "$marledit" "$work/editor.out" "$@"
  wait_window || fail "$what: no marledit window"
  xdotool mousemove 0 0
  expect_title "$file $dash marledit" "$what"
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
  xdotool key Escape
  xdotool key space
  wait_editor
  [ "$editor_status" -eq 0 ] || fail "$what: status $editor_status"
}

run_case "marledit DIR" VANDREL2.EXE --desktop "$work/a"
run_case "marledit DIR/VANDREL2.EXE" vandrel2.EXE --desktop "$work/b/vandrel2.EXE"
printf '# mine\ndir = ~/x\n' >"$XDG_CONFIG_HOME/marledit/marledit.conf"
run_case "dir = ~/x" Vandrel2.exe --desktop
echo "PASS"
