#!/usr/bin/env bash
# Fullscreen end-to-end: marledit under a window manager in a real X server. F11 and
# Alt+Enter switch between the window and the whole screen; in both the picture has its
# rectangle and the pointer lands on the right pixel; the window keeps its minimum size.
#   fullscreen_e2e.sh MARLEDIT MKGAME
set -euo pipefail
marledit="$(realpath "$1")"
mkgame="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/e2e_session.sh"

start_xvfb "$work/xvfb.log" || fail "Xvfb did not start"
start_window_manager || fail "openbox did not start"

make_game
start_editor "$marledit" "$work/editor.out" --aspect=square --scale=2

wait_window || fail "no marledit window"

# wait_size W H: until the window has that size.
sized() {
  read -r left top width height <<<"$(on_screen)"
  [ "$width" -eq "$1" ] && [ "$height" -eq "$2" ]
}
wait_size() { wait_until 5 "the window at $1x$2" sized "$1" "$2" || fail "window ${width}x${height}"; }
# wait_shrunk: until a request for a smaller window has been answered.
shrunk() { read -r left top width height <<<"$(on_screen)"; [ "$width" -lt "$1" ]; }
wait_shrunk() { wait_until 5 "the window narrower than $1" shrunk "$1" || fail "window ${width}x${height}"; }
wait_size 640 400
wait_focus 5 "$wid" || fail "no focus on the window"

# The picture is at (ox, oy) on the screen at scale s; px and py place the pointer on the
# middle of picture pixel (x, y).
ox=0; oy=0; s=1
at() { xdotool mousemove $((ox + $1 * s + s / 2)) $((oy + $2 * s + s / 2)); }
check_view() {
  wait_picture 10 "the view of the painted heights ($1)" "$work/$1.ppm" \
    python3 "$here/e2e_check.py" "$work/$1.ppm" "$ox,$oy,$s" view "$work/original.exe" ||
    fail "check $1"
}
saved() {
  wait_file 10 "$1" python3 "$here/e2e_check.py" "$1" - saved "$work/original.exe" ||
    python3 "$here/e2e_check.py" "$1" - saved "$work/original.exe" || fail "saved copy $1"
}

# F11: the whole 1280x1024 screen; the picture at scale 4 letterboxed 112 rows down.
xdotool key F11
wait_size 1280 1024
ox=0; oy=112; s=4
at 50 40
xdotool mousedown 1
for x in $(seq 50 60); do at "$x" 40; done
xdotool mouseup 1
at 177 190
xdotool click 1
at 5 196
check_view fullscreen

# Alt+Enter: back to the window of 640x400, the same picture at scale 2.
xdotool key alt+Return
wait_size 640 400
ox=$left; oy=$top; s=2
at 5 196
check_view windowed

# Neither key reached the program: the prompt of F2 takes the name as typed.
xdotool key F2
xdotool type --delay 20 e2emap
xdotool key Return
saved e2emap.exe

# The window does not shrink below one pre-scale step.
xdotool windowsize "$wid" 200 100
wait_shrunk 640
[ "$width" -ge 320 ] && [ "$height" -ge 200 ] || fail "window shrank to ${width}x${height}"

xdotool key Escape
xdotool key space
wait_editor
[ "$editor_status" -eq 0 ] || fail "exit status $editor_status"

# --fullscreen starts on the whole screen; F11 then gives the default window, the largest
# whole multiple of 320x200 that fits the 1280x1024 screen.
start_editor "$marledit" "$work/editor.out" --aspect=square --fullscreen
wait_window || fail "no marledit window with --fullscreen"
wait_size 1280 1024
wait_focus 5 "$wid" || fail "no focus on the window"
xdotool key F11
wait_size 1280 800
xdotool key Escape
xdotool key space
wait_editor
[ "$editor_status" -eq 0 ] || fail "exit status $editor_status after --fullscreen"
# The default 4:3 look: --scale=2 gives 640x480; fullscreen puts the 1280x960 rectangle 32
# rows down. The same drag and click must paint the same columns (the pointer maps onto the
# picture through the rectangle) and the picture must fill exactly its rectangle.
start_editor "$marledit" "$work/editor.out" --scale=2
wait_window || fail "no marledit window in 4:3"
wait_size 640 480
wait_focus 5 "$wid" || fail "no focus on the window"
# The picture's rectangle on the screen: left, top, width, height. check_look NAME [bars]
# checks the view in it (and, with a second word, the black bars around it).
box=(0 0 640 480)
at() {
  xdotool mousemove $((box[0] + (2 * $1 + 1) * box[2] / 640)) \
    $((box[1] + (2 * $2 + 1) * box[3] / 400))
}
check_look() {
  local geometry="${box[0]},${box[1]},${box[2]},${box[3]}${2:+,1}"
  wait_picture 10 "the view of the painted heights in 4:3 ($1)" "$work/$1.ppm" \
    python3 "$here/e2e_check.py" "$work/$1.ppm" "$geometry" view "$work/original.exe" ||
    fail "check $1"
}
xdotool key F11
wait_size 1280 1024
box=(0 32 1280 960)
at 50 40
xdotool mousedown 1
for x in $(seq 50 60); do at "$x" 40; done
xdotool mouseup 1
at 177 190
xdotool click 1
at 5 196
check_look fullscreen_43 letterboxed
xdotool key F11
wait_size 640 480
read -r left top width height <<<"$(on_screen)"
box=("$left" "$top" 640 480)
at 5 196
check_look windowed_43
xdotool key F2
xdotool type --delay 20 e2e43
xdotool key Return
saved e2e43.exe
# One step is 320x240 in 4:3.
xdotool windowsize "$wid" 200 100
wait_shrunk 640
[ "$width" -ge 320 ] && [ "$height" -ge 240 ] || fail "4:3 window shrank to ${width}x${height}"
xdotool key Escape
xdotool key space
wait_editor
[ "$editor_status" -eq 0 ] || fail "exit status $editor_status in 4:3"
echo "fullscreen end-to-end: passed"
