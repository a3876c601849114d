// The benchmark program: runs every benchmark, then prints each figure as the ratio of its
// benchmark to its baseline, both measured in this run, beside the figure's goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/bench_support.h"

namespace {

// Keeps the usual console output and remembers one time per benchmark name. The table waits for
// Finalize, which the library calls after the last run, so a baseline may run before or after its
// figure.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // A failed run leaves no time behind, so Finalize drops the figures that need it
            // instead of dividing by a meaningless value.
            if (run.error_occurred || run.iterations == 0) {
                continue;
            }
            // With repetitions, the median stands for the benchmark.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) {
                // The adjusted time is per iteration in the run's own unit. Dividing by units per
                // second gives seconds, so 250 ns becomes 250 / 1e9 = 2.5e-7 and runs in different
                // units compare directly. Aggregates are reported after their repetitions under
                // the same run name, so the median overwrites them.
                secondsPerIteration_[run.run_name.str()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-58s %12s %12s %8s %6s\n", "Figure (time per call), " ZDL_BENCH_BUILD,
                    "time", "baseline", "ratio", "goal");
        int missed = 0;
        for (const bench::Figure& f : bench::Figures()) {
            const auto it = secondsPerIteration_.find(f.benchmark);
            const auto base = secondsPerIteration_.find(f.baseline);
            if (it == secondsPerIteration_.end() || base == secondsPerIteration_.end()) {
                continue;  // left out by a filter
            }
            // 30 ns against a baseline of 20 ns gives 1.5, which meets a goal of 2.0; a ratio
            // equal to the goal still meets it.
            const double ratio = it->second / base->second;
            const bool met = ratio <= f.goal;
            missed += met ? 0 : 1;
            std::printf("%-58s %12s %12s %7.2fx %5.2fx%s\n", f.title.c_str(),
                        Time(it->second).c_str(), Time(base->second).c_str(), ratio, f.goal,
                        met ? "" : "  not met");
        }
        std::printf("%d figure(s) beyond their goal\n", missed);
    }

  private:
    static std::string Time(double seconds) {
        char text[32];
        if (seconds < 1e-6) {
            std::snprintf(text, sizeof text, "%.2f ns", seconds * 1e9);
        } else if (seconds < 1e-3) {
            std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
        } else {
            std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
        }
        return text;
    }

    std::map<std::string, double> secondsPerIteration_;
};

}  // namespace

int main(int argc, char** argv) {
    // Registration also fills the table of figures, so both calls must come before the run.
    bench::RegisterPendantBenchmarks();
    bench::RegisterProfileBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
