#!/usr/bin/env bash
# The README and the operator's guide state the product's own tables and counts: the wiring
# tables and the table of profile keys are blocks that list_writer writes (renewed, never edited
# by hand), and each sentence that counts the keys or the catalogue's functions gives the
# product's number.
#   check_documents.sh LIST_WRITER REPOSITORY_ROOT
# With ZDL_RENEW=1 the blocks and the numbers are rewritten from the program instead; review the
# difference before committing it.
set -euo pipefail
writer="$1"
root="$2"
renew="ZDL_RENEW=1 ctest --test-dir build/native -R '^Lists\.'"
block="$root/tests/support/generated_block.sh"
failed=0

# table LIST DOCUMENT NAME: the block between "<!-- The NAME, as list_writer (LIST) writes it"
# and "<!-- end of the NAME -->" is the program's table.
table() {
  local text
  if ! text="$("$writer" "$1")"; then
    failed=1
    return
  fi
  printf '%s\n' "$text" |
    bash "$block" "$root/$2" "<!-- The $3, as tests/lists/list_writer.cpp ($1) writes it" \
      "<!-- end of the $3 -->" "$renew" '' || failed=1
}
table wiring README.md "wiring table"
table wiring docs/operator-guide.md "wiring table"
table key-table docs/operator-guide.md "profile keys"

# count WHAT DOCUMENT BEFORE AFTER: every "BEFORE<number>AFTER" of the document (extended regular
# expressions, without the number) gives the count of WHAT, and there is at least one.
count() {
  local n file="$root/$2" found
  n="$("$writer" count "$1")"
  if [ "${ZDL_RENEW:-}" = 1 ]; then
    sed -E -i "s/($3)[0-9]+($4)/\\1$n\\2/g" "$file"
  fi
  found="$(grep -oE "($3)[0-9]+($4)" "$file" | sed -E "s/($3)([0-9]+)($4)/\\2/" | sort -u)"
  if [ -z "$found" ]; then
    echo "FAIL: $2 no longer says '$3<the $1>$4'; change the sentence back or this check" >&2
    failed=1
  elif [ "$found" != "$n" ]; then
    echo "FAIL: $2 counts $(echo "$found" | tr '\n' ' ')for '$3<the $1>$4', the product $n; renew with" >&2
    echo "  $renew" >&2
    failed=1
  fi
}
count keys README.md 'live as ' ' integer keys'
count keys README.md 'Each of the ' ' profile keys'
count functions README.md '"Key Commands" \(' ' entries'
count keys docs/operator-guide.md 'section `ZdlVrk420`: ' ' numbers'
count keys docs/pendant-sim.md 'the ' ' profile keys in `expect profile key`'
[ "${ZDL_RENEW:-}" = 1 ] && [ "$failed" = 0 ] &&
  echo "renewed the documents' tables and counts: review them with git diff before committing"
exit "$failed"
