#!/usr/bin/env bash
# End-to-end: how marledit finds the game when started from a desktop, in a real X server
# of 1280x720 under a window manager: a folder or the game file named on the command line
# (as the desktop entry's %f hands it over), dir = ~/x in the settings file, and a drop of
# the folder or the game file onto the missing-game report each start in that folder, seen
# in the title, which names the game file as that folder spells it. The default window fits
# the screen with its frame.
#   e2e_start.sh MARLEDIT MKGAME
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh" "$@"

start_x wm 1280x720x24

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$work/a" "$work/b" "$HOME/x" "$XDG_CONFIG_HOME/marledit" "$work/elsewhere"
"$mkgame" "$work/a/VANDREL2.EXE"
"$mkgame" "$work/b/vandrel2.EXE"
"$mkgame" "$HOME/x/Vandrel2.exe"
"$mkgame" "$work/elsewhere/vandrel2.exe"  # where it is started: never the one opened
cd "$work/elsewhere"

# fits WHAT: the window with the frame the window manager gave it lies on the 1280x720
# screen, and is the 640x480 window of two steps (three, 960x720, leave no room for a frame).
fits_now() {
  geometry="$(on_screen)"
  frame="$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/^.* = //p' | tr -d ,)"
  read -r x y w h <<<"$geometry"
  read -r left right top bottom <<<"${frame:-0 0 0 0}"
  [ "$w" -eq 640 ] && [ "$h" -eq 480 ] && [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] &&
    [ $((x + w + right)) -le 1280 ] && [ $((y + h + bottom)) -le 720 ] && [ "$top" -gt 0 ]
}
fits() {
  local geometry="" frame=""
  wait_until 5 "the window to fit 1280x720 with its frame" fits_now ||
    fail "$1: the window $geometry with the frame $frame does not fit 1280x720 as 640x480"
}

# end_editor WHAT: Esc and a key end the editor, with status 0.
end_editor() {
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
  wait_focus 5 "$wid" || fail "$1: no focus on the window"
  xdotool key Escape
  xdotool key space
  wait_editor
  [ "$editor_status" -eq 0 ] || fail "$1: status $editor_status"
}

# run_case WHAT TITLE-FILE ARGS...: starts marledit, checks the title and ends it.
run_case() {
  local what="$1" file="$2"
  shift 2
  start_editor "$marledit" "$work/editor.out" "$@"
  wait_window || fail "$what: no marledit window"
  xdotool mousemove 0 0
  expect_title "$file $dash marledit" "$what"
  fits "$what"
  end_editor "$what"
}

run_case "marledit DIR" VANDREL2.EXE --desktop "$work/a"
run_case "marledit DIR/VANDREL2.EXE" vandrel2.EXE --desktop "$work/b/vandrel2.EXE"
printf '# mine\ndir = ~/x\n' >"$XDG_CONFIG_HOME/marledit/marledit.conf"
run_case "dir = ~/x" Vandrel2.exe --desktop

# drop_case WHAT PATH TITLE-FILE: marledit started from the menu in a folder without the
# game shows the report, with the drop hint last, in its window; PATH dropped onto it starts
# the editor there, in the same window.
mkdir "$work/empty"
drop_case() {
  local what="$1" path="$2" file="$3"
  cd "$work/empty"
  start_editor "$marledit" "$work/editor.out" --desktop
  cd "$work/elsewhere"
  wait_window || fail "$what: no window for the report"
  wait_until 5 "the missing-game report" grep -q "File not found" "$work/editor.out" ||
    fail "$what: no report"
  fits "$what"  # the window's last size: the drop lands in its middle
  read -r x y w h <<<"$(on_screen)"
  local report_window="$wid"
  python3 "$here/x_drop.py" "$wid" $((x + w / 2)) $((y + h / 2)) "$path" || fail "$what: the drop"
  expect_title "$file $dash marledit" "$what"
  [ "$(xdotool search --onlyvisible --name '^(.* )?marledit$' | head -1)" = "$report_window" ] ||
    fail "$what: not the report's window"
  end_editor "$what"
}
printf '# mine\r\naspect = 4:3\n' >"$XDG_CONFIG_HOME/marledit/marledit.conf"
drop_case "a folder dropped" "$work/a" VANDREL2.EXE
[ "$(cat "$XDG_CONFIG_HOME/marledit/marledit.conf")" = "$(printf '# mine\r\naspect = 4:3\ndir = %s' "$work/a")" ] ||
  fail "the dropped folder is not remembered: $(cat -A "$XDG_CONFIG_HOME/marledit/marledit.conf")"
