#!/usr/bin/env bash
# End-to-end: marledit.exe in wine, in an X server of its own, driven with xdotool:
# - started as the Start menu starts it (--desktop) in a folder without the game, the
#   missing-game report with its hint shows in the program's own window (no message box),
#   and the game's folder dropped onto it starts the editor there and is remembered;
# - in a game folder whose name is longer than a program can start in (MAX_PATH), a stroke
#   and F2 save a copy there through marlcmd.exe, and the keys after it are answered;
# - F2, a name and Enter typed at once, a hundred times: each save is made.
#   windows_report_save.sh WINE_RUN LOADER MARLEDIT_EXE MKGAME_EXE
set -euo pipefail
wine_run="$1"
loader="$2"
marledit="$(realpath "$3")"
mkgame="$(realpath "$4")"
here="$(cd "$(dirname "$0")" && pwd)"
export LC_ALL=C.UTF-8
dash=$'\xe2\x80\x94'
source "$here/wine_session.sh"
settings="$work/wine/drive_c/users/$(id -un)/AppData/Roaming/marledit/marledit.conf"

# start_marledit ARG...: marledit.exe in the current folder; waits for its window (sets wid)
# and puts the pointer in it, where the keys go without a window manager.
start_marledit() {
  wine "$marledit" "$@" </dev/null >"$work/editor.out" 2>&1 &
  editor_pid=$!
  wait_for_window 60 "$editor_pid" || fail "no marledit window"
  [ -n "$wid" ] || fail "marledit.exe ended before its window showed"
  read -r left top width height <<<"$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF}
    /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')"
  xdotool mousemove $((left + width / 2)) $((top + height / 2))
}
title() { xprop -id "$wid" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }
# shellcheck disable=SC2053  # the title against a pattern
titled() { [[ "$(title)" == $1 ]]; }
expect_title() { wait_until 10 "the title '$1'" titled "$1" || fail "$2: the title reads '$(title)'"; }
end_marledit() {
  xdotool key Escape
  stays_running 0.5 "$editor_pid" "it ended at Esc" || fail "$1: ended at Esc"
  xdotool key space
  wait_editor || fail "$1: the key after Esc did not end it"
  [ "$editor_status" -eq 0 ] || fail "$1: exit status $editor_status"
}

# The missing-game report from the Start menu.
mkdir "$work/empty" "$work/game"
(cd "$work/game" && wine "$mkgame" vandrel2.exe </dev/null >/dev/null 2>&1) || fail "mkgame.exe"
cp "$work/game/vandrel2.exe" "$work/original.exe"
cd "$work/empty"
start_marledit --desktop --aspect=square --scale=2
report_window="$wid"
[ "$width" -eq 640 ] && [ "$height" -eq 400 ] ||
  fail "the report shows in a ${width}x${height} window, not the program's 640x400"
wait_until 10 "the missing-game report" grep -q "File not found" "$work/editor.out" ||
  fail "no report"
hint="Drop vandrel2.exe or its folder on this window."
report_shown() {
  import -window root -depth 8 "$work/report.ppm" 2>/dev/null &&
    python3 "$here/e2e_check.py" "$work/report.ppm" "$left,$top,$width,$height" text - |
    grep -qxF "$hint"
}
wait_until 10 "the report's drop hint in the window" report_shown ||
  fail "the window does not show the report's hint"
python3 "$here/x_drop.py" "$wid" $((left + width / 2)) $((top + height / 2)) "$work/game" ||
  fail "the drop was refused"
expect_title "vandrel2.exe*" "the drop"
[ "$(xdotool search --onlyvisible --name '^(.* )?marledit$' | head -1)" = "$report_window" ] ||
  fail "the editor is not in the report's window"
end_marledit "after the drop"
grep -qxF "dir = Z:${work//\//\\}\\game" "$settings" ||
  fail "the dropped folder is not remembered: $(cat "$settings")"
rm "$settings"

# A game folder longer than MAX_PATH: a click at picture pixel 50,40 sets column 150 to 159,
# and F2 saves the copy in that folder.
long="$work"
while [ "${#long}" -le 300 ]; do long+="/$(printf 'long%.0s' {1..15})"; done
mkdir -p "$long"
cp "$work/original.exe" "$long/vandrel2.exe"
start_marledit --aspect=square --scale=2 "--dir=Z:${long//\//\\}"
xdotool mousemove $((left + 101)) $((top + 81)) click 1
expect_title "\\*vandrel2.exe $dash column 150, height 159, pointer 159 $dash marledit" "the click"
xdotool key F2
xdotool type --delay 40 far
xdotool key Return
wait_file 10 "$long/far.exe" || fail "no copy in the long folder"
python3 - "$long/far.exe" "$work/original.exe" <<'PY' || fail "the copy in the long folder"
import sys
saved, original = (open(p, "rb").read() for p in sys.argv[1:3])
want = bytearray(original)
want[42563 + 150] = 159
sys.exit(0 if saved == bytes(want) else "the copy does not hold the click's height")
PY
expect_title "far.exe $dash*" "the save"
end_marledit "in the long folder"

# F2, a name and Enter typed at once after the last save, a hundred times.
cd "$work/game"
start_marledit --aspect=square --scale=2
for i in $(seq 1 100); do
  # shellcheck disable=SC2046  # one key a character
  xdotool key --delay 0 F2 $(grep -o . <<<"at$i") Return
  wait_file 10 "at$i.exe" || fail "save $i: the keys typed at once after F2 did not make at$i.exe"
  expect_title "at$i.exe $dash*" "save $i"
done
end_marledit "after the saves"
echo "marledit.exe report, long folder and saves: passed"
