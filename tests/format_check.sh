#!/usr/bin/env bash
# Every C++ file of the sources is as clang-format 14 lays it out with the project's
# .clang-format: the .cpp and .h files and the headers in web/compat/, outside the build
# folders.
#   format_check.sh CLANG_FORMAT SOURCE_DIR   (status 77, a skip, without CLANG_FORMAT)
set -euo pipefail
clang_format="$1"
src="$2"
[ -x "$clang_format" ] ||
  { echo "clang-format 14 is not installed (scripts/deps.sh --test installs it)"; exit 77; }
cd "$src"
"$clang_format" --version | grep -q "version 14\." ||
  { echo "FAIL: $clang_format is not clang-format 14" >&2; exit 1; }
mapfile -t files < <(find . \( -name .git -o -name 'build*' \) -prune -o -type f \
  \( -name '*.cpp' -o -name '*.h' -o -path './web/compat/*' \) -print | sort)
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no C++ files under $src" >&2; exit 1; }
differ=()
for file in "${files[@]}"; do
  "$clang_format" --style=file --dry-run -Werror "$file" >/dev/null 2>&1 || differ+=("$file")
done
[ ${#differ[@]} -eq 0 ] || { echo "FAIL: not as clang-format lays them out: ${differ[*]}" >&2; exit 1; }
echo "PASS: ${#files[@]} files"
