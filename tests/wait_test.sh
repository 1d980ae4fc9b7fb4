#!/usr/bin/env bash
# tests/wait.sh on its own: each wait returns once its state holds, and one that runs out
# fails and names what it waited for.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/wait.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A state that comes: the wait returns once it holds.
(touch "$work/late") &
wait_file 5 "$work/late" || fail "wait_file missed a file that came"
wait_until 5 "a true command" true || fail "wait_until refused a state that holds"

# States that never come: each wait fails in about its deadline and says what it waited for.
while IFS='|' read -r what words; do
  start="$(_wait_now_ms)"
  # shellcheck disable=SC2086
  message="$( { eval "$words" >/dev/null; } 2>&1 )" && fail "$what: no failure"
  took=$(($(_wait_now_ms) - start))
  grep -q "timed out after 1 s waiting for $what" <<<"$message" || fail "$what: said '$message'"
  [ "$took" -ge 1000 ] || fail "$what: gave up after $took ms"
done <<'CASES'
the moon|wait_until 1 "the moon" false
the file /nonexistent/x|wait_file 1 /nonexistent/x
the file /|wait_file 1 / false
CASES

# A process's end, with its status; and stays_running, which fails when the process ends.
(exit 3) &
pid=$!
wait_end 5 "$pid" || fail "wait_end missed the end"
[ "${end_status:-}" = 3 ] || fail "end status ${end_status:-none}, not 3"
sleep 30 &
pid=$!
stays_running 0.2 "$pid" "the sleeper" || fail "stays_running refused a running process"
wait_end 1 "$pid" 2>/dev/null && fail "wait_end returned while the process ran"
kill "$pid"
(exit 0) &
pid=$!
stays_running 2 "$pid" "the short one" 2>/dev/null && fail "stays_running missed an end"

[ "$failures" -eq 0 ] || exit 1
echo "waits: passed"
