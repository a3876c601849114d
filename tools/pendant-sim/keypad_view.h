// The keypad of both pages as the configuration dialog captions it, printed for the operator or
// as JSON lines for tools.
#pragma once

#include <ostream>

#include "tools/pendant-sim/host/sim_host.h"
#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

void PrintKeypad(std::ostream& out, const KeypadCaptions& keypad, Format format);

}  // namespace pendant_sim
