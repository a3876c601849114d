#!/usr/bin/env bash
# The sample changes beside this script (an own function, a 43rd settings key, a third
# connection), each a patch made by doing the change and taking its diff, against the tree and
# against docs/architecture.md's "where a change goes": each still applies to the tree, and every
# file it touches is named, as `path`, in the row of the table its "Row:" line gives. A patch that
# no longer applies is made again the same way (its first lines say how); a file it touches that
# the row does not name goes into the row.
#   check_sample_changes.sh REPOSITORY_ROOT
#   check_sample_changes.sh --build REPOSITORY_ROOT   also, for each, a copy of the tree's files
#       with the patch applied builds natively and passes its native suite (ZDL_JOBS jobs, 4
#       unless set; about seventy seconds a patch on four cores, three and a half minutes in all)
set -euo pipefail
build=0
if [ "${1:-}" = --build ]; then
  build=1
  shift
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../support/check.sh
source "$here/../support/check.sh"
cd "$1"
table=docs/architecture.md

# The row of the table whose first cell starts with the words given.
row_of() {
  awk -v start="| $1" 'index($0, start) == 1 { print; found = 1; exit } END { exit !found }' "$table"
}

# Every file the patch touches is named in its row.
named_in_row() {
  local patch="$1" row missing=0
  local heading
  heading=$(sed -n 's/^Row: //p' "$patch" | head -n 1)
  [ -n "$heading" ] || {
    echo "$patch has no 'Row:' line before its diff"
    return 1
  }
  row=$(row_of "$heading") || {
    echo "no row of $table starts with '$heading'"
    return 1
  }
  while IFS= read -r file; do
    if [[ "$row" != *"\`$file\`"* ]]; then
      echo "the row '$heading' does not name $file"
      missing=1
    fi
  done < <(git apply --numstat "$patch" | cut -f 3)
  return "$missing"
}

# A copy of the tree's files with the patch applied builds and passes the native suite.
builds_and_passes() {
  local patch="$1" copy
  copy="$dir/$(basename "$patch" .patch)"
  mkdir -p "$copy"
  git ls-files -z | xargs -0 cp --parents -t "$copy"
  (
    cd "$copy"
    git apply -C1 "$patch"
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "${ZDL_JOBS:-4}" >/dev/null
    # (This check itself would find its patch applied already.)
    ctest --test-dir build -j "${ZDL_JOBS:-4}" -E '^Architecture[.]' --output-on-failure \
      >"$copy.log" 2>&1 || {
      grep -E '^[[:space:]]+[0-9]+ - .*[(]Failed[)]' "$copy.log"
      exit 1
    }
  )
}

[ "$build" = 0 ] || scratch_dir zdl-sample-changes
patches=("$here"/*.patch)
[ -e "${patches[0]}" ] || fail "no sample change in $here"
for patch in "${patches[@]}"; do
  name="$(basename "$patch" .patch)"
  # One line of context each side is enough to place a hunk: an edit near a sample change does
  # not make it stale.
  check "$name applies to the tree" git apply --check -C1 "$patch"
  check "$name: its row names every file it touches ($(git apply --numstat "$patch" | wc -l))" \
    named_in_row "$patch"
  [ "$build" = 0 ] || check "$name builds and passes the native suite" builds_and_passes "$patch"
done
checks_done
