// Names of the host button codes and plug-in functions that the simulator shows in its timeline.
#pragma once

#include <map>
#include <string>

namespace pendant_sim {

// The catalogue names of the codes that the factory layouts put on the keypad, the fixed Run and
// Reset codes and the plug-in's own functions. Names of other codes are learnt from the command
// picker when a session picks them.
std::map<int, std::string> KnownButtonNames();

// What a host DRO that the plug-in reads or writes holds ("load position X"); "" for others.
std::string DroName(int dro);

}  // namespace pendant_sim
