// The host's look at its records: what the plug-in has written into them, as far as the host
// looks at it, and what changed between two looks, in the host's words. Both are pure: they read
// the records and compare two snapshots, and leave telling it to the caller.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/records.h"
#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

struct RecordSnapshot {
    struct Axis {
        std::int32_t velocity, valueA, valueB, direction;
        std::uint8_t stopRequest, jogging;
    };
    struct Input {
        std::uint8_t inUse, pin, port, second;
    };
    std::array<Axis, host::records::engine::kAxisCount> axes{};
    std::array<Input, host::records::engine::kInputEntryCount> inputs{};
    std::array<std::uint8_t, host::records::engine::kEntry104Count> entries{};
    std::uint8_t flag = 0;
    std::string scriptText;
};

// The fields of the engine and planner records that the plug-in writes.
RecordSnapshot ReadRecords(const unsigned char* engine, const unsigned char* planner);

// What changed from one snapshot to the next: input lines set up, entries cleared, the flag
// byte, jog starts, directions, velocities and stop requests, the script text.
std::vector<EventNote> RecordChanges(const RecordSnapshot& before, const RecordSnapshot& after);

}  // namespace pendant_sim
