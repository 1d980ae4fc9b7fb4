#!/usr/bin/env bash
# The floors of the platform, checked on the sources' includes:
# - outside platform/hosts/, no file includes a host machine's headers (SDL, Windows,
#   Emscripten), and the services and the mouse code include no POSIX headers either;
# - a file in platform/hosts/ includes of the platform only the interfaces and leaf headers
#   below the hosts, and other host files;
# - SDL's headers are included by the SDL host's .cpp files only, never by a header.
#   include_check.sh ROOT       checks the tree at ROOT
#   include_check.sh --self     shows that each rule catches a file that breaks it
set -uo pipefail

machine='<(SDL[^>]*|windows\.h|win[a-z0-9_]*\.h|shellapi\.h|shlobj\.h|mmsystem\.h|emscripten[^>]*)>'
posix='<(unistd\.h|fcntl\.h|poll\.h|spawn\.h|signal\.h|csignal|dirent\.h|sys/[^>]*)>'
below='"platform/(host|frame|keys|file_system|error_numbers)\.h"|"platform/hosts/[^"]*"'

check() {
  local root="$1" bad=0 file
  cd "$root" || return 2
  while IFS= read -r file; do
    if grep -HnE "^#include $machine" "$file"; then bad=1; fi
  done < <(find editor mouse interp platform -path platform/hosts -prune -o \
             -type f \( -name '*.cpp' -o -name '*.h' \) -print 2>/dev/null)
  while IFS= read -r file; do
    if grep -HnE "^#include $posix" "$file"; then bad=1; fi
  done < <(find mouse platform -path platform/hosts -prune -o \
             -type f \( -name '*.cpp' -o -name '*.h' \) -print 2>/dev/null)
  while IFS= read -r file; do
    if grep -E '^#include "platform/' "$file" | grep -vqE "^#include ($below)"; then
      grep -HnE '^#include "platform/' "$file" | grep -vE "#include ($below)"
      bad=1
    fi
  done < <(find platform/hosts -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null)
  while IFS= read -r file; do
    if grep -HnE '^#include <SDL[^>]*>' "$file"; then bad=1; fi
  done < <(find platform -type f -name '*.h' 2>/dev/null)
  return "$bad"
}

if [[ "${1:-}" == --self ]]; then
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  status=0
  while IFS='|' read -r file line; do
    rm -rf "$tmp/tree" && mkdir -p "$tmp/tree/$(dirname "$file")"
    printf '%s\n' "$line" >"$tmp/tree/$file"
    if (check "$tmp/tree" >/dev/null); then
      echo "not caught: $file: $line"
      status=1
    fi
  done <<'CASES'
editor/view.cpp|#include <SDL.h>
mouse/mouse.h|#include <SDL2/SDL_events.h>
platform/display.cpp|#include <windows.h>
interp/marlcmd.cpp|#include <emscripten/html5.h>
platform/files.cpp|#include <unistd.h>
platform/dos_names.cpp|#include <sys/stat.h>
platform/hosts/sdl_host.cpp|#include "platform/keyboard.h"
platform/hosts/web_host.cpp|#include "platform/display.h"
platform/hosts/sdl_presenter.h|#include <SDL.h>
CASES
  mkdir -p "$tmp/tree/platform/hosts" && rm -rf "$tmp/tree"/* && mkdir -p "$tmp/tree/platform/hosts"
  printf '#include "platform/host.h"\n#include "platform/hosts/picture_fit.h"\n#include <SDL.h>\n' \
    >"$tmp/tree/platform/hosts/sdl_host.cpp"
  if ! (check "$tmp/tree"); then
    echo "a host file with what it may include was refused"
    status=1
  fi
  exit "$status"
fi

check "${1:?usage: include_check.sh ROOT | --self}"
