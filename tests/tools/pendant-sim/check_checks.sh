#!/usr/bin/env bash
# Checks in a session: expect lines that hold pass, one that fails names its line and what was
# seen, and the exit status is 1; --check compares a run with a reviewed timeline and names the
# first line that differs, or where the run ends early or goes on longer.
set -euo pipefail
sim="$1"
# shellcheck source=../../support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
scratch_dir

cat >"$dir/good.txt" <<'SCRIPT'
0.5s press Ref X for 200ms
0.55s expect DoButton 1022
     expect DoButton Ref X
     expect no jog
     expect position X 0.5 within 0.01    # Ref X sends X home at 10 units a second
1s   stick 1+ 16
2s   expect jog X +
     expect velocity X 516
     expect no DoButton
2.5s centre
2.6s expect stop all
2.8s press Zero Z upper for 100ms       # map value None: a reason in the timeline, nothing done
3s   expect nothing
     expect profile key BUTTON27 0
     expect flag 0
     expect dro 1010 120
SCRIPT
"$sim" "$dir/good.txt" >"$dir/out" 2>"$dir/err" || fail "checks that hold failed: $(cat "$dir/err")"
grep -q 'checks passed *12' "$dir/out" || fail "the summary does not count 12 checks: $(tail -5 "$dir/out")"

# Each failing check: the expect line, then the message on standard error.
bad() {
  printf '%b' "$1" >"$dir/bad.txt"
  status_of "$sim" "$dir/bad.txt" >"$dir/out" 2>"$dir/err"
  [ "$status" = 1 ] || fail "exit status $status for a failing check: $1"
  grep -qxF "$dir/bad.txt:$2" "$dir/err" || fail "expected '$dir/bad.txt:$2', got '$(cat "$dir/err")'"
  grep -qF "FAILED" "$dir/out" || fail "the timeline does not show the failed check"
}
bad '0.5s press Zero Y for 200ms\n0.6s expect DoButton 1022\n' \
  "2: expect DoButton 1022: failed: from 0 s (the session's start) to 0.6 s, the only DoButton call was another one: DoButton(1009)  Zero Y"
bad '0.5s press Ref X for 200ms\n1s expect position X 0.9 within 0.001\n' \
  "2: expect position X 0.9 within 0.001: failed: X is at 0.0000"
bad '1s stick 1+ 16 for 500ms\n2s expect no jog\n' \
  "2: expect no jog: failed: from 0 s (the session's start) to 2 s, there was one jog start: X jog starts, direction + (value A 1000, the full-scale jog velocity; ..."
bad '1s press Ref X upper for 200ms\n2s expect profile key BUTTON21 1022\n' \
  "2: expect profile key BUTTON21 1022: failed: the profile has BUTTON21 109"
# The window starts at the expect lines of an earlier moment.
bad '0.5s press Ref X for 200ms\n1s expect DoButton 1022\n2s expect DoButton 1022\n' \
  "3: expect DoButton 1022: failed: no DoButton call came from 1 s (the expect lines then) to 2 s"

# A check at the millisecond of the press it checks runs before that millisecond's Update: warned
# of when the script is read, and when it fails, told the moment from which it would hold.
bad '0.5s press Ref X for 200ms\n     expect DoButton Ref X\n' \
  "2: expect DoButton Ref X: failed: no DoButton call came from 0 s (the session's start) to 0.5 s; it would hold at 0.501 s, after 'DoButton(1022)  Ref X' at 0.500 s"
grep -qF "$dir/bad.txt:2: warning: this check runs at 0.500 s, before the host's Update of that millisecond" "$dir/err" ||
  fail "no warning when the script is read: $(cat "$dir/err")"
bad '1s stick 1+ 16 for 1s\n2s expect stop all\n' \
  "2: expect stop all: failed: no stop request came for X, Y, Z, A, B and C from 0 s (the session's start) to 2 s; it would hold at 2.041 s, after 'C stop request' at 2.040 s"

# A reviewed timeline: the same run passes, a changed line is named with both versions.
"$sim" --json "$dir/good.txt" >"$dir/golden.jsonl"
"$sim" --check "$dir/golden.jsonl" "$dir/good.txt" >/dev/null 2>"$dir/err" || fail "--check of the same run failed: $(cat "$dir/err")"
grep -q 'events as reviewed' "$dir/err" || fail "--check did not confirm: $(cat "$dir/err")"
line="$(grep -n '"event":"jog-velocity"' "$dir/golden.jsonl" | head -1 | cut -d: -f1)"
sed -i "${line}s/\"velocity\":516/\"velocity\":600/" "$dir/golden.jsonl"
status_of "$sim" --check "$dir/golden.jsonl" "$dir/good.txt" >/dev/null 2>"$dir/err"
[ "$status" = 1 ] || fail "--check of a changed timeline: exit status $status"
grep -qxF "$dir/golden.jsonl:$line: the run differs from the reviewed timeline" "$dir/err" || fail "the line is not named: $(cat "$dir/err")"
grep -qF '"velocity":600' "$dir/err" && grep -qF '"velocity":516' "$dir/err" || fail "the two versions are not shown: $(cat "$dir/err")"
grep -qF "$dir/golden.jsonl: the reviewed timeline does not record what it was made with (an earlier form, or a --json-file timeline): its events alone are compared" "$dir/err" ||
  fail "a file of the earlier form is not told as such: $(cat "$dir/err")"

