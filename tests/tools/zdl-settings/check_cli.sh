#!/usr/bin/env bash
# zdl-settings as a person runs it, the same cases for both builds: the arguments are the command
# that starts the program (the native program, or wine-run.sh and the .exe). Each case gives the
# command line, the exit status, and what standard output must be; the files are checked byte
# for byte where a command must leave them alone.
#   check_cli.sh PROGRAM...
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM..." >&2; exit 2; }
tool=("$@")
lists="$(cd "$(dirname "$0")/../../lists" && pwd)"
# shellcheck source=../../support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
scratch_dir
# Relative names only: under wine the folder is the current drive's.
cd "$dir"

# The name of connection N, as the reviewed list of connections holds it.
connection() {
  sed -n "s/^ZDL_CONNECTION($1, \"\([^\"]*\)\".*/\1/p" "$lists/connections.inc"
}

# run STATUS ARGS...: runs the program, checks its exit status; its output is in out and err.
run() {
  local want="$1"
  shift
  status_of "${tool[@]}" "$@" >out 2>err
  [ "$status" = "$want" ] || fail "exit status $status, not $want, for $*: $(head -c 400 err)"
}

# expect_out TEXT: standard output is exactly TEXT (lines given with \n).
expect_out() {
  printf '%b' "$1" >want
  cmp -s want out || fail "standard output of the last command:
$(cat out)
expected:
$(cat want)"
}

profile='<profile>\r\n  <Host>x</Host>\r\n  <ZdlVrk420><BUTTON5>10004</BUTTON5><AXIS2>5</AXIS2><AXIS1NEG>1</AXIS1NEG><HARDWARE_CONNECTION>0</HARDWARE_CONNECTION></ZdlVrk420>\r\n</profile>\r\n'
printf '%b' "$profile" >machine1.xml
printf '%b' '<profile>\r\n  <Host>y</Host>\r\n</profile>\r\n' >machine2.xml
cp machine2.xml machine3.xml
cp machine2.xml read-only.xml
chmod a-w read-only.xml
printf '<profile><Host>' >broken.xml
cp broken.xml broken.before
cp read-only.xml read-only.before

# A profile is known by its name in any letter case: a damaged MILL.XML is a profile that cannot
# be read, never a settings file with mistakes on its lines.
printf 'not a profile\n' >DAMAGED.XML
run 2 check DAMAGED.XML
grep -qF "cannot read the profile DAMAGED.XML" err || fail "DAMAGED.XML not taken for a profile: $(cat err)"

run 0 --version
grep -qE '^zdl-settings [0-9]+\.[0-9]+\.[0-9]+$' out || fail "no version: $(cat out)"
run 0 --help
grep -q '^usage: zdl-settings export PROFILE \[-o FILE\]$' out || fail "no usage: $(head -3 out)"
run 2 frobnicate
grep -q "unknown command 'frobnicate'" err || fail "no word for an unknown command: $(cat err)"
run 2 exprot machine1.xml
tr -d '\r' <err >err.lf  # a Windows console's line ends
grep -qxF "zdl-settings: unknown command 'exprot'; did you mean 'export'?" err.lf &&
  grep -qxF "usage: zdl-settings export PROFILE [-o FILE] (zdl-settings help export tells more)" err.lf &&
  [ "$(grep -c . err.lf)" -le 2 ] || fail "a misspelt command: $(cat err)"
run 0 help apply
grep -q '^usage: zdl-settings apply \[--dry-run\] FILE PROFILE\.\.\.$' out || fail "no help of apply: $(head -3 out)"
run 0 apply --help
grep -q '^usage: zdl-settings apply ' out || fail "no help of apply --help: $(head -3 out)"

# Export to standard output and to a file: the same bytes, LF line ends, the machine's settings.
run 0 export machine1.xml
cp out exported.txt
run 0 export machine1.xml -o machine1.ini
cmp -s exported.txt machine1.ini || fail "export to a file differs from export to standard output"
if grep -q $'\r' machine1.ini; then fail "CR in the exported file"; fi
grep -qx 'Ref X = Torch Up' machine1.ini || fail "lower Ref X is not Torch Up"
grep -qx 'slot 2 = C' machine1.ini || fail "slot 2 does not drive C"
grep -qx 'slot 1 reversed = yes' machine1.ini || fail "slot 1 is not reversed"
grep -qxF "connection = $(connection 0)" machine1.ini || fail "not connection 0"
grep -qx '# from the host profile machine1.xml' machine1.ini || fail "no origin in the header"
run 0 check machine1.ini
expect_out 'machine1.ini: ok\n'
run 0 check machine1.xml
expect_out 'machine1.xml: ok\n'

