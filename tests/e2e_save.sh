#!/usr/bin/env bash
# End-to-end: the save of marledit in a real X server while its command interpreter hangs
# and keeps talking: the window shows the output as it comes. A signal or the loss of the
# display ends the program at once, the interpreter and what it started with it; Ctrl-Break
# stops the interpreter alone: its words stay until a key, and the editor goes on. The
# interpreter never ends by itself, so a program that waited for it would not end at all.
#   e2e_save.sh MARLEDIT MKGAME break|sigterm|lost-display
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh" "$@"
how="$3"
# Whether a process has ended (a zombie has).
ended() {
  kill -0 "$1" 2>/dev/null || return 0
  [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = Z ]
}
gone() { wait_until 10 "the interpreter's job $1 to end" ended "$1"; }

start_x
make_game
cat >"$work/talker.sh" <<SCRIPT
#!/bin/sh
sleep 1000 &
echo \$! > "$work/job.pid"
i=0
while :; do i=\$((i + 1)); echo "line \$i"; sleep 0.1; done
SCRIPT
chmod +x "$work/talker.sh"
export COMSPEC="$work/talker.sh"
start_editor "$marledit" "$work/editor.out"

wait_window || fail "no marledit window"
wait_focus 5 "$wid" || fail "no focus on the window"
xdotool key F2
xdotool type --delay 20 talk
xdotool key Return
wait_file 10 "$work/job.pid" test -s "$work/job.pid" || fail "the interpreter did not start"
job="$(cat "$work/job.pid")"

# The output scrolls by in the window while the interpreter runs.
import -window root -depth 8 "$work/a.ppm"
changed() { ! cmp -s "$work/a.ppm" "$work/b.ppm"; }
wait_picture 5 "the window to change while the interpreter runs" "$work/b.ppm" changed ||
  fail "the window did not change while the interpreter ran"

case "$how" in
  break)
    xdotool key ctrl+Pause
    gone "$job" || fail "the interpreter's job outlived Ctrl-Break"
    # Once it has stopped, its words stand still on the screen until a key.
    wait_picture 10 "the interpreter's words to stand still" "$work/c.ppm" \
      picture_settled "$work/c.ppm" || fail "the output still changes after Ctrl-Break"
    kill -0 "$editor_pid" 2>/dev/null || fail "Ctrl-Break ended the editor"
    xdotool key space
    view_back() { ! cmp -s "$work/c.ppm" "$work/d.ppm"; }
    wait_picture 10 "the view after the key" "$work/d.ppm" view_back ||
      fail "a key did not bring the view back"
    kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended after the key"
    xdotool key Escape
    stays_running 0.3 "$editor_pid" "it ended before the key after Esc" || fail "ended at Esc"
    xdotool key q
    expected=0
    ;;
  sigterm) kill -TERM "$editor_pid"; expected=143 ;;
  lost-display) kill "$xvfb_pid"; xvfb_pid=""; expected=any ;;
  *) fail "unknown way to end: $how" ;;
esac
wait_editor || fail "the program did not end after $how"
[ "$expected" = any ] || [ "$editor_status" -eq "$expected" ] ||
  fail "exit status $editor_status after $how"
gone "$job" || fail "the interpreter's job outlived the program"
[ ! -e talk.exe ] || fail "a file was saved"
echo "desktop save end-to-end ($how): 1 passed, 0 failed"