printf 'dir = %s\n' "$work/empty" >"$XDG_CONFIG_HOME/marledit/marledit.conf"
drop_case "the game file dropped" "$work/b/vandrel2.EXE" vandrel2.EXE
[ "$(cat "$XDG_CONFIG_HOME/marledit/marledit.conf")" = "dir = $work/b" ] ||
  fail "the dropped game's folder is not remembered: $(cat "$XDG_CONFIG_HOME/marledit/marledit.conf")"

conf="$XDG_CONFIG_HOME/marledit/marledit.conf"
# lit: the window shows a screen (its text is drawn lit on black).
lit() {
  local brightest
  brightest="$(import -window "$wid" -format '%[fx:maxima]' info: 2>/dev/null)"
  [ -n "$brightest" ] && [ "$brightest" != 0 ]
}
drop_onto() {
  read -r x y w h <<<"$(on_screen)"
  python3 "$here/x_drop.py" "$wid" $((x + w / 2)) $((y + h / 2)) "$2" || fail "$1: the drop"
}

# messages_drop_case WHAT SETTINGS PATH TITLE-FILE REMEMBERED: marledit started from the menu
# in a folder without the game, with SETTINGS that give the start something to say, shows
# it in its window; PATH dropped onto that screen starts the editor there, as on the
# missing-game report, and the settings file then reads REMEMBERED.
messages_drop_case() {
  local what="$1" settings="$2" path="$3" file="$4" remembered="$5"
  printf '%s' "$settings" >"$conf"
  cd "$work/empty"
  start_editor "$marledit" "$work/editor.out" --desktop
  cd "$work/elsewhere"
  wait_window || fail "$what: no window for the messages"
  wait_until 5 "the start's messages in the window" lit || fail "$what: the window shows nothing"
  grep -q "File not found" "$work/editor.out" && fail "$what: the report came before the drop"
  drop_onto "$what" "$path"
  expect_title "$file $dash marledit" "$what"
  end_editor "$what"
  [ "$(cat "$conf")" = "$remembered" ] || fail "$what: the settings read $(cat -A "$conf")"
}
messages_drop_case "a drop on a setting's message" $'colour = red\n' "$work/a" VANDREL2.EXE \
  "$(printf 'colour = red\ndir = %s' "$work/a")"
messages_drop_case "a drop on 'cannot change to'" "dir = $work/gone"$'\n' "$work/b/vandrel2.EXE" \
  vandrel2.EXE "dir = $work/b"

# A folder whose name holds line ends, dropped onto the missing-game report: the editor starts
# there once a line in the window has said that the folder is not remembered, and the
# settings stay as they were.
odd="$work/x"$'\n''scale = 1'$'\n''fullscreen = yes'
mkdir "$odd"
"$mkgame" "$odd/vandrel2.exe"
printf '# mine\n' >"$conf"
cd "$work/empty"
start_editor "$marledit" "$work/editor.out" --desktop
cd "$work/elsewhere"
wait_window || fail "line ends: no window for the report"
wait_until 5 "the missing-game report" grep -q "File not found" "$work/editor.out" ||
  fail "line ends: no report"
drop_onto "line ends" "$odd"
said="marledit: the folder's name holds a control character: the folder is not remembered"
wait_until 5 "the line that the folder is not remembered" grep -qxF "$said" "$work/editor.out" ||
  fail "line ends: no line says the folder is not remembered"
wait_until 5 "the line in the window" lit || fail "line ends: the window shows nothing"
titled "vandrel2.exe $dash marledit" && fail "line ends: the editor started before a key"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
xdotool key space
expect_title "vandrel2.exe $dash marledit" "line ends"
end_editor "line ends"
[ "$(cat "$conf")" = "# mine" ] || fail "line ends: the settings read $(cat -A "$conf")"
echo "PASS"
