#!/usr/bin/env bash
# The screenshots: mkscreenshot makes the same bytes on each run, PNGs of their sizes that an
# independent decoder reads, and the copies in docs/ are what the sources make now: the wide
# one (1280x960, the README's and the metainfo's) and the narrow one (640x960, the web app
# manifest's for a phone, under the manifest's 30,000 bytes an image).
# A cross build's tool runs through the EMULATOR given (qemu-user), and must make the same bytes.
#   screenshot.sh MKSCREENSHOT DOCS_DIR [EMULATOR...]
set -euo pipefail
tool="$(realpath "$1")"
docs="$(realpath "$2")"
emulator=("${@:3}")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The option, the file in docs/, the size and the fewest colours it shows.
while read -r option name size least; do
  args=()
  [ "$option" = - ] || args=("$option")
  (cd "$work" && "${emulator[@]}" "$tool" "${args[@]}" first.png &&
    "${emulator[@]}" "$tool" "${args[@]}" second.png) || fail "mkscreenshot ${args[*]}"
  cmp -s "$work/first.png" "$work/second.png" || fail "two runs of ${args[*]} made different files"
  file "$work/first.png" | grep -q "PNG image data, ${size/x/ x }, 8-bit/color RGB, non-interlaced" ||
    fail "$name is not a $size PNG: $(file "$work/first.png")"
  [ "$(identify -format '%wx%h' "$work/first.png")" = "$size" ] || fail "ImageMagick cannot read $name"
  # The first picture of the sample (the view's line and the overview box), not a blank screen.
  colours="$(convert "$work/first.png" -format '%k' info:)"
  [ "$colours" -ge "$least" ] || fail "$name has $colours colours"
  [ "$(stat -c %s "$work/first.png")" -lt 30000 ] ||
    fail "$name holds $(stat -c %s "$work/first.png") bytes"
  cmp -s "$work/first.png" "$docs/$name" ||
    fail "$docs/$name is not current: copy the build's $name over it"
done <<'SHOTS'
- screenshot.png 1280x960 3
--narrow screenshot-narrow.png 640x960 3
SHOTS
echo "screenshots: current"
