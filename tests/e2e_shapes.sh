#!/usr/bin/env bash
# End-to-end: exact shapes through the real window in an X server, driven with xdotool. A
# plateau at height 150 over columns 1000-1400 and a straight ramp from 1400 at 150 down to
# 1600 at 60, made with the range's keys, F, L, clicks on the overview and one editing
# click, then saved and checked byte for byte; the range's heights copied to the system
# clipboard and heights pasted from it, each read and set by a second X client (xclip).
# Under --classic the same keys change nothing but the click's column. marlterrain shape's
# steps for the same shapes give the same bytes as the editor's save.
#   e2e_shapes.sh MARLEDIT MKGAME MARLTERRAIN
set -euo pipefail
marledit="$(realpath "$1")"
mkgame="$(realpath "$2")"
marlterrain="$(realpath "$3")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/e2e_session.sh"

start_xvfb "$work/xvfb.log" || fail "Xvfb did not start"
start_window_manager || fail "openbox did not start"
make_game

en=$'\xe2\x80\x93'  # the en dash between the range's ends
# check_block FILE EXPECT: the block of FILE against the python expression EXPECT over the
# original's heights h (a list of 3000), the rest of the file as the original's.
check_block() {
  python3 - "$1" "$work/original.exe" "$2" <<'PY' || fail "$1 does not hold the shapes"
import sys
saved, original = (open(p, "rb").read() for p in sys.argv[1:3])
block = 42563
h = list(original[block:block + 3000])
def line(x1, h1, x2, h2, x):  # x1 < x2; the exact height rounded half down
    num, den = h1 * (x2 - x1) + (h2 - h1) * (x - x1), x2 - x1
    return (2 * num + den - 1) // (2 * den)
exec(sys.argv[3])
want = original[:block] + bytes(h) + original[block + 3000:]
if saved != want:
    bad = [c for c in range(3000) if saved[block + c] != want[block + c]]
    sys.exit(f"columns differ: {bad[:10]} (saved {[saved[block + c] for c in bad[:5]]}, "
             f"want {[want[block + c] for c in bad[:5]]})")
PY
}

# The view moves to column 20 * x - 3540 for a click on overview column x.
overview() { at "$1" 190; xdotool click 1; }
key() { xdotool key "$@"; }
# save NAME: F2, the name and Enter, until the title names the copy.
save() {
  key F2
  expect_title "$2 $dash marledit" "$1: the prompt"
  xdotool type "$1"
  key Return
  wait_until 10 "the title naming $1.exe" title_starts "$1.exe " || fail "$1: not saved"
}
title_starts() { [[ "$(title)" == "$1"* ]]; }
title_has() { [[ "$(title)" == *"$1"* ]]; }
# The original height of column C.
original() { python3 -c "import sys; print(open(sys.argv[1], 'rb').read()[42563 + int(sys.argv[2])])" "$work/original.exe" "$1"; }

run_task() {  # ARGS...: the editor's options
  start_editor "$marledit" "$work/editor.out" --aspect=square --scale=2 "$@"
  wait_window || fail "no marledit window"
  wait_focus 5 "$wid" || fail "no focus on the window"
  measure_window
}

# The plateau: the range's first end at 1000, its last at 1400, filled with 150.
run_task
overview 227
at 0 90
expect_title "vandrel2.exe $dash column 1000, height $(original 1000), pointer 109 $dash marledit"
key bracketleft
expect_title "vandrel2.exe $dash column 1000, height $(original 1000), pointer 109, range 1000${en}1000 $dash marledit"
overview 247
at 0 90
expect_title "vandrel2.exe $dash column 1400, height $(original 1400), pointer 109, range 1000${en}1000 $dash marledit"
key bracketright
wait_until 10 "the range 1000-1400" title_has "range 1000${en}1400" || fail "no range: $(title)"
key F
expect_title "vandrel2.exe $dash range 1000${en}1400 $dash marledit" "the fill's prompt"
xdotool type 150
key Return
expect_title "*vandrel2.exe $dash column 1400, height 150, pointer 109, range 1000${en}1400 $dash marledit"
# The ramp: one click sets 1600 to 60; the range from 1400 to 1600 becomes the line.
at 200 139
xdotool click 1
expect_title "*vandrel2.exe $dash column 1600, height 60, pointer 60, range 1000${en}1400 $dash marledit"
at 0 90
key bracketleft
wait_until 10 "the range 1400-1400" title_has "range 1400${en}1400" || fail "no range: $(title)"
at 200 90
key bracketright
wait_until 10 "the range 1400-1600" title_has "range 1400${en}1600" || fail "no range: $(title)"
key L
wait_until 10 "the ramp" title_has "column 1600, height 60," || fail "no ramp: $(title)"
at 10 90
expect_title "*vandrel2.exe $dash column 1410, height 145, pointer 109, range 1400${en}1600 $dash marledit" "the ramp's column 1410"
save shaped "*vandrel2.exe $dash range 1400${en}1600"
check_block shaped.exe "
for c in range(1000, 1401): h[c] = 150
for c in range(1400, 1601): h[c] = line(1400, 150, 1600, 60, c)
assert h[1410] == 145"
"$marlterrain" shape "$work/original.exe" "$work/by_steps.exe" fill=1000-1400:150 \
  line=1400:150-1600:60 || fail "marlterrain shape"
cmp shaped.exe "$work/by_steps.exe" || fail "marlterrain shape's bytes differ from the editor's"

# The clipboard, out: C puts the range's heights there as text, one a line.
at 4 90
key bracketright
wait_until 10 "the range 1400-1404" title_has "range 1400${en}1404" || fail "no range: $(title)"
key c
want="$(printf '%s\n' 150 150 149 149 148)"  # 1400 to 1404 on the ramp
clipboard_out() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$want" ]; }
wait_until 10 "the clipboard holding the range's heights" clipboard_out ||
  fail "the clipboard holds '$(xclip -o -selection clipboard 2>&1)', not '$want'"
# And in: another client's text, pasted by Ctrl+V at the pointer's column (1700).
printf '30, 40;50\n60\n' | xclip -i -selection clipboard
at 300 90
key ctrl+v
wait_until 10 "the paste at 1700" title_has "column 1700, height 30," || fail "no paste: $(title)"
save pasted "*shaped.exe $dash range 1400${en}1404"
check_block pasted.exe "
for c in range(1000, 1401): h[c] = 150
for c in range(1400, 1601): h[c] = line(1400, 150, 1600, 60, c)
h[1700:1704] = [30, 40, 50, 60]"
key Escape
key space
wait_editor
[ "$editor_status" -eq 0 ] || fail "status $editor_status"

# Under --classic the same keys do nothing: only the click's column changes.
run_task --classic
overview 227
at 0 90
key bracketleft
overview 247
at 0 90
key bracketright F 1 5 0 Return
at 200 139
xdotool click 1
expect_title "*vandrel2.exe $dash column 1600, height 60, pointer 60 $dash marledit" "classic"
key bracketleft L c ctrl+v F4 F1
at 10 90
expect_title "*vandrel2.exe $dash column 1410, height $(original 1410), pointer 109 $dash marledit" "classic"
save classic "*vandrel2.exe"
check_block classic.exe "h[1600] = 60"
key Escape
key space
wait_editor
[ "$editor_status" -eq 0 ] || fail "classic: status $editor_status"
echo PASS
