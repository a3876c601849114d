/*
 * Reads and changes the pendant settings held in a host's XML profile. Both entry points open the
 * store and turn its load result into a reason first; an empty reason lets them go on. Reading
 * then hands the path to CheckProfile and repackages what it found. Applying lays the change over
 * the settings loaded from the store, puts values into that same store, and ends with Discard for
 * a dry run or Close for a real save, whose outcome becomes the status.
 */
#include "tools/settings-file/profile_settings.h"

#include <optional>

#include "tools/settings-file/profile_check.h"
#include "tools/settings-file/replaceable.h"

#include "dialogs/vrk420_config_dlg.h"
#include "profile/settings.h"
#include "profile/xml_profile.h"

namespace settings_file {

namespace {

using LoadResult = xml::XmlDocument::LoadResult;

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
    // The fallback sentence matters because callers take "" as usable: a failed load without a
    // message of its own must still stop them.
    return store.LoadFailure().empty() ? "the file could not be read as an XML profile"
                                       : store.LoadFailure();
}

}  // namespace

ProfileSettings ReadProfile(const std::string& path) {
    ProfileSettings result;
    {
        // The store is confined to this block, so it is discarded and destroyed before
        // CheckProfile goes to the path itself.
        profile::XmlProfile store(path);
        result.error = Unusable(store);
        store.Discard();
    }
    if (!result.error.empty()) {
        return result;
    }
    ProfileCheck check = CheckProfile(path);
    result.read = check.readable;
    if (!result.read) {
        result.error = "the file could not be read as an XML profile";
        return result;
    }
    result.settings = check.settings;
    result.hasSection = check.hasSection;
    for (ProfileFinding& finding : check.findings) {
        result.findings.push_back({path, std::move(finding.text), 0});
    }
    return result;
}

ApplyResult ApplyToProfile(const std::string& path, const SettingsChange& change, bool dryRun) {
    using Status = ApplyResult::Status;
    ApplyResult result;
    profile::XmlProfile store(path);
    result.reason = Unusable(store);
    if (!result.reason.empty()) {
        // status still holds its initial kNotWritten here, which goes with the reason.
        store.Discard();
        return result;
    }
    pendant::Settings current;
    profile::LoadSettings(store, current, dialogs::kFixedEntries);
    // Settings the change does not name keep the value just loaded, so Differences gets two full
    // sets.
    const pendant::Settings settings = change.Over(current);
    result.changes = Differences(current, settings);
    if (change.IsWhole()) {
        profile::StoreSettings(store, settings);
    } else {
        pendant::Settings values = settings;
        const std::span<const Setting> all = AllSettings();
        for (std::size_t i = 0; i < all.size(); ++i) {
            // named and AllSettings share one index; a key that is not named is never handed to
            // the store.
            if (change.named[i]) {
                store.WriteInt(pendant::kSettingsSection, all[i].key->name, all[i].Of(values));
            }
        }
    }
    if (dryRun) {
        // Something to write: the checks the save makes before it writes, nothing written.
        result.status = store.Discard() ? Status::kWritten : Status::kUnchanged;
        if (result.status == Status::kWritten) {
            result.reason = WhyNotReplaceable(path);
            if (!result.reason.empty()) {
                result.status = Status::kNotWritten;
            }
        }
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
