// The names of the files a profile save writes beside the profile, in both builds. Each names the
// profile it belongs to: the new text of a save of "Mill.xml" goes into ".Mill.xml.zdl-<slot>.tmp"
// before it takes the profile's place, and on Windows the old profile waits as
// ".Mill.xml.zdl-<slot>.old" while the new one moves in. A few slots let saves of one profile by
// several programs run side by side. An open of a profile looks for exactly these names (never
// through the whole folder), so it can tell the files a killed save of that profile left, and
// only those.
//
// A profile's name so long that these would pass the 255 characters a file name may have gets
// ".zdl-<16 hexadecimal digits>-<slot>.tmp" (and .old) instead, the digits a hash of its name.
//
// Versions before this one named them ".zdl-profile-<process id>-<attempt>.tmp" (and .old), which
// says nothing of the profile they belonged to; such files are no longer removed (one may be the
// only copy of a profile whose save was killed, or a file of the user's).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::save_files {

// How many saves of one profile may run side by side.
inline constexpr int kSlots = 8;

inline constexpr std::string_view kTempSuffix = ".tmp";
inline constexpr std::string_view kBackupSuffix = ".old";
// The most bytes a file name may have (POSIX NAME_MAX; Windows counts 255 UTF-16 units, never
// more than the bytes of the same name in UTF-8).
inline constexpr std::size_t kLongestName = 255;

// The name (no folder) of slot's file of a save of the profile named profileName (its own name,
// no folder, in UTF-8 or the system's bytes), with suffix (kTempSuffix or kBackupSuffix).
inline std::string Name(std::string_view profileName, int slot,
                        std::string_view suffix = kTempSuffix) {
    const std::string tail = ".zdl-" + std::to_string(slot) + std::string(suffix);
    if (1 + profileName.size() + tail.size() <= kLongestName) {
        std::string name(1, '.');
        return name.append(profileName).append(tail);
    }
    // FNV-1a over the name, letters in lower case (Windows names are the same in either case).
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : profileName) {
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        hash = (hash ^ static_cast<unsigned char>(lower)) * 1099511628211ull;
    }
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) {
        hex[static_cast<std::size_t>(i)] = "0123456789abcdef"[hash & 0xF];
    }
    return ".zdl-" + hex + "-" + std::to_string(slot) + std::string(suffix);
}

}  // namespace platform::save_files
