// The pendant's 42 profile keys in the order a new section holds them, written out here for the
// tests on their own, so that a change of the product's key table shows as a failing test.
#pragma once

#include <algorithm>
#include <array>
#include <string>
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
    std::vector<std::string> keys;
    for (int i = 0; i < 32; ++i) {
        keys.push_back("BUTTON" + std::to_string(i));
    }
    for (int slot = 1; slot <= 4; ++slot) {
        keys.push_back("AXIS" + std::to_string(slot));
    }
    for (int slot = 1; slot <= 4; ++slot) {
        keys.push_back("AXIS" + std::to_string(slot) + "NEG");
    }
    keys.emplace_back("HARDWARE_CONNECTION");
    keys.emplace_back("DEFAULT_LAYOUT");
    return keys;
}

}  // namespace testsupport
