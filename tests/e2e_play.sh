#!/usr/bin/env bash
# End-to-end: F5 in the real window plays the terrain with the play setting. The stand-in
# program gets a fresh copy named vandrel2.exe outside the game's folder, holding the edited
# terrain byte for byte; the game file keeps its bytes, and the copy's folder is gone after
# the play and after the end.
#   e2e_play.sh MARLEDIT MKGAME PLAY_STAND_IN
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh" "$@"
stand_in="$(realpath "$3")"

start_x wm
make_game
mkdir "$work/record"
before="$(sha256sum vandrel2.exe)"

start_editor "$marledit" "$work/editor.out" --aspect=square --scale=2 \
  "--play=$stand_in \"$work/record\" %f %d %t"
wait_window || fail "no marledit window"
wait_focus 5 "$wid" || fail "no focus on the window"
measure_window
# A click at row 40 of column 100 + 30 sets that column to 159.
at 30 40
expect_column 130 "before the click"
xdotool click 1
expect_title "*vandrel2.exe $dash column 130, height 159, pointer 159 $dash marledit" "after the click"
xdotool key F5
wait_file 10 "$work/record/play.txt" test -s "$work/record/play.txt" || fail "the play did not run"
mapfile -t lines <"$work/record/play.txt"
[ "${#lines[@]}" -eq 4 ] || fail "the stand-in wrote ${#lines[@]} lines"
copy="${lines[0]}"
[ "$(basename "$copy")" = vandrel2.exe ] || fail "the copy is named $(basename "$copy")"
[ "$(dirname "$copy")" = "${lines[2]}" ] || fail "%t is not the copy's folder"
[ "${lines[1]}" = "$work/game" ] && [ "${lines[3]}" = "$work/game" ] ||
  fail "the game's folder: %d ${lines[1]}, run in ${lines[3]}"
[[ "$copy" != "$work/game/"* ]] || fail "the copy is in the game's folder"
python3 - "$work/original.exe" "$work/record/copy.exe" <<'PY' || fail "the copy's bytes"
import sys
want = bytearray(open(sys.argv[1], "rb").read())
want[42563 + 130] = 159
got = open(sys.argv[2], "rb").read()
sys.exit(0 if got == bytes(want) else 1)
PY
gone() { [ ! -e "${lines[2]}" ]; }
wait_until 5 "the play's folder to go" gone || fail "the play's folder is still there"
# The editor is back: the pointer's column shows again.
at 60 90
expect_column 160 "after the play"
xdotool key Escape
xdotool key space
wait_editor || fail "the editor did not end"
[ "$editor_status" -eq 0 ] || fail "exit status $editor_status"
[ "$(sha256sum vandrel2.exe)" = "$before" ] || fail "the game file changed"
[ "$(ls)" = vandrel2.exe ] || fail "files made in the game's folder: $(ls)"
echo "play end-to-end: passed"
