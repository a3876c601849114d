// The factory layouts as they must be, from the reviewed list tests/lists/factory_layouts.inc:
// entry n of a layout's buttons is the function of pendant code n (0 none, a value of the
// plug-in's own functions, anything else a host button code). Every layout also puts the stick's
// slots on the same axes, the same ones reversed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace testsupport {

using ExpectedButtons = std::array<std::int32_t, 32>;

struct ExpectedLayout {
    int number;
    std::string_view name;
    ExpectedButtons buttons;
};

inline constexpr ExpectedLayout kExpectedLayouts[] = {
#define ZDL_FACTORY_LAYOUT(number, name, ...) {number, name, {__VA_ARGS__}},
#define ZDL_FACTORY_STICK(...)
#include "tests/lists/factory_layouts.inc"
#undef ZDL_FACTORY_LAYOUT
#undef ZDL_FACTORY_STICK
};

// The stick's factory slots: the axis each drives (0 X, 1 Y, ...) and whether it is reversed.
struct ExpectedStick {
    std::array<std::int32_t, 4> axis;
    std::array<std::int32_t, 4> reversed;
};
// clang-format off
inline constexpr ExpectedStick kExpectedFactoryStick =
#define ZDL_FACTORY_LAYOUT(...)
#define ZDL_FACTORY_STICK(a1, a2, a3, a4, r1, r2, r3, r4) {{a1, a2, a3, a4}, {r1, r2, r3, r4}}
#include "tests/lists/factory_layouts.inc"
#undef ZDL_FACTORY_LAYOUT
#undef ZDL_FACTORY_STICK
    ;
// clang-format on

// The place of the layout of that name in the list; the number of layouts for a name there is
// none of.
constexpr std::size_t ExpectedLayoutIndex(std::string_view name) {
    std::size_t i = 0;
    while (i < std::size(kExpectedLayouts) && kExpectedLayouts[i].name != name) {
        ++i;
    }
    return i;
}

// The two layouts the tests name, each by its name in "Default Layout".
inline constexpr std::size_t kRouterMillIndex = ExpectedLayoutIndex("Router/Mill");
inline constexpr std::size_t kPlasmaTorchIndex = ExpectedLayoutIndex("Plasma Torch");
static_assert(kRouterMillIndex < std::size(kExpectedLayouts) &&
                  kPlasmaTorchIndex < std::size(kExpectedLayouts),
              "a factory layout the tests name is not in tests/lists/factory_layouts.inc");
inline constexpr const ExpectedButtons& kRouterMillButtons =
    kExpectedLayouts[kRouterMillIndex].buttons;
inline constexpr const ExpectedButtons& kPlasmaTorchButtons =
    kExpectedLayouts[kPlasmaTorchIndex].buttons;

}  // namespace testsupport
