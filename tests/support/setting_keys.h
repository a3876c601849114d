// The pendant's profile keys in the order a new section holds them, and the value each holds in a
// factory-new plug-in, from the reviewed list tests/lists/setting_keys.inc, so that a change of
// the product's key table or of a factory value shows as a difference of that list and a failing
// test.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

// The button-map entries whose function the configuration dialog does not let the user change:
// Run, Jog Speed, Jog Type, Axis Select, Spindle, Stop and Reset/Estop on both pages, and Load
// Material on the upper page.
inline constexpr std::array<int, 15> kFixedButtons = {0,  1,  2,  3,  12, 14, 15, 16,
                                                      17, 18, 19, 28, 29, 30, 31};
inline bool IsFixedButton(int entry) {
    return std::find(kFixedButtons.begin(), kFixedButtons.end(), entry) != kFixedButtons.end();
}

inline std::vector<std::string> SettingKeysInOrder() {
    return {
#define ZDL_SETTING_KEY(name, factory) name,
#include "tests/lists/setting_keys.inc"
#undef ZDL_SETTING_KEY
    };
}

// Each key with its factory value, in that order.
inline std::vector<std::pair<std::string, int>> FactoryKeysInOrder() {
    return {
#define ZDL_SETTING_KEY(name, factory) {name, factory},
#include "tests/lists/setting_keys.inc"
#undef ZDL_SETTING_KEY
    };
}

// The place of a key in that order (the number of keys for a name that is none of them).
inline std::size_t SettingKeyIndex(std::string_view name) {
    const std::vector<std::string> keys = SettingKeysInOrder();
    return static_cast<std::size_t>(std::find(keys.begin(), keys.end(), name) - keys.begin());
}

}  // namespace testsupport
