#!/usr/bin/env bash
# Builds the benchmarks twice, from the same sources: preset bench-dll at the DLL's compiler flags
# (RelWithDebInfo, -O2), and preset bench at -O3; and runs each. Each figure is printed at the end
# of a run as the ratio to its baseline measured in the same run, beside its goal, under a line
# naming the build's flags. The results also go to build/<preset>/results.json.
#
#   scripts/bench.sh                               every benchmark in both builds, five
#                                                  repetitions run in random order (medians);
#                                                  about five minutes a build
#   scripts/bench.sh --benchmark_filter=Timer      any Google Benchmark option (later ones win)
#   scripts/bench.sh --brief                       every benchmark once, briefly, in both builds
#                                                  (a few seconds in all): that they build and
#                                                  run, not a figure
#   scripts/bench.sh --instructions                instructions per call of the host's pendant
#                                                  calls and their baseline, in both builds
#                                                  (valgrind's callgrind; exact, whatever the load)
#   ZDL_BENCH_PRESETS=bench-dll scripts/bench.sh   one build only
# ZDL_JOBS bounds the builds' parallel jobs (default: the processors).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${ZDL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
read -r -a presets <<<"${ZDL_BENCH_PRESETS:-bench-dll bench}"
for preset in "${presets[@]}"; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
done

# Instructions of one call: callgrind counts only inside the function the host calls (the export,
# the timer's callback, the baseline's read), and the total is divided by the calls it counted.
per_call() {  # binary, benchmark, function collected, the function's name as callgrind reports it
  local out
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$3" "$1" \
    --benchmark_filter="^$2\$" --benchmark_min_time=0.01 >/dev/null 2>&1
  (cd / && callgrind_annotate --tree=caller --inclusive=yes "$out" 2>/dev/null) |
    python3 -c '
import re, sys
name, function = sys.argv[1], sys.argv[2]
total = calls = 0
for line in sys.stdin:
    if "PROGRAM TOTALS" in line:
        total = int(line.split()[0].replace(",", ""))
    if not line.strip():
        calls = 0  # the callers of one function are listed together
    m = re.search(r" < .*\(([0-9,]+)x\)", line)
    if m:
        calls += int(m.group(1).replace(",", ""))
    if " *  " in line and re.search(function, line) and calls:
        print(f"{name:32} {total / calls:7.1f} instructions a call ({calls} calls)")
        break
' "$2" "$4"
  rm -f "$out"
}
if [ "${1:-}" = --instructions ]; then
  for preset in "${presets[@]}"; do
    bin="$PWD/build/$preset/bench/zdl_bench"
    echo "Instructions per call, $preset"
    for b in Baseline/read_code; do per_call "$bin" "$b" '*ReadOnlyCall*' 'ReadOnlyCall\('; done
    for b in Update/idle Update/held_button Update/new_press; do
      per_call "$bin" "$b" Update ':Update\b'
    done
    for b in Timer/stick_held Timer/deflection_change; do
      per_call "$bin" "$b" 'plugin::JogTimerProc*' 'plugin::JogTimerProc\('
    done
  done
  exit 0
fi

runs=(--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
  --benchmark_report_aggregates_only=true)
if [ "${1:-}" = --brief ]; then
  shift
  runs=(--benchmark_min_time=0.01)
fi
for preset in "${presets[@]}"; do
  "build/$preset/bench/zdl_bench" "${runs[@]}" \
    --benchmark_out="build/$preset/results.json" --benchmark_out_format=json "$@"
done
