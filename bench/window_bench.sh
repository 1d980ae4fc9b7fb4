#!/usr/bin/env bash
# The window figures of marledit against a bare SDL2 program (bench/sdl_peer.cpp), both in
# an X server of their own (Xvfb, 1280x1024: scale 4, square pixels).
#   bench/window_bench.sh [--smoke] [BUILD]     (default: build/release)
# Exits non-zero when a goal is missed or nothing was measured; see window_bench.py for what
# is measured, and what --smoke leaves out.
set -euo pipefail
smoke=()
[ "${1:-}" = --smoke ] && smoke=(--smoke) && shift
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$root/build/release}")"
source "$root/tests/x_session.sh"
start_xvfb "$work/xvfb.log" || { echo "Xvfb did not start" >&2; exit 1; }
mkdir "$work/game"
(cd "$work/game" && "$build/mkgame" vandrel2.exe)
python3 "$root/bench/window_bench.py" "${smoke[@]}" "$build/marledit" "$build/bench/sdl_peer" "$work/game"
