#!/usr/bin/env bash
# Every key that marledit --help lists is described in the manual page's KEYS section, the
# README's list of keys (within its first 80 lines, with both commands), docs/using.md and, apart from the window's own, in the page's list (which
# key_list_html makes when the page is built).
#   key_docs.sh MARLEDIT SOURCE_DIR KEY_LIST_HTML
set -euo pipefail
marledit="$1"
src="$2"
key_list_html="$3"
fail() { echo "FAIL: $*" >&2; exit 1; }

help="$("$marledit" --help </dev/null)"
# The keys' column of the list after its heading, one name a line ("Alt+Enter/F11" and
# "Esc, any key" give two each).
keys="$(sed -n '/^The mouse and the keys/,$p' <<<"$help" | tail -n +2 | cut -c3-17 |
  sed 's/ *$//; /^$/d; s|/|\n|g; s|, |\n|g' | sort -u)"
[ "$(wc -l <<<"$keys")" -ge 10 ] || fail "--help lists too few keys: $keys"

man_keys="$(sed -n '/^\.SH KEYS/,/^\.SH /p' "$src/data/marledit.6")"
readme_head="$(head -n 80 "$src/README.md")"
readme_keys="$(sed -n '/^## Keys/,/^## /p' <<<"$readme_head")"
[ -n "$readme_keys" ] || fail "the README's first 80 lines hold no list of keys"
for command in scripts/run.sh scripts/test.sh; do
  grep -qF "./$command" <<<"$readme_head" || fail "the README's first 80 lines do not give $command"
done
using_keys="$(sed -n '/^## Starting it and the keys/,/^## /p' "$src/docs/using.md")"
page_list="$(mktemp)"
trap 'rm -f "$page_list"' EXIT
"$key_list_html" "$page_list"
page_keys="$(cat "$page_list")"
grep -qF '@KEY_LIST@' "$src/web/index.html" || fail "the page has no place for its key list"
while IFS= read -r key; do
  grep -qwF -- "$key" <<<"$man_keys" || fail "the manual page's KEYS do not name $key"
  grep -qiwF -- "$key" <<<"$readme_keys" || fail "the README's keys do not name $key"
  grep -qiwF -- "$key" <<<"$using_keys" || fail "docs/using.md's keys do not name $key"
  case "$key" in
    Alt+Enter | F11 | "Close button" | F5) ;;  # the window's own: the page has none
    *) grep -qwF -- "$key" <<<"$page_keys" || fail "the page's key list does not name $key" ;;
  esac
done <<<"$keys"
echo PASS
