// The host's look at the pendant's settings in its profile file: what the plug-in cannot use
// there (a key out of its range or unreadable, a key or the section twice, no file at all), and
// the settings the plug-in reads from it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pendant/pendant_settings.h"
#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

struct ProfileFinding {
    std::string key;  // "" for one about the file or the section
    std::string text;
};

struct ProfileLook {
    bool exists = false;
    bool readable = false;  // read as XML
    std::vector<ProfileFinding> findings;
    // The settings as the plug-in reads them from the file: a key that is missing or empty, or a
    // button's key without a number, leaves the factory value.
    pendant::Settings settings;
};

ProfileLook LookAtProfile(const std::string& path);

// The findings as the timeline tells them at the profile's load.
std::vector<EventNote> FindingNotes(const ProfileLook& look);

// The settings for the operator as (label, value) rows: the stick slots' axes and reverse flags,
// the connection and the factory layout; where `before` differs, its value too.
using SettingsRows = std::vector<std::pair<std::string, std::string>>;
SettingsRows DescribeSettings(const pendant::Settings& now, const pendant::Settings* before);

}  // namespace pendant_sim
