#!/usr/bin/env bash
# End-to-end: marledit.exe in wine, in an X server of its own, driven with xdotool. Its
# pictures are compared pixel for pixel with the pages the headless host (expected_page.exe)
# renders from the same game file and steps; the save's copy is made by marlcmd.exe from the
# program's folder under a name cmd.exe would mangle, even with COMSPEC set.
#   windows_e2e.sh WINE_RUN LOADER MARLEDIT_EXE MKGAME_EXE EXPECTED_PAGE_EXE
set -euo pipefail
wine_run="$1"
loader="$2"
marledit="$(realpath "$3")"
mkgame="$(realpath "$4")"
expected_page="$(realpath "$5")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/wine_session.sh"

mkdir "$work/game"
cd "$work/game"
wine "$mkgame" vandrel2.exe </dev/null >/dev/null 2>&1 || fail "mkgame.exe"
cp vandrel2.exe "$work/original.exe"
export COMSPEC='C:\windows\system32\cmd.exe'  # what Windows always has; the save must not use it
# The window of marledit.exe; sets wid.
wine "$marledit" --aspect=square --scale=3 </dev/null >"$work/editor.out" 2>&1 &
editor_pid=$!
wait_until 60 "the window of marledit.exe" window_named || fail "no marledit window"
# The window's client area comes to its size once wine has placed the window.
sized() { eval "$(xdotool getwindowgeometry --shell "$wid")"; [ "${WIDTH}x${HEIGHT}" = "$1" ]; }
window_size() { wait_until 5 "the window at $1" sized "$1" || fail "window ${WIDTH}x${HEIGHT}"; }
window_size 960x600
scale=3

at() { xdotool mousemove --window "$wid" $(($1 * scale + scale / 2)) $(($2 * scale + scale / 2)); }
# Screenshots of the window until it shows the page the headless host renders after STEPS
# (with the pointer left at 5,196), then once more to report what differs.
pointer_steps=(p 0 5 196)
check_page() {
  local name="$1"
  shift
  (cd "$work/game" && wine "$expected_page" "Z:$work/$name.page" "$@" </dev/null) ||
    fail "expected_page.exe for $name"
  wait_window_shot 10 "the $name page" "$work/$name.ppm" \
    python3 "$here/page_check.py" "$work/$name.ppm" "$work/$name.page" "$scale" 5 196 ||
    fail "the window does not show the $name page"
}
# wait_window_shot SECONDS WHAT SHOT CHECK...: wait_picture on the window's own contents.
window_shows() { import -window "$wid" -depth 8 "$1" 2>/dev/null && "${@:2}" 2>/dev/null; }
wait_window_shot() {
  wait_until "$1" "$2" window_shows "$3" "${@:4}" && return 0
  import -window "$wid" -depth 8 "$3" && "${@:4}"
  return 1
}
# A move of the pointer reaches the window as one message, which a later move replaces while
# it waits: each step of a drag waits for the window's arrow at its pixel. BOX is the picture's
# size in the window.
arrow_box="960,600"
moved_to() {
  wait_window_shot 10 "the arrow at $1,$2" "$work/arrow.ppm" \
    python3 "$here/arrow_at.py" "$work/arrow.ppm" "$arrow_box" "$1" "$2" ||
    fail "the pointer did not reach $1,$2"
}
# The window's title as the window system has it (UTF-8), and a wait until it reads TEXT.
title() { LC_ALL=C.UTF-8 xprop -id "$wid" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }
titled() { [ "$(title)" = "$1" ]; }
expect_title() { wait_until 10 "the title '$1'" titled "$1" || fail "the title reads '$(title)'"; }
dash=$'\xe2\x80\x94'  # the em dash in UTF-8, whatever the locale
saved() {
  wait_file 10 "$1" python3 "$here/e2e_check.py" "$1" - saved "$work/original.exe" ||
    python3 "$here/e2e_check.py" "$1" - saved "$work/original.exe" || fail "$2: $(ls)"
}

# The first picture.
at 5 196
check_page first "${pointer_steps[@]}"

# Drag across the main view at picture row 40: columns 150 to 160 of the terrain get 159;
# a click in the overview box at x 177 scrolls to ViewLeft 0.
drag_steps=(p 0 50 40 p 1 50 40)
at 50 40
moved_to 50 40
xdotool mousedown 1
for x in $(seq 51 60); do
  at "$x" 40
  drag_steps+=(p 1 "$x" 40)
  moved_to "$x" 40
done
xdotool mouseup 1
# The title names the column and height under the pointer: after three moves in one go, the
# last one's (columns 150 to 160 are at 159 now).
xdotool mousemove --window "$wid" $((52 * scale + 1)) $((70 * scale + 1)) \
  mousemove --window "$wid" $((55 * scale + 1)) $((80 * scale + 1)) \
  mousemove --window "$wid" $((58 * scale + 1)) $((90 * scale + 1))
