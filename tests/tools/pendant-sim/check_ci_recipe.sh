#!/usr/bin/env bash
# The simulator's CI recipe as an integrator uses it: pendant-sim installed into a prefix of its
# own and found on the PATH, and the recipe's two lines, taken from the README as they stand, run
# in a folder far from the repository on a session that stores settings. The first check after
# the update passes, and so does the second (the profile is never changed), a copy of the folder
# elsewhere with a comment added to the script, while a changed session fails with a diff that
# names its line, and a missing reviewed timeline says how to create it (exit status 2).
#   check_ci_recipe.sh BUILD_DIR README
set -euo pipefail
build="$1"
readme="$2"
# shellcheck source=../../support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
scratch_dir

cmake --install "$build" --prefix "$dir/prefix" >/dev/null || fail "cmake --install failed"
export PATH="$dir/prefix/bin:$PATH"
[ "$(command -v pendant-sim)" = "$dir/prefix/bin/pendant-sim" ] || fail "pendant-sim is not the installed one"
help="$(pendant-sim --help)"
grep -qF "program: $dir/prefix/lib/zdl_pendant.so" <<<"$help" ||
  fail "the installed simulator does not load the plug-in installed beside it"

recipe="$(awk '/^<!-- The CI recipe/ { inside = 1; next } /^<!-- end of the CI recipe/ { inside = 0 }
  inside && !/^```/' "$readme")"
update="$(sed -n 1p <<<"$recipe")"
check="$(sed -n 2p <<<"$recipe")"
grep -q -- '--update' <<<"$update" && grep -q -- '--check' <<<"$check" || fail "no recipe in $readme: $recipe"

mkdir -p "$dir/ci/one"
cd "$dir/ci/one"
pendant-sim --print-profile >my-table.xml
cat >my-buttons.txt <<'SCRIPT'
0.5s press Ref X for 200ms
1s   config open
     config axis 4 C
     config click Zero Z
     config pick Torch Up
     config ok
     config ok
2s   press Zero Z for 200ms
2.5s expect key U
     expect profile key AXIS4 5
SCRIPT
cp my-table.xml original.xml

# Each run: the recipe's line, its exit status, its standard error.
run() {
  status_of eval "$1" >out 2>err
}
run "$update"
[ "$status" = 0 ] || fail "the update failed ($status): $(cat err)"
for n in 1 2; do
  run "$check"
  [ "$status" = 0 ] || fail "check $n failed ($status): $(cat err)"
  cmp -s my-table.xml original.xml || fail "check $n changed the profile"
done

# The same files elsewhere, with a comment and a blank line added at the top of the script.
cp -r "$dir/ci/one" "$dir/ci/two"
cd "$dir/ci/two"
{ printf '# the router at bay 2\n\n'; cat my-buttons.txt; } >s && mv s my-buttons.txt
run "$check"
[ "$status" = 0 ] || fail "the check failed in another folder with a comment added ($status): $(cat err)"

# A changed session fails, with the diff and the script line.
sed -i 's/config axis 4 C/config axis 4 B/; s/AXIS4 5/AXIS4 4/' my-buttons.txt
run "$check"
[ "$status" = 1 ] || fail "a changed session: exit status $status: $(cat err)"
grep -qE '^my-buttons\.jsonl:[0-9]+: the run differs from the reviewed timeline$' err || fail "no difference named: $(cat err)"
grep -qxF '  the first difference comes after script line 5: config axis 4 B' err || fail "no script line: $(cat err)"
grep -qF '  - {"time_ms":1000,"lines":0,"event":"dialog-step","step":"axis","slot":4,"drives":"C"}' err &&
  grep -qF '  + {"time_ms":1000,"lines":0,"event":"dialog-step","step":"axis","slot":4,"drives":"B"}' err ||
  fail "no diff of the differing events: $(cat err)"

# No reviewed timeline: how to create it, and nothing runs.
rm my-buttons.jsonl
run "$check"
[ "$status" = 2 ] || fail "a missing reviewed timeline: exit status $status"
grep -qF 'my-buttons.jsonl: no reviewed timeline yet: create it with --update my-buttons.jsonl' err ||
  fail "no word on how to create it: $(cat err)"
[ ! -s out ] || fail "the session ran without a reviewed timeline"
echo "CI recipe: installed on the PATH, passes twice and elsewhere, fails on a changed session"
