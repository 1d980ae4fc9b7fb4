#!/usr/bin/env bash
# Runs a Windows program in wine: wine_run.sh LOADER PREFIX [PROGRAM [ARG...]]
# PREFIX is a wine prefix of the build's own, made on first use, so no run touches ~/.wine;
# without a PROGRAM the prefix is made and nothing is run.
# With WINE_RUN_GTEST set, PROGRAM is a GoogleTest program, and a run that ends before its
# tests have is a failure, whatever status wine gives it: a program whose wine server goes
# away ends at once with status 0 and says nothing.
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
# Wine maps a page every Windows program reads at 0x7ffe0000. Debian's wine has no preloader to
# keep that address free: its loader lies at 0x7d000000, and the kernel starts the loader's
# heap at a random place in the gigabyte after it, over that page in about one start in a few
# thousand. Wine then says "failed to map the shared user data" (nothing with WINEDEBUG=-all)
# and the program ends at once with status 1, or a CreateProcess fails. Without address
# randomization, which the programs it starts inherit, the heap follows the loader.
wine=(setarch "$(uname -m)" --addr-no-randomize "$loader")
if [ ! -e "$prefix/.ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -e "$prefix/.ready" ]; then
    rm -rf "$prefix"
    "${wine[@]}" wineboot -i >/dev/null 2>&1 </dev/null
    touch "$prefix/.ready"
  fi
  exec 9>&-
fi
[ "$#" -gt 0 ] || exit 0
[ -n "${WINE_RUN_GTEST:-}" ] || exec "${wine[@]}" "$@"

# GoogleTest writes the file named by TEST_PREMATURE_EXIT_FILE when its tests start and
# removes it when they have all run; made here first, it also stays for a program that never
# got that far.
unfinished="$(mktemp)"
trap 'rm -f "$unfinished"' EXIT
status=0
TEST_PREMATURE_EXIT_FILE="Z:$unfinished" "${wine[@]}" "$@" || status=$?
if [ -e "$unfinished" ]; then
  echo "wine_run.sh: $(basename "$1") ended before its tests did, with status $status" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
