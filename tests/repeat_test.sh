#!/usr/bin/env bash
# tests/repeat.sh on a ctest folder of its own: a steady test passes every run, a test that
# fails every other run is counted so and its failed runs' output kept, a label picks its
# tests alone, a skipped run is no pass, and a name that matches nothing is an error.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# flaky.sh fails on its 2nd, 4th, ... run; skips.sh always asks to be skipped.
cat >"$work/flaky.sh" <<'SH'
#!/bin/sh
n=$(($(cat "$0.count" 2>/dev/null || echo 0) + 1))
echo "$n" >"$0.count"
echo "run $n of flaky"
[ $((n % 2)) -eq 1 ]
SH
printf '#!/bin/sh\nexit 77\n' >"$work/skips.sh"
chmod +x "$work/flaky.sh" "$work/skips.sh"
cat >"$work/CTestTestfile.cmake" <<CMAKE
add_test(steady "true")
add_test(flaky "$work/flaky.sh")
add_test(steady.too "true")
add_test(skips "$work/skips.sh")
set_tests_properties(skips PROPERTIES SKIP_RETURN_CODE 77)
add_test(other "false")
set_tests_properties(steady flaky PROPERTIES LABELS "end_to_end")
CMAKE

# repeat CASE STATUS ARGS...: runs repeat.sh on the folder; sets out; the status must be STATUS.
repeat() {
  local what="$1" want="$2" status=0
  shift 2
  out="$("$here/repeat.sh" -B "$work" "$@" 2>&1)" || status=$?
  [ "$status" -eq "$want" ] || fail "$what: status $status, not $want: $out"
}
has() { grep -qFx -- "$2" <<<"$out" || fail "$1: no line '$2' in: $out"; }

repeat "steady" 0 steady 3
has "steady" "steady: 3 of 3 passed"
grep -q "^steady.too" <<<"$out" && fail "steady: the name matched steady.too too"
grep -q "^load average before: [0-9.]* [0-9.]* [0-9.]*$" <<<"$out" || fail "no load before: $out"
grep -q "^load average after: [0-9.]* [0-9.]* [0-9.]*$" <<<"$out" || fail "no load after: $out"

repeat "flaky" 1 flaky 4
has "flaky" "flaky: 2 of 4 passed, runs 2 4 failed (logs in $work/repeat)"
grep -q "run 2 of flaky" "$work/repeat/flaky.2.log" || fail "flaky: run 2's output not kept"
[ ! -e "$work/repeat/flaky.1.log" ] || fail "flaky: a passed run's output kept"

rm -f "$work/flaky.sh.count"
repeat "label" 1 -L end_to_end 2
has "label" "steady: 2 of 2 passed"
has "label" "flaky: 1 of 2 passed, runs 2 failed (logs in $work/repeat)"
grep -q "^other\|^steady.too\|^skips" <<<"$out" && fail "label: ran a test without the label: $out"

repeat "skipped" 1 skips 2
has "skipped" "skips: 0 of 2 passed, runs 1 2 skipped (logs in $work/repeat)"

repeat "no such test" 2 nosuch 2
grep -q "no test nosuch" <<<"$out" || fail "no such test: said $out"
repeat "no count" 2 steady
repeat "a count of 0" 2 steady 0

[ "$failures" -eq 0 ] && echo "repeat: passed"
exit $((failures > 0))
