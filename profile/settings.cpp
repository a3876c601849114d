// Loading the pendant's settings from the host's profile and storing them there: every key goes
// through the one table of pendant/pendant_settings.h.
#include "profile/settings.h"

#include "profile/xml_profile.h"

namespace profile {

using pendant::KeyKind;
using pendant::kSettingKeys;
using pendant::kSettingsSection;
using pendant::SettingKey;
using pendant::Settings;

namespace {

// Whether a button's key is one of the fixed entries: found by where its accessor lands.
bool IsFixed(const pendant::SettingKey& key, const pendant::EntrySet& fixed) {
    Settings probe;
    const std::int32_t* at = &key.value(probe);
    const std::int32_t* first = probe.buttonMap.data();
    return at >= first && at < first + probe.buttonMap.size() &&
           fixed.Has(static_cast<int>(at - first));
}

}  // namespace

void LoadSettings(XmlProfile& store, Settings& settings, const pendant::EntrySet& fixed) {
    Settings factory;
    for (const SettingKey& key : kSettingKeys) {
        if (key.kind == KeyKind::kScalar) {
            key.value(settings) = store.ReadInt(kSettingsSection, key.name, key.value(factory));
            continue;
        }
        const auto stored = store.ReadNumber(kSettingsSection, key.name);
        if (IsFixed(key, fixed)) {
            // Another value there was written by hand or by another tool; it stays in the file.
            key.value(settings) = key.value(factory);
        } else if (stored) {
            // A stored button function is the operator's choice, None (0) as much as any other.
            key.value(settings) = *stored;
        }
    }
}

void StoreSettings(XmlProfile& store, const Settings& settings) {
    // The accessors address settings that may be written; these are only read.
    Settings values = settings;
    for (const SettingKey& key : kSettingKeys) {
        store.WriteInt(kSettingsSection, key.name, key.value(values));
    }
}

}  // namespace profile
