// The live pendant on the terminal, a diagnostics screen: the six input lines as lamps with their
// port and pin, the code and what it means now, the keypad with its functions on the current
// page, the axes with their positions and jogs, the latest events as many as the terminal holds,
// and keys for the pendant's buttons and stick.
#pragma once

#include <string>

#include "tools/pendant-sim/host/sim_host.h"
#include "tools/pendant-sim/session/hand.h"
#include "tools/pendant-sim/session/recorder.h"
#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

// Starts the host on the profile, reads the keypad (into `keypad`) and runs the screen until the
// user quits (Esc or Ctrl-C); the terminal is put back as it was in every case. What the user
// does goes to the recorder, if any. Returns the program's exit status.
int RunInteractive(SimHost& host, Timeline& timeline, const UpdateSchedule& schedule,
                   const std::string& profile, ScriptRecorder* recorder, KeypadCaptions& keypad);

}  // namespace pendant_sim
