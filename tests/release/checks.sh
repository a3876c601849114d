#!/usr/bin/env bash
# The checks of the release's test scripts, sourced by them. Each check prints one line, "ok" or
# "FAILED" with its name and, when it failed, what was seen; the last line counts them
# ("N passed, M failed") and the script ends with status 1 when one failed.
#   check NAME COMMAND...     a check: the command's status decides
#   require NAME COMMAND...   the same, and the script stops here when it fails
#   checks_done               the count line and the status

zdl_checks_passed=0
zdl_checks_failed=0

# One check; its status is the command's.
zdl_check() {
  local name="$1"
  shift
  local seen
  if seen=$("$@" 2>&1); then
    printf 'ok      %s\n' "$name"
    zdl_checks_passed=$((zdl_checks_passed + 1))
    return 0
  fi
  printf 'FAILED  %s\n' "$name"
  [ -z "$seen" ] || sed 's/^/        /' <<<"$seen"
  zdl_checks_failed=$((zdl_checks_failed + 1))
  return 1
}

# A failed check is counted, and the script goes on (also under set -e).
check() {
  zdl_check "$@" || true
}

require() {
  zdl_check "$@" || {
    checks_done || true
    exit 1
  }
}

checks_done() {
  printf '%d passed, %d failed\n' "$zdl_checks_passed" "$zdl_checks_failed"
  [ "$zdl_checks_failed" = 0 ]
}

# equal EXPECTED ACTUAL: the two texts are the same; otherwise says how they differ.
equal() {
  [ "$1" = "$2" ] && return 0
  diff <(printf '%s\n' "$1") <(printf '%s\n' "$2") | sed 's/^</expected:/; s/^>/seen:    /' | grep -v '^[0-9]'
  return 1
}

# same_bytes A B: the two files hold the same bytes; otherwise says where they first differ.
same_bytes() {
  cmp "$1" "$2"
}
