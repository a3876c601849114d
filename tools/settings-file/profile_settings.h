// The pendant's settings in host profiles, through the plug-in's own profile store and its own
// load and store of the keys: read as the plug-in loads them, checked, and written with the
// store's guarantees (only the plug-in's section changes, the new file is read back before it
// replaces the old one, a failure leaves the file as it was and says why).
#pragma once

#include <string>
#include <vector>

#include "pendant/pendant_settings.h"
#include "tools/settings-file/settings_text.h"

namespace settings_file {

struct ProfileSettings {
    bool read = false;
    std::string error;  // when not read: why
    // As the plug-in loads them: its factory settings where the profile stores none, a fixed
    // button's own function whatever the profile holds for it.
    pendant::Settings settings;
    // Whether the profile holds the plug-in's section at all.
    bool hasSection = false;
    // What the plug-in cannot use in it, each by the profile: "p.xml: AXIS1 holds 9, ...".
    std::vector<Finding> findings;
};

// Reads a profile; the file is not touched.
ProfileSettings ReadProfile(const std::string& path);

struct ApplyResult {
    enum class Status { kWritten, kUnchanged, kNotWritten };
    Status status = Status::kNotWritten;
    std::string reason;                // kNotWritten: why
    std::vector<std::string> changes;  // the settings that change (see Differences)
};

// Writes the settings into a profile: a whole set-up every key, as the configuration dialog's OK
// does; a partial one only the keys of the settings it names, and every other byte of the profile
// stays. Only a profile that is there and loads is written. A dry run touches nothing and says
// what would be done (kWritten: it would be written).
ApplyResult ApplyToProfile(const std::string& path, const SettingsChange& change, bool dryRun);

}  // namespace settings_file
