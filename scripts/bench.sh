#!/usr/bin/env bash
# Builds the benchmarks (preset bench: optimised build, Google Benchmark) and runs them. Each
# figure is printed at the end as the ratio to its baseline measured in the same run, beside its
# goal. The results also go to build/bench/results.json.
#
#   scripts/bench.sh                               every benchmark, five repetitions run in random
#                                                  order (medians); about five minutes
#   scripts/bench.sh --benchmark_filter=JogTick    any Google Benchmark option (later ones win)
#   scripts/bench.sh --brief                       every benchmark once, briefly (a second or two
#                                                  in all): that it builds and runs, not a figure
# ZDL_JOBS bounds the build's parallel jobs (default: the processors).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${ZDL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake --preset bench
cmake --build --preset bench -j "$jobs"

runs=(--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
  --benchmark_report_aggregates_only=true)
if [ "${1:-}" = --brief ]; then
  shift
  runs=(--benchmark_min_time=0.01)
fi
exec build/bench/bench/zdl_bench "${runs[@]}" \
  --benchmark_out=build/bench/results.json --benchmark_out_format=json "$@"
