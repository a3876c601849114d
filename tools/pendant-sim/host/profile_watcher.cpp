/*
 * Reads a profile's section into an ordered list of key and text pairs and words the differences
 * between two such lists as timeline notes. ProfileSaveNotes drives this: for a save that wrote,
 * it reads the file again, compares it with the section the caller kept from the last look, and
 * leaves the new section in the caller's variable as the base for the next comparison. The caller
 * therefore fills that section before the first save and passes the same one on each time.
 */
#include "tools/pendant-sim/host/profile_watcher.h"

#include <algorithm>
#include <charconv>

#include "tools/pendant-sim/names.h"
#include "tools/pendant-sim/text.h"

namespace pendant_sim {

namespace {

// The pointer leads into the section's own string, so it holds only while the section is
// unchanged; null means that the key is missing, which differs from a key with empty text.
const std::string* Find(const ProfileSection& section, const std::string& key) {
    const auto it = std::find_if(section.begin(), section.end(),
                                 [&](const auto& entry) { return entry.first == key; });
    return it == section.end() ? nullptr : &it->second;
}

// The notes of a written profile: the keys whose text changed, then each change.
void WrittenNotes(const std::string& file, const ProfileSection& before,
                  const ProfileSection& after, std::vector<EventNote>& notes) {
    struct Change {
        std::string key, was, is;
    };
    std::vector<Change> changes;
    auto compare = [&](const std::string& key) {
        const std::string* was = Find(before, key);
        const std::string* is = Find(after, key);
        // A missing key takes part in the comparison as "(none)", so a key added with the text 5
        // reads "(none) -> 5" and a removed one "5 -> (none)".
        Change change{key, was != nullptr ? *was : "(none)", is != nullptr ? *is : "(none)"};
        if (change.was != change.is) {
            changes.push_back(std::move(change));
        }
    };
    for (const auto& [key, text] : after) {
        compare(key);
    }
    // The second pass takes just the removed keys; those in both sections were compared above, and
    // would be told twice otherwise.
    for (const auto& [key, text] : before) {
        if (Find(after, key) == nullptr) {
            compare(key);
        }
    }
    std::string names;
    for (const Change& change : changes) {
        names += (names.empty() ? "" : ", ") + change.key;
    }
    notes.push_back({"profile-written",
                     "profile written (keys " + (names.empty() ? "none" : names) + ")",
                     {{"file", file}, {"keys", names}}});
    for (const Change& change : changes) {
        notes.push_back({"profile-key",
                         "  " + change.key + ": " + change.was + " -> " + change.is,
                         {{"key", change.key}, {"old", change.was}, {"new", change.is}}});
    }
}

}  // namespace

ProfileSection ReadProfileSection(const std::string& path) {
    ProfileSection section;
    for (auto& [key, text] : ReadProfileFile(path).keys) {
        if (Find(section, key) == nullptr) {
            section.emplace_back(std::move(key), std::move(text));
        }
    }
    return section;
}

std::optional<long long> KeyValue(const ProfileSection& section, const std::string& key) {
    const std::string* text = Find(section, key);
    if (text == nullptr) {
        return std::nullopt;
    }
    long long value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    // The whole text must be the number: "12" gives 12, while "12 ", "+12", "12.5", an empty text
    // and a number too large for long long give nothing.
    if (ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::vector<EventNote> ProfileSaveNotes(const std::vector<platform::ProfileSave>& saves,
                                        const std::string& path, ProfileSection& known) {
    using Outcome = platform::ProfileSave::Outcome;
    std::vector<EventNote> notes;
    for (const platform::ProfileSave& save : saves) {
        const std::string file = BaseName(save.path);
        if (save.outcome == Outcome::kUnchanged) {
            notes.push_back(
                {"profile-unchanged", "profile unchanged, not written", {{"file", file}}});
        } else if (save.outcome == Outcome::kFailed) {
            notes.push_back({"profile-not-written",
                             "profile not written: " + save.reason,
                             {{"file", file}, {"reason", save.reason}}});
        } else {
            // The file is read as it stands now, not as it stood at this save. With two written
            // saves in one batch, the first note carries the whole difference and the second says
            // that no keys changed.
            ProfileSection now = ReadProfileSection(path);
            WrittenNotes(file, known, now, notes);
            known = std::move(now);
        }
    }
    return notes;
}

}  // namespace pendant_sim
