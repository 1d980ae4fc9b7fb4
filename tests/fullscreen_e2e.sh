#!/usr/bin/env bash
# Fullscreen end-to-end: marledit under a window manager in a real X server. F11 and
# Alt+Enter switch between the window and the whole screen; in both the picture has its
# rectangle and the pointer lands on the right pixel; the window keeps its minimum size.
#   fullscreen_e2e.sh MARLEDIT MKGAME
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh" "$@"

start_x wm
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

# The picture's rectangle on the screen: left, top, width, height. at X Y puts the pointer on
# the middle of picture pixel (X, Y).
box=(0 0 640 400)
at() {
  xdotool mousemove $((box[0] + (2 * $1 + 1) * box[2] / 640)) \
    $((box[1] + (2 * $2 + 1) * box[3] / 400))
}
# The square pixels' look at scale s: the colours exact.
check_view() {
  local s=$((box[2] / 320))
  wait_picture 10 "the view of the painted heights ($1)" "$work/$1.ppm" \
    python3 "$here/e2e_check.py" "$work/$1.ppm" "${box[0]},${box[1]},$s" view \
    "$work/original.exe" || fail "check $1"
}
# column_at X LEFT: the terrain column under screen column X, the view starting at LEFT.
column_at() { echo $(($2 + ($1 - box[0]) * 320 / box[2])); }
# pointer_stays X Y LEFT WHAT: after a change of mode, the pointer is where it was left, at
# (X, Y) on the screen, and the program has it over the picture pixel now there.
pointer_stays() {
  expect_column "$(column_at "$1" "$3")" "$4"
  [ "$(pointer)" = "$1 $2" ] || fail "$4: the pointer went from $1 $2 to $(pointer)"
}
# leave_pointer X Y LEFT: the pointer to (X, Y) on the screen, once the program has it there.
leave_pointer() {
  xdotool mousemove "$1" "$2"
  expect_column "$(column_at "$1" "$3")" "the pointer left at $1 $2"
}
saved() {
  wait_file 10 "$1" python3 "$here/e2e_check.py" "$1" - saved "$work/original.exe" ||
    python3 "$here/e2e_check.py" "$1" - saved "$work/original.exe" || fail "saved copy $1"
}

# F11: the whole 1280x1024 screen; the picture at scale 4 letterboxed 112 rows down. The
# pointer, left over picture pixel (150, 60) of the window, stays where it was on the screen.
read -r left top width height <<<"$(on_screen)"
box=("$left" "$top" 640 400)
at 150 60
expect_column 250 "the pointer in the window"
read -r px py <<<"$(pointer)"
xdotool key F11
wait_size 1280 1024
box=(0 112 1280 800)
pointer_stays "$px" "$py" 100 "F11"
at 50 40
xdotool mousedown 1
for x in $(seq 50 60); do at "$x" 40; done
xdotool mouseup 1
at 177 190
xdotool click 1
at 5 196
check_view fullscreen

# Alt+Enter: back to the window of 640x400, the same picture at scale 2; the click in the
# overview scrolled the view to column 0. The pointer stays where it was left.
leave_pointer "$px" "$py" 0
xdotool key alt+Return
wait_size 640 400
box=("$left" "$top" 640 400)
pointer_stays "$px" "$py" 0 "Alt+Enter"
at 5 196
check_view windowed

# Neither key reached the program: the prompt of F2 takes the name as typed.
xdotool key F2
xdotool type --delay 20 e2emap
xdotool key Return
saved e2emap.exe

# The window made larger under a pointer that stays: the program has it over the pixel now
# there, at scale 3.
leave_pointer "$px" "$py" 0
xdotool windowsize "$wid" 960 600
wait_size 960 600
box=("$left" "$top" 960 600)
pointer_stays "$px" "$py" 0 "the window made larger"
# And moved 40 pixels left and 20 up.
xdotool windowmove "$wid" $((left - 40)) $((top - 20))
moved() { read -r left top width height <<<"$(on_screen)"; [ "$left" -lt "${box[0]}" ]; }
wait_until 5 "the window moved" moved || fail "the window did not move: $left $top"
box=("$left" "$top" 960 600)
pointer_stays "$px" "$py" 0 "the window moved"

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
# check_look NAME [bars] checks the view in the picture's rectangle (and, with a second word,
# the black bars around it).
check_look() {
  local geometry="${box[0]},${box[1]},${box[2]},${box[3]}${2:+,1}"
  wait_picture 10 "the view of the painted heights in 4:3 ($1)" "$work/$1.ppm" \
    python3 "$here/e2e_check.py" "$work/$1.ppm" "$geometry" view "$work/original.exe" ||
    fail "check $1"
}
read -r left top width height <<<"$(on_screen)"
box=("$left" "$top" 640 480)
at 150 60
expect_column 250 "the pointer in the 4:3 window"
read -r px py <<<"$(pointer)"
xdotool key F11
wait_size 1280 1024
box=(0 32 1280 960)
pointer_stays "$px" "$py" 100 "F11 in 4:3"
at 50 40
xdotool mousedown 1
for x in $(seq 50 60); do at "$x" 40; done
xdotool mouseup 1
at 177 190
xdotool click 1
at 5 196
check_look fullscreen_43 letterboxed
leave_pointer "$px" "$py" 0
xdotool key F11
wait_size 640 480
box=("$left" "$top" 640 480)
pointer_stays "$px" "$py" 0 "F11 back in 4:3"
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
