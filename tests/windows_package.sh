#!/usr/bin/env bash
# The Windows ZIP: marledit.exe, marlcmd.exe, marledit-sample.exe, marlterrain.exe, README.md
# with every page it links to in docs/, CHANGELOG.md and LICENSE, and programs that need no
# DLL beyond the ones every Windows has.
#   windows_package.sh BUILD_DIR OBJDUMP
set -euo pipefail
build="$1"
objdump="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export LC_ALL=C  # one sort order for the lists

(cd "$build" && cpack -G ZIP -B "$work/out" >"$work/cpack.log" 2>&1) ||
  fail "cpack: $(cat "$work/cpack.log")"
zip="$(ls "$work"/out/*.zip)"
(cd "$work" && unzip -q "$zip")
folder="$(basename "$zip" .zip)"
listed="$(cd "$work/$folder" && find . -type f | sort | tr '\n' ' ')"
src="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
pages="$(cd "$src" && find docs -type f | sed 's|^|./|')"
expected="$(printf '%s\n' ./CHANGELOG.md ./LICENSE ./README.md ./marlcmd.exe ./marledit-sample.exe ./marledit.exe \
  ./marlterrain.exe $pages | sort | tr '\n' ' ')"
[ "$listed" = "$expected" ] || fail "the ZIP holds $listed"
for link in $(grep -o '](\(docs/[^)]*\|[A-Z]*\.md\))' "$work/$folder/README.md" | tr -d '()]'); do
  [ -f "$work/$folder/$link" ] || fail "the ZIP's README links to $link, which is not there"
done
for program in $(cd "$work/$folder" && ls *.exe); do
  dlls="$("$objdump" -p "$work/$folder/$program" | sed -n 's/^\s*DLL Name: //p' | tr 'a-z' 'A-Z' |
          sort -u | tr '\n' ' ')"
  for dll in $dlls; do
    case "$dll" in
      KERNEL32.DLL | USER32.DLL | GDI32.DLL | WINMM.DLL | MSVCRT.DLL | SHELL32.DLL | OLE32.DLL | \
      WINDOWSCODECS.DLL) ;;
      *) fail "$program needs $dll" ;;
    esac
  done
done
# marledit.exe carries the icon of every size the Linux packages have, each as drawn.
python3 - "$build/marledit.ico" "$work/$folder/marledit.exe" <<'PY' || fail "marledit.exe's icon"
import struct, sys
icon = open(sys.argv[1], "rb").read()
program = open(sys.argv[2], "rb").read()
count = struct.unpack_from("<HHH", icon)[2]
sizes = []
for i in range(count):
    width, _, _, _, _, _, length, offset = struct.unpack_from("<BBBBHHII", icon, 6 + 16 * i)
    sizes.append(width or 256)
    if icon[offset:offset + length] not in program:
        sys.exit(f"the {width or 256} pixel image is not in the program")
if sizes != [16, 32, 48, 64, 128, 256]:
    sys.exit(f"icon sizes {sizes}")
PY
echo "ZIP: $listed"
