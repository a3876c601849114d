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

void LoadSettings(XmlProfile& store, Settings& settings) {
    Settings factory;
    for (const SettingKey& key : kSettingKeys) {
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
    for (const SettingKey& key : kSettingKeys) {
        store.WriteInt(kSettingsSection, key.name, key.value(values));
    }
}

}  // namespace profile
