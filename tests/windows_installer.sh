#!/usr/bin/env bash
# The Windows installer in wine, in a wine prefix and an X server of its own: a silent
# install (/S) puts the programs, README (its pages in docs/), CHANGELOG and LICENSE under
# Program Files with a Start-menu entry and an uninstaller, registered with the install's
# size; the installed marledit.exe starts from there and saves through the installed
# marlcmd.exe; a silent uninstall (its copy of itself waited for) leaves no file of the install
# behind.
#   windows_installer.sh WINE_RUN LOADER BUILD_DIR MKGAME_EXE
set -euo pipefail
wine_run="$1"
loader="$2"
build="$(realpath "$3")"
mkgame="$(realpath "$4")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/x_session.sh"
export WINEPREFIX="$work/wine"
wineserver="$(dirname "$loader")/wineserver"
end_wine() { "$wineserver" -k 2>/dev/null || true; }
trap 'end_wine; end_session' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/editor.out" ] && cat "$work/editor.out" >&2; exit 1; }
wine() { "$wine_run" "$loader" "$WINEPREFIX" "$@"; }
export LC_ALL=C

(cd "$build" && cpack -G NSIS -B "$work/out" >"$work/cpack.log" 2>&1) ||
  fail "cpack: $(cat "$work/cpack.log")"
installer="$(ls "$work"/out/marledit-*.exe)"
[ "$(basename "$installer")" = "$(basename "$(ls "$build"/CPackConfig.cmake >/dev/null &&
  sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")").exe" ] ||
  fail "installer name $(basename "$installer")"
file "$installer" | grep -q "PE32+ executable" || fail "not a 64-bit program: $(file "$installer")"

# The prefix as wine makes it, to compare with after the uninstall.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
"$wineserver" -w
snapshot() { (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -path '*/Temp' -prune \
                -o -print | sort); }
snapshot >"$work/before.list"

wine "$installer" /S </dev/null >/dev/null 2>&1 || fail "the silent install failed"
"$wineserver" -w
folder="$WINEPREFIX/drive_c/Program Files/marledit"
expected="CHANGELOG.md LICENSE README.md Uninstall.exe docs marlcmd.exe marledit-sample.exe marledit.exe "
[ -e "$build/marlterrain.exe" ] && expected="CHANGELOG.md LICENSE README.md Uninstall.exe docs marlcmd.exe marledit-sample.exe marledit.exe marlterrain.exe "
[ "$(cd "$folder" && ls | tr '\n' ' ')" = "$expected" ] ||
  fail "Program Files\\marledit holds: $(ls "$folder" 2>&1 | tr '\n' ' ')"
for program in marledit.exe marlcmd.exe marledit-sample.exe; do
  cmp -s "$folder/$program" "$build/$program" || fail "the installed $program is not the build's"
done
menu="$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/marledit/marledit.lnk' | head -1)"
[ -n "$menu" ] || fail "no Start-menu entry"
# The list of programs has the install's size: its files' bytes in KiB, rounded down.
python3 - "$WINEPREFIX/system.reg" "$folder" <<'PY' || fail "the uninstall entry's size"
import os, re, sys
text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
entries = [e for e in re.split(r"\n(?=\[)", text)
           if re.match(r"\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\", e)
           and '"DisplayName"="marledit' in e]
if len(entries) != 1:
    sys.exit(f"{len(entries)} uninstall entries of marledit")
size = re.search(r'^"EstimatedSize"=dword:([0-9a-f]{8})$', entries[0], re.M)
if not size:
    sys.exit("no EstimatedSize")
total = sum(os.path.getsize(os.path.join(d, f)) for d, _, files in os.walk(sys.argv[2]) for f in files)
if int(size.group(1), 16) != total // 1024:
    sys.exit(f"EstimatedSize {int(size.group(1), 16)} KiB for {total} bytes")
PY

# The installed program: the sample from the installed generator, a save's copy through the
# installed interpreter (the one beside marledit.exe), and an end with status 0.
start_xvfb "$work/xvfb.log" || fail "Xvfb did not start"
mkdir "$work/game"
cd "$work/game"
# Each program once the last one's wine server has ended: this prefix keeps no server (the
# waits here are for its end), and a program that starts while one ends is turned away until
# the next is up (cmake/wine_server.sh).
wine 'C:\Program Files\marledit\marledit-sample.exe' </dev/null >/dev/null 2>&1 ||
  fail "the installed marledit-sample.exe"
"$wineserver" -w
wine "$mkgame" "$work/sample.exe" </dev/null >/dev/null 2>&1 || fail "mkgame.exe"
"$wineserver" -w
cmp -s vandrel2.exe "$work/sample.exe" || fail "marledit-sample.exe made another file"
wine 'C:\Program Files\marledit\marledit.exe' --aspect=square --scale=2 </dev/null \
  >"$work/editor.out" 2>&1 &
editor_pid=$!
window_named() {
  kill -0 "$editor_pid" 2>/dev/null || fail "the installed marledit.exe ended"
  wid="$(xdotool search --name '^(.* )?marledit$' 2>/dev/null | head -1 || true)"
  [ -n "$wid" ]
}
wait_until 30 "the window of the installed marledit.exe" window_named ||
  fail "no window of the installed marledit.exe"
# Once the window shows the picture (the terrain is drawn in white), it takes keys.
drawn() {
  local brightest
  brightest="$(import -window "$wid" -format '%[fx:maxima]' info: 2>/dev/null)"
  [ -n "$brightest" ] && [ "$brightest" != 0 ]
}
wait_until 10 "the picture in the window" drawn || fail "the window shows nothing"
xdotool key F2
xdotool type --delay 40 inst
xdotool key Return
wait_file 10 inst.exe cmp -s inst.exe vandrel2.exe ||
  fail "no copy through the installed marlcmd.exe: $(ls)"
xdotool key Escape
xdotool key space
wait_editor
[ "$editor_status" -eq 0 ] || fail "the installed marledit.exe: exit status $editor_status"
cd "$work"
"$wineserver" -w

# The uninstaller copies itself out of the folder and runs from there: wait for that copy.
wine 'C:\Program Files\marledit\Uninstall.exe' /S </dev/null >/dev/null 2>&1 ||
  fail "the silent uninstall failed"
"$wineserver" -w
[ ! -e "$folder" ] || fail "left in Program Files\\marledit: $(ls -A "$folder" | tr '\n' ' ')"
snapshot >"$work/after.list"
diff "$work/before.list" "$work/after.list" >"$work/left.diff" ||
  fail "the uninstall left: $(cat "$work/left.diff")"
echo "Windows installer: install, run, save and uninstall passed"
