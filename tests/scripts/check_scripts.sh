#!/usr/bin/env bash
# Every script that README.md and docs/developing.md name works as they write it, on a clean
# checkout. Each named script is either run here, as written, in a fresh copy of this checkout
# (its files as they stand, committed or not, and no build/ folder), briefly where it can; or it
# is one that a stage of scripts/test.sh runs as written on a checkout where nothing has prepared
# it. A script the documents name that is in neither list fails the check, and so does a listed
# one that is gone, or a stage that no longer runs its script.
#   tests/scripts/check_scripts.sh WORK     the fresh copy goes to WORK/zdl_pendant (made anew)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
work="$(realpath -m "${1:?usage: $0 WORK}")"
# shellcheck source=../support/check.sh
source "$repo/tests/support/check.sh"

# The scripts that a stage of scripts/test.sh runs as written (the stage runs on a clean checkout
# in CI, and nothing before it does the script's work for it), with the words the stage runs.
declare -A by_stage=(
  [.ci/run]="CI itself: the README's test command"
  [scripts/test.sh]="CI itself, through .ci/run"
  [scripts/install-deps.sh]="scripts/install-deps.sh"
  [scripts/fetch-pugixml-source.sh]="scripts/install-deps.sh, which runs it"
  [scripts/fuzz.sh]="scripts/fuzz.sh"
  [scripts/bench.sh]="scripts/bench.sh --brief"
  [scripts/release.sh]="tests/release/check_release.sh"
  [tests/tools/pendant-sim/check_ci_recipe.sh]="the native tests"
  [tests/tools/pendant-sim/check_report.sh]="the native tests"
  [tests/tools/pendant-sim/check_simulator_follows_product.sh]="tests/tools/pendant-sim/check_simulator_follows_product.sh"
  [tests/platform/win32/check_live_save_across_builds.sh]="the Windows tests"
  [tests/scripts/check_scripts.sh]="tests/scripts/check_scripts.sh"
)
# The scripts run here, in the fresh copy: the ones whose stage would find them prepared (the
# build folders made and the sources fetched by the stages before).
declare -A here_runs=(
  [scripts/demo.sh]=run_demo
  [scripts/test-win32.sh]=run_test_win32
  [scripts/test-win32-gui.sh]=run_test_win32_gui
)

named() {
  grep -ohE '(\.ci/run|(scripts|tests)/[A-Za-z0-9_./-]+\.sh)' "$repo/README.md" \
    "$repo/docs/developing.md" | sort -u
}

# Each named script is listed, each listed one is there, and each stage still runs its script.
covered() {
  local script missing=""
  for script in $(named); do
    [ -n "${by_stage[$script]:-}${here_runs[$script]:-}" ] || missing="$missing $script"
  done
  [ -z "$missing" ] || { echo "named in the documents, run by no stage and not here:$missing"; return 1; }
  for script in "${!by_stage[@]}" "${!here_runs[@]}"; do
    [ -f "$repo/$script" ] || { echo "$script is listed but not there"; return 1; }
  done
  grep -qx 'exec bash scripts/test.sh' "$repo/.ci/run" || { echo ".ci/run does not run scripts/test.sh"; return 1; }
  grep -qF 'fetch-pugixml-source.sh"' "$repo/scripts/install-deps.sh" ||
    { echo "scripts/install-deps.sh no longer runs scripts/fetch-pugixml-source.sh"; return 1; }
  for script in scripts/install-deps.sh scripts/fuzz.sh scripts/bench.sh \
    tests/release/check_release.sh tests/scripts/check_scripts.sh \
    tests/tools/pendant-sim/check_simulator_follows_product.sh; do
    grep -qF "${by_stage[$script]:-$script}" "$repo/scripts/test.sh" ||
      { echo "scripts/test.sh no longer runs ${by_stage[$script]:-$script}"; return 1; }
  done
}
require "every script README.md and docs/developing.md name is run by a stage or here" covered

# The fresh copy: the checkout's files as git sees them (tracked, and new ones not ignored), so
# that a change not yet committed is tested too; no build/ folder.
copy="$work/zdl_pendant"
rm -rf "$work"
mkdir -p "$copy" "$work/elsewhere"
copy_tree() {
  # (A file deleted but not yet committed is not copied.)
  (cd "$repo" && git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$copy" -xf -
  [ ! -e "$copy/build" ]
}
require "a fresh copy of the checkout, without build/" copy_tree

# log NAME COMMAND...: the command's output into WORK/NAME.log; its end is shown when it fails.
logged() {
  local log="$work/$1.log"
  shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log"; return 1; }
}

# The README's main command, from a folder of the caller's: the built-in session on standard
# output, nothing else there.
run_demo() {
  (cd "$work/elsewhere" && bash ../zdl_pendant/scripts/demo.sh >demo.out 2>"$work/demo.log") ||
    { tail -n 40 "$work/demo.log"; return 1; }
  [ -s "$work/elsewhere/demo.out" ] || { echo "demo.sh printed nothing"; return 1; }
  ! grep -qE '^(-- |\[[0-9]+/[0-9]+\] )' "$work/elsewhere/demo.out" ||
    { echo "the build's report went to standard output"; return 1; }
}
# The Windows tests with nothing fetched beforehand; one quick test of them.
run_test_win32() {
  logged test-win32 bash "$copy/scripts/test-win32.sh" -R '^Exports\.' --no-tests=error
}
# The dialog tests on their own, their pictures made PNG files; one of them.
run_test_win32_gui() {
  logged test-win32-gui bash "$copy/scripts/test-win32-gui.sh" -R '^ConfigDialogs\.EveryDialogIsItsTemplate$' &&
    compgen -G "$copy/build/win32/screenshots/*.png" >/dev/null
}

for script in $(printf '%s\n' "${!here_runs[@]}" | sort); do
  check "$script, as written, in the fresh copy" "${here_runs[$script]}"
done
checks_done
