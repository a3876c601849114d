// Replaying a diagnostics file that the plug-in's pendant test saved on a machine: its settings,
// and its history of the Updates and jog ticks that mattered, each with its time, code and what
// the plug-in made of it. The replay presents the recorded codes at the recorded times against
// the recorded settings, calls Update where the plug-in had one (the Updates counted between two
// events spread evenly between them), lets the jog timer tick on the virtual clock, and checks
// that each recorded event's outcome is the one the plug-in gives now.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pendant/pendant_settings.h"
#include "tools/pendant-sim/host/sim_host.h"

namespace pendant_sim {

struct RecordedEvent {
    int line = 0;            // in the file
    std::uint64_t atMs = 0;  // from the first event
    int code = 0;
    bool tick = false;    // a jog tick; otherwise an Update
    std::string outcome;  // what came of it, as the file words it
    int updatesBefore = 0;
    int ticksBefore = 0;
};

struct Diagnostics {
    std::string file;
    std::string version;
    pendant::Settings settings;
    std::vector<RecordedEvent> events;
};

// Reads a diagnostics file; nothing, with why, when it is none or lacks a setting.
std::optional<Diagnostics> ReadDiagnostics(const std::string& path, std::string& error);

// One recorded outcome the replay did not give: "file:line: recorded '...', replayed '...'".
struct ReplayDifference {
    std::string text;
};

// Plays the events on the started host; the differences, in the order of the file.
std::vector<ReplayDifference> PlayDiagnostics(SimHost& host, const Diagnostics& d);

}  // namespace pendant_sim
