// The host's look at the pendant's settings in its profile file: the one profile checker of the
// settings file (what the plug-in cannot use there, and the settings it loads), and the settings
// for the operator.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pendant/pendant_settings.h"
#include "tools/pendant-sim/timeline.h"
#include "tools/settings-file/profile_check.h"

namespace pendant_sim {

using ProfileFinding = settings_file::ProfileFinding;
using ProfileLook = settings_file::ProfileCheck;

inline ProfileLook LookAtProfile(const std::string& path) {
    return settings_file::CheckProfile(path);
}

// The findings as the timeline tells them at the profile's load.
std::vector<EventNote> FindingNotes(const ProfileLook& look);

// The settings for the operator as (label, value) rows: the stick slots' axes and reverse flags,
// the connection and the factory layout; where `before` differs, its value too.
using SettingsRows = std::vector<std::pair<std::string, std::string>>;
SettingsRows DescribeSettings(const pendant::Settings& now, const pendant::Settings* before);

}  // namespace pendant_sim
