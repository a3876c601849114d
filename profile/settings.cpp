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
        // A button's stored 0 means no function stored, so 0 stands for a missing button too.
        const std::int32_t fallback = key.kind == KeyKind::kButton ? 0 : key.value(factory);
        const std::int32_t value = store.ReadInt(kSettingsSection, key.name, fallback);
        // A button with no stored function keeps the one it has.
        if (key.kind == KeyKind::kScalar || value != 0) {
            key.value(settings) = value;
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
