#!/usr/bin/env bash
# The whole test run, from a fresh Debian 12 machine: installs what the build needs, then builds
# and tests the native build, the native build under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs each fuzz target for a bounded time (FUZZ_SECONDS, default 60;
# 0 skips them), tests the Windows DLL under wine on 32-bit and on 64-bit Windows, makes the
# release in two clones and compares their bytes, runs the installer on both Windows, runs every
# benchmark once, runs the scripts the README and docs/developing.md name in a fresh copy, and
# builds pendant-sim for one-line variants of the decoder to see that it follows them.
#   scripts/test.sh            everything
#   scripts/test.sh native     the native builds, the fuzz targets, the benchmarks and the
#                              variants (no wine)
#
# The stages run in lanes side by side (below). One line per stage as it ends, with its result,
# its time and the processor time it took (the sum over its processes, which a busy machine
# changes less than the time), and its test count. ZDL_JOBS bounds the parallel jobs of each
# build and test (default: half the processors). The full output of every stage is kept in
# build/logs/<stage>.log; when a stage fails, the end of its log is printed, its lane stops, and
# the run ends failed.
set -euo pipefail
cd "$(dirname "$0")/.."

what="${1:-all}"
case "$what" in
  all | native) ;;
  *) echo "usage: $0 [all|native]" >&2; exit 2 ;;
