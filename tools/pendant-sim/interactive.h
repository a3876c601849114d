// The live pendant on the terminal: the keypad with its functions on the current page, the six
// axes with their jog state, the last host calls, and keys for the pendant's buttons and stick.
#pragma once

#include <string>

#include "tools/pendant-sim/host.h"
#include "tools/pendant-sim/session.h"
#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

// Starts the host on the profile and runs the screen until the user quits (Esc or Ctrl-C); the
// terminal is put back as it was in every case. Returns the program's exit status.
int RunInteractive(SimHost& host, Timeline& timeline, const UpdateSchedule& schedule,
                   const std::string& profile);

}  // namespace pendant_sim
