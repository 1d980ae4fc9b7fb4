#!/usr/bin/env bash
# Runs a Windows program in wine: wine_run.sh LOADER PREFIX PROGRAM [ARG...]
# PREFIX is a wine prefix of the build's own, made on first use, so no run touches ~/.wine.
set -euo pipefail
loader="$1"
prefix="$(realpath -m "$2")"  # wine wants an absolute path
shift 2
export WINEPREFIX="$prefix"
# Wine keeps Windows names as the Unix locale encodes them: without a UTF-8 locale (a bare
# environment, as CI has) a name outside ASCII cannot be made at all.
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
  *UTF-8* | *utf8*) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac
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
