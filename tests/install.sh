#!/usr/bin/env bash
# The install layout and the packages: cmake --install into a temporary DESTDIR gives exactly
# the expected files, the validators pass on them, the installed editor saves through the
# installed interpreter, the sample generator works and never replaces a file, every file
# names one version, and cpack's .deb (the Debian layout, clean for lintian) and .tar.gz
# hold the same files.
# A cross build's programs run through the EMULATOR given (qemu-user); the editor's X runs
# stay with the native build.
#   install.sh BUILD_DIR MKGAME [EMULATOR...]
set -euo pipefail
build="$(realpath "$1")"
mkgame="$(realpath "$2")"
emulator=("${@:3}")
run() { "${emulator[@]}" "$@"; }
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/x_session.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
fail() { echo "FAIL: $*" >&2; exit 1; }
export LC_ALL=C  # one sort order for the lists
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"

expected="bin/marledit
bin/marledit-sample
libexec/marledit/marlcmd
share/applications/io.github.marledit.desktop
share/doc/marledit/CHANGELOG.md
share/doc/marledit/LICENSE
share/doc/marledit/README.md
share/icons/hicolor/128x128/apps/io.github.marledit.png
share/icons/hicolor/16x16/apps/io.github.marledit.png
share/icons/hicolor/256x256/apps/io.github.marledit.png
share/icons/hicolor/32x32/apps/io.github.marledit.png
share/icons/hicolor/48x48/apps/io.github.marledit.png
share/icons/hicolor/64x64/apps/io.github.marledit.png
share/icons/hicolor/scalable/apps/io.github.marledit.svg
share/man/man6/marledit-sample.6.gz
share/man/man6/marledit.6.gz
share/metainfo/io.github.marledit.metainfo.xml"
# The terrain tool, with its manual page; the README's pages beside it.
src="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
pages="$(cd "$src" && find docs -type f | sed 's|^|share/doc/marledit/|')"
expected="$(sort <<<"$expected"$'\nbin/marlterrain\nshare/man/man1/marlterrain.1.gz\n'"$pages")"

DESTDIR="$work/dest" cmake --install "$build" --prefix /usr >/dev/null
got="$(cd "$work/dest/usr" && find . -type f -o -type l | sed 's|^\./||' | sort)"
[ "$got" = "$expected" ] || fail "installed files:
$got"

usr="$work/dest/usr"
# Every page and picture the installed README links to is installed beside it.
for link in $(grep -o '](\(docs/[^)]*\|[A-Z]*\.md\))' "$usr/share/doc/marledit/README.md" | tr -d '()]'); do
  [ -f "$usr/share/doc/marledit/$link" ] || fail "the installed README links to $link, which is not there"
done
validate_out="$(desktop-file-validate "$usr/share/applications/io.github.marledit.desktop" 2>&1)" &&
  [ -z "$validate_out" ] || fail "desktop-file-validate: $validate_out"
grep -qx "Exec=marledit --desktop %f" "$usr/share/applications/io.github.marledit.desktop" ||
  fail "the desktop entry does not start marledit --desktop %f"
grep -q "^MimeType=" "$usr/share/applications/io.github.marledit.desktop" &&
  fail "the desktop entry claims a file type; marledit does not open every .exe"
grep -q "^Path=" "$usr/share/applications/io.github.marledit.desktop" &&
  fail "the desktop entry fixes a folder; the settings file's dir should choose it"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/io.github.marledit.metainfo.xml" \
  >"$work/appstream.out" 2>&1 || { cat "$work/appstream.out"; fail "appstreamcli validate"; }
