#!/usr/bin/env bash
# The Win32 host in wine, in an X server of its own: host_check's window is found and sized at
# a whole-number scale, and the pointer states and keys it reports are the driver coordinates
# and BIOS codes the SDL host gives for the same input, letterboxed after a resize too.
#   win32_host_check.sh WINE_RUN LOADER HOST_CHECK_EXE
# It runs in a wine prefix of its own: wine's desktop process belongs to the prefix and keeps
# the display of the program that started it, and the unit tests run without one.
set -euo pipefail
wine_run="$1"
loader="$2"
host_check="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/x_session.sh"
end_wine() { WINEPREFIX="$work/wine" "$(dirname "$loader")/wineserver" -k 2>/dev/null || true; }
trap 'end_wine; end_session' EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$work/out" ] && cat "$work/out" >&2; exit 1; }

start_xvfb "$work/xvfb.log" || fail "Xvfb did not start"
# The prefix and one wine server for both starts of host_check (wine's desktop takes this display).
"$(dirname "$wine_run")/wine_server.sh" start "$loader" "$work/wine" || fail "no wine server"

# Starts host_check and waits for its window and for the first pointer state it reports: it
# then takes input.
window_named() { wid="$(xdotool search --name '^(.* )?marledit$' 2>/dev/null | head -1 || true)"; [ -n "$wid" ]; }
start_host_check() {
  "$wine_run" "$loader" "$work/wine" "$host_check" </dev/null >"$work/out" 2>"$work/err" &
  editor_pid=$!
  wait_until 60 "host_check's window" window_named || fail "no window"
  wait_until 10 "host_check's first report" grep -q '^pointer' "$work/out" || fail "no report"
}

start_host_check
eval "$(xdotool getwindowgeometry --shell "$wid")"
scale=$((WIDTH / 320))
[ "$scale" -ge 1 ] && [ "$WIDTH" -eq $((320 * scale)) ] && [ "$HEIGHT" -eq $((200 * scale)) ] ||
  fail "window ${WIDTH}x${HEIGHT} is not a whole-number scale of 320x200"

# A pointer step waits until host_check has reported one more line since the first move (a
# later move would replace a move the window has not taken yet). Keys wait in order: after
# them the reports of those that give a code (ctrl+Up and ctrl+space give none).
reported=0
step() {
  reported=$((reported + ${1:-1}))
  wait_until 10 "report $reported of host_check" reports "$reported" ||
    fail "host_check reported: $(cat "$work/out")"
}
reports() { [ "$(sed -n '/^pointer 0 200 50$/,$p' "$work/out" | wc -l)" -ge "$1" ]; }
# The middle of picture pixel (x, y) at the window's first size.
at() { xdotool mousemove --window "$wid" $(($1 * scale + scale / 2)) $(($2 * scale + scale / 2)); step; }
key() { xdotool key --window "$wid" "$1" 2>/dev/null; }

at 100 50
xdotool mousedown 1; step
at 110 60
xdotool mouseup 1; step
for k in F2 ctrl+Left alt+q a shift+2 Return ctrl+a Home KP_Home ctrl+Up ctrl+space ctrl+Pause \
         F12; do
  key "$k"
done
step 11
# 1000x800 holds the picture three times, 20 columns and 100 rows in from the edges.
xdotool windowsize "$wid" 1000 800
sized() { eval "$(xdotool getwindowgeometry --shell "$wid")"; [ "$WIDTH" -eq 1000 ] && [ "$HEIGHT" -eq 800 ]; }
wait_until 5 "the window at 1000x800" sized || fail "window ${WIDTH}x${HEIGHT}, not 1000x800"
xdotool mousemove --window "$wid" 50 130; step
xdotool mousemove --window "$wid" 17 99; step
key Escape
step
wait_editor
[ "$editor_status" -eq 0 ] || fail "exit status $editor_status after Esc"

expected="pointer 0 200 50
pointer 1 200 50
pointer 1 220 60
pointer 0 220 60
key 0 60
key 0 115
key 0 16
key 97 0
key 64 0
key 13 0
key 1 0
key 0 71
key 0 71
key 0 0
key 0 134
pointer 0 20 10
pointer 0 0 0
key 27 0"
# What came before the first move is where the pointer happened to be.
actual="$(sed -n '/^pointer 0 200 50$/,$p' "$work/out")"
[ "$actual" = "$expected" ] || fail "reports differ: $(diff <(echo "$expected") <(echo "$actual") || true)"

# The close button ends the program as Esc does, without a key.
start_host_check
python3 "$here/x_close.py" "$wid" || fail "could not ask the window to close"
wait_editor
[ "$editor_status" -eq 0 ] || fail "exit status $editor_status after closing the window"
if grep -q '^key' "$work/out"; then fail "closing the window gave a key"; fi
echo "host check passed"
