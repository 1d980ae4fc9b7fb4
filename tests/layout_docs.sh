#!/usr/bin/env bash
# The layout page names folders that exist, and every folder of the sources: each list item
# of docs/layout.md opens with a folder's path, and each folder holding files (outside the
# build folders and the fuzz targets' corpora) has one.
#   layout_docs.sh SOURCE_DIR
set -euo pipefail
src="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

named="$(sed -n 's|^- `\([^`]*\)/`:.*|\1|p' "$src/docs/layout.md" | sort)"
[ -n "$named" ] || fail "docs/layout.md names no folder"
while IFS= read -r folder; do
  [ -d "$src/$folder" ] || fail "docs/layout.md names $folder/, which is not there"
done <<<"$named"

folders="$(cd "$src" && find . -mindepth 1 \( -name .git -o -name 'build*' -o -name __pycache__ \
  -o -path ./fuzz/corpus \) -prune -o -type f -printf '%h\n' | sed 's|^\./||' | grep -vx '\.' |
  sort -u)"
missing="$(comm -13 <(echo "$named") <(echo "$folders"))"
[ -z "$missing" ] || fail "docs/layout.md does not name: $missing"
echo PASS
