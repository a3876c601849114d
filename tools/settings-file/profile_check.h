// The one look at the pendant's settings in a host profile, for every tool that checks one
// (zdl-settings check, pendant-sim --check-profile and its session's load): what the plug-in
// cannot use there, each finding with its key and what the plug-in makes of it, and the settings
// as the plug-in loads them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pendant/pendant_settings.h"

namespace settings_file {

// The elements of the profile's first settings section, each with its text (without the white
// space around), in the file's order; a name given twice stands twice.
using ProfileKeys = std::vector<std::pair<std::string, std::string>>;

// The profile file as XML, read without the plug-in's store: whether it is there and reads as
// XML, how often the section stands in it, and every element of its first one.
struct ProfileFile {
    bool exists = false;
    bool readable = false;
    int sections = 0;
    ProfileKeys keys;
};
ProfileFile ReadProfileFile(const std::string& path);

struct ProfileFinding {
    std::string key;  // "" for one about the file or the section
    std::string text;
};

struct ProfileCheck {
    bool exists = false;
    bool readable = false;  // read as XML
    bool hasSection = false;
    // For a profile that is there and reads: what the plug-in cannot use in its section. For
    // another, the one finding that says so.
    std::vector<ProfileFinding> findings;
    // As the plug-in loads them: its factory settings where the profile stores none, and each
    // button the configuration dialog keeps fixed with its own function.
    pendant::Settings settings;
};
ProfileCheck CheckProfile(const std::string& path);

// What a check says of a profile without findings: that the plug-in can use every setting, or
// that the profile holds none and the plug-in works with its factory settings.
std::string NothingFound(const ProfileCheck& check);

}  // namespace settings_file
