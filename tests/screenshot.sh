#!/usr/bin/env bash
# The screenshot: mkscreenshot makes the same bytes on each run, a 1280x960 PNG that an
# independent decoder reads, and the copy in docs/ (the README's and the metainfo's) is
# what the sources make now.
# A cross build's tool runs through the EMULATOR given (qemu-user), and must make the same bytes.
#   screenshot.sh MKSCREENSHOT DOCS_PNG [EMULATOR...]
set -euo pipefail
tool="$(realpath "$1")"
docs="$(realpath "$2")"
emulator=("${@:3}")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && "${emulator[@]}" "$tool" first.png && "${emulator[@]}" "$tool" second.png) ||
  fail "mkscreenshot"
cmp -s "$work/first.png" "$work/second.png" || fail "two runs made different files"
file "$work/first.png" | grep -q "PNG image data, 1280 x 960, 8-bit/color RGB, non-interlaced" ||
  fail "not a 1280x960 PNG: $(file "$work/first.png")"
[ "$(identify -format '%wx%h' "$work/first.png")" = "1280x960" ] || fail "ImageMagick cannot read it"
# The first picture of the sample: the view's line and the overview box, not a blank screen.
colours="$(convert "$work/first.png" -format '%k' info:)"
[ "$colours" -gt 2 ] || fail "the screenshot has $colours colours"
cmp -s "$work/first.png" "$docs" ||
  fail "$docs is not current: copy the build's screenshot.png over it"
echo "screenshot: current"
