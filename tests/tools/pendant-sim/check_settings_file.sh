#!/usr/bin/env bash
# The simulator on a settings file, read through the same reader as zdl-settings: --settings
# starts the host from it, a script's "config load" puts it into the profile during the session
# (the host stops and starts again), and a file with a finding is a mistake told with its line,
# with nothing of the session run.
#   check_settings_file.sh PENDANT_SIM ZDL_SETTINGS
set -euo pipefail
sim="$1"
tool="$2"
# shellcheck source=../../support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
scratch_dir
cd "$dir"

# run STATUS ARGS...: the simulator's exit status must be STATUS; its output is in out and err.
run() {
  local want="$1"
  shift
  status_of "$sim" "$@" >out 2>err
  [ "$status" = "$want" ] || fail "exit status $status, not $want, for $*: $(head -c 600 err)"
}

# The built-in profile's settings, with the lower page's Ref X running Zero Y.
"$sim" --print-profile >built-in.xml
"$tool" export built-in.xml -o factory.ini
sed 's/^Ref X = Ref X$/Ref X = Zero Y/' factory.ini >mine.ini
cmp -s factory.ini mine.ini && fail "the settings file has no lower-page Ref X = Ref X line"

cat >press.txt <<'SCRIPT'
0.5s press Ref X for 200ms
1s   expect DoButton Zero Y
     expect profile key BUTTON5 1009
2s   end
SCRIPT
run 1 press.txt
run 0 --settings mine.ini press.txt

# A reviewed timeline records the settings file it started from: a changed file is told first.
run 0 --settings mine.ini --update mine.jsonl press.txt
run 0 --settings mine.ini --check mine.jsonl press.txt
cp mine.ini kept.ini
printf '# a comment the review did not see\n' >>mine.ini
run 1 --settings mine.ini --check mine.jsonl press.txt
grep -q '^  the settings file mine.ini has changed since it was reviewed (fnv1a64:[0-9a-f]* then, fnv1a64:[0-9a-f]* now)$' err ||
  fail "a changed settings file is not told: $(cat err)"
run 1 --check mine.jsonl press.txt
grep -qxF '  reviewed with --settings mine.ini, run without a settings file' err ||
  fail "a run without the settings file is not told: $(cat err)"
cp kept.ini mine.ini

cat >load.txt <<'SCRIPT'
0.5s press Ref X for 200ms
1s   expect DoButton Ref X
2s   config load mine.ini
3s   press Ref X for 200ms
3.5s expect DoButton Zero Y
     expect profile key BUTTON5 1009
4s   end
SCRIPT
run 0 load.txt
grep -q 'the host stops, the settings of mine.ini go into its profile, and it starts again' out ||
  fail "no word of the settings file in the timeline: $(grep -n 'mine.ini' out | head -3)"
grep -q 'profile written (keys BUTTON5' out || fail "no profile write of the settings: $(grep -n profile out)"
grep -A2 'go into its profile' out | grep -q 'StopPlug' || fail "the host did not stop for it"

# A partial file: only what it names changes, from the start and in a session.
printf '# only the lower Ref X\n[lower page]\nRef X = Zero Y\n' >partial.ini
run 0 --settings partial.ini press.txt
sed 's/mine.ini/partial.ini/' load.txt >load-partial.txt
run 0 load-partial.txt
grep -q 'profile written (keys BUTTON5)' out || fail "a partial file wrote other keys: $(grep -n profile out)"

# A fixed button given another function: refused, nothing of the session run.
grep -qx 'Stop = Stop (fixed)' factory.ini || fail "no fixed Stop in the exported file"
sed 's/^Stop = Stop (fixed)$/Stop = Zero X/' factory.ini >stop.ini
run 2 --settings stop.ini press.txt
grep -q "^stop.ini:[0-9]*: 'Stop' keeps its own function; the configuration dialog does not let it be changed" err ||
  fail "--settings with Stop given Zero X: $(cat err)"
[ ! -s out ] || fail "the session ran despite the fixed Stop's finding"

# One profile checker: zdl-settings check and pendant-sim --check-profile give a table of bad
# profiles the same findings, each "PROFILE: KEY ...", and both tell a profile without the section.
bad=(
  '<AXIS1>9</AXIS1>'
  '<AXIS2NEG>yes</AXIS2NEG>'
  '<BUTTON4>99999</BUTTON4><BUTTON9>Ref X</BUTTON9>'
  '<BUTTON14>1008</BUTTON14><BUTTON31>0</BUTTON31>'
  '<HARDWARE_CONNECTION>7</HARDWARE_CONNECTION><DEFAULT_LAYOUT>-1</DEFAULT_LAYOUT>'
  '<AXIS3>1</AXIS3><AXIS3>2</AXIS3>'
)
for section in "${bad[@]}"; do
  printf '<profile><ZdlVrk420>%s</ZdlVrk420></profile>' "$section" >bad.xml
  status_of "$tool" check bad.xml >tool.out 2>&1
  tool_status=$status
  status_of "$sim" --check-profile bad.xml >sim.out 2>&1
  sim_status=$status
  [ "$tool_status" = 1 ] && [ "$sim_status" = 1 ] || fail "$section: exit statuses $tool_status, $sim_status"
  [ -s tool.out ] && cmp -s tool.out sim.out || fail "$section: the checkers differ:
$(cat tool.out)
---
$(cat sim.out)"
done
printf '<profile><Host/></profile>' >none.xml
"$tool" check none.xml >tool.out
"$sim" --check-profile none.xml >sim.out
grep -qF 'the profile holds no section ZdlVrk420: the plug-in works with its factory settings' tool.out &&
  grep -qxF 'none.xml: the profile holds no section ZdlVrk420: the plug-in works with its factory settings' sim.out ||
  fail "a profile without the section: $(cat tool.out sim.out)"

# A misspelt function: refused with the file's line, and the nearest name.
sed 's/^Ref X = Ref X$/Ref X = Zero Yy/' factory.ini >typo.ini
line=$(grep -n '^Ref X = Zero Yy$' typo.ini | cut -d: -f1)
finding="typo.ini:$line: 'Zero Yy' is no function of the command catalogue; did you mean 'Zero Y'?"
run 2 --settings typo.ini press.txt
[ "$(cat err)" = "$finding" ] || fail "--settings with a typo: $(cat err)"
[ ! -s out ] || fail "the session ran despite the settings file's finding"
printf '1s press Ref X\n2s config load typo.ini\n3s config open\nconfig load mine.ini\nconfig cancel\n' >bad.txt
run 2 bad.txt
printf '%s\n' "bad.txt:2: the settings file has findings: $finding" \
  "bad.txt:4: 'config load' needs the configuration closed: the host stops for it" >want
diff want err >/dev/null || fail "config load mistakes: $(cat err)"
run 2 --settings missing.ini press.txt
grep -q '^pendant-sim: cannot read the settings file missing.ini: No such file or directory$' err ||
  fail "no reason for a missing settings file: $(cat err)"
# A misspelt option: the nearest name and the one line of usage, not the whole help.
for option in --verison -V; do
  run 2 "$option"
  grep -qxF "pendant-sim: unknown option '$option'; did you mean '--version'?" err &&
    grep -qxF 'usage: pendant-sim [OPTIONS] [SCRIPT] (pendant-sim --help tells them all)' err &&
    [ "$(wc -l <err)" = 2 ] || fail "$option: $(cat err)"
done

echo "settings files: started from, loaded in a session, partial files, mistakes and fixed buttons refused"
