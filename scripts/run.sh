#!/usr/bin/env bash
# Sets up, builds and starts marledit in a demo folder with a sample game file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake --preset release -S "$root" >/dev/null
cmake --build "$root/build/release" -j "$(nproc)"
cmake --install "$root/build/release" --prefix "$root/build/install" >/dev/null
demo="$root/build/demo"
mkdir -p "$demo"
[ -f "$demo/vandrel2.exe" ] || "$root/build/release/mkgame" "$demo/vandrel2.exe"
cd "$demo"
exec "$root/build/install/bin/marledit"
