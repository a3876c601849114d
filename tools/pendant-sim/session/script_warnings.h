// What a script may mean otherwise than it says, told when it is read: the session runs all the
// same.
#pragma once

#include <vector>

#include "tools/pendant-sim/script/script.h"
#include "tools/pendant-sim/session/hand.h"

namespace pendant_sim {

// A press that is gone again before the host's next Update may never reach the plug-in: each
// press shorter than the Update period, with whether an Update call falls inside it in this run.
std::vector<ScriptError> ShortPressWarnings(const Script& script, const UpdateSchedule& schedule);

// A check is made before the host's Update of its millisecond: an expect line about what the
// plug-in did, at the moment of a press, a push or a release, sees nothing of what the plug-in
// makes of it. Each such line, with the moment from which it could.
std::vector<ScriptError> SameMomentWarnings(const Script& script, const UpdateSchedule& schedule);

// Both, by line.
std::vector<ScriptError> ScriptWarnings(const Script& script, const UpdateSchedule& schedule);

}  // namespace pendant_sim
