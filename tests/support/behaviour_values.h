// The host's side that the behaviour tables (code_space_cases.h, jog_cases.h, macro_cases.h)
// assume, and the form in which they write what the host received. The tables are written once:
// the native pendant tests run the core on them directly, the behaviour tests through the exports
// of the native library and of the DLL under wine (tests/behaviour/pendant_behaviour_test.cpp).
//
// The host's values: DRO 54 (Ref XY's height) 2.0, DRO 1010 (tip volts) 99.9, axis positions 1.0
// for X up to 6.0 for C, step increment 0.1, each axis's full-scale velocity 1000 times its number
// (X 1000 up to C 6000) and second table 11 times it (X 11 up to C 66).
#pragma once

#include <string>
#include <vector>

namespace behaviour {

// Every call the plug-in made to the host's callbacks, in order: "DoButton 1008", "GetDRO 54",
// "SetDRO 1010 100", "Code G00 Z2".
using Calls = std::vector<std::string>;

inline constexpr double kRefHeight = 2.0;  // DRO 54
inline constexpr double kTipVolts = 99.9;  // DRO 1010

}  // namespace behaviour
