// The pendant's 42 profile keys in the order a new section holds them, written out here for the
// tests on their own, so that a change of the product's key table shows as a failing test.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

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
