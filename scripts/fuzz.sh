#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for a bounded time from its seed corpus and the
# saved findings. Fails when a target finds an input that breaks the plug-in's guarantees.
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
jobs="$(nproc 2>/dev/null || echo 2)"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(pendant_stream profile_store)
fi

cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=0
for target in "${targets[@]}"; do
  fuzzer="build/fuzz/fuzz/${target}_fuzzer"
  seeds="fuzz/corpus/${target}"
  regressions="tests/reliability/regressions/${target}"
  work="build/fuzz/corpus/${target}"
  findings="build/fuzz/findings/${target}"
  mkdir -p "$work" "$findings" "$regressions"
  printf '\n=== %s: %s seconds ===\n' "$target" "$seconds"
  # New inputs go to the working corpus; the seeds and saved findings are read only.
  if "$fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
       -artifact_prefix="$findings/" "$work" "$seeds" "$regressions"; then
    echo "$target: no finding"
  else
    failed=1
    echo "$target: FINDING" >&2
    for input in "$findings"/*; do
      [ -f "$input" ] || continue
      cp -n "$input" "$regressions/"
      echo "  saved $input -> $regressions/$(basename "$input")" >&2
    done
  fi
done
exit "$failed"
