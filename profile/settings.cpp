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

void LoadSettings(XmlProfile& store, Settings& settings, const pendant::EntrySet& fixed) {
    Settings factory;
    for (const SettingKey& key : kSettingKeys) {
        if (key.Kind() == KeyKind::kScalar) {
            key.Value(settings) = store.ReadInt(kSettingsSection, key.name, key.Value(factory));
            continue;
        }
        const auto stored = store.ReadNumber(kSettingsSection, key.name);
        if (fixed.Has(key.index)) {
            // Another value there was written by hand or by another tool; it stays in the file.
            key.Value(settings) = key.Value(factory);
        } else if (stored) {
            // A stored button function is the operator's choice, None (0) as much as any other.
            key.Value(settings) = *stored;
        }
    }
}

void StoreSettings(XmlProfile& store, const Settings& settings) {
    for (const SettingKey& key : kSettingKeys) {
        store.WriteInt(kSettingsSection, key.name, key.Value(settings));
    }
}

}  // namespace profile
