#!/usr/bin/env bash
# Runs tests of a build over and over, to show whether they are steady: each test N times in
# a row through ctest, then a line for each test with how many runs passed; the output of a
# failed run is kept in BUILD/repeat/NAME.RUN.log. The load average before and after says how
# busy the machine was meanwhile.
#   repeat.sh [-B BUILD] NAME N       the test NAME
#   repeat.sh [-B BUILD] -L LABEL N   each test labelled LABEL (end_to_end: the tests of the
#                                     window in an X server and in wine)
# BUILD is build/debug unless given. Status 1 when a run failed, 2 when nothing matched.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/../build/debug"
label=""
usage() {
  echo "usage: repeat.sh [-B BUILD] NAME N | [-B BUILD] -L LABEL N" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    -B) [ $# -ge 2 ] || usage; build="$2"; shift 2 ;;
    -L) [ $# -ge 2 ] || usage; label="$2"; shift 2 ;;
    -*) usage ;;
    *) break ;;
  esac
done
if [ -n "$label" ]; then
  [ $# -eq 1 ] || usage
  times="$1"
else
  [ $# -eq 2 ] || usage
  name="$1"
  times="$2"
fi
[[ "$times" =~ ^[1-9][0-9]*$ ]] || usage
[ -f "$build/CTestTestfile.cmake" ] || { echo "repeat.sh: no tests in $build" >&2; exit 2; }

# The tests' names as ctest lists them.
if [ -n "$label" ]; then
  mapfile -t names < <(ctest --test-dir "$build" -N -L "$label" |
    sed -n 's/^ *Test *#[0-9]*: \(.*\)$/\1/p')
else
  mapfile -t names < <(ctest --test-dir "$build" -N |
    sed -n 's/^ *Test *#[0-9]*: \(.*\)$/\1/p' | grep -Fx -- "$name" || true)
fi
[ ${#names[@]} -gt 0 ] || { echo "repeat.sh: no test ${name:-labelled $label} in $build" >&2; exit 2; }

logs="$build/repeat"
mkdir -p "$logs"
load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "load average before: $(load)"
failed_any=0
for test in "${names[@]}"; do
  passed=0
  failed=()
  skipped=()
  pattern="^$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$test")\$"
  for run in $(seq 1 "$times"); do
    log="$logs/$test.$run.log"
    if ! ctest --test-dir "$build" -R "$pattern" --output-on-failure >"$log" 2>&1; then
      failed+=("$run")
    elif grep -q "(Skipped)" "$log"; then
      skipped+=("$run")  # a run that did not try is no proof
    else
      passed=$((passed + 1))
      rm -f "$log"
    fi
  done
  line="$test: $passed of $times passed"
  [ ${#failed[@]} -eq 0 ] || line+=", runs ${failed[*]} failed"
  [ ${#skipped[@]} -eq 0 ] || line+=", runs ${skipped[*]} skipped"
  if [ "$passed" -ne "$times" ]; then
    failed_any=1
    line+=" (logs in $logs)"
  fi
  echo "$line"
done
echo "load average after: $(load)"
exit "$failed_any"