grep -qE "^[EW]:" "$work/appstream.out" && { cat "$work/appstream.out"; fail "appstream warnings"; }
for page in "$usr"/share/man/man*/*.gz; do
  man_out="$(MANWIDTH=80 man -l "$page" 2>&1)" || fail "man -l $page"
  grep -q "warning" <<<"$man_out" && fail "man warnings in $page: $man_out"
  grep -q "marledit $version" <<<"$man_out" || fail "$page is not of version $version"
done
man_out="$(MANWIDTH=80 man -l "$usr/share/man/man6/marledit.6.gz" 2>&1)"
grep -q -- "--scale=N" <<<"$man_out" || fail "man page without its options"
grep -q "marledit-sample(6)" <<<"$man_out" || fail "man page without marledit-sample"
# The desktop entry and the icons are named by the application's id; the scalable icon is an
# SVG document small enough for any software centre.
grep -qx "Icon=io.github.marledit" "$usr/share/applications/io.github.marledit.desktop" ||
  fail "the desktop entry's icon is not named by the id"
svg="$usr/share/icons/hicolor/scalable/apps/io.github.marledit.svg"
[ "$(stat -c %s "$svg")" -lt 30000 ] || fail "the scalable icon holds $(stat -c %s "$svg") bytes"
python3 -c 'import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
sys.exit(root.tag != "{http://www.w3.org/2000/svg}svg" or root.get("viewBox") != "0 0 256 256")' \
  "$svg" || fail "the scalable icon is no SVG of its own size"
for size in 16 32 48 64 128 256; do
  icon="$usr/share/icons/hicolor/${size}x${size}/apps/io.github.marledit.png"
  file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "icon is not a ${size}x${size} PNG: $(file "$icon")"
  # Read back whole by an independent decoder.
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "ImageMagick cannot read $icon"
done
[ "$(run "$usr/bin/marledit" --version)" = "marledit $version" ] || fail "installed marledit --version"
[ "$(run "$usr/bin/marledit-sample" --version)" = "marledit-sample $version" ] ||
  fail "installed marledit-sample --version"
[ "$(run "$usr/bin/marlterrain" --version)" = "marlterrain $version" ] ||
  fail "installed marlterrain --version"
grep -q -- "--force" <<<"$(MANWIDTH=80 man -l "$usr/share/man/man1/marlterrain.1.gz")" ||
  fail "marlterrain's man page without its options"
# The installed marlterrain with the system's libpng: a terrain out to a picture and back.
mkdir "$work/terrain"
(cd "$work/terrain" && run "$mkgame" vandrel2.exe && run "$usr/bin/marlterrain" export vandrel2.exe t.png &&
  run "$usr/bin/marlterrain" import t.png vandrel2.exe back.exe && cmp -s back.exe vandrel2.exe) ||
  fail "the installed marlterrain's round trip through a PNG"

# The metadata a software centre shows, and one version everywhere.
metainfo="$usr/share/metainfo/io.github.marledit.metainfo.xml"
python3 - "$metainfo" "$version" <<'PY' || fail "metainfo fields"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
def need(ok, what):
    if not ok:
        sys.exit(f"metainfo: {what}")
need(root.findtext("url[@type='homepage']") == "https://marledit.github.io/", "homepage")
need(root.findtext("developer_name") == "marledit developers", "developer_name")
need(root.findtext("url[@type='bugtracker']") == "https://github.com/marledit/marledit/issues",
     "bugtracker")
need(root.findtext("launchable[@type='desktop-id']") == root.findtext("id") + ".desktop",
     "the launchable is not the desktop entry named by the id")
need("marledit.desktop" in [i.text for i in root.findall("provides/id")], "the old id")
need(sorted(c.text for c in root.findall("supports/control")) == ["keyboard", "pointing", "touch"],
     "the controls it supports")
releases = root.findall("releases/release")
need(releases and releases[0].get("version") == sys.argv[2], f"newest release is not {sys.argv[2]}")
need("marledit-sample" in [b.text for b in root.findall("provides/binary")], "marledit-sample")
shots = root.findall("screenshots/screenshot")
need(len(shots) == 1 and shots[0].get("type") == "default", "one default screenshot")
image = shots[0].find("image")
need(image is not None and image.text == "https://marledit.github.io/screenshot.png" and
     image.get("width") == "1280" and image.get("height") == "960", "the screenshot's image")
need((shots[0].findtext("caption") or "").strip(), "the screenshot's caption")
PY
grep -m1 "^## \[" "$usr/share/doc/marledit/CHANGELOG.md" | grep -qF "## [$version] - " ||
  fail "CHANGELOG.md does not start with $version"

# The sample generator: vandrel2.exe here, or the path given; an existing file is kept.
mkdir "$work/sample" "$work/sample/sub"
(cd "$work/sample" && run "$usr/bin/marledit-sample" >/dev/null) || fail "marledit-sample"
run "$mkgame" "$work/mkgame.exe"
cmp -s "$work/sample/vandrel2.exe" "$work/mkgame.exe" || fail "marledit-sample's file is not the sample"
run "$usr/bin/marledit-sample" "$work/sample/sub/copy.exe" >/dev/null || fail "marledit-sample PATH"
cmp -s "$work/sample/sub/copy.exe" "$work/mkgame.exe" || fail "marledit-sample PATH's file"
printf 'mine' >"$work/sample/mine.exe"
for taken in "$work/sample/mine.exe" "$work/sample/vandrel2.exe"; do
  before="$(md5sum <"$taken")"
  status=0
  (cd "$work/sample" && run "$usr/bin/marledit-sample" "$taken" >/dev/null 2>"$work/sample.err") ||
    status=$?
  [ "$status" -eq 1 ] || fail "marledit-sample over an existing file: status $status"
  grep -q "already exists; nothing written" "$work/sample.err" || fail "$(cat "$work/sample.err")"
  [ "$(md5sum <"$taken")" = "$before" ] || fail "marledit-sample replaced $taken"
done
status=0
(cd "$work/sample" && run "$usr/bin/marledit-sample" >/dev/null 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "marledit-sample over vandrel2.exe: status $status"
status=0
run "$usr/bin/marledit-sample" a b >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "marledit-sample with two paths: status $status"

if [ ${#emulator[@]} -eq 0 ]; then
# Without a game the installed editor names the sample generator.
start_xvfb "$work/xvfb.log" || fail "Xvfb did not start"
mkdir "$work/empty"
status=0
(cd "$work/empty" && "$usr/bin/marledit" </dev/null >"$work/nogame.out" 2>"$work/nogame.err") ||
  status=$?
[ "$status" -ne 0 ] || fail "no game, yet status 0"
grep -q "No game at hand? marledit-sample makes a sample landscape." "$work/nogame.err" ||
  fail "the missing-game report does not name marledit-sample: $(cat "$work/nogame.err")"

# A save of the installed editor, with no COMSPEC, makes its copy with the installed
# libexec/marledit/marlcmd, the only interpreter there is.
mkdir "$work/game"
cd "$work/game"
"$mkgame" vandrel2.exe
unset COMSPEC
start_editor "$usr/bin/marledit" "$work/editor.out" --aspect=square --scale=1
wait_window || fail "no window of the installed marledit"
wait_focus 5 "$wid" || fail "no focus on the window of the installed marledit"
xdotool key F2
xdotool type --delay 20 inst
xdotool key Return
wait_file 10 inst.exe cmp -s inst.exe vandrel2.exe ||
  fail "no copy from the installed interpreter: $(cat "$work/editor.out")"
xdotool key Escape
xdotool key space
wait_editor
[ "$editor_status" -eq 0 ] || fail "installed marledit: exit status $editor_status"
cd "$work"
fi

# The packages, made in a copy of the build's package settings so the build folder stays clean.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.out" 2>&1) ||
  { cat "$work/cpack.out"; fail "cpack"; }
deb="$(ls "$work"/packages/*.deb)"
tgz="$(ls "$work"/packages/*.tar.gz)"
[ "$(basename "$deb")" = "marledit_${version}_$(dpkg-deb -f "$deb" Architecture).deb" ] ||
  fail "the .deb's name: $deb"
file_name="$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
case "$file_name" in marledit-"$version"-x86_64 | marledit-"$version"-aarch64) ;;
  *) fail "the packages' file name $file_name" ;;
esac
[ "$(basename "$tgz")" = "$file_name.tar.gz" ] || fail "the .tar.gz's name: $tgz"
deb_arch=amd64
[ "${file_name##*-}" = aarch64 ] && deb_arch=arm64
[ "$(dpkg-deb -f "$deb" Architecture)" = "$deb_arch" ] || fail "the .deb is not for $deb_arch"
# The .deb in Debian's layout: the programs in /usr/games, the licence in the copyright file.
deb_expected="$( (sed -e 's|^bin/|games/|' -e '\|^share/doc/marledit/LICENSE$|d' <<<"$expected"
                  echo share/doc/marledit/copyright
                  echo share/doc/marledit/changelog.gz) | sort)"
deb_files="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)"
[ "$deb_files" = "$deb_expected" ] || fail ".deb files:
$deb_files"
for field in Version:$version Section:games Priority:optional \
             "Maintainer:marledit developers <marledit@users.noreply.github.com>"; do
  [ "$(dpkg-deb -f "$deb" "${field%%:*}")" = "${field#*:}" ] || fail ".deb ${field%%:*}: $(dpkg-deb -f "$deb" "${field%%:*}")"
done
depends="$(dpkg-deb -f "$deb" Depends)"
grep -q "libsdl2" <<<"$depends" || fail ".deb depends without SDL2: $depends"
grep -q "libpng" <<<"$depends" || fail ".deb depends without libpng (marlterrain reads PNGs): $depends"
mkdir "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
zcat "$work/deb/usr/share/doc/marledit/changelog.gz" | head -1 | grep -qF "marledit ($version) " ||
  fail "the Debian changelog is not of $version"
(cd "$work/deb/usr/games" && mkdir play && cd play && run ../marledit-sample >/dev/null) ||
  fail "the .deb's marledit-sample"
# lintian, as a distribution checks a package: no error and no warning. The sanitizer build
# links its run-time library in and is no package anyone ships.
if ! grep -q "^MARLEDIT_SANITIZE:BOOL=ON" "$build/CMakeCache.txt"; then
  lintian --pedantic --info --display-info "$deb" >"$work/lintian.out" 2>&1 ||
    { cat "$work/lintian.out"; fail "lintian"; }
  grep -E "^[EW]:" "$work/lintian.out" && fail "lintian: errors or warnings"
  grep "^I:" "$work/lintian.out" || true
fi
tgz_files="$(tar -tzf "$tgz" | grep -v '/$' | sed 's|^[^/]*/||' | sort)"
[ "$tgz_files" = "$expected" ] || fail ".tar.gz files:
$tgz_files"
mkdir "$work/tgz"
tar -xzf "$tgz" -C "$work/tgz"
(cd "$work/tgz"/*/bin && mkdir play && cd play && run ../marledit-sample >/dev/null) ||
  fail "the .tar.gz's marledit-sample"
echo "install layout and packages: passed"
