// The pendant's settings in the host's profile: the section and its 42 keys, in the order a new
// section holds them, with the value each takes when the profile has none.
#pragma once

#include <cstdint>
#include <string>

namespace profile {

inline constexpr const char* kSettingsSection = "ZdlVrk420";

// Button entries keep their value when the profile holds no number for them (missing, empty or
// 0); every other setting always takes the stored value or its default.
enum class KeyKind { kButton, kScalar };

struct SettingKey {
    std::string name;
    std::int32_t defaultValue;
    KeyKind kind;
};

// The 42 keys in order: BUTTON0 to BUTTON31, AXIS1 to AXIS4, AXIS1NEG to AXIS4NEG,
// HARDWARE_CONNECTION, DEFAULT_LAYOUT.
inline constexpr int kSettingCount = 42;
const SettingKey& SettingAt(int index);

}  // namespace profile
