#!/usr/bin/env bash
# The floors of the platform, checked on the sources' includes:
# - outside platform/hosts/, no file includes a host machine's headers (SDL, Windows,
#   Emscripten), and the services and the mouse code include no POSIX headers either;
# - a file in platform/hosts/ includes of the platform only the interfaces and leaf headers
#   below the hosts, its own folder's files and those of the shared host folders below it;
#   every host file lives in a host's folder;
# - a machine's headers are included in its own host's folder only (SDL in sdl/, Windows in
#   win32/, Emscripten in web/), and SDL's by the SDL host's .cpp files only, never by a header;
# - every source folder names only the folders below it: formats/ (the terrain's forms, on the
#   ground floor) the platform's leaf headers alone, marlterrain/ formats/ and those headers,
#   and no folder a program's folder (tools/, fuzz/, web/, bench/, marlterrain/, interp/);
#   formats/ and marlterrain/ include no machine's or POSIX headers, tools/ and fuzz/ no
#   machine's, web/ only Emscripten's, bench/ a machine's in its bare peers (*_peer.cpp) only;
# - every folder at the top that holds sources is one the check knows.
#   include_check.sh ROOT       checks the tree at ROOT
#   include_check.sh --self     shows that each rule catches a file that breaks it
set -uo pipefail

machine='<(SDL[^>]*|windows\.h|win[a-z0-9_]*\.h|shellapi\.h|shlobj\.h|mmsystem\.h|emscripten[^>]*)>'
posix='<(unistd\.h|fcntl\.h|poll\.h|spawn\.h|signal\.h|csignal|dirent\.h|sys/[^>]*)>'
below='"platform/(host|input_queue|frame|keys|key_list|file_system|error_numbers|image_decoder|editor_options|standard_output)\.h"'

# The folders each source folder's files may include from ("leaf": the platform's leaf
# headers alone); platform/hosts/ has rules of its own besides these.
declare -A may_include=(
  [formats]='formats leaf'
  [marlterrain]='marlterrain formats leaf'
  [platform]='platform formats'
  [mouse]='mouse platform formats'
  [editor]='editor mouse platform formats'
  [interp]='interp platform formats'
  [tools]='tools editor mouse platform formats'
  [fuzz]='fuzz editor mouse platform formats'
  [web]='web editor mouse platform formats tools'
  [bench]='bench editor mouse platform formats tools'
)
# The folders outside the check: the tests, which may include anything, and the builds.
skipped_folders='tests build'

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
  local folder
  while IFS= read -r folder; do
    folder="${folder#./}"
    if [[ " $skipped_folders " == *" $folder "* ]]; then continue; fi
    if [[ -z "${may_include[$folder]+set}" ]]; then
      echo "$folder/: a source folder the include check does not know"
      bad=1
      continue
    fi
    local pattern='' part
    for part in ${may_include[$folder]}; do
      if [[ "$part" == leaf ]]; then pattern+="|$below"; else pattern+="|\"$part/[^\"]*\""; fi
    done
    pattern="^#include (${pattern:1})$"
    while IFS= read -r file; do
      local wrong
      wrong="$(grep -oE '^#include "[^"]*"' "$file" | grep -vE "$pattern")"
      if [[ -n "$wrong" ]]; then
        printf '%s: %s\n' "$file" "$wrong"
        bad=1
      fi
    done < <(find "$folder" -type f \( -name '*.cpp' -o -name '*.h' \))
  done < <(find . -mindepth 1 -maxdepth 1 -type d -exec sh -c \
             'find "$1" -type f \( -name "*.cpp" -o -name "*.h" \) | grep -q .' _ {} \; -print)
  while IFS= read -r file; do
    if grep -HnE "^#include ($machine|$posix)" "$file"; then bad=1; fi
  done < <(find formats marlterrain -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null)
  while IFS= read -r file; do
    if grep -HnE "^#include $machine" "$file"; then bad=1; fi
  done < <(find tools fuzz -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null)
  while IFS= read -r file; do
    if grep -E "^#include $machine" "$file" | grep -vqE '^#include <emscripten[^>]*>'; then
      grep -HnE "^#include $machine" "$file"
      bad=1
    fi
  done < <(find web -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null)
  while IFS= read -r file; do
    if grep -HnE "^#include $machine" "$file"; then bad=1; fi
  done < <(find bench -type f \( -name '*.cpp' -o -name '*.h' \) ! -name '*_peer.cpp' 2>/dev/null)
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
formats/csv.cpp|#include "editor/state.h"
formats/game_file.h|#include "platform/files.h"
formats/profile.cpp|#include "tools/sample_terrain.h"
formats/crc32.cpp|#include <unistd.h>
formats/patches.cpp|#include <windows.h>
marlterrain/main.cpp|#include "editor/terrain.h"
marlterrain/main.cpp|#include "platform/hosts/posix/posix_file_system.h"
marlterrain/main.cpp|#include <fcntl.h>
platform/files.cpp|#include "editor/state.h"
platform/hosts/desktop/desktop_options.cpp|#include "editor/state.h"
mouse/mouse.cpp|#include "editor/state.h"
editor/view.cpp|#include "tools/sample_terrain.h"
interp/marlcmd.cpp|#include "editor/commands.h"
tools/mkgame.cpp|#include "web/terrain_exports.h"
tools/mkgame.cpp|#include <SDL.h>
fuzz/ips_fuzz.cpp|#include "marlterrain/shape.h"
fuzz/ips_fuzz.cpp|#include <windows.h>
web/main.cpp|#include <SDL.h>
web/main.cpp|#include "fuzz/fuzz_support.h"
bench/view_bench.cpp|#include <SDL.h>
bench/view_bench.cpp|#include "web/page.h"
gadgets/thing.cpp|#include <string>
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
platform/hosts/desktop/desktop_options.cpp|#include "formats/game_file.h"\n#include "platform/key_list.h"
formats/terrain_forms.cpp|#include "formats/csv.h"\n#include "platform/image_decoder.h"\n#include <array>
marlterrain/main.cpp|#include "formats/patches.h"\n#include "platform/file_system.h"\n#include "platform/image_decoder.h"
editor/terrain.cpp|#include "formats/game_file.h"\n#include "mouse/mouse.h"\n#include "platform/files.h"
web/terrain_exports.cpp|#include <emscripten.h>\n#include "formats/patches.h"\n#include "tools/sample_terrain.h"
bench/sdl_peer.cpp|#include <SDL.h>
bench/win32_peer.cpp|#include <windows.h>
tools/marledit_sample.cpp|#include <fcntl.h>\n#include "formats/game_file.h"\n#include "tools/sample_terrain.h"
CASES
  exit "$status"
fi

check "${1:?usage: include_check.sh ROOT | --self}"
