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
