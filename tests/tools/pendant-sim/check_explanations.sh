#!/usr/bin/env bash
# The honest timeline: each press, step or stick push that the plug-in does nothing with is
# followed by the reason; what the plug-in does act on has none; the jog timer's end during a
# host pause is told; and a press shorter than the Update period is warned about up front.
set -euo pipefail
sim="$1"
# shellcheck source=../../support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
scratch_dir

# Each case: a script, then the reasons (the "why" of the ignored events) in order.
check() {
  printf '%b' "$1" >"$dir/s.txt"
  shift
  "$sim" --json "$dir/s.txt" >"$dir/out" 2>"$dir/err" || fail "the session failed: $(cat "$dir/err")"
  local got
  got="$({ grep '"event":"ignored"' "$dir/out" || true; } | sed 's/.*"why":"\([a-z-]*\)".*/\1/' | tr '\n' ' ')"
  [ "$got" = "$* " ] || [ "$got" = "$*" ] || fail "script $(tr '\n' ';' <"$dir/s.txt"): expected reasons '$*', got '$got'"
}

check '1s press Ref X for 200ms\n2s stick 1+ 16 for 500ms\n3s step 1+ for 200ms\n'   # all acted on
check '1s press Zero Z upper for 200ms\n' map-none
check '1s press Spindle for 200ms\n2s flag on for 200ms\n3s flag on for 200ms\n' flag-button flag-button
check '0.5s dro 1019 0\n1s press Load Material for 200ms\n' load-position
check '1s code 57 for 200ms\n' no-meaning
check '1s press Ref X\n2s press Ref X\n3s release\n' held
check '1.01s press Ref X for 30ms\n' not-seen
check '1s engine busy\n1.5s step 1+ for 200ms\n' engine-busy
check '1s engine busy\n1.5s stick 1+ 16 for 500ms\n' engine-busy engine-busy
check '1s stick 1+ 16\n2s engine busy\n2.5s centre\n' engine-busy
check '1s stick 1+ 16\n2s code 41\n3s centre\n' other-block
check '1s stick 1+ 16\n2s stick 1- 16\n2.03s stick 1+ 16\n3s centre\n' reverse stop-pending
# A stick held through a host pause, or a restart, jogs no more until it is pushed again; a code
# after a selection without the stick centred is no keypad button.
check '1s stick 1+ 16\n2s host pause for 1s\n3.5s centre\n' held-after-pause
check '1s stick 1+ 16\n2s host restart\n3s centre\n' held-after-pause
check '1s code 32\n1.03s code 0\n1.09s code 32\n1.3s code 5\n2s release\n' off-centre
# The stick pushed right after an Update, the host paused: the jog timer hands it to the jog loop,
# and its deflection is no button when Update comes back.
check '1.02s stick 1+ 4\n1.05s host pause for 1s\n2.5s expect no DoButton\nexpect no gcode\ncentre\n3s end\n' held-after-pause
# The stick pushed during a host pause, once the jog timer has stopped: nothing read the
# selection, and the deflection the next Update finds is not acted on until the lines show 0.
check '0.1s host pause for 1s\n0.8s stick 1+ 4\n2s expect no gcode\n2.5s centre\n3s press Ref X for 200ms\n' not-seen held-after-pause

printf '1.01s press Ref X for 30ms\n' >"$dir/s.txt"
"$sim" "$dir/s.txt" >"$dir/out" 2>"$dir/err"
grep -qF "nothing done with code 5 (Ref X, lower page): it was on the lines for 30 ms and no Update call came in that time (the host calls Update every 100 ms)" "$dir/out" ||
  fail "no reason for the unseen press: $(grep -F 'code 5' "$dir/out")"
grep -qxF "$dir/s.txt:1: warning: the press lasts 30 ms, less than the host's Update period of 100 ms (--rate 10): the plug-in sees it only when an Update call falls inside it, and in this run none does" "$dir/err" ||
  fail "no warning for the short press: $(cat "$dir/err")"

# A host pause while the stick jogs: the timer's end comes with its reason before the stop
# requests, and the plug-in acts again once the host calls Update.
printf '1s stick 1+ 16\n2s host pause for 1s\n3.5s centre\n' >"$dir/s.txt"
"$sim" "$dir/s.txt" >"$dir/out" 2>"$dir/err"
grep -A1 'jog timer stopped' "$dir/out" >"$dir/stop" || fail "no line for the jog timer's end: $(sed -n '/pause/,$p' "$dir/out")"
grep -qE '^ +2\.340 +16 +jog timer stopped: no Update for 440 ms, the plug-in asked every axis to stop$' "$dir/stop" ||
  fail "the timer's end is not explained: $(cat "$dir/stop")"
# The six stop requests of the moment stand as one line with the axes.
grep -qE '^ +2\.340 +16 +stop requests X, Y, Z, A, B, C$' "$dir/stop" || fail "the stop requests do not follow the reason: $(cat "$dir/stop")"
grep -qE '^ +3\.000 .*the jog timer starts again with this Update$' "$dir/out" || fail "the timer's restart is not shown"
# The host's restart: StopPlug, then InitControl and SetProName, each in the timeline, in order.
printf '1s stick 1+ 16\n2s host restart\n3s end\n' >"$dir/s.txt"
"$sim" "$dir/s.txt" >"$dir/out" 2>"$dir/err"
calls="$(sed -n '/the host starts again/,$p' "$dir/out" | grep -oE '> (StopPlug|InitControl|SetProName)\(' | tr -d '>( ' | tr '\n' ' ')"
[ "$calls" = "StopPlug InitControl SetProName StopPlug " ] || fail "the restart's calls: '$calls'"
grep -qE '^ +2\.000 .*jog timer ended by StopPlug' "$dir/out" || fail "the timer's end at the restart is not shown"
grep -qE '^ +2\.000 .*stop requests X, Y, Z, A, B, C$' "$dir/out" || fail "StopPlug does not stop the stick's jog"

echo "explanations: every ignored code has its reason"
