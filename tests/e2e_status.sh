#!/usr/bin/env bash
# End-to-end: the window's title under a window manager in a real X server, driven with
# xdotool. It names the game file, the column and height under the pointer over the view
# (checked against the game file's terrain) and the height a click there sets, a star once
# a stroke made the terrain unsaved, and the copy after F2.
#   e2e_status.sh MARLEDIT MKGAME
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh" "$@"

start_x wm
make_game

start_editor "$marledit" "$work/editor.out" --aspect=square --scale=2
wait_window || fail "no marledit window"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true

measure_window
# The height of terrain column C in FILE.
height() { python3 -c 'import sys; print(open(sys.argv[1], "rb").read()[42563 + int(sys.argv[2])])' "$1" "$2"; }

# With the pointer off the window: the file alone.
xdotool mousemove 0 0
expect_title "vandrel2.exe $dash marledit"

# Three places in the view: column 100 + x, at the file's height there.
for x in 0 157 319; do
  at "$x" 90
  expect_title "vandrel2.exe $dash column $((100 + x)), height $(height vandrel2.exe $((100 + x))), pointer 109 $dash marledit"
done
# Below the view (the overview band): the file alone.
at 200 190
expect_title "vandrel2.exe $dash marledit"

# A click at row 60 sets the column to height 139 and makes the terrain unsaved.
at 40 60
xdotool click 1
expect_title "*vandrel2.exe $dash column 140, height 139, pointer 139 $dash marledit"

# F2 mymap: the copy is the file now, and nothing is unsaved.
xdotool key F2
expect_title "*vandrel2.exe $dash marledit"
xdotool type mymap
xdotool key Return
expect_title "mymap.exe $dash column 140, height 139, pointer 139 $dash marledit"
[ "$(height mymap.exe 140)" = 139 ] || fail "mymap.exe does not hold the stroke"

# The next stroke: unsaved again.
at 41 100
xdotool click 1
expect_title "*mymap.exe $dash column 141, height 99, pointer 99 $dash marledit"

# F1: the help over the picture and the file alone in the title; a key (Esc, which does
# nothing else there) turns to its second page, and one more gives back exactly the
# picture before.
read -r X Y <<<"$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')"
shot() { import -window root -depth 8 "$work/$1.ppm"; }
# expect_picture NAME same|differ OTHER: until screenshot NAME compares so with OTHER.
expect_picture() {
  wait_picture 10 "$1: $2 as $3" "$work/$1.ppm" \
    python3 "$here/e2e_frames.py" "$work/$1.ppm" "$work/$3.ppm" "$X,$Y,2" "$2" ||
    fail "$1: not $2 as $3"
}
shot before_help
xdotool key F1
expect_picture help differ before_help
expect_title "*mymap.exe $dash marledit"
shot help
xdotool key Escape
expect_picture help_page2 differ help
xdotool key Escape
expect_picture after_help same before_help
expect_title "*mymap.exe $dash column 141, height 99, pointer 99 $dash marledit"

xdotool key Escape
expect_title "*mymap.exe $dash marledit"
xdotool key space
wait_editor
[ "$editor_status" -eq 0 ] || fail "status $editor_status"
echo "PASS"
