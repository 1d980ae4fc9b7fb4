# Sourced by the scripts that run marledit in an X server of their own. Gives them:
#   work           a temporary folder, removed at the end with the X server and the editor
#   start_xvfb LOG [WxHxD]  starts Xvfb (1280x1024x24 unless given) on a free display and
#                  exports DISPLAY
#   start_window_manager   starts openbox on that display and waits until it manages it
#   wait_window    waits up to 10 s for marledit's window to be mapped; sets wid
#   start_editor PROGRAM OUT [ARG...]   starts PROGRAM (stdin /dev/null, output to OUT)
#   wait_editor    waits up to 10 s for the editor to end; sets editor_status
# and the waits of wait.sh beside it.
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
work="$(mktemp -d)"
xvfb_pid=""
editor_pid=""
wm_pid=""

end_session() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap end_session EXIT

start_xvfb() {
  local number_file="$work/display-number"
  # -noreset: the server would otherwise start over each time its last client leaves,
  # turning away for a moment whatever connects next.
  Xvfb -displayfd 3 -screen 0 "${2:-1280x1024x24}" -nolisten tcp -noreset 3>"$number_file" >"$1" 2>&1 &
  xvfb_pid=$!
  wait_until 10 "Xvfb to give its display number" test -s "$number_file" || return 1
  DISPLAY=":$(head -n 1 "$number_file")"
  export DISPLAY
  wait_until 10 "the X server on $DISPLAY" xdotool getdisplaygeometry >/dev/null 2>&1
}

start_window_manager() {
  openbox --config-file /dev/null >"$work/wm.log" 2>&1 &
  wm_pid=$!
  wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; }
  wait_until 10 "the window manager" wm_ready
}

# The window that is on the screen, not one made and given up on the way there.
wait_window() { wait_for_window 10 "$editor_pid"; }

start_editor() {
  "$1" "${@:3}" </dev/null >"$2" 2>&1 &
  editor_pid=$!
}

wait_editor() {
  wait_end 10 "$editor_pid" || return 1
  editor_status="$end_status"
  editor_pid=""
}
