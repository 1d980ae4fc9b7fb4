# Sourced by the scripts that run marledit in an X server of their own. Gives them:
#   work           a temporary folder, removed at the end with the X server and the editor
#   start_xvfb LOG [WxHxD]  starts Xvfb (1280x1024x24 unless given) on a free display and
#                  exports DISPLAY
#   wait_window    waits up to 10 s for marledit's window to be mapped; sets wid
#   start_editor PROGRAM OUT [ARG...]   starts PROGRAM (stdin /dev/null, output to OUT)
#   wait_editor    waits up to 10 s for the editor to end; sets editor_status
work="$(mktemp -d)"
xvfb_pid=""
editor_pid=""

end_session() {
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
  for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.1; done
  DISPLAY=":$(head -n 1 "$number_file")"
  export DISPLAY
  for _ in $(seq 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# The window that is on the screen, not one made and given up on the way there.
wait_window() {
  wid=""
  for _ in $(seq 100); do
    [ -n "$editor_pid" ] && ! kill -0 "$editor_pid" 2>/dev/null && return 1
    wid="$(xdotool search --onlyvisible --name '^(.* )?marledit$' 2>/dev/null | head -1 || true)"
    [ -n "$wid" ] && return 0
    sleep 0.1
  done
  return 1
}

start_editor() {
  "$1" "${@:3}" </dev/null >"$2" 2>&1 &
  editor_pid=$!
}

wait_editor() {
  editor_status=0
  for _ in $(seq 100); do kill -0 "$editor_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$editor_pid" || editor_status=$?
  editor_pid=""
}
