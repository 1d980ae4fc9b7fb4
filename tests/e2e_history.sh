#!/usr/bin/env bash
# End-to-end: undo, redo and the close button in a real X server, driven with xdotool and
# checked from screenshots and the files marledit writes.
#   e2e_history.sh MARLEDIT MKGAME
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh" "$@"

start_x
make_game

# Starts marledit and waits for its window; sets wid, X, Y and scale.
start() {
  start_editor "$marledit" "$work/editor.out" --aspect=square
  wait_window || fail "no marledit window"
  measure_window
  wait_focus 5 "$wid" || fail "no focus on the window"
}
# The picture NAME once it has settled, the pointer out of the way.
shot() {
  at 5 186
  wait_picture 10 "a settled picture ($1)" "$work/$1.ppm" picture_settled "$work/$1.ppm" ||
    fail "$1: the picture does not settle"
}
# Screenshot NAME until its settled picture compares as wanted with the one of OTHER (a
# loaded machine may take a while to draw), then once more to report what is wrong.
compares() {
  picture_settled "$work/$1.ppm" &&
    python3 "$here/e2e_frames.py" "$work/$1.ppm" "$work/$3.ppm" "$X,$Y,$scale" "$2" "$4"
}
expect() {
  local name="$1" want="$2" other="$3" rows="${4:-0,199}"
  at 5 186
  wait_picture 10 "$name: rows $rows $want as $other" "$work/$name.ppm" \
    compares "$name" "$want" "$other" "$rows" || fail "$name: not $want as $other"
}
close() { python3 "$here/x_close.py" "$wid" || fail "could not send the close"; }
running() { kill -0 "$editor_pid" 2>/dev/null; }
unchanged() { cmp -s vandrel2.exe "$work/original.exe" || fail "the game file changed"; }
prompt_rows=192,199

# A stroke, Ctrl+Z: the picture of the start again; Ctrl+Y: the stroke again.
start
shot start
at 50 40
xdotool mousedown 1
for x in $(seq 50 60); do at "$x" 40; done
xdotool mouseup 1
expect stroked differ start
xdotool key ctrl+z
expect undone same start
xdotool key ctrl+y
expect redone same stroked

# Unsaved edits: the close asks on the prompt row; N goes back to the same picture, Y ends.
close
expect asked differ redone "$prompt_rows"
running || fail "a close with unsaved edits ended at once"
xdotool key n
expect answered same redone
# Two closes 50 ms apart, as a double click on the button: the question stays until answered.
python3 "$here/x_close.py" "$wid" 2 50 || fail "could not send the closes"
stays_running 0.5 "$editor_pid" "a double close with unsaved edits ended it" ||
  fail "a double close with unsaved edits ended the program"
expect asked_twice same asked
xdotool key n
expect answered_again same redone
close
expect asked_again same asked
running || fail "the second close did not ask"
xdotool key y
wait_editor
[ "$editor_status" -eq 0 ] || fail "exit status $editor_status after Y"
unchanged

# Nothing unsaved: the close ends at once.
start
close
wait_editor
[ "$editor_status" -eq 0 ] || fail "exit status $editor_status of a close with nothing to save"

# Undone back to the loaded terrain: nothing is unsaved again.
start
shot loaded
at 80 30
xdotool click 1
expect clicked differ loaded
xdotool key ctrl+z
expect undone_again same loaded
close
wait_editor
[ "$editor_status" -eq 0 ] || fail "a close after undoing every edit did not end at once"

# At the name prompt of F2: the close asks, N returns to the name being typed.
start
shot loaded_again
at 80 30
xdotool click 1
expect clicked_again differ loaded_again
xdotool key F2
xdotool type --delay 20 ab
expect typed differ clicked_again "$prompt_rows"
close
expect prompt_asked differ typed "$prompt_rows"
running || fail "a close at the prompt ended at once"
xdotool key n
expect prompt_back same typed
xdotool type --delay 20 c
xdotool key Return
# The copy comes first, the terrain block after it: wait for both (a loaded machine is slow).
holds_edit() { [ -s abc.exe ] && ! cmp -s abc.exe vandrel2.exe; }
wait_file 10 abc.exe holds_edit || fail "abc.exe holds no edit"
[ "$(stat -c %s abc.exe)" -eq "$(stat -c %s vandrel2.exe)" ] || fail "abc.exe is not a whole copy"
# Saved: the close ends at once.
close
wait_editor
[ "$editor_status" -eq 0 ] || fail "exit status $editor_status of a close after saving"
unchanged
echo "desktop history end-to-end: 1 passed, 0 failed"
