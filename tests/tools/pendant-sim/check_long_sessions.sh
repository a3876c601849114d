#!/usr/bin/env bash
# For long sessions: --only host shows only what the host received from the plug-in (none of the
# operator's and the host's own lines, no remark of the simulator's), --quiet shows no keypad and
# no timeline but the summary; neither changes the JSON timeline that --json-file keeps, nor what
# the checks of a run that keeps no timeline tell.
set -euo pipefail
sim="$1"
# shellcheck source=../../support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
scratch_dir

"$sim" --json-file "$dir/all.jsonl" >"$dir/all.txt"
"$sim" --only host --json-file "$dir/host.jsonl" >"$dir/host.txt"
"$sim" --only host --json >"$dir/host.json"
"$sim" --quiet --json-file "$dir/quiet.jsonl" >"$dir/quiet.txt"
"$sim" --quiet --json >"$dir/quiet.json"

cmp -s "$dir/all.jsonl" "$dir/host.jsonl" && cmp -s "$dir/all.jsonl" "$dir/quiet.jsonl" ||
  fail "--only or --quiet changed the JSON timeline kept"
grep -q 'DoButton(1022)  Ref X' "$dir/host.txt" || fail "--only host lacks a DoButton call"
! grep -qE '^ +[0-9]+\.[0-9]{3} +[0-9]+  > ' "$dir/host.txt" || fail "--only host shows the operator's or the host's lines: $(grep -m3 '  > ' "$dir/host.txt")"
! grep -qE 'nothing done with code|jog timer stopped' "$dir/host.txt" || fail "--only host shows the simulator's remarks"
! grep -q '"source"' "$dir/host.json" && ! grep -q '"event":"ignored"' "$dir/host.json" ||
  fail "--only host --json shows events that are not the plug-in's"
[ "$(grep -c '"event":"do-button"' "$dir/host.json")" = "$(grep -c '"event":"do-button"' "$dir/all.jsonl")" ] ||
  fail "--only host --json lost DoButton calls"

! grep -qE 'Keypad as|^Timeline|DoButton\(' "$dir/quiet.txt" || fail "--quiet shows the keypad or the timeline"
grep -q '^Summary: ' "$dir/quiet.txt" && grep -q '^Settings at the end of the session$' "$dir/quiet.txt" ||
  fail "--quiet lacks the summary: $(cat "$dir/quiet.txt")"
[ "$(wc -l <"$dir/quiet.json")" = 1 ] && grep -q '"event":"summary"' "$dir/quiet.json" ||
  fail "--quiet --json is not the summary alone: $(head -3 "$dir/quiet.json")"
# A run that keeps no timeline lets go of events as it runs: its checks, the spans they tell and
# the moments they would have held at are the same as a run's that keeps them all.
cat >"$dir/checks.txt" <<'SCRIPT'
0.5s  press Ref X for 200ms
      expect DoButton Ref X       # before the Update of its millisecond: would hold at 0.501 s
1.5s  stick 1+ 16 for 2s
2.5s  expect no jog
4s    expect stop all
4.5s  press Zero Y for 200ms
7s    expect DoButton Ref X       # would hold after the press a second later
      expect no stop
8s    press Ref X for 200ms
10s   end
SCRIPT
status_of "$sim" --quiet "$dir/checks.txt" >/dev/null 2>"$dir/dropped.err"
dropped=$status
status_of "$sim" --quiet --json-file "$dir/kept.jsonl" "$dir/checks.txt" >/dev/null 2>"$dir/kept.err"
kept=$status
[ "$dropped" = 1 ] && [ "$kept" = 1 ] || fail "the failing checks gave exit statuses $dropped and $kept"
[ "$(grep -c ': failed: ' "$dir/kept.err")" = 3 ] || fail "expected three failed checks: $(cat "$dir/kept.err")"
grep -q "it would hold at 0.501 s" "$dir/kept.err" && grep -q "it would hold at 8.001 s" "$dir/kept.err" ||
  fail "no moment it would hold at: $(cat "$dir/kept.err")"
diff "$dir/kept.err" "$dir/dropped.err" >&2 || fail "a run that keeps no timeline tells its checks otherwise"
echo "long sessions: --only host and --quiet"
