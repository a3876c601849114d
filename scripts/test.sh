#!/usr/bin/env bash
# The whole test run, from a fresh Debian 12 machine: installs what the build needs, then builds
# and tests the native build, the native build under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs each fuzz target for a bounded time (FUZZ_SECONDS, default 60;
# 0 skips them), tests the Windows DLL under wine on 32-bit and on 64-bit Windows, makes the
# release in two clones and compares their bytes, and runs the installer on both Windows.
#   scripts/test.sh            everything
#   scripts/test.sh native     the native builds and the fuzz targets only (no wine)
#
# One line per stage with its result and time. The full output of every stage is kept in
# build/logs/<stage>.log; when a stage fails, the end of its log is printed and the run stops.
set -euo pipefail
cd "$(dirname "$0")/.."

what="${1:-all}"
case "$what" in
  all | native) ;;
  *) echo "usage: $0 [all|native]" >&2; exit 2 ;;
esac
jobs="$(nproc 2>/dev/null || echo 2)"
fuzz_seconds="${FUZZ_SECONDS:-60}"
logs="$PWD/build/logs"
mkdir -p "$logs"
rm -f "$logs"/*.log
run_start=$(date +%s)

# stage NAME COMMAND...: runs the command with its output in build/logs/NAME.log and prints one
# line; a stage that fails prints the end of its log and ends the run.
stage() {
  local name="$1"
  shift
  local log="$logs/${name// /-}.log"
  local start
  start=$(date +%s)
  if "$@" >"$log" 2>&1; then
    printf '%-22s ok      %4d s  %s\n' "$name" "$(($(date +%s) - start))" "$(summary "$log")"
  else
    printf '%-22s FAILED  %4d s  (full log: %s)\n' "$name" "$(($(date +%s) - start))" "$log"
    tail -n 60 "$log" | sed 's/^/    /'
    exit 1
  fi
  warnings "$log"
  skipped "$log"
}

# What a stage's log says in one line: ctest's count of tests, a fuzzer's runs.
summary() {
  local counted
  counted=$(grep -E '^[0-9]+% tests passed' "$1" | tail -n 1 || true)
  if [ -n "$counted" ]; then
    local total skipped
    total=$(sed -n 's/.* out of \([0-9]*\).*/\1/p' <<<"$counted")
    skipped=$(grep -cE '^[[:space:]]+[0-9]+ - .*\((Skipped|Disabled)\)$' "$1" || true)
    echo "$((total - skipped)) tests passed, $skipped skipped"
  elif grep -qE '^[0-9]+ passed, [0-9]+ failed$' "$1"; then
    grep -E '^[0-9]+ passed, [0-9]+ failed$' "$1" | tail -n 1 | sed 's/ passed, .*/ checks passed/'
  elif grep -q 'no finding' "$1"; then
    { grep -oE 'stat::number_of_executed_units: *[0-9]+' "$1" || true; } | tail -n 1 |
      sed 's/.*: */no finding in /; s/$/ runs/'
  fi
}

# Compiler and CMake warnings are errors in this project; any that slip through are shown.
warnings() {
  local found
  found=$(grep -E '(warning:|CMake Warning)' "$1" | sort -u | head -n 5 || true)
  if [ -n "$found" ]; then
    sed 's/^/    warning: /' <<<"$found"
  fi
}

# Each skipped test with the reason it gave (the line after GoogleTest's "Skipped", or the last
# line a script test printed).
skipped() {
  local log="$1" number name reason
  { grep -E '^[[:space:]]+[0-9]+ - .*\(Skipped\)$' "$log" || true; } |
    sed -E 's/^[[:space:]]+([0-9]+) - (.*) \(Skipped\)$/\1 \2/' |
    while read -r number name; do
      reason=$({ grep -A1 -E "^$number: .*: Skipped\$" "$log" || true; } | tail -n 1 |
        sed "s/^$number: //")
      [ -n "$reason" ] ||
        reason=$({ grep -E "^$number: ." "$log" || true; } | tail -n 1 | sed "s/^$number: //")
      printf '    skipped %s: %s\n' "$name" "${reason:-no reason given}"
    done
}

native_tests() {
  ctest --preset "$1" -j "$jobs" -V
}

if [ "$what" = native ]; then
  stage "install packages" bash scripts/install-deps.sh native
else
  stage "install packages" bash scripts/install-deps.sh all
fi

for preset in native native-asan; do
  stage "$preset build" bash -c "cmake --preset $preset && cmake --build --preset $preset -j $jobs"
  stage "$preset tests" native_tests "$preset"
done

if [ "$fuzz_seconds" != 0 ]; then
  for target in pendant_stream profile_store; do
    stage "fuzz $target" env FUZZ_SECONDS="$fuzz_seconds" bash scripts/fuzz.sh "$target"
  done
fi

if [ "$what" != native ]; then
  stage "win32 build" bash -c "cmake --preset win32 && cmake --build --preset win32"
  stage "win32 tests" bash scripts/test-win32.sh -V
  stage "win32 tests win64" env ZDL_WINEARCH=win64 bash scripts/test-win32.sh -V
  stage "release" bash tests/release/check_release.sh build/release-test
  for arch in win32 win64; do
    stage "installer $arch" env ZDL_WINEARCH="$arch" bash tests/release/check_installer.sh \
      build/release-test
  done
fi

printf 'all tests passed in %d s (logs in %s)\n' "$(($(date +%s) - run_start))" "$logs"
