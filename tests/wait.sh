# shellcheck shell=bash
# Sourced by the end-to-end scripts: waits for a state, never for a fixed time. Each wait has
# a deadline; one that runs out says on standard error what it waited for and returns 1.
#   wait_until SECONDS WHAT COMMAND...   until COMMAND succeeds
#   wait_for_window SECONDS [PID [NAME]] until a window whose title matches NAME (marledit's,
#                                        which may lead with its status) is on the screen;
#                                        fails at once when PID has ended; sets wid
#   wait_focus SECONDS WINDOW            until WINDOW has the keyboard focus
#   wait_picture SECONDS WHAT SHOT CHECK...
#                                        takes screenshots into SHOT until CHECK... passes,
#                                        then once more with CHECK's messages shown
#   picture_settled SHOT                 (a CHECK) a second screenshot shows what SHOT shows: the
#                                        program has drawn all it was sent
#   wait_file SECONDS PATH [CHECK...]    until PATH exists (and CHECK... passes)
#   wait_end SECONDS PID                 until process PID has ended; sets end_status
#   stays_running SECONDS PID WHAT       fails if PID ends within SECONDS: for a step that must
#                                        not end the program, where there is no state to see

wait_poll=0.05  # how often a state is looked at

_wait_now_ms() {
  local now="${EPOCHREALTIME/[.,]/}"
  echo $((now / 1000))
}

# SECONDS (whole or with a fraction) from now, in milliseconds.
_wait_deadline() {
  local whole="${1%%.*}" fraction="${1#*.}"
  [ "$fraction" = "$1" ] && fraction=0
  fraction="${fraction}000"
  echo $(($(_wait_now_ms) + ${whole:-0} * 1000 + 10#${fraction:0:3}))
}

wait_until() {
  local seconds="$1" what="$2"
  shift 2
  local deadline
  deadline="$(_wait_deadline "$seconds")"
  until "$@"; do
    if [ "$(_wait_now_ms)" -ge "$deadline" ]; then
      echo "timed out after $seconds s waiting for $what" >&2
      return 1
    fi
    sleep "$wait_poll"
  done
}

_window_named() {
  local pid="$1" name="$2"
  if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
    echo "process $pid ended before its window showed" >&2
    wid=""
    return 0  # nothing more to wait for
  fi
  wid="$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -1 || true)"
  [ -n "$wid" ]
}

wait_for_window() {
  local seconds="$1" pid="${2:-}" name="${3:-(.* )?marledit}"
  wait_until "$seconds" "the window \"$name\"" _window_named "$pid" "$name" && [ -n "$wid" ]
}

_has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

wait_focus() {
  local seconds="$1" window="$2"
  xdotool windowfocus "$window" 2>/dev/null || true
  wait_until "$seconds" "the keyboard focus on window $window" _has_focus "$window"
}

_picture_shows() {
  local shot="$1"
  shift
  import -window root -depth 8 "$shot" 2>/dev/null && "$@" 2>/dev/null
}

wait_picture() {
  local seconds="$1" what="$2" shot="$3"
  shift 3
  wait_until "$seconds" "$what" _picture_shows "$shot" "$@" && return 0
  import -window root -depth 8 "$shot" && "$@"
  return 1
}

picture_settled() {
  import -window root -depth 8 "$1.again.ppm" 2>/dev/null && cmp -s "$1" "$1.again.ppm"
}

_file_ready() {
  local path="$1"
  shift
  [ -e "$path" ] && { [ $# -eq 0 ] || "$@" 2>/dev/null; }
}

wait_file() {
  local seconds="$1" path="$2"
  shift 2
  wait_until "$seconds" "the file $path${*:+ to pass $*}" _file_ready "$path" "$@"
}

_ended() { ! kill -0 "$1" 2>/dev/null; }

wait_end() {
  local seconds="$1" pid="$2"
  end_status=0
  wait_until "$seconds" "process $pid to end" _ended "$pid" || return 1
  wait "$pid" 2>/dev/null || end_status=$?
}

stays_running() {
  local seconds="$1" pid="$2" what="$3" deadline
  deadline="$(_wait_deadline "$seconds")"
  while [ "$(_wait_now_ms)" -lt "$deadline" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "process $pid ended: $what" >&2
      return 1
    fi
    sleep "$wait_poll"
  done
}
