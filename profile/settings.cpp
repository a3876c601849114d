// Loading the pendant's settings from the host's profile and storing them there: every key goes
// through the one table below.
#include "profile/settings.h"

#include <cstddef>
#include <iterator>

#include "profile/xml_profile.h"

namespace profile {
namespace {

using pendant::Settings;

// The accessors the table names: entry I of an array setting, or a single setting.
template <auto Member, std::size_t I>
std::int32_t& Element(Settings& settings) {
    return (settings.*Member)[I];
}
template <auto Member>
std::int32_t& Field(Settings& settings) {
    return settings.*Member;
}

// clang-format off
constexpr SettingKey kKeys[] = {
    {"BUTTON0", Element<&Settings::buttonMap, 0>, KeyKind::kButton},
    {"BUTTON1", Element<&Settings::buttonMap, 1>, KeyKind::kButton},
    {"BUTTON2", Element<&Settings::buttonMap, 2>, KeyKind::kButton},
    {"BUTTON3", Element<&Settings::buttonMap, 3>, KeyKind::kButton},
    {"BUTTON4", Element<&Settings::buttonMap, 4>, KeyKind::kButton},
    {"BUTTON5", Element<&Settings::buttonMap, 5>, KeyKind::kButton},
    {"BUTTON6", Element<&Settings::buttonMap, 6>, KeyKind::kButton},
    {"BUTTON7", Element<&Settings::buttonMap, 7>, KeyKind::kButton},
    {"BUTTON8", Element<&Settings::buttonMap, 8>, KeyKind::kButton},
    {"BUTTON9", Element<&Settings::buttonMap, 9>, KeyKind::kButton},
    {"BUTTON10", Element<&Settings::buttonMap, 10>, KeyKind::kButton},
    {"BUTTON11", Element<&Settings::buttonMap, 11>, KeyKind::kButton},
    {"BUTTON12", Element<&Settings::buttonMap, 12>, KeyKind::kButton},
    {"BUTTON13", Element<&Settings::buttonMap, 13>, KeyKind::kButton},
    {"BUTTON14", Element<&Settings::buttonMap, 14>, KeyKind::kButton},
    {"BUTTON15", Element<&Settings::buttonMap, 15>, KeyKind::kButton},
    {"BUTTON16", Element<&Settings::buttonMap, 16>, KeyKind::kButton},
    {"BUTTON17", Element<&Settings::buttonMap, 17>, KeyKind::kButton},
    {"BUTTON18", Element<&Settings::buttonMap, 18>, KeyKind::kButton},
    {"BUTTON19", Element<&Settings::buttonMap, 19>, KeyKind::kButton},
    {"BUTTON20", Element<&Settings::buttonMap, 20>, KeyKind::kButton},
    {"BUTTON21", Element<&Settings::buttonMap, 21>, KeyKind::kButton},
    {"BUTTON22", Element<&Settings::buttonMap, 22>, KeyKind::kButton},
    {"BUTTON23", Element<&Settings::buttonMap, 23>, KeyKind::kButton},
    {"BUTTON24", Element<&Settings::buttonMap, 24>, KeyKind::kButton},
    {"BUTTON25", Element<&Settings::buttonMap, 25>, KeyKind::kButton},
    {"BUTTON26", Element<&Settings::buttonMap, 26>, KeyKind::kButton},
    {"BUTTON27", Element<&Settings::buttonMap, 27>, KeyKind::kButton},
    {"BUTTON28", Element<&Settings::buttonMap, 28>, KeyKind::kButton},
    {"BUTTON29", Element<&Settings::buttonMap, 29>, KeyKind::kButton},
    {"BUTTON30", Element<&Settings::buttonMap, 30>, KeyKind::kButton},
    {"BUTTON31", Element<&Settings::buttonMap, 31>, KeyKind::kButton},
    {"AXIS1", Element<&Settings::axis, 0>, KeyKind::kScalar},
    {"AXIS2", Element<&Settings::axis, 1>, KeyKind::kScalar},
    {"AXIS3", Element<&Settings::axis, 2>, KeyKind::kScalar},
    {"AXIS4", Element<&Settings::axis, 3>, KeyKind::kScalar},
    {"AXIS1NEG", Element<&Settings::axisNeg, 0>, KeyKind::kScalar},
    {"AXIS2NEG", Element<&Settings::axisNeg, 1>, KeyKind::kScalar},
    {"AXIS3NEG", Element<&Settings::axisNeg, 2>, KeyKind::kScalar},
    {"AXIS4NEG", Element<&Settings::axisNeg, 3>, KeyKind::kScalar},
    {"HARDWARE_CONNECTION", Field<&Settings::hardwareConnection>, KeyKind::kScalar},
    {"DEFAULT_LAYOUT", Field<&Settings::defaultLayout>, KeyKind::kScalar},
};
// clang-format on

static_assert(std::size(kKeys) == kSettingCount);

}  // namespace

const SettingKey& SettingAt(int index) {
    return kKeys[static_cast<std::size_t>(index)];
}

void LoadSettings(XmlProfile& store, Settings& settings) {
    Settings factory;
    for (const SettingKey& key : kKeys) {
        if (key.kind == KeyKind::kScalar) {
            key.value(settings) = store.ReadInt(kSettingsSection, key.name, key.value(factory));
        } else if (const auto stored = store.ReadNumber(kSettingsSection, key.name)) {
            // A stored button function is the operator's choice, None (0) as much as any other.
            key.value(settings) = *stored;
        }
    }
}

void StoreSettings(XmlProfile& store, const Settings& settings) {
    // The accessors address settings that may be written; these are only read.
    Settings values = settings;
    for (const SettingKey& key : kKeys) {
        store.WriteInt(kSettingsSection, key.name, key.value(values));
    }
}

}  // namespace profile
