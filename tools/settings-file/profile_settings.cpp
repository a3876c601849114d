#include "tools/settings-file/profile_settings.h"

#include <optional>

#include "profile/settings.h"
#include "profile/xml_profile.h"

namespace settings_file {

namespace {

using LoadResult = platform::XmlDocument::LoadResult;

// Why a profile cannot be read or written, or "" when it can.
std::string Unusable(const profile::XmlProfile& store) {
    switch (store.Found()) {
        case LoadResult::kLoaded:
            return {};
        case LoadResult::kNoFile:
            return "there is no profile at this path";
        case LoadResult::kUnparseable:
            break;
    }
    return store.LoadFailure().empty() ? "the file could not be read as an XML profile"
                                       : store.LoadFailure();
}

}  // namespace

ProfileSettings ReadProfile(const std::string& path) {
    ProfileSettings result;
    profile::XmlProfile store(path);
    result.error = Unusable(store);
    if (!result.error.empty()) {
        store.Discard();
        return result;
    }
    profile::LoadSettings(store, result.settings);
    for (const Setting& setting : AllSettings()) {
        const std::optional<std::int32_t> stored =
            store.ReadNumber(pendant::kSettingsSection, setting.key->name);
        if (!stored || InRange(setting, *stored)) {
            continue;
        }
        const Place place = PlaceOf(setting);
        std::string message = std::string("[").append(place.section) + "] " + place.name + ": " +
                              OutOfRange(setting.holds, *stored);
        const std::int32_t loaded = setting.Of(result.settings);
        if (loaded != *stored) {
            message += "; the plug-in loads '" + ValueText(setting, loaded) + "' in its place";
        }
        result.findings.push_back({path + ": " + setting.key->name, message, 0});
    }
    store.Discard();
    result.read = true;
    return result;
}

ApplyResult ApplyToProfile(const std::string& path, const pendant::Settings& settings,
                           bool dryRun) {
    using Status = ApplyResult::Status;
    ApplyResult result;
    profile::XmlProfile store(path);
    result.reason = Unusable(store);
    if (!result.reason.empty()) {
        store.Discard();
        return result;
    }
    pendant::Settings current;
    profile::LoadSettings(store, current);
    result.changes = Differences(current, settings);
    profile::StoreSettings(store, settings);
    if (dryRun) {
        result.status = store.Discard() ? Status::kWritten : Status::kUnchanged;
        return result;
    }
    const platform::ProfileSave& saved = store.Close();
    switch (saved.outcome) {
        case platform::ProfileSave::Outcome::kWritten:
            result.status = Status::kWritten;
            break;
        case platform::ProfileSave::Outcome::kUnchanged:
            result.status = Status::kUnchanged;
            break;
        case platform::ProfileSave::Outcome::kFailed:
            result.status = Status::kNotWritten;
            result.reason = saved.reason;
            break;
    }
    return result;
}

}  // namespace settings_file
