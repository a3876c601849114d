// The pendant's settings: what the user configures and the host's profile keeps. The factory
// values stand here once, as the initialisers: a default-constructed Settings is the factory
// state the controller starts in. The table of keys below is the only list of the settings'
// profile keys: the profile store, the simulator and the tests read it.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <limits>

#include "host/interface.h"
#include "pendant/code_space.h"
#include "pendant/connections.h"
#include "pendant/factory_layouts.h"

namespace pendant {

struct Settings {
    // The function of each pendant code 0 to 31: 0 none, the value of one of the plug-in's own
    // functions (own_functions.h), anything else a host button code.
    ButtonLayout buttonMap = kPlasmaTorchLayout;
    // The axis (0 to 5: X, Y, Z, A, B, C) that stick slot 1 to 4 drives.
    std::array<std::int32_t, codes::kSlotCount> axis = kFactoryAxes;
    // The reverse flag of stick slot 1 to 4: nonzero reverses the slot.
    std::array<std::int32_t, codes::kSlotCount> axisNeg = kFactoryAxisNeg;
    // Which hardware carries the pendant's lines: a connection of connections.h, by number.
    std::int32_t hardwareConnection = 1;
    // The factory layout chosen last: 0 router/mill, 1 plasma torch. Only recorded.
    std::int32_t defaultLayout = kLayoutPlasmaTorch;

    bool operator==(const Settings&) const = default;
};

// The values a setting means something for. A value outside its range is kept as the profile
// holds it (and stored back so), and the pendant does nothing with it: a slot on an axis the
// machine does not have drives nothing, a connection the plug-in does not know routes no line.
struct Range {
    std::int32_t first;
    std::int32_t last;
    constexpr bool Holds(std::int32_t value) const { return value >= first && value <= last; }
};
inline constexpr Range kAnyValue{std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};
inline constexpr Range kAxisRange{0, host::kAxisCount - 1};
inline constexpr Range kConnectionRange{0, kConnectionCount - 1};
inline constexpr Range kLayoutRange{0, kLayoutCount - 1};

// A set of button-map entries (0 to 31), such as those whose function the user cannot change.
struct EntrySet {
    std::uint32_t bits = 0;
    constexpr bool Has(int entry) const {
        return entry >= 0 && entry < codes::kEntryCount && ((bits >> entry) & 1U) != 0;
    }
    constexpr EntrySet With(int entry) const {
        return {bits | (std::uint32_t{1} << static_cast<unsigned>(entry))};
    }
    bool operator==(const EntrySet&) const = default;
};
static_assert(codes::kEntryCount <= 32);

// The section of the host's profile that holds the settings, one element a key.
inline constexpr const char* kSettingsSection = "ZdlVrk420";

// A button entry takes the number its key holds, 0 (no function) included, and keeps its value when
// the key holds none (missing, empty, or a text that starts with no number); every other setting
// always takes the stored value or, without one, its factory value.
enum class KeyKind { kButton, kScalar };

struct SettingKey {
    const char* name;
    // The setting this key holds, in a set of settings.
    std::int32_t& (*value)(Settings& settings);
    KeyKind kind;
    Range range;
};

namespace setting_detail {
// The accessors the table names: entry I of an array setting, or a single setting.
template <auto Member, std::size_t I>
std::int32_t& Element(Settings& settings) {
    return (settings.*Member)[I];
}
template <auto Member>
std::int32_t& Field(Settings& settings) {
    return settings.*Member;
}
}  // namespace setting_detail

// Every key, in the order a new section holds them.
// clang-format off
inline constexpr SettingKey kSettingKeys[] = {
#define ZDL_BUTTON_KEY(n) \
    {"BUTTON" #n, setting_detail::Element<&Settings::buttonMap, n>, KeyKind::kButton, kAnyValue}
    ZDL_BUTTON_KEY(0),  ZDL_BUTTON_KEY(1),  ZDL_BUTTON_KEY(2),  ZDL_BUTTON_KEY(3),
    ZDL_BUTTON_KEY(4),  ZDL_BUTTON_KEY(5),  ZDL_BUTTON_KEY(6),  ZDL_BUTTON_KEY(7),
    ZDL_BUTTON_KEY(8),  ZDL_BUTTON_KEY(9),  ZDL_BUTTON_KEY(10), ZDL_BUTTON_KEY(11),
    ZDL_BUTTON_KEY(12), ZDL_BUTTON_KEY(13), ZDL_BUTTON_KEY(14), ZDL_BUTTON_KEY(15),
    ZDL_BUTTON_KEY(16), ZDL_BUTTON_KEY(17), ZDL_BUTTON_KEY(18), ZDL_BUTTON_KEY(19),
    ZDL_BUTTON_KEY(20), ZDL_BUTTON_KEY(21), ZDL_BUTTON_KEY(22), ZDL_BUTTON_KEY(23),
    ZDL_BUTTON_KEY(24), ZDL_BUTTON_KEY(25), ZDL_BUTTON_KEY(26), ZDL_BUTTON_KEY(27),
    ZDL_BUTTON_KEY(28), ZDL_BUTTON_KEY(29), ZDL_BUTTON_KEY(30), ZDL_BUTTON_KEY(31),
#undef ZDL_BUTTON_KEY
    {"AXIS1", setting_detail::Element<&Settings::axis, 0>, KeyKind::kScalar, kAxisRange},
    {"AXIS2", setting_detail::Element<&Settings::axis, 1>, KeyKind::kScalar, kAxisRange},
    {"AXIS3", setting_detail::Element<&Settings::axis, 2>, KeyKind::kScalar, kAxisRange},
    {"AXIS4", setting_detail::Element<&Settings::axis, 3>, KeyKind::kScalar, kAxisRange},
    {"AXIS1NEG", setting_detail::Element<&Settings::axisNeg, 0>, KeyKind::kScalar, kAnyValue},
    {"AXIS2NEG", setting_detail::Element<&Settings::axisNeg, 1>, KeyKind::kScalar, kAnyValue},
    {"AXIS3NEG", setting_detail::Element<&Settings::axisNeg, 2>, KeyKind::kScalar, kAnyValue},
    {"AXIS4NEG", setting_detail::Element<&Settings::axisNeg, 3>, KeyKind::kScalar, kAnyValue},
    {"HARDWARE_CONNECTION", setting_detail::Field<&Settings::hardwareConnection>, KeyKind::kScalar,
     kConnectionRange},
    {"DEFAULT_LAYOUT", setting_detail::Field<&Settings::defaultLayout>, KeyKind::kScalar,
     kLayoutRange},
};
// clang-format on

inline constexpr int kSettingCount = static_cast<int>(std::size(kSettingKeys));

// The connection and the factory layout the settings choose, each checked against its key's
// range; nullptr for a number outside it.
constexpr const Connection* ChosenConnection(const Settings& s) {
    return kConnectionRange.Holds(s.hardwareConnection) ? &kConnections[s.hardwareConnection]
                                                        : nullptr;
}
constexpr const ButtonLayout* ChosenLayout(const Settings& s) {
    return kLayoutRange.Holds(s.defaultLayout) ? kFactoryLayouts[s.defaultLayout] : nullptr;
}

}  // namespace pendant
