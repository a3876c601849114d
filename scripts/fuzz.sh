#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for a bounded time from its seed corpus and the
# saved findings, the targets side by side. Fails when a target finds an input that breaks the
# plug-in's guarantees. ZDL_JOBS bounds the build's parallel jobs (default: the processors).
#
#   scripts/fuzz.sh                      every target, FUZZ_SECONDS (default 60) seconds each
#   FUZZ_SECONDS=600 scripts/fuzz.sh pendant_stream
#
# A finding is saved under build/fuzz/findings/<target>/ and copied to
# tests/reliability/regressions/<target>/, where the replay test of the normal build runs it:
# commit it with the fix, and it stays a regression case.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
jobs="${ZDL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(pendant_stream profile_store)
fi

# One build at a time in the fuzz build folder (test runs may start two of these side by side).
mkdir -p build
(
  flock 9
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$jobs"
) 9>build/fuzz.lock

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# fuzz_one TARGET: one target's run, its output in build/fuzz/TARGET.log; true when no finding.
fuzz_one() {
  local target="$1"
  local fuzzer="build/fuzz/fuzz/${target}_fuzzer"
  local seeds="fuzz/corpus/${target}"
  local regressions="tests/reliability/regressions/${target}"
  local work="build/fuzz/corpus/${target}"
  local findings="build/fuzz/findings/${target}"
  mkdir -p "$work" "$findings" "$regressions"
  # New inputs go to the working corpus; the seeds and saved findings are read only.
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" "$seeds" "$regressions" >"build/fuzz/$target.log" 2>&1
}

# The targets run side by side, each on a processor of its own.
declare -A pids=()
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  pids[$target]=$!
done
failed=0
for target in "${targets[@]}"; do
  status=0
  wait "${pids[$target]}" || status=$?
  printf '\n=== %s: %s seconds ===\n' "$target" "$seconds"
  cat "build/fuzz/$target.log"
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "build/fuzz/$target.log" | tail -n 1 |
    grep -oE '[0-9]+$' || echo 0)
  if [ "$status" = 0 ]; then
    echo "$target: no finding in $runs runs ($((runs / (seconds > 0 ? seconds : 1))) a second)"
  else
    failed=1
    echo "$target: FINDING" >&2
    for input in "build/fuzz/findings/$target"/*; do
      [ -f "$input" ] || continue
      cp -n "$input" "tests/reliability/regressions/$target/"
      echo "  saved $input -> tests/reliability/regressions/$target/$(basename "$input")" >&2
    done
  fi
done
exit "$failed"
