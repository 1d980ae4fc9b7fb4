#!/usr/bin/env bash
# No source file outside tests/ is over 600 lines: one that long holds more than one thing.
#   file_sizes.sh SOURCE_DIR     checks the sources (C++, scripts, the page, CMake)
#   file_sizes.sh --self         shows that a file one line over is caught, and one at it is not
set -euo pipefail
limit=600
fail() { echo "FAIL: $*" >&2; exit 1; }

# long_files DIR: each source file of DIR over the limit, with its lines.
long_files() {
  (cd "$1" && find . \( -name .git -o -name 'build*' -o -path ./tests -o -path ./fuzz/corpus \) \
    -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.js' -o -name '*.py' \
    -o -name '*.sh' -o -name '*.html' -o -name '*.cmake' -o -name CMakeLists.txt \) -print0 |
    xargs -0 -r wc -l | awk -v limit="$limit" '$2 != "total" && $1 > limit { print $2 " (" $1 " lines)" }' |
    sed 's|^\./||' | sort)
}

if [ "${1:-}" = "--self" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/editor" "$work/tests" "$work/fuzz/corpus/x"
  seq "$limit" >"$work/editor/at_the_limit.cpp"
  seq $((limit + 1)) >"$work/tests/long_test.cpp"
  seq $((limit + 1)) >"$work/fuzz/corpus/x/long.cpp"
  [ -z "$(long_files "$work")" ] || fail "caught a file at the limit, or one outside the sources"
  seq $((limit + 1)) >"$work/editor/over.h"
  [ "$(long_files "$work")" = "editor/over.h ($((limit + 1)) lines)" ] || fail "missed a long file"
  echo PASS
  exit 0
fi
long="$(long_files "$1")"
[ -z "$long" ] || fail "over $limit lines: $(echo $long)"
echo PASS
