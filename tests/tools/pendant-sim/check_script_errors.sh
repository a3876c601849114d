#!/usr/bin/env bash
# A script with mistakes is refused as a whole: every mistake is told (file, line, what was
# expected), the exit status is 2, and nothing of the session runs (no host call is printed).
# The same for a script that cannot be read, with the system's reason, and for one too large.
set -euo pipefail
sim="$1"
# shellcheck source=../../support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
scratch_dir

# Runs the simulator on a script; the status must be 2, standard output empty.
refused() {
  status_of "$sim" "$@" >"$dir/out" 2>"$dir/err"
  [ "$status" = 2 ] || fail "exit status $status for $*: $(head -c 300 "$dir/err")"
  [ ! -s "$dir/out" ] || fail "the session ran despite the error: $(head -3 "$dir/out")"
}

# Each case: script text, then the expected lines on standard error (in order, nothing else).
check() {
  local text="$1"
  shift
  printf '%b' "$text" >"$dir/bad.txt"
  refused "$dir/bad.txt"
  local want=""
  for line in "$@"; do want+="$dir/bad.txt:$line"$'\n'; done
  [ "$(cat "$dir/err")"$'\n' = "$want" ] || fail "expected:
$want
got:
$(cat "$dir/err")"
}

# A session past an hour is no mistake (the soak test runs a day); a time beyond the longest
# session says the range.
printf '7200s press Ref X for 200ms\n+1s expect DoButton Ref X\n7300s end\n' >"$dir/night.txt"
"$sim" --quiet "$dir/night.txt" >"$dir/out" 2>"$dir/err" || fail "a session of two hours was refused: $(cat "$dir/err")"
grep -q '^Summary: 7300.000 s of session' "$dir/out" || fail "the night's session did not run to its end: $(head -3 "$dir/out")"
check '1s press Ref X\n700000s end\n' \
  "2: the time 700000s is beyond the longest session: times run from 0s to 604800s (168 hours)"
check '1s press Ref X for 700000s\n' \
  "1: the hold ends beyond the longest session: times run from 0s to 604800s (168 hours)"

check '0.5s press Ref X for 200ms\n# a comment\n1s jump 3\n' \
  "3: unknown command 'jump': expected press, release, centre, run, reset, flag, step, code, stick, deflect, engine, dro, position, increment, host, limit, expect, config or end"
check '1s press Ref X for 200ms\n2s dro 1010 12.x\n' \
  "2: expected a number for the DRO value, got '12.x'"
check '\n\n1s stick 1+\n' \
  "3: expected a deflection after 'stick 1+'"
# All mistakes at once, each with its line.
check '1s press Ref Q\n2s dro 54\n3s release\n4s stick 9+ 3\n' \
  "1: expected a keypad button name or a pendant code 1 to 31, got 'Ref Q'; did you mean 'Ref X'? the buttons are Run, Jog Speed, Jog Type, Axis Select, Ref XY, Ref X, Ref Y, Ref Z, Output 2, Zero X, Zero Y, Zero Z, Spindle, Load Material, Stop, Reset/Estop" \
  "2: expected the DRO value after 'dro 54'" \
  "4: expected a stick slot and direction (1+ to 4-), got '9+'"
# A command name the plug-in's catalogue does not have is found before the session runs.
check '1s config open\nconfig click Zero Z\nconfig pick Torch Upp\nconfig ok\nconfig ok\n2s press 5\n' \
  "3: expected a command name of the catalogue, got 'Torch Upp'; did you mean 'Torch Up'?"

# A huge line is quoted cut short.
{ printf '1s press '; head -c 1048000 /dev/zero | tr '\0' x; printf '\n'; } >"$dir/long.txt"
refused "$dir/long.txt"
[ "$(wc -c <"$dir/err")" -lt 400 ] || fail "the error repeats the long line: $(wc -c <"$dir/err") bytes"
grep -qF "got 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'" "$dir/err" || fail "no cut quote: $(head -c 300 "$dir/err")"

# Scripts that cannot be read say why; one of unbounded size is refused at the bound.
refused "$dir/missing.txt"
grep -qxF "pendant-sim: cannot read the session script $dir/missing.txt: No such file or directory" "$dir/err" ||
  fail "no reason for a missing script: $(cat "$dir/err")"
mkdir "$dir/folder"
refused "$dir/folder"
grep -qxF "pendant-sim: cannot read the session script $dir/folder: Is a directory" "$dir/err" ||
  fail "no reason for a folder: $(cat "$dir/err")"
refused /dev/zero
grep -qxF "pendant-sim: the session script /dev/zero is larger than 1024 KiB: a session script is at most that long" "$dir/err" ||
  fail "no bound for /dev/zero: $(cat "$dir/err")"

# A refused script leaves none of the files it would have written.
printf '1s jump\n' >"$dir/bad.txt"
refused --json-file "$dir/t.jsonl" --report "$dir/r.html" "$dir/bad.txt"
[ ! -e "$dir/t.jsonl" ] && [ ! -e "$dir/r.html" ] || fail "a refused script left the files it names"

# A script that a Windows shell wrote as UTF-16 is told to be saved as UTF-8.
printf '0.5s press Ref X for 200ms\n' | iconv -f UTF-8 -t UTF-16 >"$dir/utf16.txt"
refused "$dir/utf16.txt"
grep -qxF "$dir/utf16.txt:1: the script is UTF-16 text (as some Windows shells write it): save it as UTF-8" "$dir/err" ||
  fail "no word on UTF-16: $(cat -v "$dir/err")"

# A script saved with a byte-order mark runs.
printf '\xef\xbb\xbf0.5s press Ref X for 200ms\n1s end\n' >"$dir/bom.txt"
"$sim" "$dir/bom.txt" >"$dir/out" 2>"$dir/err" || fail "a script with a byte-order mark failed: $(cat "$dir/err")"
grep -q 'DoButton(1022)' "$dir/out" || fail "the script with a byte-order mark did not run"
echo "script errors: all refused with their messages"