expect_title "*vandrel2.exe $dash column 158, height 159, pointer 109 $dash marledit"
at 177 190
moved_to 177 190
expect_title "*vandrel2.exe $dash marledit"
xdotool click 1
drag_steps+=(p 0 60 40 p 0 58 90 p 0 177 190 p 1 177 190 p 0 177 190 "${pointer_steps[@]}")
at 5 196
check_page drag "${drag_steps[@]}"

# F2 and a name holding &, ^ and %: the copy with the painted heights in its block.
name='m&p^1%'
xdotool key F2
xdotool type --delay 40 "$name"
xdotool key Return
saved "$name.exe" "no copy with the block under $name.exe"
cmp -s vandrel2.exe "$work/original.exe" || fail "the game file changed"

# A further edit, then F3 of the saved name brings the saved heights back. The save has
# ended (its block is written after the copy), so the click is not one of those dropped
# while the interpreter runs.
at 100 60
moved_to 100 60
xdotool click 1
xdotool key F3
xdotool type --delay 40 "$name"
xdotool key Return
at 5 196
wait_window_shot 10 "the saved heights back after F3" "$work/loaded.ppm" \
  python3 "$here/e2e_check.py" "$work/loaded.ppm" "0,0,$scale" view "$work/original.exe" ||
  fail "F3 did not bring the saved heights back"

# F11 makes the window cover the screen, Alt+Enter brings it back; neither reaches the editor:
# the picture is the page after the same steps without them.
xdotool key F11
window_size 1280x1024
xdotool key alt+Return
window_size 960x600
at 5 196
check_page after-fullscreen "${drag_steps[@]}" s 60 t "$name" k 13 p 0 100 60 p 1 100 60 p 0 100 60 \
  s 61 t "$name" k 13 "${pointer_steps[@]}"

# An edit, then two closes 50 ms apart (a double click on the button): the question stays
# until it is answered.
at 150 50
xdotool click 1
stays_running 0.5 "$editor_pid" "it ended at an edit" || fail "ended at an edit"
python3 "$here/x_close.py" "$wid" 2 50 || fail "could not send the closes"
stays_running 1 "$editor_pid" "a double close with unsaved edits ended it" ||
  fail "a double close with unsaved edits ended the program"
xdotool key n
stays_running 0.5 "$editor_pid" "N ended it" || fail "N ended the program"

# Esc and one more key end it with status 0.
xdotool key Escape
stays_running 0.5 "$editor_pid" "it ended before the key after Esc" || fail "ended at Esc"
xdotool key space
wait_editor
[ "$editor_status" -eq 0 ] || fail "exit status $editor_status"

# The 4:3 look, the default: the window is 320N x 240N, and the pointer maps through the 4:3
# rectangle (2.4 window rows to a picture row at N = 2). The same drag and overview click as
# above, then F2: the saved copy holds the heights painted at the right picture pixels, and the
# picture is the terrain at ViewLeft 0.
wine "$marledit" --scale=2 </dev/null >"$work/editor.out" 2>&1 &
editor_pid=$!
wait_until 60 "the window of marledit.exe in the 4:3 look" window_named ||
  fail "no marledit window in the 4:3 look"
window_size 640x480
at() { xdotool mousemove --window "$wid" $((2 * $1 + 1)) $(((2 * $2 + 1) * 6 / 5)); }  # pixel middles
arrow_box="640,480"
at 50 40
moved_to 50 40
xdotool mousedown 1
for x in $(seq 51 60); do
  at "$x" 40
  moved_to "$x" 40
done
xdotool mouseup 1
at 177 190
moved_to 177 190
xdotool click 1
at 5 196
wait_window_shot 10 "the drag in the 4:3 look at ViewLeft 0" "$work/four-three.ppm" \
  python3 "$here/e2e_check.py" "$work/four-three.ppm" "0,0,640,480" view "$work/original.exe" ||
  fail "the 4:3 picture does not show the drag at ViewLeft 0"
# The smooth stretch blends neighbouring pixels into colours beyond the picture's 16.
python3 - "$work/four-three.ppm" <<'PY' || fail "the 4:3 picture is not smoothed"
import re, sys
data = open(sys.argv[1], "rb").read()
header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
pixels = data[header.end():]
colours = {pixels[i:i + 3] for i in range(0, len(pixels), 3)}
sys.exit(0 if len(colours) > 16 else f"{len(colours)} colours")
PY
xdotool key F2
xdotool type --delay 40 four
xdotool key Return
saved four.exe "the 4:3 drag did not paint the expected columns"
xdotool key Escape
xdotool key space
wait_editor
[ "$editor_status" -eq 0 ] || fail "exit status $editor_status in the 4:3 look"

# Where there is no game file: status 53, the report on standard output, nothing created.
mkdir "$work/empty"
cd "$work/empty"
status=0
timeout 60 "$wine_run" "$loader" "$work/wine" "$marledit" --aspect=square </dev/null >"$work/report.out" \
  2>"$work/report.err" || status=$?
[ "$status" -eq 53 ] || fail "exit status $status where there is no game file"
grep -q "File not found in module MARLEDIT" "$work/report.out" ||
  fail "report: $(cat "$work/report.out")"
[ -z "$(ls -A)" ] || fail "created $(ls -A)"
echo "marledit.exe end to end: passed"
