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

// What a key holds. A key of a new kind gets a case in SettingKey::Value and in each switch over
// this that its users keep (the settings file's places and names, the dialog's controls): the
// compiler names each.
enum class Holds {
    kButton,        // the function of a button-map entry
    kSlotAxis,      // the axis a stick slot drives
    kSlotReversed,  // whether a stick slot is reversed
    kConnection,    // the hardware the pendant is connected through
    kLayout,        // the factory layout chosen last
};

// Where the names of a setting's values come from.
enum class ValueNames {
    kCatalogue,        // the command catalogue's names of the functions
    kAxisLetters,      // X, Y, Z, A, B, C
    kNoYes,            // a reverse flag as the 'Reverse dir' box leaves it: no, yes
    kConnectionNames,  // the connections' names (connections.h)
    kLayoutChoices,    // the default layout dialog's choices
};

struct SettingKey {
    const char* name;  // the profile key
    Holds holds;
    int index;  // the button-map entry (0 to 31) or the stick slot (1 to 4); 0 for the others
    Range range;
    // Its place in a settings file: the section, and its name there (nullptr for a button: its
    // keypad button's legend, as the configuration dialog draws it).
    const char* fileSection;
    const char* fileName;
    ValueNames values;
    const char* valueNoun;  // what a value is, for messages: "axis"

    constexpr KeyKind Kind() const {
        return holds == Holds::kButton ? KeyKind::kButton : KeyKind::kScalar;
    }
    // The setting this key holds, in a set of settings.
    constexpr std::int32_t& Value(Settings& s) const {
        const auto i = static_cast<std::size_t>(index);
        switch (holds) {
            case Holds::kButton:
                return s.buttonMap[i];
            case Holds::kSlotAxis:
                return s.axis[i - 1];
            case Holds::kSlotReversed:
                return s.axisNeg[i - 1];
            case Holds::kConnection:
                return s.hardwareConnection;
            case Holds::kLayout:
                break;
        }
        return s.defaultLayout;
    }
    constexpr std::int32_t Value(const Settings& s) const {
        Settings copy = s;
        return Value(copy);
    }
};

// The sections of a settings file.
inline constexpr const char* kLowerPageSection = "lower page";
inline constexpr const char* kUpperPageSection = "upper page";
inline constexpr const char* kStickSection = "stick";
inline constexpr const char* kPendantSection = "pendant";

// Every key, in the order a new section holds them.
// clang-format off
inline constexpr SettingKey kSettingKeys[] = {
#define ZDL_BUTTON_KEY(n)                                                                    \
    {"BUTTON" #n, Holds::kButton, n, kAnyValue,                                              \
     n < codes::kPageSize ? kLowerPageSection : kUpperPageSection, nullptr,                  \
     ValueNames::kCatalogue, "function of the command catalogue"}
    ZDL_BUTTON_KEY(0),  ZDL_BUTTON_KEY(1),  ZDL_BUTTON_KEY(2),  ZDL_BUTTON_KEY(3),
    ZDL_BUTTON_KEY(4),  ZDL_BUTTON_KEY(5),  ZDL_BUTTON_KEY(6),  ZDL_BUTTON_KEY(7),
    ZDL_BUTTON_KEY(8),  ZDL_BUTTON_KEY(9),  ZDL_BUTTON_KEY(10), ZDL_BUTTON_KEY(11),
    ZDL_BUTTON_KEY(12), ZDL_BUTTON_KEY(13), ZDL_BUTTON_KEY(14), ZDL_BUTTON_KEY(15),
    ZDL_BUTTON_KEY(16), ZDL_BUTTON_KEY(17), ZDL_BUTTON_KEY(18), ZDL_BUTTON_KEY(19),
    ZDL_BUTTON_KEY(20), ZDL_BUTTON_KEY(21), ZDL_BUTTON_KEY(22), ZDL_BUTTON_KEY(23),
    ZDL_BUTTON_KEY(24), ZDL_BUTTON_KEY(25), ZDL_BUTTON_KEY(26), ZDL_BUTTON_KEY(27),
    ZDL_BUTTON_KEY(28), ZDL_BUTTON_KEY(29), ZDL_BUTTON_KEY(30), ZDL_BUTTON_KEY(31),
#undef ZDL_BUTTON_KEY
#define ZDL_SLOT_KEYS(n)                                                                     \
    {"AXIS" #n, Holds::kSlotAxis, n, kAxisRange, kStickSection, "slot " #n,                  \
     ValueNames::kAxisLetters, "axis"}
    ZDL_SLOT_KEYS(1), ZDL_SLOT_KEYS(2), ZDL_SLOT_KEYS(3), ZDL_SLOT_KEYS(4),
#undef ZDL_SLOT_KEYS
#define ZDL_REVERSE_KEYS(n)                                                                  \
    {"AXIS" #n "NEG", Holds::kSlotReversed, n, kAnyValue, kStickSection,                     \
     "slot " #n " reversed", ValueNames::kNoYes, "reverse flag"}
    ZDL_REVERSE_KEYS(1), ZDL_REVERSE_KEYS(2), ZDL_REVERSE_KEYS(3), ZDL_REVERSE_KEYS(4),
#undef ZDL_REVERSE_KEYS
    {"HARDWARE_CONNECTION", Holds::kConnection, 0, kConnectionRange, kPendantSection,
     "connection", ValueNames::kConnectionNames, "connection"},
    {"DEFAULT_LAYOUT", Holds::kLayout, 0, kLayoutRange, kPendantSection, "default layout",
     ValueNames::kLayoutChoices, "factory layout"},
};
// clang-format on

// Each setting has one key: no two rows reach the same setting, and every row reaches one.
static_assert([] {
    Settings s;
    for (std::size_t i = 0; i < std::size(kSettingKeys); ++i) {
        const SettingKey& a = kSettingKeys[i];
        if ((a.holds == Holds::kButton && (a.index < 0 || a.index >= codes::kEntryCount)) ||
            ((a.holds == Holds::kSlotAxis || a.holds == Holds::kSlotReversed) &&
             (a.index < 1 || a.index > codes::kSlotCount))) {
            return false;
        }
        for (std::size_t j = i + 1; j < std::size(kSettingKeys); ++j) {
            if (&a.Value(s) == &kSettingKeys[j].Value(s)) {
                return false;
            }
        }
    }
    return true;
}());

inline constexpr int kSettingCount = static_cast<int>(std::size(kSettingKeys));
// A setting added to Settings without its row stops the compilation here.
static_assert(sizeof(Settings) == std::size(kSettingKeys) * sizeof(std::int32_t));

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
