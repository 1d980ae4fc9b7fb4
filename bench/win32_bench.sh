#!/usr/bin/env bash
# The Windows build's window figures in wine against a bare Win32 program
# (bench/win32_peer.cpp), both in one X server of their own (Xvfb, 1280x1024) and one wine
# prefix made for the run.
#   bench/win32_bench.sh [--smoke] [BUILD]     (default: build/windows)
# Exits non-zero when a goal is missed or nothing was measured; see win32_bench.py for what
# is measured, and what --smoke leaves out.
set -euo pipefail
smoke=()
[ "${1:-}" = --smoke ] && smoke=(--smoke) && shift
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$root/build/windows}")"
loader="$(sed -n 's/^MARLEDIT_WINE:FILEPATH=//p' "$build/CMakeCache.txt")"
[ -x "$loader" ] || { echo "no wine in $build/CMakeCache.txt" >&2; exit 1; }
source "$root/tests/x_session.sh"
end_wine() { WINEPREFIX="$work/wine" "$(dirname "$loader")/wineserver" -k 2>/dev/null || true; }
trap 'end_wine; end_session' EXIT
start_xvfb "$work/xvfb.log" || { echo "Xvfb did not start" >&2; exit 1; }
mkdir "$work/game"
wine_run=("$root/cmake/wine_run.sh" "$loader" "$work/wine")
(cd "$work/game" && "${wine_run[@]}" "$build/mkgame.exe" vandrel2.exe </dev/null >/dev/null 2>&1)
python3 "$root/bench/win32_bench.py" "${smoke[@]}" "$work/wine" "$build/marledit.exe" "$build/bench/win32_peer.exe" \
  "$work/game" "${wine_run[@]}"
