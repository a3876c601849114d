// The simulated host's values at its start, in words, from the one table they are set from: for
// --help and the simulator's manual.
#pragma once

#include <string>

namespace pendant_sim {

// "The simulated host at its start" and a row for each of its values.
std::string HostStartText();

}  // namespace pendant_sim
