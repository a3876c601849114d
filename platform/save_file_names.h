// The names of the files a profile save writes beside the profile, in both builds: the new text
// goes into ".zdl-profile-<process id>-<attempt>.tmp" before it takes the profile's place, so that
// a later open of the profile can tell the files of a save whose process died (and only those,
// only ours) and remove them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::save_files {

inline constexpr std::string_view kPrefix = ".zdl-profile-";
inline constexpr std::string_view kTempSuffix = ".tmp";

// The name (no folder) of attempt's temporary file of the process processId, with suffix.
inline std::string Name(std::uint32_t processId, int attempt,
                        std::string_view suffix = kTempSuffix) {
    return std::string(kPrefix) + std::to_string(processId) + "-" + std::to_string(attempt) +
           std::string(suffix);
}

// The process id in the name of one of our temporary files, or 0 when the name is none of ours.
inline std::uint32_t Owner(std::string_view name) {
    if (name.size() <= kPrefix.size() + kTempSuffix.size() ||
        name.substr(0, kPrefix.size()) != kPrefix ||
        name.substr(name.size() - kTempSuffix.size()) != kTempSuffix) {
        return 0;
    }
    name.remove_prefix(kPrefix.size());
    name.remove_suffix(kTempSuffix.size());
    const std::size_t dash = name.find('-');
    // At most nine digits of process id, so that it fits; then digits of the attempt.
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == name.size()) {
        return 0;
    }
    std::uint32_t id = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (i == dash) {
            continue;
        }
        if (c < '0' || c > '9') {
            return 0;
        }
        if (i < dash) {
            id = id * 10 + static_cast<std::uint32_t>(c - '0');
        }
    }
    return id;
}

}  // namespace platform::save_files
