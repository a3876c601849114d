// What the benchmarks share: a host of our own (records in plain memory, a recording DoButton)
// around the portable core, and the table of figures, each a benchmark measured beside its
// baseline in the same run and printed as a ratio with its goal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/heap_string_manager.h"
#include "tools/common/host_records.h"

namespace bench {

// One figure of the report: the benchmark, the benchmark it is measured against, and the highest
// ratio of the two that meets the goal.
struct Figure {
    std::string title;
    std::string benchmark;
    std::string baseline;
    double goal;
};
std::vector<Figure>& Figures();

// The host's records, callbacks and the one controller, set up once.
class BenchHost {
  public:
    BenchHost();
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;

    // The six lines show code.
    void Present(unsigned code);
    // A pendant as after start-up: lines routed, nothing pressed, no stick, jog timer running.
    void Settle();

    std::vector<std::uint8_t>& Engine() { return records.Engine(); }

    tools::HeapStringManager strings;
    tools::HostRecords records;
};
BenchHost& Host();

// Host buttons the recording DoButton received.
long ButtonsReceived();

void RegisterPendantBenchmarks();
void RegisterProfileBenchmarks();

}  // namespace bench
