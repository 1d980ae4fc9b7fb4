#!/usr/bin/env bash
# Every key that marledit --help lists is described in the manual page's KEYS section, the
# README's "Using it" and, apart from the window's own, on the page.
#   key_docs.sh MARLEDIT SOURCE_DIR
set -euo pipefail
marledit="$1"
src="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }

help="$("$marledit" --help </dev/null)"
# The keys' column of the list after its heading, one name a line ("Alt+Enter/F11" and
# "Esc, any key" give two each).
keys="$(sed -n '/^The mouse and the keys/,$p' <<<"$help" | tail -n +2 | cut -c3-17 |
  sed 's/ *$//; /^$/d; s|/|\n|g; s|, |\n|g' | sort -u)"
[ "$(wc -l <<<"$keys")" -ge 10 ] || fail "--help lists too few keys: $keys"

man_keys="$(sed -n '/^\.SH KEYS/,/^\.SH /p' "$src/data/marledit.6")"
readme_use="$(sed -n '/^## Using it/,/^## /p' "$src/README.md")"
page_keys="$(sed -n '/<dl id="key-list">/,/<\/dl>/p' "$src/web/index.html")"
while IFS= read -r key; do
  grep -qwF -- "$key" <<<"$man_keys" || fail "the manual page's KEYS do not name $key"
  grep -qiwF -- "$key" <<<"$readme_use" || fail "the README's Using it does not name $key"
  case "$key" in
    Alt+Enter | F11 | "Close button") ;;  # the window's own: the page has none
    *) grep -qwF -- "$key" <<<"$page_keys" || fail "the page's key list does not name $key" ;;
  esac
done <<<"$keys"
echo PASS
