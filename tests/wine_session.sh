# Sourced by the end-to-end scripts of marledit.exe in wine, once they have set wine_run and
# loader: the X session of x_session.sh, an X server of its own, and a wine prefix under $work
# with one wine server for all the programs the script runs (wine's desktop takes the
# display), ended with the session. Gives them besides:
#   fail MESSAGE...    says what failed, then what the editor wrote, and ends the script
#   wine PROGRAM ARG...  runs a Windows program in the prefix
#   window_named       whether a marledit window is there; sets wid to it
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
end_wine() { WINEPREFIX="$work/wine" "$(dirname "$loader")/wineserver" -k 2>/dev/null || true; }
trap 'end_wine; end_session' EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$work/editor.out" ] && cat "$work/editor.out" >&2; exit 1; }
wine() { "$wine_run" "$loader" "$work/wine" "$@"; }
window_named() { wid="$(xdotool search --name '^(.* )?marledit$' 2>/dev/null | head -1 || true)"; [ -n "$wid" ]; }

start_xvfb "$work/xvfb.log" || fail "Xvfb did not start"
"$(dirname "$wine_run")/wine_server.sh" start "$loader" "$work/wine" || fail "no wine server"