esac
# Three builds may run at once (the lanes below): each takes half the processors by default, which
# keeps the compilers' memory within what a CI machine has.
processors="$(nproc 2>/dev/null || echo 2)"
jobs="${ZDL_JOBS:-$(((processors + 1) / 2))}"
# The builds the scripts run on their own (cmake --build without -j) take as many.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}"
fuzz_seconds="${FUZZ_SECONDS:-60}"
logs="$PWD/build/logs"
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/*.ok "$logs"/*.failed
run_start=$(date +%s)

# The processor seconds (user and system) of the finished children of the shell PID, in ticks.
children_ticks() {
  local stat
  read -r stat </proc/"$1"/stat
  stat="${stat##*) }"
  # After the command's name: the 14th and 15th fields are the children's user and system time.
  read -r -a stat <<<"$stat"
  echo $((stat[13] + stat[14]))
}
ticks_per_second="$(getconf CLK_TCK 2>/dev/null || echo 100)"

# stage NAME COMMAND...: runs the command with its output in build/logs/NAME.log and prints its
# lines at once when it ends (stages run side by side). A stage that fails prints the end of its
# log; it returns false and leaves build/logs/NAME.failed, so that the run ends failed.
stage() {
  local name="$1"
  shift
  local log="$logs/${name// /-}.log"
  local start ticks me="$BASHPID" seconds cpu out
  start=$(date +%s)
  ticks=$(children_ticks "$me")
  if "$@" >"$log" 2>&1; then
    seconds=$(($(date +%s) - start))
    cpu=$((($(children_ticks "$me") - ticks) / ticks_per_second))
    out=$(printf '%-22s ok      %4d s  cpu %5d s  %s\n' "$name" "$seconds" "$cpu" "$(summary "$log")"
      warnings "$log"
      skipped "$log"
      details "$name" "$log")
    printf '%s\n' "$out"
    touch "${log%.log}.ok"
  else
    seconds=$(($(date +%s) - start))
    out=$(printf '%-22s FAILED  %4d s  (full log: %s)\n' "$name" "$seconds" "$log"
      tail -n 60 "$log" | sed 's/^/    /')
    printf '%s\n' "$out"
    touch "${log%.log}.failed"
    return 1
  fi
}

# await NAME: waits until the stage NAME (of another lane) has ended; true when it passed.
await() {
  local mark="$logs/${1// /-}"
  while [ ! -e "$mark.ok" ] && [ ! -e "$mark.failed" ]; do
    sleep 1
  done
  [ -e "$mark.ok" ]
}

# What a stage prints beside its line: the benchmarks' ratios.
details() {
  if [ "$1" = bench ]; then
    sed -n '/^Figure (time per call)/,/beyond their goal$/p' "$2" | sed 's/^/    /'
  fi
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
  elif grep -qE '^[a-z_]+: no finding in ' "$1"; then
    grep -E '^[a-z_]+: no finding in ' "$1" | paste -sd ';' | sed 's/;/; /g'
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
# line a script test printed); tests skipped for the same reason share one line.
skipped() {
  local log="$1" number name reason
  { grep -E '^[[:space:]]+[0-9]+ - .*\(Skipped\)$' "$log" || true; } |
    sed -E 's/^[[:space:]]+([0-9]+) - (.*) \(Skipped\)$/\1 \2/' |
    while read -r number name; do
      reason=$({ grep -A1 -E "^$number: .*: Skipped\$" "$log" || true; } | tail -n 1 |
        sed "s/^$number: //")
      [ -n "$reason" ] ||
        reason=$({ grep -E "^$number: ." "$log" || true; } | tail -n 1 | sed "s/^$number: //")
      printf '%s\t%s\n' "${reason:-no reason given}" "${name%%  # GetParam()*}"
    done |
    awk -F '\t' '!($1 in count) { order[++n] = $1; first[$1] = $2 } { count[$1]++ }
      END { for (i = 1; i <= n; i++) { r = order[i]
        if (count[r] == 1) printf "    skipped %s: %s\n", first[r], r
        else printf "    skipped %d tests (%s, ...): %s\n", count[r], first[r], r } }'
}

native_tests() {
  ctest --preset "$1" -j "$jobs" -V
}

if [ "$what" = native ]; then
  stage "install packages" bash scripts/install-deps.sh native || exit 1
else
  stage "install packages" bash scripts/install-deps.sh all || exit 1
fi

# The stages run in three lanes side by side: the Windows tests (a build, then two wine runs that
# mostly wait, beside the scripts in a fresh copy), the fuzz targets (a build, then a processor each
# for their time) and then pendant-sim built for variants of the decoder, and the other builds one
# after another with their tests. Each lane stops at its first failed stage; the run ends failed
# when any stage failed.
windows_lane() {
  stage "win32 build" bash -c "cmake --preset win32 && cmake --build --preset win32 -j $jobs" ||
    return 1
  stage "win32 tests" bash scripts/test-win32.sh -V &
  stage "win32 tests win64" env ZDL_WINEARCH=win64 bash scripts/test-win32.sh -V &
  stage "scripts" bash tests/scripts/check_scripts.sh build/fresh &
  wait
}

fuzz_lane() {
  if [ "$fuzz_seconds" != 0 ]; then
    stage "fuzz" env FUZZ_SECONDS="$fuzz_seconds" bash scripts/fuzz.sh || return 1
  fi
  # pendant-sim rebuilt in a copy for one-line variants of the decoder's rules: its explanations
  # follow the plug-in. A build of its own, in the lane with the most time to spare.
  stage "simulator variants" bash tests/tools/pendant-sim/check_simulator_follows_product.sh \
    build/simulator-variants
}

build_lane() {
  local preset arch
  for preset in native native-asan; do
    stage "$preset build" bash -c "cmake --preset $preset && cmake --build --preset $preset -j $jobs" &&
      stage "$preset tests" native_tests "$preset" || return 1
  done
  # Every benchmark once, briefly: that the optimised build builds and each benchmark runs. Its
  # ratios are printed, with no threshold (a benchmark is no timed test; scripts/bench.sh
  # measures).
  stage "bench" bash scripts/bench.sh --brief || return 1
  [ "$what" != native ] || return 0
  stage "release" bash tests/release/check_release.sh build/release-test || return 1
  # The installer's test runs the Windows tests' smoke set on the installed DLL.
  if await "win32 build"; then
    for arch in win32 win64; do
      stage "installer $arch" env ZDL_WINEARCH="$arch" bash tests/release/check_installer.sh \
        build/release-test &
    done
  fi
  wait
}

if [ "$what" != native ]; then
  windows_lane &
fi
fuzz_lane &
build_lane &
wait

failed=$(cd "$logs" && ls -- *.failed 2>/dev/null | sed 's/\.failed$//' | paste -sd ' ' || true)
if [ -n "$failed" ]; then
  printf 'FAILED: %s (logs in %s)\n' "$failed" "$logs"
  exit 1
fi
printf 'all tests passed in %d s (logs in %s)\n' "$(($(date +%s) - run_start))" "$logs"
