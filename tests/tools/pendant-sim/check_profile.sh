#!/usr/bin/env bash
# The truth about the profile: --check-profile lists what the plug-in cannot use (exit 1) or says
# that it can use everything (exit 0); the same findings stand in the timeline at the load and on
# standard error; a missing profile and a failed save (a file-size limit: "the disk is full",
# and the session goes on) are warnings, which --strict makes fail the run; the settings at the
# start and at the end are shown with the keypad, in the summary and in the report; a reader that
# stops early leaves no temporary copy of the profile behind.
set -euo pipefail
sim="$1"
# shellcheck source=../../support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
scratch_dir

# Runs the simulator; sets status, with standard output and error in out and err.
run() {
  status_of "$sim" "$@" >"$dir/out" 2>"$dir/err"
}

"$sim" --print-profile >"$dir/good.xml"
sed 's|<AXIS1>0</AXIS1>|<AXIS1>9</AXIS1>|; s|<AXIS2NEG>0</AXIS2NEG>|<AXIS2NEG>yes</AXIS2NEG>|' \
  "$dir/good.xml" >"$dir/bad.xml"
grep -q '<AXIS1>9</AXIS1>' "$dir/bad.xml" && grep -q '<AXIS2NEG>yes' "$dir/bad.xml" || fail "no bad profile made"

run --check-profile "$dir/good.xml"
[ "$status" = 0 ] || fail "a usable profile: exit status $status: $(cat "$dir/out")"
grep -qxF "$dir/good.xml: the plug-in can use every setting of the section" "$dir/out" || fail "no word for a usable profile"
run --check-profile "$dir/bad.xml"
[ "$status" = 1 ] || fail "a profile with findings: exit status $status"
[ "$(wc -l <"$dir/out")" = 2 ] || fail "expected two findings: $(cat "$dir/out")"
grep -qxF "$dir/bad.xml: AXIS1 holds 9, no axis (0 X, 1 Y, 2 Z, 3 A, 4 B, 5 C): stick slot 1 drives nothing" "$dir/out" ||
  fail "AXIS1 is not told: $(cat "$dir/out")"

# The same at the load of a session: in the timeline, and on standard error as warnings.
printf '1s press Ref X for 200ms\n' >"$dir/s.txt"
run --json --profile "$dir/bad.xml" "$dir/s.txt"
[ "$status" = 0 ] || fail "findings made the session fail without --strict"
[ "$(grep -c '"event":"profile-finding"' "$dir/out")" = 2 ] || fail "the timeline lacks the findings"
grep -q '"event":"profile-finding","key":"AXIS1","text":"AXIS1 holds 9' "$dir/out" || fail "no AXIS1 finding in the timeline"
grep -qxF "pendant-sim: warning: profile: AXIS1 holds 9, no axis (0 X, 1 Y, 2 Z, 3 A, 4 B, 5 C): stick slot 1 drives nothing" "$dir/err" ||
  fail "no warning on standard error: $(cat "$dir/err")"
run --strict --profile "$dir/bad.xml" "$dir/s.txt"
[ "$status" = 1 ] || fail "--strict with findings: exit status $status"
grep -qxF "pendant-sim: --strict: 2 warnings, the run fails" "$dir/err" || fail "--strict says nothing: $(cat "$dir/err")"

# A profile that does not exist: the plug-in's factory settings, told; --strict fails.
run --profile "$dir/none.xml" "$dir/s.txt"
[ "$status" = 0 ] || fail "a missing profile failed without --strict"
grep -qF "pendant-sim: warning: profile: the profile $dir/none.xml does not exist: the plug-in starts from its factory settings" "$dir/err" ||
  fail "no warning for a missing profile: $(cat "$dir/err")"
rm -f "$dir/none.xml"
run --strict --profile "$dir/none.xml" "$dir/s.txt"
[ "$status" = 1 ] || fail "--strict with a missing profile: exit status $status"

# A save stopped by a file-size limit: told as a full disk, and the session goes on to its end.
cp "$dir/good.xml" "$dir/limited.xml"
printf '1s config open\nconfig axis 4 C\nconfig ok\n2s press Ref X for 200ms\n' >"$dir/save.txt"
limited() { (ulimit -f 1; exec "$sim" "$@" --profile "$dir/limited.xml" "$dir/save.txt") 2>"$dir/err" | cat >"$dir/out"; }
set +e; limited; status=${PIPESTATUS[0]}; set -e
[ "$status" = 0 ] || fail "a file-size limit ended the session: exit status $status"
grep -qE '^ +1\.000 .*profile not written: the disk is full$' "$dir/out" || fail "no full disk in the timeline: $(grep -i profile "$dir/out")"
grep -q 'DoButton(1022)' "$dir/out" && grep -q '^Summary: ' "$dir/out" || fail "the session did not go on after the failed save"
grep -qxF "pendant-sim: warning: at 1.000 s the profile was not written: the disk is full" "$dir/err" || fail "no warning for the failed save: $(cat "$dir/err")"
cmp -s "$dir/good.xml" "$dir/limited.xml" || fail "the failed save changed the profile"
set +e; limited --strict; status=${PIPESTATUS[0]}; set -e
[ "$status" = 1 ] || fail "--strict with a failed save: exit status $status"

# The settings: at the start with the keypad, at the end in the summary and the report.
cp "$dir/good.xml" "$dir/saved.xml"
run --keypad --report "$dir/r.html" --profile "$dir/saved.xml" "$dir/save.txt"
[ "$status" = 0 ] || fail "the session with a save failed: $(cat "$dir/err")"
sed -n '/^Settings at the start$/,/^$/p' "$dir/out" >"$dir/start"
grep -qxF '  stick slots     1 X, 2 Y, 3 Z, 4 A' "$dir/start" ||
  fail "no settings at the start: $(head -60 "$dir/out")"
sed -n '/^Settings at the end of the session$/,$p' "$dir/out" >"$dir/end"
grep -qxF '  stick slots     1 X, 2 Y, 3 Z, 4 C (at the start: 1 X, 2 Y, 3 Z, 4 A)' "$dir/end" &&
  grep -qxF "  profile         $dir/saved.xml" "$dir/end" &&
  grep -qE '^  plug-in         .*zdl_pendant\.so, version [0-9]+\.[0-9]+\.[0-9]+$' "$dir/end" &&
  grep -qE '^  date            [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}$' "$dir/end" ||
  fail "the settings at the end are not shown: $(cat "$dir/end")"
grep -qF '<h2>Settings</h2>' "$dir/r.html" && grep -qF '<tr><th>stick slots</th><td>1 X, 2 Y, 3 Z, 4 C (at the start: 1 X, 2 Y, 3 Z, 4 A)</td></tr>' "$dir/r.html" ||
  fail "the report has no settings"
# A reader that stops early (grep -q, head) ends the simulator as a writer cut off, and its
# temporary copy of the profile goes with it: a session long enough that its output outlasts the
# reader.
mkdir "$dir/tmp"
for i in $(seq 1 400); do echo "${i}s press Ref X for 200ms"; done >"$dir/long.txt"
set +e
TMPDIR="$dir/tmp" "$sim" --json "$dir/long.txt" | head -c 10 >/dev/null
cut="${PIPESTATUS[0]}"
set -e
[ "$cut" = 141 ] || fail "a simulator whose reader left ended with status $cut, not as SIGPIPE ends a writer"
[ -z "$(ls -A "$dir/tmp")" ] || fail "a reader that stopped early left $(ls -A "$dir/tmp") behind"
echo "profile: findings, warnings, --strict, full disk, settings at the start and the end, a reader that stops early"
