#!/usr/bin/env bash
# End-to-end: marledit in a real X server, driven with xdotool, checked from screenshots
# and the files it writes.
#   e2e.sh MARLEDIT MKGAME MARLCMD
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh" "$@"
marlcmd="$(realpath "$3")"

start_x
make_game
start_editor "$marledit" "$work/editor.out" --aspect=square --scale=3

wait_window || fail "no marledit window"
measure_window
[ "$WIDTH" -eq 960 ] && [ "$HEIGHT" -eq 600 ] || fail "window ${WIDTH}x${HEIGHT} at --scale=3"
wait_focus 5 "$wid" || fail "no focus on the window"

check() { python3 "$here/e2e_check.py" "$@" || fail "check $1 $3"; }
# Screenshot NAME until the view check passes (a loaded machine may take a while to draw),
# then once more to report what is wrong.
check_view() {
  wait_picture 10 "the view of the painted heights ($1)" "$work/$1.ppm" \
    python3 "$here/e2e_check.py" "$work/$1.ppm" "$X,$Y,$scale" view "$work/original.exe" ||
    fail "check $1"
}

# Drag across the main view at picture row 40: columns 150 to 160 of the terrain get 159.
at 50 40
xdotool mousedown 1
for x in $(seq 50 60); do at "$x" 40; done
xdotool mouseup 1
# A click in the overview box at x 177 scrolls to ViewLeft 0.
at 177 190
xdotool click 1
at 5 196  # the pointer out of the way of what is checked
check_view view

# F2, a name, Enter: the copy with the painted heights in its block.
# The keys wait in the window's queue in order: the name reaches the prompt F2 shows.
xdotool key F2
xdotool type --delay 20 e2emap
xdotool key Return
wait_file 10 e2emap.exe python3 "$here/e2e_check.py" e2emap.exe - saved "$work/original.exe" ||
  check e2emap.exe - saved "$work/original.exe"
cmp -s vandrel2.exe "$work/original.exe" || fail "the game file changed"

# A further edit, then F3 of the saved name brings the saved heights back. The save has
# ended (its block is written after the copy), so the click is not one of those dropped
# while the interpreter runs.
at 100 60
xdotool click 1
xdotool key F3
xdotool type --delay 20 e2emap
xdotool key Return
at 5 196
check_view loaded

# The keypad's navigation keys (NumLock off) edit the prompt line as their grey twins:
# "pmapx", Left, Del, Home, Ins, "k", End, Enter saves under "kpmap".
xdotool key F2
xdotool type --delay 20 pmapx
xdotool key --delay 20 KP_Left KP_Delete KP_Home KP_Insert
xdotool type --delay 20 k
xdotool key --delay 20 KP_End Return
wait_file 10 kpmap.exe cmp -s -n 42563 kpmap.exe vandrel2.exe ||
  fail "keypad editing did not give kpmap.exe: $(ls)"

# A name that is a link to the game file: the copy fails ("copied onto itself") and nothing
# is written, so the game file keeps its bytes; a key after the message goes back to editing.
ln -s vandrel2.exe link.exe
game_sum="$(sha256sum <vandrel2.exe)"
at 120 60
xdotool click 1
stays_running 0.3 "$editor_pid" "it ended at an edit" || fail "ended at an edit"
xdotool key F2
stays_running 0.3 "$editor_pid" "it ended at F2" || fail "ended at F2"
xdotool type --delay 50 link
xdotool key Return
stays_running 1 "$editor_pid" "the save under a link ended it" || fail "ended at the save"
[ "$(sha256sum <vandrel2.exe)" = "$game_sum" ] || fail "a save under a link wrote the game file"
xdotool key space
stays_running 0.5 "$editor_pid" "the key after the message ended it" || fail "ended at the key"
[ "$(sha256sum <vandrel2.exe)" = "$game_sum" ] || fail "a save under a link wrote the game file"
rm link.exe

