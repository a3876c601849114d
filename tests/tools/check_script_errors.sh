#!/usr/bin/env bash
# A script with an error is refused as a whole: the message names the file, the line and what
# was expected, the exit status is 2, and nothing of the session runs (no host call is printed).
set -euo pipefail
sim="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Each case: script text | expected message on standard error.
check() {
  local text="$1" want="$2"
  printf '%b' "$text" >"$dir/bad.txt"
  set +e
  "$sim" "$dir/bad.txt" >"$dir/out" 2>"$dir/err"
  local status=$?
  set -e
  [ "$status" = 2 ] || fail "exit status $status for: $want"
  grep -qxF "$dir/bad.txt:$want" "$dir/err" || fail "expected '$dir/bad.txt:$want', got '$(cat "$dir/err")'"
  [ ! -s "$dir/out" ] || fail "the session ran despite the error: $(head -3 "$dir/out")"
}

check '0.5s press Ref X for 200ms\n# a comment\n1s jump 3\n' \
  "3: unknown command 'jump': expected press, release, centre, run, reset, flag, step, code, stick, deflect, engine, dro, position, increment, config or end"
check '1s press Ref X for 200ms\n2s dro 1010 12.x\n' \
  "2: expected a number for the DRO value, got '12.x'"
check '\n\n1s stick 1+\n' \
  "3: expected a deflection after 'stick 1+'"
echo "script errors: refused with their messages"
