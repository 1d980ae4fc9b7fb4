#!/usr/bin/env bash
# Installs what marledit needs to build, run and test, where it is missing.
#   deps.sh [test]   with `test`, also what the page's build and its browser test need
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
packages=(build-essential cmake pkg-config libsdl2-dev libgtest-dev libbenchmark-dev
          xvfb xauth x11-utils xdotool imagemagick python3)
if [ "${1:-}" = test ]; then
  packages+=(emscripten node-acorn googletest chromium)
  command -v npm >/dev/null || packages+=(npm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# puppeteer-core as the lockfile gives it; it drives Debian's Chromium and downloads no browser.
if [ "${1:-}" = test ] && [ ! -d "$root/tests/web/node_modules/puppeteer-core" ]; then
  (cd "$root/tests/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
