#!/usr/bin/env bash
# Measures the CPU that marledit uses while it sits idle in a window under Xvfb.
#   bench/idle_cpu.sh [--smoke] [MARLEDIT] [MKGAME]     (default: the release build)
# Goal: under 1% of one core over 5 idle seconds. --smoke: a third of a second; it fails when
# the editor does not start or does not last.
set -euo pipefail
seconds=5
[ "${1:-}" = --smoke ] && seconds=0.3 && shift
root="$(cd "$(dirname "$0")/.." && pwd)"
marledit="$(realpath "${1:-$root/build/release/marledit}")"
mkgame="$(realpath "${2:-$root/build/release/mkgame}")"
source "$root/tests/x_session.sh"
start_xvfb /dev/null || { echo "Xvfb did not start" >&2; exit 1; }
cd "$work"
"$mkgame" vandrel2.exe
start_editor "$marledit" /dev/null --aspect=square
wait_window || { echo "no marledit window" >&2; exit 1; }
[ "$seconds" = 5 ] && sleep 2  # start-up and the first picture
# CPU time of the process, all its threads, in nanoseconds: schedstat where the kernel has
# it, else the clock ticks of stat.
cpu_ns() {
  if [ -r "/proc/$editor_pid/schedstat" ]; then
    cat /proc/"$editor_pid"/task/*/schedstat | awk '{t += $1} END {printf "%.0f\n", t}'
  else
    awk -v hz="$(getconf CLK_TCK)" '{printf "%.0f\n", ($14 + $15) * 1e9 / hz}' "/proc/$editor_pid/stat"
  fi
}
before="$(cpu_ns)"
start="$(date +%s.%N)"
sleep "$seconds"
after="$(cpu_ns)"
kill -0 "$editor_pid" || { echo "marledit ended while it was measured" >&2; exit 1; }
end="$(date +%s.%N)"
awk -v t=$((after - before)) -v s="$start" -v e="$end" 'BEGIN {
  pct = 100 * t / 1e9 / (e - s)
  printf "marledit idle: %.3f%% of one core (%.1f ms of CPU in %.1f s; goal: under 1%%)\n", pct, t / 1e6, e - s
}'
