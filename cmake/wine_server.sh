#!/usr/bin/env bash
# One wine server for a prefix while a set of programs runs in it:
#   wine_server.sh start|stop LOADER PREFIX
# A wine server ends soon after the last program of its prefix (Debian's at once: its wineserver
# passes -p0): it closes its socket, gives wine's own services two seconds and ends them. A
# program that starts meanwhile is turned away and retries until the next server is up; one
# that runs when its server goes ends at once, with status 0 and nothing said. The server
# started here stays (-p) until stop ends it, and every program of the set finds it.
# start makes the prefix (as wine_run.sh does), ends a server still running for it and starts
# the one that stays, then runs a program to show that it answers. stop ends it, and fails if
# it had ended already: the programs after that ran without it.
set -euo pipefail
action="$1"
loader="$2"
prefix="$(realpath -m "$3")"
here="$(cd "$(dirname "$0")" && pwd)"
wineserver="$(dirname "$loader")/wineserver"
export WINEPREFIX="$prefix"
fail() { echo "wine_server.sh: $*" >&2; exit 1; }
case "$action" in
  start)
    "$here/wine_run.sh" "$loader" "$prefix"
    "$wineserver" -k 2>/dev/null || true
    # The server and wine's services outlive this script: they keep none of its streams, which
    # whatever runs it (ctest) would wait on.
    "$wineserver" -p </dev/null >/dev/null 2>&1 || fail "no wine server started for $prefix (status $?)"
    answer="$(mktemp)"
    trap 'rm -f "$answer"' EXIT
    "$here/wine_run.sh" "$loader" "$prefix" cmd /c exit </dev/null >"$answer" 2>&1 ||
      fail "the wine server of $prefix does not answer: $(cat "$answer")"
    ;;
  stop)
    "$wineserver" -k || fail "the wine server of $prefix had ended before the programs did"
    ;;
  *) fail "usage: wine_server.sh start|stop LOADER PREFIX" ;;
esac
