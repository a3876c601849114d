#!/usr/bin/env bash
# Each reviewed list of tests/lists/ is the one list_writer writes from the product's tables.
#   check_lists.sh LIST_WRITER LISTS_FOLDER
# With ZDL_RENEW=1 the lists are rewritten from the program instead; review the difference
# before committing it, and build again (the tests expand the lists when they are compiled).
set -euo pipefail
writer="$1"
folder="$2"
renew="ZDL_RENEW=1 ctest --test-dir build/native -R '^Lists\.'"
failed=0
for list in catalogue dialogs setting-keys factory-layouts connections; do
  file="$folder/${list//-/_}.inc"
  written="$("$writer" "$list")" || { echo "FAIL: list_writer $list failed" >&2; exit 1; }
  if [ "${ZDL_RENEW:-}" = 1 ]; then
    if [ ! -f "$file" ] || [ "$(cat "$file")" != "$written" ]; then
      printf '%s\n' "$written" >"$file"
      echo "renewed $file: review it with git diff before committing"
    fi
    continue
  fi
  if [ ! -f "$file" ]; then
    echo "FAIL: there is no reviewed list $file; write it with" >&2
    echo "  $renew" >&2
    failed=1
  elif [ "$(cat "$file")" != "$written" ]; then
    echo "FAIL: the product's $list differs from the reviewed $file (< reviewed, > product)." >&2
    echo "If the change is meant, renew the list with" >&2
    echo "  $renew" >&2
    diff <(cat "$file") <(printf '%s\n' "$written") >&2 || true
    failed=1
  fi
done
exit "$failed"
