#!/usr/bin/env bash
# The page's figures in headless Chromium against a bare canvas page (bench/canvas_peer.html),
# both in one browser, driven over its DevTools pipe.
#   bench/page_bench.sh [--smoke] [BUILD]     (default: build/web; its mkgame.js runs in node)
# Exits non-zero when a goal is missed or nothing was measured; see page_bench.py for what is
# measured, and what --smoke leaves out.
set -euo pipefail
smoke=()
[ "${1:-}" = --smoke ] && smoke=(--smoke) && shift
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$root/build/web}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && "${NODE:-node}" "$build/mkgame.js" vandrel2.exe)
python3 "$root/bench/page_bench.py" "${smoke[@]}" "$build/site" "$root/bench/canvas_peer.html" "$work/vandrel2.exe"
