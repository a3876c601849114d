// The names of the files a profile save writes beside the profile, in both builds: the new text
// goes into ".zdl-profile-<process id>-<attempt>.tmp" before it takes the profile's place, and on
// Windows the old profile waits as ".zdl-profile-<process id>-<attempt>.old" while the new one
// moves in; so that a later open of the profile can tell the files of a save whose process died
// (and only those, only ours) and remove them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::save_files {

inline constexpr std::string_view kPrefix = ".zdl-profile-";
inline constexpr std::string_view kTempSuffix = ".tmp";
inline constexpr std::string_view kBackupSuffix = ".old";

// The name (no folder) of attempt's file of the process processId, with suffix.
inline std::string Name(std::uint32_t processId, int attempt,
                        std::string_view suffix = kTempSuffix) {
    return std::string(kPrefix) + std::to_string(processId) + "-" + std::to_string(attempt) +
           std::string(suffix);
}

// One of our files, as its name tells: the process that made it, and whether it is an old
// profile waiting under a backup name. owner is 0 when the name is none of ours.
struct SaveFile {
    std::uint32_t owner = 0;
    bool backup = false;
};

inline SaveFile Parse(std::string_view name) {
    const bool backup = name.ends_with(kBackupSuffix);
    const std::string_view suffix = backup ? kBackupSuffix : kTempSuffix;
    if (name.size() <= kPrefix.size() + suffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(suffix)) {
        return {};
    }
    name.remove_prefix(kPrefix.size());
    name.remove_suffix(suffix.size());
    const std::size_t dash = name.find('-');
    // At most nine digits of process id, so that it fits; then digits of the attempt.
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == name.size()) {
        return {};
    }
    std::uint32_t id = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (i == dash) {
            continue;
        }
        if (c < '0' || c > '9') {
            return {};
        }
        if (i < dash) {
            id = id * 10 + static_cast<std::uint32_t>(c - '0');
        }
    }
    return {id, backup};
}

}  // namespace platform::save_files
