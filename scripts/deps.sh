#!/usr/bin/env bash
# Installs what marledit needs, where it is missing: to build and run it, or with --test
# also what the tests need (the page's build and its browser test among them).
#   deps.sh [--test]
set -euo pipefail
packages=(build-essential cmake pkg-config libsdl2-dev libx11-dev libpng-dev)
if [ "${1:-}" = "--test" ]; then
  packages+=(libgtest-dev libbenchmark-dev xvfb xauth x11-utils xdotool openbox imagemagick python3
             desktop-file-utils appstream man-db file dpkg-dev lintian
             emscripten node-acorn googletest chromium
             g++-mingw-w64-x86-64-posix wine64 unzip clang-16 libclang-rt-16-dev)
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
