#!/usr/bin/env bash
# The floors of the platform, checked on the sources' includes:
# - outside platform/hosts/, no file includes a host machine's headers (SDL, Windows,
#   Emscripten), and the services and the mouse code include no POSIX headers either;
# - a file in platform/hosts/ includes of the platform only the interfaces and leaf headers
#   below the hosts, its own folder's files and those of the shared host folders below it;
#   every host file lives in a host's folder;
# - a machine's headers are included in its own host's folder only (SDL in sdl/, Windows in
#   win32/, Emscripten in web/), and SDL's by the SDL host's .cpp files only, never by a header.
#   include_check.sh ROOT       checks the tree at ROOT
#   include_check.sh --self     shows that each rule catches a file that breaks it
set -uo pipefail

machine='<(SDL[^>]*|windows\.h|win[a-z0-9_]*\.h|shellapi\.h|shlobj\.h|mmsystem\.h|emscripten[^>]*)>'
posix='<(unistd\.h|fcntl\.h|poll\.h|spawn\.h|signal\.h|csignal|dirent\.h|sys/[^>]*)>'
below='"platform/(host|input_queue|frame|keys|key_list|file_system|error_numbers|image_decoder|editor_options)\.h"'

# The host folders, and the shared host folders each may include besides its own.
declare -A shared=(
  [desktop]=''
  [posix]='desktop'
  [win32]='desktop'
  [sdl]='desktop posix'
  [web]='posix'
  [headless]='desktop posix'
)
# The machine headers each host folder may include.
declare -A own_machine=(
  [sdl]='<SDL[^>]*>'
  [win32]='<(windows\.h|win[a-z0-9_]*\.h|shellapi\.h|shlobj\.h|mmsystem\.h)>'
  [web]='<emscripten[^>]*>'
)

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
    local folder="${file#platform/hosts/}" allowed="$below" other line
    folder="${folder%%/*}"
    if [[ "$file" != platform/hosts/*/* || -z "${shared[$folder]+set}" ]]; then
      echo "$file: not in a host's folder"
      bad=1
      continue
    fi
    for other in "$folder" ${shared[$folder]}; do allowed+="|\"platform/hosts/$other/[^\"/]*\""; done
    if grep -E '^#include "platform/' "$file" | grep -vqE "^#include ($allowed)$"; then
      grep -HnE '^#include "platform/' "$file" | grep -vE "#include ($allowed)$"
      bad=1
    fi
    while IFS= read -r line; do
      if [[ -z "${own_machine[$folder]:-}" ]] || ! grep -qE "^#include ${own_machine[$folder]}" <<<"$line"; then
        echo "$file: $line"
        bad=1
      fi
    done < <(grep -E "^#include $machine" "$file")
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
platform/hosts/sdl/sdl_host.cpp|#include "platform/keyboard.h"
platform/hosts/web/web_host.cpp|#include "platform/display.h"
platform/hosts/headless/headless_host.cpp|#include "platform/current_host.h"
platform/hosts/sdl/sdl_presenter.h|#include <SDL.h>
platform/hosts/sdl_host.cpp|#include "platform/host.h"
platform/hosts/mac/mac_host.cpp|#include "platform/host.h"
platform/hosts/win32/win32_host.cpp|#include "platform/hosts/posix/posix_streams.h"
platform/hosts/win32/win32_host.cpp|#include "platform/hosts/sdl/sdl_keys.h"
platform/hosts/sdl/sdl_host.cpp|#include "platform/hosts/web/web_keys.h"
platform/hosts/web/web_host.cpp|#include "platform/hosts/desktop/picture_fit.h"
platform/hosts/headless/headless_host.cpp|#include "platform/hosts/win32/win32_spawn.h"
platform/hosts/posix/child_process.cpp|#include "platform/hosts/headless/headless_host.h"
platform/hosts/desktop/picture_fit.h|#include "platform/hosts/posix/unique_fd.h"
platform/hosts/desktop/desktop_options.cpp|#include "platform/hosts/desktop/../sdl/sdl_keys.h"
platform/hosts/posix/end_signals.cpp|#include <windows.h>
platform/hosts/win32/win32_host.cpp|#include <SDL.h>
platform/hosts/headless/headless_host.cpp|#include <emscripten.h>
platform/hosts/desktop/window_icon.cpp|#include <SDL.h>
CASES
  # Each host folder with all it may include passes.
  while IFS='|' read -r file lines; do
    rm -rf "$tmp/tree" && mkdir -p "$tmp/tree/$(dirname "$file")"
    printf '%b\n' "$lines" >"$tmp/tree/$file"
    if ! (check "$tmp/tree"); then
      echo "refused: $file"
      status=1
    fi
  done <<'CASES'
platform/hosts/sdl/sdl_host.cpp|#include "platform/host.h"\n#include "platform/frame.h"\n#include "platform/hosts/sdl/sdl_keys.h"\n#include "platform/hosts/posix/unique_fd.h"\n#include "platform/hosts/desktop/picture_fit.h"\n#include <SDL.h>
platform/hosts/win32/win32_host.cpp|#include "platform/keys.h"\n#include "platform/input_queue.h"\n#include "platform/hosts/win32/win32_keys.h"\n#include "platform/hosts/desktop/picture_fit.h"\n#include <windows.h>\n#include <mmsystem.h>
platform/hosts/web/web_host.cpp|#include "platform/frame.h"\n#include "platform/editor_options.h"\n#include "platform/hosts/web/web_keys.h"\n#include "platform/hosts/posix/posix_streams.h"\n#include <emscripten/html5.h>
platform/hosts/headless/headless_host.cpp|#include "platform/host.h"\n#include "platform/hosts/desktop/child_process.h"\n#include "platform/hosts/posix/unique_fd.h"\n#include <unistd.h>
platform/hosts/posix/posix_file_system.cpp|#include "platform/file_system.h"\n#include "platform/error_numbers.h"\n#include "platform/hosts/desktop/child_process.h"\n#include <sys/stat.h>
platform/hosts/desktop/picture_fit.h|#include "platform/frame.h"\n#include "platform/hosts/desktop/desktop_options.h"
CASES
  exit "$status"
fi

check "${1:?usage: include_check.sh ROOT | --self}"
