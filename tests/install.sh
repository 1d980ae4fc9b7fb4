#!/usr/bin/env bash
# The install layout and the packages: cmake --install into a temporary DESTDIR gives exactly
# the expected files, the validators pass on them, the installed editor saves through the
# installed interpreter, and cpack's .deb and .tar.gz hold the same files.
#   install.sh BUILD_DIR MKGAME
set -euo pipefail
build="$(realpath "$1")"
mkgame="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../scripts/x_session.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
fail() { echo "FAIL: $*" >&2; exit 1; }

expected="bin/marledit
libexec/marledit/marlcmd
share/applications/marledit.desktop
share/doc/marledit/LICENSE
share/doc/marledit/README.md
share/icons/hicolor/128x128/apps/marledit.png
share/icons/hicolor/16x16/apps/marledit.png
share/icons/hicolor/256x256/apps/marledit.png
share/icons/hicolor/32x32/apps/marledit.png
share/icons/hicolor/48x48/apps/marledit.png
share/icons/hicolor/64x64/apps/marledit.png
share/man/man6/marledit.6
share/metainfo/io.github.marledit.metainfo.xml"

DESTDIR="$work/dest" cmake --install "$build" --prefix /usr >/dev/null
got="$(cd "$work/dest/usr" && find . -type f -o -type l | sed 's|^\./||' | sort)"
[ "$got" = "$expected" ] || fail "installed files:
$got"

usr="$work/dest/usr"
validate_out="$(desktop-file-validate "$usr/share/applications/marledit.desktop" 2>&1)" &&
  [ -z "$validate_out" ] || fail "desktop-file-validate: $validate_out"
grep -qx "Exec=marledit --desktop" "$usr/share/applications/marledit.desktop" ||
  fail "the desktop entry does not start marledit --desktop"
grep -q "^Path=" "$usr/share/applications/marledit.desktop" &&
  fail "the desktop entry fixes a folder; the settings file's dir should choose it"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/io.github.marledit.metainfo.xml" \
  >"$work/appstream.out" 2>&1 || { cat "$work/appstream.out"; fail "appstreamcli validate"; }
grep -qE "^[EW]:" "$work/appstream.out" && { cat "$work/appstream.out"; fail "appstream warnings"; }
man_out="$(MANWIDTH=80 man -l "$usr/share/man/man6/marledit.6" 2>&1)" || fail "man -l"
grep -q "warning" <<<"$man_out" && fail "man warnings: $man_out"
grep -q -- "--scale=N" <<<"$man_out" || fail "man page without its options"
for size in 16 32 48 64 128 256; do
  icon="$usr/share/icons/hicolor/${size}x${size}/apps/marledit.png"
  file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "icon is not a ${size}x${size} PNG: $(file "$icon")"
  # Read back whole by an independent decoder.
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "ImageMagick cannot read $icon"
done
[ "$("$usr/bin/marledit" --version)" = "marledit $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
  fail "installed marledit --version"

# A save of the installed editor, with no COMSPEC, makes its copy with the installed
# libexec/marledit/marlcmd, the only interpreter there is.
start_xvfb "$work/xvfb.log" || fail "Xvfb did not start"
mkdir "$work/game"
cd "$work/game"
"$mkgame" vandrel2.exe
unset COMSPEC
start_editor "$usr/bin/marledit" "$work/editor.out" --aspect=square --scale=1
wait_window || fail "no window of the installed marledit"
xdotool windowfocus --sync "$wid" >/dev/null 2>&1 || true
sleep 0.3
xdotool key F2
sleep 0.3
xdotool type --delay 50 inst
xdotool key Return
for _ in $(seq 100); do cmp -s inst.exe vandrel2.exe && break; sleep 0.1; done
cmp -s inst.exe vandrel2.exe || fail "no copy from the installed interpreter: $(cat "$work/editor.out")"
xdotool key Escape
sleep 0.3
xdotool key space
wait_editor
[ "$editor_status" -eq 0 ] || fail "installed marledit: exit status $editor_status"
cd "$work"

# The packages, made in a copy of the build's package settings so the build folder stays clean.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.out" 2>&1) ||
  { cat "$work/cpack.out"; fail "cpack"; }
deb="$(ls "$work"/packages/*.deb)"
tgz="$(ls "$work"/packages/*.tar.gz)"
deb_files="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)"
[ "$deb_files" = "$expected" ] || fail ".deb files:
$deb_files"
depends="$(dpkg-deb -f "$deb" Depends)"
grep -q "libsdl2" <<<"$depends" || fail ".deb depends without SDL2: $depends"
tgz_files="$(tar -tzf "$tgz" | grep -v '/$' | sed 's|^[^/]*/||' | sort)"
[ "$tgz_files" = "$expected" ] || fail ".tar.gz files:
$tgz_files"
echo "install layout and packages: passed"
