#!/usr/bin/env bash
# Installs what marledit needs, where it is missing: to build and run it, or with --test
# also what the tests need (the page's build and its browser test, the Windows build and its
# installer, the arm64 cross build against arm64 libraries beside the machine's own).
#   deps.sh [--test]
set -euo pipefail
packages=(build-essential cmake pkg-config libsdl2-dev libx11-dev libpng-dev)
foreign=()
if [ "${1:-}" = "--test" ]; then
  packages+=(libgtest-dev libbenchmark-dev xvfb xauth x11-utils xdotool xclip libxtst6 libxdamage1
             openbox imagemagick python3
             desktop-file-utils appstream clang-format-14 man-db file dpkg-dev lintian
             emscripten binaryen node-acorn terser googletest chromium
             g++-mingw-w64-x86-64-posix wine64 unzip nsis clang-16 libclang-rt-16-dev
             g++-aarch64-linux-gnu qemu-user)
  foreign=(libsdl2-dev:arm64 libx11-dev:arm64 libpng-dev:arm64)
fi
missing=()
for p in "${packages[@]}" "${foreign[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  # The arm64 libraries come from the same archive as the machine's: apt then brings the
  # machine's libraries they share to the same versions.
  if [ ${#foreign[@]} -gt 0 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $sudo dpkg --add-architecture arm64
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
