// The host's look at its profile: the pendant's section as the file holds it, read child by
// child, and what became of the profile at each close of the plug-in's profile store.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile_file.h"
#include "tools/pendant-sim/timeline.h"
#include "tools/settings-file/profile_check.h"

namespace pendant_sim {

// The elements of the section, each with its text, in the file's order; a name given twice
// counts once, as its first element.
using ProfileSection = std::vector<std::pair<std::string, std::string>>;

// The profile file as the host reads it (the settings file's one reading of it).
using settings_file::ProfileFile;
using settings_file::ReadProfileFile;

// The section of the profile file at path; empty when the file or the section is missing or
// does not read as XML.
ProfileSection ReadProfileSection(const std::string& path);

// The key's text as a whole decimal number, if it holds one.
std::optional<long long> KeyValue(const ProfileSection& section, const std::string& key);

// What the saves tell: left unchanged, written (then each key whose text changed from `known`,
// which the written file replaces), or not written and why. `path` is the profile the host
// named.
std::vector<EventNote> ProfileSaveNotes(const std::vector<platform::ProfileSave>& saves,
                                        const std::string& path, ProfileSection& known);

}  // namespace pendant_sim
