#!/usr/bin/env bash
# Two builds of the same commit, its sources and its build in two different folders, give the
# same .deb, byte for byte, with no SOURCE_DATE_EPOCH given: every time in it is the commit's.
# Each copy is a clone of the sources' commit with their changes since applied, so the sources
# as they are now are the ones built.
#   reproducible_deb.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src="$(realpath "$1")"
work="$(realpath -m "$2")"
fail() { echo "FAIL: $*" >&2; exit 1; }
unset SOURCE_DATE_EPOCH
export TZ=UTC
commit_time="$(git -C "$src" log -1 --format=%ct 2>/dev/null)" ||
  { echo "the sources are no git checkout: no commit to date the package by"; exit 77; }

rm -rf "$work"
mkdir -p "$work"
log="$work/log"
debs=()
for copy in "$work/one" "$work/second/copy/elsewhere"; do
  git clone -q --shared "$src" "$copy" || fail "cloning the sources into $copy"
  git -C "$src" diff HEAD --binary | git -C "$copy" apply --allow-empty ||
    fail "the sources' changes in $copy"
  (cd "$src" && git ls-files -z -o --exclude-standard | xargs -0r cp --parents -t "$copy")
  cmake -S "$copy" -B "$copy/build/app" -DCMAKE_BUILD_TYPE=Release -DMARLEDIT_TESTS=OFF \
    -DMARLEDIT_BENCH=OFF >"$log" 2>&1 || { cat "$log"; fail "configuring $copy"; }
  cmake --build "$copy/build/app" -j 3 >"$log" 2>&1 || { cat "$log"; fail "building $copy"; }
  (cd "$copy/build/app" && cpack -G DEB >"$log" 2>&1) || { cat "$log"; fail "cpack in $copy"; }
  debs+=("$(ls "$copy"/build/app/*.deb)")
done
cmp "${debs[0]}" "${debs[1]}" || fail "the .deb built in $work/one differs from the other's"
# The files' times are the commit's.
times="$(dpkg-deb --fsys-tarfile "${debs[0]}" | tar -t --full-time -v | awk '{ print $4 " " $5 }' |
  sort -u)"
[ "$times" = "$(date -d "@$commit_time" '+%Y-%m-%d %H:%M:%S')" ] ||
  fail "the files' times are not the commit's ($(date -d "@$commit_time")): $times"
rm -rf "$work"
echo "PASS: $(basename "${debs[0]}") the same from both folders"