# A reviewed timeline records what it was made with; a run made otherwise is told that first,
# each difference in a sentence, with exit status 1 and no event diff.
"$sim" --print-profile >"$dir/table.xml"
"$sim" --update "$dir/made.jsonl" --profile "$dir/table.xml" "$dir/good.txt" >/dev/null 2>&1 ||
  fail "--update failed"
head -n 1 "$dir/made.jsonl" | grep -qE '^\{"time_ms":0,"lines":0,"event":"made-with","rate":10,"keypad":false,"plugin_version":"[^"]+","profile":"table.xml","profile_digest":"fnv1a64:[0-9a-f]{16}","settings":"","settings_digest":""\}$' ||
  fail "the reviewed file does not record what it was made with: $(head -n 1 "$dir/made.jsonl")"
made() {  # made EXPECTED-SENTENCE OPTIONS...
  local want="$1"
  shift
  status_of "$sim" --check "$dir/made.jsonl" "$@" "$dir/good.txt" >/dev/null 2>"$dir/err"
  [ "$status" = 1 ] || fail "exit status $status for a run made otherwise ($*)"
  [ "$(head -n 1 "$dir/err")" = "$dir/made.jsonl:1: the run is not made as the reviewed timeline was" ] &&
    [ "$(sed -n 2p "$dir/err")" = "  $want" ] ||
    fail "expected '$want' first, got: $(cat "$dir/err")"
  ! grep -qE '^  [-+] \{' "$dir/err" || fail "an event diff came with a run made otherwise: $(cat "$dir/err")"
}
"$sim" --check "$dir/made.jsonl" --profile "$dir/table.xml" "$dir/good.txt" >/dev/null 2>"$dir/err" ||
  fail "--check of a run made the same way failed: $(cat "$dir/err")"
made "reviewed at --rate 10, run at --rate 20" --profile "$dir/table.xml" --rate 20
made "reviewed without the keypad read at the start, run with the keypad read at the start (--keypad, --report or the demo)" \
  --profile "$dir/table.xml" --keypad
made "reviewed from the profile table.xml, run from the profile plasma_table.xml"
sed 's|<BUTTON4>[0-9]*</BUTTON4>|<BUTTON4>1022</BUTTON4>|' "$dir/table.xml" >"$dir/changed.xml"
cp "$dir/table.xml" "$dir/kept.xml" && cp "$dir/changed.xml" "$dir/table.xml"
made "the profile table.xml has changed since it was reviewed ($(head -n 1 "$dir/made.jsonl" | sed 's/.*"profile_digest":"\([^"]*\)".*/\1/') then, $("$sim" --update "$dir/now.jsonl" --profile "$dir/table.xml" "$dir/good.txt" >/dev/null 2>&1; head -n 1 "$dir/now.jsonl" | sed 's/.*"profile_digest":"\([^"]*\)".*/\1/') now)" \
  --profile "$dir/table.xml"
cp "$dir/kept.xml" "$dir/table.xml"
sed -i '1s/"plugin_version":"[^"]*"/"plugin_version":"0.9.0"/' "$dir/made.jsonl"
made "reviewed with the plug-in's version 0.9.0, run with the plug-in's version $("$sim" --version | cut -d' ' -f2)" \
  --profile "$dir/table.xml"

# A run that agrees with every event of the reviewed timeline but has fewer or more of them
# differs: told with both counts, the file's line where one of them ends, and the events past it.
"$sim" --update "$dir/whole.jsonl" "$dir/good.txt" >/dev/null 2>&1 || fail "--update failed"
events=$(($(wc -l <"$dir/whole.jsonl") - 1)) # the first line records what it was made with
cp "$dir/whole.jsonl" "$dir/same.jsonl"
{ cat "$dir/whole.jsonl" && tail -n 2 "$dir/whole.jsonl"; } >"$dir/longer.jsonl"
head -n -2 "$dir/whole.jsonl" >"$dir/shorter.jsonl"
# Each case: the reviewed file, the exit status, the first line said, and lines said after it.
length() {
  local file="$dir/$1" want_status="$2" line
  shift 2
  status_of "$sim" --check "$file" "$dir/good.txt" >/dev/null 2>"$dir/err"
  [ "$status" = "$want_status" ] || fail "$file: exit status $status: $(cat "$dir/err")"
  [ "$(head -n 1 "$dir/err")" = "$file$1" ] || fail "$file: expected '$file$1' first, got: $(cat "$dir/err")"
  shift
  for line in "$@"; do
    grep -qxF -- "$line" "$dir/err" || fail "$file: expected the line '$line', got: $(cat "$dir/err")"
  done
}
length same.jsonl 0 ": $events events as reviewed"
length longer.jsonl 1 ":$((events + 2)): the run differs from the reviewed timeline" \
  "  the run ends before the reviewed timeline does: it has $events events, the reviewed timeline $((events + 2))" \
  "  + (the end of the run)"
length shorter.jsonl 1 ":$events: the run differs from the reviewed timeline" \
  "  the run goes on past the end of the reviewed timeline: it has $events events, the reviewed timeline $((events - 2))" \
  "  - (the end of the reviewed timeline)"
echo "checks: expect lines and --check pass and fail as they should"
