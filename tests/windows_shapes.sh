#!/usr/bin/env bash
# End-to-end: exact shapes with marledit.exe in wine, in an X server of its own, driven with
# xdotool. A plateau at height 150 over columns 1000-1400 and a straight ramp from 1400 at
# 150 down to 1600 at 60, made with the range's keys, F, L, clicks on the overview and one
# editing click, then saved by F2 and checked byte for byte.
#   windows_shapes.sh WINE_RUN LOADER MARLEDIT_EXE MKGAME_EXE
set -euo pipefail
wine_run="$1"
loader="$2"
marledit="$(realpath "$3")"
mkgame="$(realpath "$4")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/wine_session.sh"

mkdir "$work/game"
cd "$work/game"
wine "$mkgame" vandrel2.exe </dev/null >/dev/null 2>&1 || fail "mkgame.exe"
cp vandrel2.exe "$work/original.exe"
wine "$marledit" --aspect=square --scale=2 </dev/null >"$work/editor.out" 2>&1 &
editor_pid=$!
wait_until 60 "the window of marledit.exe" window_named || fail "no marledit window"
sized() { eval "$(xdotool getwindowgeometry --shell "$wid")"; [ "${WIDTH}x${HEIGHT}" = "$1" ]; }
wait_until 5 "the window at 640x400" sized 640x400 || fail "window ${WIDTH}x${HEIGHT}"
scale=2

at() { xdotool mousemove --window "$wid" $(($1 * scale + scale / 2)) $(($2 * scale + scale / 2)); }
title() { LC_ALL=C.UTF-8 xprop -id "$wid" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }
title_has() { [[ "$(title)" == *"$1"* ]]; }
expect() { wait_until 10 "the title with '$1'" title_has "$1" || fail "the title reads '$(title)', not '$1'"; }
en=$'\xe2\x80\x93'  # the en dash between the range's ends
dash=$'\xe2\x80\x94'  # the em dash between the title's parts
# A click; with the pointer there first, as the window's title shows for the main view.
click() { at "$1" "$2"; xdotool click 1; }
point() { at "$1" "$2"; expect "column $3, height"; }

click 227 190  # the view to 1000
point 0 90 1000
xdotool key bracketleft
expect "range 1000${en}1000"
click 247 190  # to 1400
point 0 90 1400
xdotool key bracketright
expect "range 1000${en}1400"
xdotool key F
xdotool type 150
xdotool key Return
expect "column 1400, height 150, pointer 109, range"
click 200 139  # column 1600 to height 60
expect "column 1600, height 60, pointer 60"
point 0 90 1400
xdotool key bracketleft
expect "range 1400${en}1400"
point 200 90 1600
xdotool key bracketright
expect "range 1400${en}1600"
xdotool key L
point 10 90 1410
expect "column 1410, height 145, pointer 109"
xdotool key F2
xdotool type shaped
xdotool key Return
expect "shaped.exe $dash"
python3 - shaped.exe "$work/original.exe" <<'PY' || fail "shaped.exe does not hold the shapes"
import sys
saved, original = (open(p, "rb").read() for p in sys.argv[1:3])
block = 42563
h = list(original[block:block + 3000])
for c in range(1000, 1401):
    h[c] = 150
for c in range(1400, 1601):  # the straight line, rounded half down
    num, den = 150 * 200 + (60 - 150) * (c - 1400), 200
    h[c] = (2 * num + den - 1) // (2 * den)
want = original[:block] + bytes(h) + original[block + 3000:]
if saved != want:
    bad = [c for c in range(3000) if saved[block + c] != want[block + c]]
    sys.exit(f"columns differ: {bad[:10]}")
PY
xdotool key Escape
xdotool key space
wait_end 20 "$editor_pid" || fail "marledit.exe did not end"
[ "$end_status" -eq 0 ] || fail "status $end_status"
editor_pid=""
echo PASS
