// The pendant's settings in the host's profile: the section, and the table of its 42 keys in the
// order a new section holds them, each with the setting it holds.
#pragma once

#include <cstdint>

#include "pendant/settings.h"

namespace profile {

class XmlProfile;

inline constexpr const char* kSettingsSection = "ZdlVrk420";

// A button entry takes the number its key holds, 0 (no function) included, and keeps its value when
// the key holds none (missing, empty, or a text that starts with no number); every other setting
// always takes the stored value or, without one, its factory value.
enum class KeyKind { kButton, kScalar };

struct SettingKey {
    const char* name;
    // The setting this key holds, in a set of settings.
    std::int32_t& (*value)(pendant::Settings& settings);
    KeyKind kind;
};

// The 42 keys in order: BUTTON0 to BUTTON31, AXIS1 to AXIS4, AXIS1NEG to AXIS4NEG,
// HARDWARE_CONNECTION, DEFAULT_LAYOUT.
inline constexpr int kSettingCount = 42;
const SettingKey& SettingAt(int index);

// Reads every key of the section into settings, by the rule of its kind.
void LoadSettings(XmlProfile& store, pendant::Settings& settings);

// Writes all 42 keys, in order.
void StoreSettings(XmlProfile& store, const pendant::Settings& settings);

}  // namespace profile
