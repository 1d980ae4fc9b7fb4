#!/usr/bin/env bash
# End-to-end: a drag in steps of 6 pixels through the real window. With --strokes=joined
# every column between two samples is set on the segment between them (the row rounded half
# up); by default only the sampled columns change. Checked in the copy F2 saves.
#   e2e_strokes.sh MARLEDIT MKGAME
set -euo pipefail
source "$(dirname "$0")/e2e_session.sh" "$@"

start_x
make_game

# The drag: pixel columns 40, 46, ... 94 of the view (terrain columns 140 to 194), the row
# going up and down so that the segments have slopes of both signs and halves to round.
points="40,100 46,103 52,90 58,90 64,131 70,60 76,61 82,178 88,0 94,37"

# drag_and_save NAME ARGS...: starts marledit, drags through the points, saves as NAME.
drag_and_save() {
  local name="$1"
  shift
  start_editor "$marledit" "$work/editor.out" --aspect=square --scale=2 "$@"
  wait_window || fail "$name: no marledit window"
  wait_focus 5 "$wid" || fail "$name: no focus on the window"
  local first=1 x y
  for point in $points; do
    x="${point%,*}"; y="${point#*,}"
    xdotool mousemove --window "$wid" $((x * 2 + 1)) $((y * 2 + 1))
    if [ "$first" = 1 ]; then xdotool mousedown 1; first=0; fi
    # Each sample taken before the next move: the title shows the column under the pointer.
    wait_until 3 "the title at column $((100 + x)), height $((199 - y))" title_matches \
      "*column $((100 + x)), height $((199 - y)), pointer $((199 - y)) *" || fail "$name: the sample at $x,$y"
  done
  xdotool mouseup 1
  xdotool key F2
  xdotool type "$name"
  xdotool key Return
  # Saved: the title names the copy.
  wait_until 10 "the title naming $name.exe" title_matches "$name.exe $dash*" || fail "$name: not saved"
  [ -s "$name.exe" ] || fail "$name: no copy saved"
  xdotool key Escape
  xdotool key space
  wait_editor
  [ "$editor_status" -eq 0 ] || fail "$name: status $editor_status"
}

drag_and_save joined --strokes=joined
drag_and_save points

python3 - "$points" <<'PY' || fail "the saved terrain is not as the rule says"
import sys
points = [tuple(map(int, p.split(','))) for p in sys.argv[1].split()]
start = open('vandrel2.exe', 'rb').read()[42563:45563]
def block(name):
    return open(name, 'rb').read()[42563:45563]
def row(x1, y1, x2, y2, x):
    n, d = y1 * (x2 - x1) + (y2 - y1) * (x - x1), x2 - x1
    return (2 * n + d) // (2 * d)  # exact, then half up; d > 0 here
joined, sampled = list(start), list(start)
for (x, y) in points:
    sampled[100 + x] = joined[100 + x] = 199 - y
for (x1, y1), (x2, y2) in zip(points, points[1:]):
    for x in range(x1 + 1, x2):
        joined[100 + x] = 199 - row(x1, y1, x2, y2, x)
bad = False
for name, want in (('joined.exe', joined), ('points.exe', sampled)):
    got = list(block(name))
    wrong = [c for c in range(3000) if got[c] != want[c]]
    if wrong:
        bad = True
        print(f'{name}: columns {wrong[:10]} are {[got[c] for c in wrong[:10]]}, '
              f'not {[want[c] for c in wrong[:10]]}', file=sys.stderr)
sys.exit(1 if bad else 0)
PY
echo "PASS"
