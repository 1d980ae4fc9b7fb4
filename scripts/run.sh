#!/usr/bin/env bash
# Sets up, builds and starts marledit in a demo folder with a sample game file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake --preset app -S "$root" >/dev/null
cmake --build "$root/build/app" -j "$(nproc)"
cmake --install "$root/build/app" --prefix "$root/build/install" >/dev/null
demo="$root/build/demo"
mkdir -p "$demo"
[ -f "$demo/vandrel2.exe" ] || (cd "$demo" && "$root/build/install/bin/marledit-sample")
echo "Starting marledit in $demo"
cd "$demo"
exec "$root/build/install/bin/marledit" "$@"
