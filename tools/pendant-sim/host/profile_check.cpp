/*
 * Compares the profile file's settings with what the plug-in accepts and puts each mismatch into
 * words for the operator. LookAtProfile reads the file once, stops early when it is missing or no
 * XML, and otherwise lets LookAtKeys walk the plug-in's own key table. That walk fills two results
 * side by side: the findings, and the settings as the plug-in would hold them, bad values
 * included. FindingNotes turns the findings into timeline notes, while DescribeSettings works on
 * settings alone and needs no file.
 */
#include "tools/pendant-sim/host/profile_check.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "pendant/connections.h"
#include "pendant/pendant_settings.h"
#include "profile/key_text.h"
#include "tools/pendant-sim/axes.h"
#include "tools/pendant-sim/dialogs.h"
#include "tools/pendant-sim/host/profile_watcher.h"
#include "tools/pendant-sim/names.h"
#include "tools/pendant-sim/text.h"

namespace pendant_sim {

namespace {

// What the values of a scalar setting with a range stand for, by number from its range's first,
// and what the plug-in does with a value outside it. The range is the product's table's.
struct Meaning {
    // The position counts from the range's first value, so names[0] belongs to range.first. The
    // list may be shorter than the range; Choices then shows the bare number.
    std::vector<std::string> names;
    std::string noun;       // "axis"
    std::string otherwise;  // what a value outside does
};

// The table's order matters: a name's position is what Choices and DescribeSettings match with a
// stored number.
std::vector<std::string> ConnectionNames() {
    std::vector<std::string> names;
    for (const pendant::Connection& c : pendant::kConnections) {
        names.emplace_back(c.name);
    }
    return names;
}

std::vector<std::string> AxisNames() {
    std::vector<std::string> letters;
    for (std::size_t a = 0; a < kAxisCount; ++a) {
        letters.push_back(AxisLetter(a));
    }
    return letters;
}

// Gives nothing for a key without named values; KeyFinding then falls back to stating the bare
// range.
std::optional<Meaning> MeaningOf(const std::string& key) {
    if (key == ConnectionKey()) {
        return Meaning{ConnectionNames(), "connection", "the plug-in sets up no input line"};
    }
    if (key == LayoutKey()) {
        // The layouts are named by the dialog that chooses them, in the order of their numbers.
        return Meaning{ChoiceNames(kLayoutDialog), "factory layout",
                       "it is only recorded, the plug-in does nothing with it"};
    }
    // Slots count from 1 in the key names, whereas the settings' axis array counts from 0.
    for (int slot = 1; slot <= pendant::codes::kSlotCount; ++slot) {
        if (key == AxisKey(slot)) {
            return Meaning{AxisNames(), "axis",
                           "stick slot " + std::to_string(slot) + " drives nothing"};
        }
    }
    return std::nullopt;
}

// A key's text as a whole number of 32 bits, an optional sign and digits only.
bool ReadsWhole(const std::string& text) {
    // from_chars takes a minus sign but no plus, so a leading plus is cut off first. A lone "+"
    // leaves no digits and fails below.
    const std::string_view digits =
        !text.empty() && text[0] == '+' ? std::string_view(text).substr(1) : std::string_view(text);
    std::int32_t value = 0;
    // The whole text must be used up, so "12" passes while "12x" and "12 " do not. A number beyond
    // 32 bits, such as 2147483648, sets the error and fails as well.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return !digits.empty() && error == std::errc{} && end == digits.data() + digits.size();
}

// "0 X, 1 Y, ...": the values of a range with their names.
std::string Choices(const pendant::Range& range, const Meaning& m) {
    std::string list;
    for (std::int32_t v = range.first; v <= range.last; ++v) {
        // With a range of 1 to 3, value 2 gives index 1 and so the second name.
        const auto i = static_cast<std::size_t>(v - range.first);
        list += (v == range.first ? "" : ", ") + std::to_string(v) +
                (i < m.names.size() ? " " + m.names[i] : std::string());
    }
    return list;
}

// How the plug-in reads a key's text: a scalar without a number reads as 0; a button without one
// keeps the function it has (a stored 0 is None, the operator's choice).
std::optional<std::int32_t> Reading(const pendant::SettingKey& key, const std::string& text) {
    const auto number = profile::ParseLenient(text);
    if (key.kind == pendant::KeyKind::kScalar) {
        // A scalar therefore yields a value for whatever text it has; an empty result can come
        // only from a button's key.
        return number.value_or(0);
    }
    return number;
}

// What the plug-in cannot use in one key's text, if anything.
std::optional<std::string> KeyFinding(const pendant::SettingKey& key, const std::string& text) {
    const std::string name = key.name;
    const auto value = Reading(key, text);
    // The form of the text is judged first and ends the check. A badly written number gets this
    // one finding, and its lenient reading is not tested against the range or the catalogue as
    // well.
    if (!ReadsWhole(text)) {
        return name + " holds " + Quote(text) + ", which is no whole number: " +
               (value ? "the plug-in reads it as " + std::to_string(*value)
                      : std::string("the button keeps its factory function"));
    }
    if (key.kind == pendant::KeyKind::kButton) {
        // 0 is let through before the catalogue is asked, because it is a valid choice and not a
        // missing name.
        if (*value != 0 && CatalogueName(*value).empty()) {
            return name + " holds " + std::to_string(*value) + ", which the catalogue does not " +
                   "name: the button calls DoButton(" + std::to_string(*value) + "), a host " +
                   "button the host may not know";
        }
        return std::nullopt;
    }
    if (key.range.Holds(*value)) {
        return std::nullopt;
    }
    const auto meaning = MeaningOf(name);
    const std::string range =
        std::to_string(key.range.first) + " to " + std::to_string(key.range.last);
    return name + " holds " + std::to_string(*value) + ", " +
           (meaning ? "no " + meaning->noun + " (" + Choices(key.range, *meaning) +
                          "): " + meaning->otherwise
                    : "outside " + range + ": the plug-in does nothing with it");
}

// Goes by the plug-in's key table, so findings come in the table's order and elements of the
// section that the table does not list are passed over.
void LookAtKeys(const ProfileFile& file, ProfileLook& look) {
    for (const pendant::SettingKey& key : pendant::kSettingKeys) {
        const auto is = [&](const auto& entry) { return entry.first == key.name; };
        const auto first = std::find_if(file.keys.begin(), file.keys.end(), is);
        if (first == file.keys.end()) {
            continue;
        }
        // Counted before the empty text is skipped, so a repeated key is reported even when its
        // first element is empty.
        if (const auto n = std::count_if(file.keys.begin(), file.keys.end(), is); n > 1) {
            look.findings.push_back(
                {key.name, std::string(key.name) + " is there " + std::to_string(n) +
                               " times in the section: the plug-in reads the first (" +
                               Quote(first->second) + ") only"});
        }
        const std::string& text = first->second;
        // An empty first element leaves the factory value and raises no finding, even if a later
        // element of the same name has text.
        if (text.empty()) {
            continue;
        }
        if (auto finding = KeyFinding(key, text)) {
            look.findings.push_back({key.name, std::move(*finding)});
        }
        // Stored even when a finding was just made: the settings must show what the plug-in works
        // with, not what would be valid. A button's key without a number leaves its field alone.
        if (const auto value = Reading(key, text)) {
            key.value(look.settings) = *value;
        }
    }
}

}  // namespace

ProfileLook LookAtProfile(const std::string& path) {
    ProfileLook look;
    const ProfileFile file = ReadProfileFile(path);
    look.exists = file.exists;
    look.readable = file.readable;
    if (!file.exists) {
        look.findings.push_back({"", "the profile " + path +
                                         " does not exist: the plug-in starts " +
                                         "from its factory settings and creates the file when a " +
                                         "configuration ends with OK"});
        // The settings are still as default-constructed here, which are the factory values the
        // message speaks of.
        return look;
    }
    if (!file.readable) {
        look.findings.push_back({"", "the profile " + path + " does not read as XML: the plug-in " +
                                         "works with its factory settings and never writes it"});
        return look;
    }
    // The keys come from the first section alone, so the look goes on after this finding. A
    // readable file without the section gives no finding and leaves the factory settings.
    if (file.sections > 1) {
        look.findings.push_back({"", "the section " + std::string(SettingsSection()) +
                                         " is there " + std::to_string(file.sections) +
                                         " times: the plug-in " +
                                         "reads and writes the first only"});
    }
    LookAtKeys(file, look);
    return look;
}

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
    // The stored value is itself the index. The sign is tested before the cast, since a negative
    // number would turn into a huge index; with six names, 6 becomes "none (6)" and -1 becomes
    // "none (-1)".
    auto choice = [](const std::vector<std::string>& names, std::int32_t v) {
        return v >= 0 && static_cast<std::size_t>(v) < names.size()
                   ? names[static_cast<std::size_t>(v)]
                   : "none (" + std::to_string(v) + ")";
    };
    const std::vector<std::string> letters = AxisNames();
    auto stick = [&](const pendant::Settings& s) {
        std::string text;
        // Builds one text for all slots, such as "1 X, 2 Y reversed". A change in a single slot
        // therefore shows the whole old row beside the new one.
        for (std::size_t i = 0; i < s.axis.size(); ++i) {
            text += (i == 0 ? "" : ", ") + std::to_string(i + 1) + " " +
                    choice(letters, s.axis[i]) + (s.axisNeg[i] != 0 ? " reversed" : "");
        }
        return text;
    };
    const auto connections = ConnectionNames();
    const auto layouts = ChoiceNames(kLayoutDialog);
    // Without earlier settings the row is compared with itself, so no "at the start" part appears.
    const pendant::Settings& then = before != nullptr ? *before : now;
    const auto row = [](const char* label, const std::string& is, const std::string& was) {
        return std::pair<std::string, std::string>(
            label, is + (was != is ? " (at the start: " + was + ")" : ""));
    };
    return {row("stick slots", stick(now), stick(then)),
            row("connection", choice(connections, now.hardwareConnection),
                choice(connections, then.hardwareConnection)),
            row("factory layout", choice(layouts, now.defaultLayout),
                choice(layouts, then.defaultLayout))};
}

}  // namespace pendant_sim
