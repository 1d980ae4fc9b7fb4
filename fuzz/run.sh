#!/usr/bin/env bash
# Runs the fuzz targets of a build (the `fuzz` preset's, by default):
#   fuzz/run.sh [--build DIR] [--time SECONDS] [--jobs N] [NAME...]
# Without --time each target runs over its seed corpus and then the fixed number of new
# inputs its CMake line gives, with a fixed seed, so that a run is repeatable. With --time
# each runs that long, N at a time, keeping what it finds new under DIR/fuzz/work/NAME.
# A finding is written to DIR/fuzz/findings/NAME-* and fails the run. Each target's line
# says its runs and runs per second.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"
seconds=""
jobs=1
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --time) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    *) names+=("$1"); shift ;;
  esac
done
build="$(cd "$build" && pwd)"  # the targets change folder
manifest="$build/fuzz/targets.txt"
[ -f "$manifest" ] || { echo "fuzz/run.sh: no $manifest (cmake --preset fuzz first)" >&2; exit 2; }
mkdir -p "$build/fuzz/findings" "$build/fuzz/logs"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# run NAME PROGRAM CORPUS RUNS OPTIONS: one target, its summary on one line.
run() {
  local name="$1" program="$2" corpus="$3" runs="$4" options="$5"
  local log="$build/fuzz/logs/$name.log" work
  local -a limit
  if [ -n "$seconds" ]; then
    work="$build/fuzz/work/$name"
    limit=(-max_total_time="$seconds")
  else
    work="$scratch/$name"
    limit=(-runs="$runs")
  fi
  mkdir -p "$work"
  # shellcheck disable=SC2086  # the options are separate flags
  if "$program" -seed=1 "${limit[@]}" $options -print_final_stats=1 \
      -artifact_prefix="$build/fuzz/findings/$name-" "$work" "$corpus" >"$log" 2>&1; then
    local executed time_s
    executed="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    time_s="$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -1 | awk '{print $5}')"
    [ -n "$time_s" ] && [ "$time_s" -gt 0 ] || time_s=1
    echo "fuzz $name: ${executed:-?} runs in ${time_s} s, $(( ${executed:-0} / time_s )) runs/s"
  else
    echo "fuzz $name: FINDING (log: $log)"
    grep -E 'does not hold|ERROR|SUMMARY|Test unit written' "$log" | head -8 | sed 's/^/  /'
    return 1
  fi
}

status=0
pids=()
while IFS=$'\t' read -r name program corpus runs options; do
  if [ ${#names[@]} -gt 0 ] && ! printf '%s\n' "${names[@]}" | grep -qx "$name"; then continue; fi
  [ -d "$corpus" ] || { echo "fuzz $name: no seed corpus $corpus"; status=1; continue; }
  run "$name" "$program" "$corpus" "$runs" "$options" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done <"$manifest"
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
