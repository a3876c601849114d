// Running a pendant session on the simulated host: the host's Update calls at their rate, the jog
// timer on the virtual clock, and the script's steps, each at its millisecond.
#pragma once

#include <vector>

#include "tools/pendant-sim/host/sim_host.h"
#include "tools/pendant-sim/script/script.h"
#include "tools/pendant-sim/session/hand.h"

namespace pendant_sim {

// What the checks of a session found.
struct SessionResult {
    int checks = 0;
    std::vector<ScriptError> failures;  // each failed "expect" line, with what was seen
};

// Runs the script from the current virtual time to its end: per millisecond the jog timer's due
// tick comes first, then the session's steps of that millisecond, then the host's Update if one
// is due. Unless the timeline is to be kept (a report, a JSON file, a reviewed timeline), the
// events no check will look at again are let go of as the session runs, so that a long session
// runs in bounded memory.
SessionResult RunSession(SimHost& host, const Script& script, const UpdateSchedule& schedule,
                         bool keepTimeline = true);

}  // namespace pendant_sim
