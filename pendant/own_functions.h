// The plug-in's own button functions: button-map values that run a function of the plug-in
// instead of a host button. One row each, in ascending order of value: the value's constant, the
// value, the name the command catalogue shows, and the function that runs it (defined in
// pendant/macro_actions.cpp). The decoder dispatches through these rows, the catalogue offers
// their names, and every host of our own reads the names from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

// clang-format off
#define ZDL_OWN_FUNCTIONS(ROW)                                       \
    ROW(kRefXY,        10000, "Ref XY",               RefXY)         \
    ROW(kLoadMaterial, 10001, "Load Material",        LoadMaterial)  \
    ROW(kTipVoltsUp,   10002, "Torch Tip Volts Up",   TipVoltsUp)    \
    ROW(kTipVoltsDown, 10003, "Torch Tip Volts Down", TipVoltsDown)  \
    ROW(kTorchUp,      10004, "Torch Up",             TorchUp)       \
    ROW(kTorchDown,    10005, "Torch Down",           TorchDown)
// clang-format on

namespace pendant {

class PendantController;

// The button-map value of each own function: kRefXY, kLoadMaterial, ...
#define ZDL_OWN_VALUE(constant, value, name, function) \
    inline constexpr std::int32_t constant = value;
ZDL_OWN_FUNCTIONS(ZDL_OWN_VALUE)
#undef ZDL_OWN_VALUE

// The function that runs each one, on the controller whose working storage it uses.
#define ZDL_OWN_DECLARATION(constant, value, name, function) void function(PendantController& c);
ZDL_OWN_FUNCTIONS(ZDL_OWN_DECLARATION)
#undef ZDL_OWN_DECLARATION

struct OwnFunction {
    std::int32_t value;
    std::string_view name;
};

// Every own function by value and catalogue name, in ascending order of value.
inline constexpr OwnFunction kOwnFunctions[] = {
#define ZDL_OWN_ENTRY(constant, value, name, function) {value, name},
    ZDL_OWN_FUNCTIONS(ZDL_OWN_ENTRY)
#undef ZDL_OWN_ENTRY
};
inline constexpr std::size_t kOwnFunctionCount = std::size(kOwnFunctions);

// The host DROs the own functions read and write: the height Ref XY raises Z to first, the torch
// tip volts, and the load position (X, Y, Z) that Load Material travels to.
inline constexpr std::int32_t kDroRefZHeight = 54;
inline constexpr std::int32_t kDroTipVolts = 1010;
inline constexpr std::array<std::int32_t, 3> kDroLoadPosition = {1017, 1018, 1019};

// Host button codes lie below every own function's value; the first value past the last one is
// a host button code again.
inline constexpr std::int32_t kFirstOwnFunction = kOwnFunctions[0].value;
inline constexpr std::int32_t kPastOwnFunctions = kOwnFunctions[kOwnFunctionCount - 1].value + 1;

constexpr bool InAscendingOrder() {
    for (std::size_t i = 1; i < kOwnFunctionCount; ++i) {
        if (kOwnFunctions[i].value <= kOwnFunctions[i - 1].value) {
            return false;
        }
    }
    return true;
}
static_assert(InAscendingOrder());

}  // namespace pendant
