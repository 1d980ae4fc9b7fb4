#!/usr/bin/env bash
# Runs a Windows program in wine: wine_run.sh LOADER PREFIX PROGRAM [ARG...]
# PREFIX is a wine prefix of the build's own, made on first use, so no run touches ~/.wine.
set -euo pipefail
loader="$1"
prefix="$(realpath -m "$2")"  # wine wants an absolute path
shift 2
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -e "$prefix/.ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -e "$prefix/.ready" ]; then
    rm -rf "$prefix"
    "$loader" wineboot -i >/dev/null 2>&1 </dev/null
    touch "$prefix/.ready"
  fi
  exec 9>&-
fi
exec "$loader" "$@"
