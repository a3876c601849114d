#!/usr/bin/env bash
# What the test scripts share, sourced by them:
#   source "$(dirname "${BASH_SOURCE[0]}")/../support/check.sh"
# A script may define a function of the same name after it, for a form of its own.
#
# A script that stops at its first fault:
#   fail MESSAGE...          "FAIL: MESSAGE" on standard error, and the script ends with status 1
#   scratch_dir [NAME]       $dir: a new folder of the script's own (named NAME.XXXXXX in the
#                            temporary folder where NAME is given), removed with all it holds
#                            when the script ends; a script with more to end first (a process it
#                            started) defines at_exit, which runs before the removal
#   status_of COMMAND...     runs the command, its exit status in $status (also under set -e)
#
# A script of counted checks: each check prints one line, "ok" or "FAILED" with its name and,
# when it failed, what was seen; the last line counts them ("N passed, M failed") and the script
# ends with status 1 when one failed.
#   check NAME COMMAND...    a check: the command's status decides
#   require NAME COMMAND...  the same, and the script stops here when it fails
#   checks_done              the count line and the status
#   equal EXPECTED ACTUAL    the two texts are the same; otherwise says how they differ
#   same_bytes A B           the two files hold the same bytes; otherwise says where they differ

# The scratch folder, once scratch_dir has made it; the last exit status status_of took.
# shellcheck disable=SC2034  # both are for the scripts that source this
dir=""
status=0

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

scratch_dir() {
  if [ -n "${1:-}" ]; then
    zdl_scratch="$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")"
  else
    zdl_scratch="$(mktemp -d)"
  fi
  dir="$zdl_scratch"
  trap zdl_end_scratch EXIT
}

# At the script's end: its own ending first, then the folder (read-only files and folders in it
# too); the script's exit status stays what it was. (The folder has a name of its own here: a
# script's function may have a local $dir.)
zdl_end_scratch() {
  local status=$?
  set +e
  if declare -F at_exit >/dev/null; then
    at_exit
  fi
  chmod -R u+w "$zdl_scratch" 2>/dev/null
  rm -rf "$zdl_scratch"
  exit "$status"
}

status_of() {
  status=0
  "$@" || status=$?
}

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

equal() {
  [ "$1" = "$2" ] && return 0
  diff <(printf '%s\n' "$1") <(printf '%s\n' "$2") | sed 's/^</expected:/; s/^>/seen:    /' | grep -v '^[0-9]'
  return 1
}

same_bytes() {
  cmp "$1" "$2"
}
