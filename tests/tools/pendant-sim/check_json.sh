#!/usr/bin/env bash
# The JSON timeline's form: every line, the summary too, starts with its time, the code on the
# lines and its type; a jog direction is "+" or "-" wherever it stands; the operator's hand is a
# keyword in "action" with the button, page, slot and direction as fields of their own, the prose
# beside them in "text".
set -euo pipefail
sim="$1"
# shellcheck source=../../support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
scratch_dir

cat >"$dir/hand.txt" <<'SCRIPT'
0.5s  press Ref X upper for 200ms
1s    stick 2- slow 16 for 500ms
2s    step 1+ for 200ms
2.5s  flag on for 200ms
3s    run for 200ms
3.5s  reset for 200ms
4s    code 57 for 200ms
4.5s  stick 1+ 16                # still held at the end: the deflection 16 is on the lines
5s    end
SCRIPT
"$sim" --json "$dir/hand.txt" >"$dir/out.jsonl" || fail "the session failed: $(tail -3 "$dir/out.jsonl")"

! grep -v '^{"time_ms":[0-9]*,"lines":[0-9]*,"event":"[a-z-]*"' "$dir/out.jsonl" ||
  fail "the lines above do not start with time_ms, lines and event"
grep -q '^{"time_ms":5000,"lines":16,"event":"summary","duration_ms":5000,' "$dir/out.jsonl" ||
  fail "the summary has not its time: $(tail -1 "$dir/out.jsonl" | cut -c1-120)"
grep -q '"event":"jog-start","axis":"Y","direction":"-"' "$dir/out.jsonl" ||
  fail "no jog start of Y in direction -: $(grep '"jog-start"' "$dir/out.jsonl")"
! grep -o '"direction":[^,}]*' "$dir/out.jsonl" | grep -v '"direction":"[+-]"' ||
  fail "a jog direction in another form (above)"

# Each code the hand puts on the lines, its structured fields and its prose.
for want in \
  '"action":"press","button":"Ref X","page":"upper","text":"press Ref X (upper page)","code":21,' \
  '"action":"stick","slot":2,"direction":"-","slow":true,"deflection":16,"code":43,' \
  '"action":"step","slot":1,"direction":"+","text":"step slot 1 forward","code":48,' \
  '"action":"flag","text":"flag on code","code":61,' \
  '"action":"run","text":"run code","code":62,' \
  '"action":"reset","text":"reset code","code":63,' \
  '"action":"code","text":' \
  '"action":"stick","slot":1,"direction":"+","slow":false,"deflection":16,"code":32,'; do
  grep -qF "\"event\":\"pendant\",$want" "$dir/out.jsonl" ||
    fail "no pendant event with $want: $(grep '"event":"pendant"' "$dir/out.jsonl" | cut -c1-160)"
done
echo "json: every line timed and typed, one form of direction, the hand's actions as fields"
