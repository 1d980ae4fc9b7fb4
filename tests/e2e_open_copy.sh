#!/usr/bin/env bash
# End-to-end: `marledit mod1.exe` in the game's folder, as a user or a file manager starts
# it. The window shows the copy's terrain under the copy's name, and neither the copy nor the
# game file changes.
#   e2e_open_copy.sh MARLEDIT MKGAME
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh" "$@"

start_x wm
make_game
# The copy: the game file with a terrain of its own, 40 to 139 over and over.
python3 - <<'PY'
data = bytearray(open("vandrel2.exe", "rb").read())
data[42563:42563 + 3000] = bytes(40 + c % 100 for c in range(3000))
open("Mod1.exe", "wb").write(data)
PY
before="$(sha256sum vandrel2.exe Mod1.exe)"

# Started from another folder, by the copy's path.
cd "$work"
start_editor "$marledit" "$work/editor.out" --aspect=square --scale=2 game/Mod1.exe
wait_window || fail "no marledit window"
xdotool mousemove 0 0
expect_title "Mod1.exe $dash marledit" "the copy's name"
measure_window
# Over the view at ViewLeft 100, the heights are the copy's.
for x in 0 57 319; do
  at "$x" 90
  column=$((100 + x))
  expect_title "Mod1.exe $dash column $column, height $((40 + column % 100)), pointer 109 $dash marledit" \
    "the copy's terrain"
done
wait_focus 5 "$wid" || fail "no focus on the window"
xdotool key Escape
xdotool key space
wait_editor || fail "the editor did not end"
[ "$editor_status" -eq 0 ] || fail "exit status $editor_status"
[ "$(cd game && sha256sum vandrel2.exe Mod1.exe)" = "$before" ] || fail "a file changed"
[ "$(ls game)" = "$(printf 'Mod1.exe\nvandrel2.exe')" ] || fail "files made: $(ls game)"
echo "open a copy end-to-end: passed"
