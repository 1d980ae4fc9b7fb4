# Sourced by the end-to-end scripts of marledit's window with the script's arguments, the
# first two of which are MARLEDIT and MKGAME:
#   source "$(dirname "$0")/e2e_session.sh" "$@"
# Gives them marledit and mkgame (those two made absolute), here (this folder), the X session
# of x_session.sh, and what those scripts all do besides:
#   start_x [wm] [WxHxD]  starts the X server (1280x1024x24 unless given) and, after "wm",
#                      openbox on it; the script fails if either does not come
#   fail MESSAGE...    says what failed, then what the editor wrote, and ends the script
#   make_game          makes $work/game with the sample game file of $mkgame in it, keeps a
#                      copy as $work/original.exe and goes there; COMSPEC is not passed on
#   measure_window     sets X, Y, WIDTH and HEIGHT to the window's place and size, and scale
#                      to the whole number of window pixels a picture pixel takes
#   wx N               the window coordinate of the middle of picture pixel N
#   at X Y             the pointer to the middle of picture pixel (X, Y)
#   title, titled TEXT, expect_title TEXT [WHAT]
#                      the window's title, whether it reads TEXT, and a wait until it does
#   title_matches PATTERN   whether the title matches the shell pattern
#   expect_column C [WHAT]  a wait until the title names column C: the program has the pointer
#                      over that column of the view
#   pointer            the pointer's place on the screen: X Y
#   on_screen          the window's place and size on the screen: LEFT TOP WIDTH HEIGHT
#   dash               the em dash between a title's parts (the title is read as UTF-8)
marledit="$(realpath "$1")"
mkgame="$(realpath "$2")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/x_session.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"  # the X and SDL libraries keep caches
# The title is UTF-8: read it so, whatever locale the tests were started in.
export LC_ALL=C.UTF-8
dash=$'\xe2\x80\x94'  # the em dash in UTF-8, whatever the locale

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/editor.out" ] && cat "$work/editor.out" >&2
  exit 1
}

start_x() {
  local manager=""
  [ "${1:-}" = wm ] && manager=1 && shift
  start_xvfb "$work/xvfb.log" "$@" || fail "Xvfb did not start"
  [ -z "$manager" ] || start_window_manager || fail "openbox did not start"
}

make_game() {
  mkdir "$work/game"
  cd "$work/game"
  "$mkgame" vandrel2.exe
  cp vandrel2.exe "$work/original.exe"
  unset COMSPEC
}

measure_window() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  scale=$((WIDTH / 320))
}

wx() { echo $(($1 * scale + scale / 2)); }
at() { xdotool mousemove --window "$wid" "$(wx "$1")" "$(wx "$2")"; }

title() { xprop -id "$wid" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }
titled() { [ "$(title)" = "$1" ]; }
expect_title() {
  wait_until 10 "the title '$1'" titled "$1" || fail "${2:+$2: }the title reads '$(title)'"
}
title_matches() { [[ "$(title)" == $1 ]]; }
expect_column() {
  wait_until 10 "the title at column $1" title_matches "*$dash column $1, height *" ||
    fail "${2:+$2: }the title reads '$(title)', not column $1"
}

pointer() { xdotool getmouselocation | sed 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/'; }

on_screen() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}
