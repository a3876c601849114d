#include "tools/pendant-sim/host/profile_check.h"

#include "pendant/pendant_settings.h"
#include "tools/settings-file/setting_names.h"

namespace pendant_sim {

namespace {

using pendant::Holds;

// A setting's value by the name its row's values go by; "none (9)" for one without a name.
std::string Named(const pendant::SettingKey& key, const pendant::Settings& s) {
    const std::int32_t v = key.Value(s);
    const auto name = settings_file::NameOfValue(key.holds, v);
    return name ? std::string(*name) : "none (" + std::to_string(v) + ")";
}

// The first row that holds this, at this entry or slot.
const pendant::SettingKey& Row(Holds holds, int index = 0) {
    for (const pendant::SettingKey& key : pendant::kSettingKeys) {
        if (key.holds == holds && key.index == index) {
            return key;
        }
    }
    return pendant::kSettingKeys[0];
}

}  // namespace

// The "profile: " prefix is for the shown line only; the note's text field carries the finding
// without it.
std::vector<EventNote> FindingNotes(const ProfileLook& look) {
    std::vector<EventNote> notes;
    for (const ProfileFinding& f : look.findings) {
        notes.push_back(
            {"profile-finding", "profile: " + f.text, {{"key", f.key}, {"text", f.text}}});
    }
    return notes;
}

SettingsRows DescribeSettings(const pendant::Settings& now, const pendant::Settings* before) {
    // The stick's slots, each with its axis and, when reversed, the word; by the rows of its keys.
    auto stick = [](const pendant::Settings& s) {
        std::string text;
        for (const pendant::SettingKey& key : pendant::kSettingKeys) {
            if (key.holds != Holds::kSlotAxis) {
                continue;
            }
            text += (text.empty() ? "" : ", ") + std::to_string(key.index) + " " + Named(key, s) +
                    (Row(Holds::kSlotReversed, key.index).Value(s) != 0 ? " reversed" : "");
        }
        return text;
    };
    const pendant::Settings& then = before != nullptr ? *before : now;
    const auto row = [](const char* label, const std::string& is, const std::string& was) {
        return std::pair<std::string, std::string>(
            label, is + (was != is ? " (at the start: " + was + ")" : ""));
    };
    const pendant::SettingKey& connection = Row(Holds::kConnection);
    const pendant::SettingKey& layout = Row(Holds::kLayout);
    return {row("stick slots", stick(now), stick(then)),
            row("connection", Named(connection, now), Named(connection, then)),
            row("factory layout", Named(layout, now), Named(layout, then))};
}

}  // namespace pendant_sim
