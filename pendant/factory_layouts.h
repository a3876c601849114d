// The two factory button layouts. Entry n is the function of pendant code n: 0 no function, a
// value of pendant/own_functions.h one of the plug-in's own functions, anything else a host
// button code. Both layouts also set the stick to X, Y, Z, A with no slot reversed.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>

#include "pendant/code_space.h"
#include "pendant/own_functions.h"

namespace pendant {

using ButtonLayout = std::array<std::int32_t, codes::kEntryCount>;

// Layout numbers as stored in DEFAULT_LAYOUT.
inline constexpr std::int32_t kLayoutRouterMill = 0;
inline constexpr std::int32_t kLayoutPlasmaTorch = 1;

// clang-format off
inline constexpr ButtonLayout kRouterMillLayout = {
    0,             0,             0,    0,    // Run, Jog Speed, Jog Type, Axis Select (lower page)
    kRefXY,        1022,          1023, 1024, // Ref XY, Ref X, Ref Y, Ref Z
    113,           1008,          1009, 1010, // Flood toggle, Zero X, Zero Y, Zero Z
    110,           kLoadMaterial, 1003, 1021, // Spindle CW, Load Material, Stop, Reset
    0,             0,             0,    0,    // upper page
    0,             109,           108,  1014, // None, Feed lower, Feed raise, Feedrate reset
    113,           164,           163,  0,    // Flood toggle, Lower and Raise spindle speed, None
    110,           1001,          1003, 1021, // Spindle CW, Pause, Stop, Reset
};

// The plasma layout is also the controller's built-in button map.
inline constexpr ButtonLayout kPlasmaTorchLayout = {
    0,             0,             0,    0,    // Run, Jog Speed, Jog Type, Axis Select (lower page)
    kRefXY,        1022,          1023, 1024, // Ref XY, Ref X, Ref Y, Ref Z
    113,           1008,          1009, 1010, // Flood toggle, Zero X, Zero Y, Zero Z
    110,           kLoadMaterial, 1003, 1021, // Spindle CW, Load Material, Stop, Reset
    0,             0,             0,    0,    // upper page
    kTipVoltsUp,   109,           108,  1014, // Tip Volts Up, Feed lower, Feed raise, Feed reset
    kTipVoltsDown, 123,           221,  0,    // Tip Volts Down, THC On/Off, Anti-dive toggle, None
    110,           1001,          1003, 1021, // Spindle CW, Pause, Stop, Reset
};
// clang-format on

// The factory layouts by DEFAULT_LAYOUT number.
inline constexpr const ButtonLayout* kFactoryLayouts[] = {
    &kRouterMillLayout,   // kLayoutRouterMill
    &kPlasmaTorchLayout,  // kLayoutPlasmaTorch
};
inline constexpr int kLayoutCount = static_cast<int>(std::size(kFactoryLayouts));
static_assert(kFactoryLayouts[kLayoutRouterMill] == &kRouterMillLayout &&
              kFactoryLayouts[kLayoutPlasmaTorch] == &kPlasmaTorchLayout);

// The stick's factory assignment: slots 1 to 4 drive X, Y, Z, A, none reversed.
inline constexpr std::array<std::int32_t, codes::kSlotCount> kFactoryAxes = {0, 1, 2, 3};
inline constexpr std::array<std::int32_t, codes::kSlotCount> kFactoryAxisNeg = {0, 0, 0, 0};

}  // namespace pendant
