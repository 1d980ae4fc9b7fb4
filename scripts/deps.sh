#!/usr/bin/env bash
# Installs what marledit needs to build, run and test, where it is missing.
set -euo pipefail
packages=(build-essential cmake pkg-config libsdl2-dev libgtest-dev libbenchmark-dev
          xvfb xauth x11-utils xdotool imagemagick python3
          g++-mingw-w64-x86-64-posix wine64)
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
