#!/usr/bin/env bash
# End-to-end in wine: marledit.exe started on a copy of the game shows the copy's terrain
# under its name, and F5 plays the edited terrain with the play setting's command: the
# stand-in program gets a fresh vandrel2.exe outside the game's folder, byte for byte the
# terrain in the editor, and the copy's folder is gone after the play.
#   windows_modder_e2e.sh WINE_RUN LOADER MARLEDIT_EXE MKGAME_EXE PLAY_STAND_IN_EXE
set -euo pipefail
wine_run="$1"
loader="$2"
marledit="$(realpath "$3")"
mkgame="$(realpath "$4")"
stand_in="$(realpath "$5")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/wine_session.sh"
mkdir "$work/game" "$work/record"
cd "$work/game"
wine "$mkgame" vandrel2.exe </dev/null >/dev/null 2>&1 || fail "mkgame.exe"
# The copy: the game file with a terrain of its own, 40 to 139 over and over.
python3 - <<'PY'
data = bytearray(open("vandrel2.exe", "rb").read())
data[42563:42563 + 3000] = bytes(40 + c % 100 for c in range(3000))
open("Mod1.exe", "wb").write(data)
PY
before="$(sha256sum vandrel2.exe Mod1.exe)"

wine "$marledit" --aspect=square --scale=2 \
  "--play=Z:$stand_in Z:$work/record %f %d %t" Mod1.exe </dev/null >"$work/editor.out" 2>&1 &
editor_pid=$!
wait_until 60 "the window of marledit.exe" window_named || fail "no marledit window"
sized() { eval "$(xdotool getwindowgeometry --shell "$wid")"; [ "${WIDTH}x${HEIGHT}" = "$1" ]; }
wait_until 5 "the window at 640x400" sized 640x400 || fail "window ${WIDTH}x${HEIGHT}"
title() { LC_ALL=C.UTF-8 xprop -id "$wid" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }
title_is() { [[ "$(title)" == $1 ]]; }
expect_title() { wait_until 10 "the title '$1'" title_is "$1" || fail "${2:+$2: }the title reads '$(title)'"; }
dash=$'\xe2\x80\x94'
at() { xdotool mousemove --window "$wid" $(($1 * 2 + 1)) $(($2 * 2 + 1)); }

# The copy's name, and its terrain under the pointer: column 100 + 30 is 70 high there.
at 30 90
expect_title "Mod1.exe $dash column 130, height 70*" "the copy's terrain"
# A click at row 40 sets column 130 to 159; F5 plays it.
at 30 40
expect_title "Mod1.exe $dash column 130, height 70*" "before the click"
xdotool click 1
expect_title "\*Mod1.exe $dash column 130, height 159*" "after the click"
xdotool key F5
wait_file 20 "$work/record/play.txt" test -s "$work/record/play.txt" || fail "the play did not run"
mapfile -t lines < <(tr -d '\r' <"$work/record/play.txt")
[ "${#lines[@]}" -eq 4 ] || fail "the stand-in wrote ${#lines[@]} lines"
copy="${lines[0]}"
[[ "$copy" == *'\vandrel2.exe' ]] || fail "the copy is $copy"
[[ "${lines[3],,}" == *'\game' ]] || fail "the play ran in ${lines[3]}"
python3 - "$work/game/Mod1.exe" "$work/record/copy.exe" <<'PY' || fail "the copy's bytes"
import sys
want = bytearray(open(sys.argv[1], "rb").read())
want[42563 + 130] = 159
sys.exit(0 if open(sys.argv[2], "rb").read() == bytes(want) else 1)
PY
folder="$(wine winepath -u "${lines[2]}" 2>/dev/null | tr -d '\r')"
[ -n "$folder" ] || fail "no Unix path for ${lines[2]}"
[[ "$folder" != "$work/game"* ]] || fail "the copy is in the game's folder"
gone() { [ ! -e "$folder" ]; }
wait_until 10 "the play's folder to go" gone || fail "the play's folder $folder is still there"
# The editor answers again.
at 60 90
expect_title "\*Mod1.exe $dash column 160, height *" "after the play"
xdotool key Escape
xdotool key space
wait_end 20 "$editor_pid" || fail "the editor did not end"
editor_pid=""
[ "$(sha256sum vandrel2.exe Mod1.exe)" = "$before" ] || fail "the game or the copy changed"
echo "marledit.exe modder's loop end-to-end: passed"