# A misspelt function and an axis out of range, each with its line.
sed -e 's/^Ref X = Torch Up$/Ref X = Torch Upp/' -e 's/^slot 3 = Z$/slot 3 = 7/' machine1.ini >typo.ini
line_x=$(grep -n '^Ref X = Torch Upp$' typo.ini | cut -d: -f1)
line_3=$(grep -n '^slot 3 = 7$' typo.ini | cut -d: -f1)
run 1 check typo.ini
expect_out "typo.ini:$line_x: 'Torch Upp' is no function of the command catalogue; did you mean 'Torch Up'?\ntypo.ini:$line_3: 7 is no axis (X, Y, Z, A, B, C)\n"
run 2 apply typo.ini machine2.xml
expect_out ''
cmp -s machine2.xml machine3.xml || fail "a file with findings changed a profile"

# Diff: a file and a profile, then two profiles.
run 0 diff machine1.ini machine1.xml
expect_out ''
run 1 diff machine2.xml machine1.ini
expect_out "[lower page] Ref X: Ref X -> Torch Up\n[stick] slot 2: Y -> C\n[stick] slot 1 reversed: no -> yes\n[pendant] connection: $(connection 1) -> $(connection 0)\n"

# Apply to several: a dry run touches nothing; then the ones that can be written are, the others
# are told and stay byte for byte.
run 1 apply --dry-run machine1.ini machine2.xml broken.xml missing.xml
expect_out "machine2.xml: would be written\n  [lower page] Ref X: Ref X -> Torch Up\n  [stick] slot 2: Y -> C\n  [stick] slot 1 reversed: no -> yes\n  [pendant] connection: $(connection 1) -> $(connection 0)\nbroken.xml: not written: the file could not be read as an XML profile, so it was left as it is\nmissing.xml: not written: there is no profile at this path\n"
cmp -s machine2.xml machine3.xml || fail "a dry run wrote a profile"
run 1 apply machine1.ini machine2.xml read-only.xml broken.xml missing.xml machine3.xml
head -n 1 out | grep -qx 'machine2.xml: written' || fail "machine2.xml not written: $(cat out)"
sed -n 2p out | grep -q '^read-only.xml: not written: ..*' || fail "read-only.xml: $(cat out)"
sed -n 3,5p out >rest
printf 'broken.xml: not written: the file could not be read as an XML profile, so it was left as it is\nmissing.xml: not written: there is no profile at this path\nmachine3.xml: written\n' >want
cmp -s want rest || fail "apply to several: $(cat out)"
cmp -s read-only.xml read-only.before || fail "the read-only profile changed"
cmp -s broken.xml broken.before || fail "the broken profile changed"
[ ! -e missing.xml ] || fail "a missing profile was created"
grep -q '<Host>y</Host>' machine2.xml || fail "the host's own settings are gone"

# The round trip: the written profile exports the same file byte for byte (but for its origin),
# and applying it again changes nothing.
run 0 export machine2.xml -o machine2.ini
diff <(sed 1,2d machine1.ini) <(sed 1,2d machine2.ini) >/dev/null || fail "export, apply, export differ"
run 0 apply machine2.ini machine2.xml machine3.xml
expect_out 'machine2.xml: unchanged\nmachine3.xml: unchanged\n'

# Standard input: one machine's set-up piped into another's profile.
printf '%b' '<profile/>' >machine4.xml
set +e
"${tool[@]}" export machine1.xml | "${tool[@]}" apply - machine4.xml >out 2>err
set -e
expect_out 'machine4.xml: written\n'
run 0 diff machine1.xml machine4.xml

# A settings file never takes a profile's place.
run 2 export machine1.xml -o machine2.xml
cmp -s <(sed 1,2d machine2.ini) <("${tool[@]}" export machine2.xml | sed 1,2d) || fail "machine2.xml was overwritten"
echo "zdl-settings: every command line as expected"
