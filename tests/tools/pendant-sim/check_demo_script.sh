#!/usr/bin/env bash
# scripts/demo.sh as a caller uses it from a folder of their own: standard output carries only the
# simulator's output (the install and the build report on standard error), and the files named on
# the command line are found in, and written to, the caller's folder.
# The script runs in a copy of the repository's scripts with the install and the build stubbed
# out (they print on standard output, as apt-get and cmake do), and the simulator of this build.
#   check_demo_script.sh DEMO_SH PENDANT_SIM
set -euo pipefail
demo="$1"
sim="$2"
# shellcheck source=../../support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
scratch_dir

repo="$dir/repo"
mkdir -p "$repo/scripts" "$repo/build/native/tools/pendant-sim" "$dir/bin" "$dir/work"
cp "$demo" "$repo/scripts/demo.sh"
printf '#!/usr/bin/env bash\necho "Reading package lists... Done"\n' >"$repo/scripts/install-deps.sh"
printf '#!/usr/bin/env bash\necho "-- Configuring done"\necho "[1/1] Linking CXX executable pendant-sim"\n' >"$dir/bin/cmake"
chmod +x "$dir/bin/cmake"
ln -s "$sim" "$repo/build/native/tools/pendant-sim/pendant-sim"
export PATH="$dir/bin:$PATH"

cd "$dir/work"
# JSON from the script is the simulator's JSON, nothing else.
bash ../repo/scripts/demo.sh --json >json.out 2>json.err || fail "demo.sh --json failed: $(cat json.err)"
"$sim" --json >direct.out
cmp -s json.out direct.out || fail "demo.sh --json printed more than the simulator: $(diff direct.out json.out | head -5)"
grep -q 'Linking CXX' json.err || fail "the build's report did not go to standard error"

# A script and a profile named relative to the caller's folder; the configuration's OK stores the
# settings, so that the profile is written.
printf '0.5s press Ref X for 200ms\n1s config open\nconfig ok\n2s end\n' >my-session.txt
bash ../repo/scripts/demo.sh my-session.txt --profile rel.xml >run.out 2>run.err ||
  fail "demo.sh my-session.txt --profile rel.xml failed: $(cat run.err)"
grep -q 'DoButton(1022)' run.out || fail "the caller's session did not run: $(head -5 run.out)"
[ -f rel.xml ] || fail "the profile rel.xml was not written in the caller's folder"
[ ! -e "$repo/rel.xml" ] || fail "the profile rel.xml was written into the repository"
echo "demo.sh: only the simulator on standard output, the caller's paths resolved in the caller's folder"