# Esc and one more key end it with status 0; nothing more is written.
xdotool key Escape
stays_running 0.3 "$editor_pid" "it ended before the key after Esc" || fail "ended at Esc"
xdotool key space
wait_editor
[ "$editor_status" -eq 0 ] || fail "exit status $editor_status"
cmp -s vandrel2.exe "$work/original.exe" || fail "the game file changed"

# Saved again under an earlier name while the copy cannot be completed (the interpreter under
# a file-size limit): the earlier save stays byte for byte, with nothing beside it.
cp e2emap.exe "$work/earlier.exe"
printf '#!/bin/sh\nulimit -f 40\nexec "%s" "$@"\n' "$marlcmd" >"$work/limited.sh"
chmod +x "$work/limited.sh"
COMSPEC="$work/limited.sh" start_editor "$marledit" "$work/editor.out" --aspect=square --scale=3
wait_window || fail "no marledit window"
xdotool windowfocus --sync "$wid" || true
wait_focus 10 "$wid" || fail "the window never had the focus"
at 120 60
xdotool click 1
stays_running 0.3 "$editor_pid" "it ended at an edit" || fail "ended at an edit"
xdotool key F2
stays_running 0.3 "$editor_pid" "it ended at F2" || fail "ended at F2"
xdotool type --delay 50 e2emap
xdotool key Return
stays_running 1 "$editor_pid" "the failed copy ended it" || fail "ended at the failed copy"
cmp -s e2emap.exe "$work/earlier.exe" || fail "the failed copy changed the earlier save"
xdotool key space
stays_running 0.5 "$editor_pid" "the key after the message ended it" || fail "ended at the key"
xdotool key Escape
stays_running 0.3 "$editor_pid" "it ended before the key after Esc" || fail "ended at Esc"
xdotool key space
wait_editor
[ "$editor_status" -eq 0 ] || fail "exit status $editor_status"
cmp -s e2emap.exe "$work/earlier.exe" || fail "the failed copy changed the earlier save"
[ -z "$(ls -A | grep '^\.')" ] || fail "left beside the saves: $(ls -A)"

# Started from the desktop where there is no game file: the report goes to standard output
# and into the program's own window as a text screen; a key ends it with the error's number.
mkdir "$work/empty"
cd "$work/empty"
"$marledit" --desktop --aspect=square </dev/null >"$work/report.out" 2>"$work/report.err" &
editor_pid=$!
wait_window || fail "no window for the report"
box="$wid"
eval "$(xdotool getwindowgeometry --shell "$box")"
shows_report() {
  local shown
  shown="$(python3 "$here/e2e_check.py" "$work/report.ppm" "$X,$Y,$WIDTH,$HEIGHT" text -)" || return 1
  case "$shown" in
    *"File not found in module MARLEDIT"*"marledit: no vandrel2.exe in"*"Hit any key to return to system"*) ;;
    *) echo "the window shows: $shown" >&2; return 1 ;;
  esac
}
wait_picture 10 "the report on the window's text screen" "$work/report.ppm" shows_report ||
  fail "no report in the window"
kill -0 "$editor_pid" 2>/dev/null || fail "the report did not wait for a key"
wait_focus 5 "$box" || fail "no focus on the report's window"
xdotool key Return
wait_editor
[ "$editor_status" -eq 53 ] || fail "exit status $editor_status where there is no game file"
grep -q "^File not found in module MARLEDIT at address [0-9A-F]\{4\}:[0-9A-F]\{4\}" "$work/report.out" ||
  fail "report: $(cat "$work/report.out")"
grep -q "^marledit: no vandrel2.exe in .*: start marledit in the game's folder$" "$work/report.err" ||
  fail "standard error: $(cat "$work/report.err")"
[ -z "$(ls -A)" ] || fail "files made: $(ls -A)"
echo "desktop end-to-end: 1 passed, 0 failed"
