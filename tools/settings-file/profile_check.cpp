/*
 * Checks a host profile's pendant settings and words what the plug-in cannot use as findings.
 * CheckProfile looks at the file twice: through the plug-in's own store for the settings as
 * loaded, then through ReadProfileFile for the raw text of each key and for repeated keys and
 * sections. LookAtKeys matches those raw keys with the known settings, and KeyFinding judges one
 * text at a time. A profile that is missing or does not read ends with a single finding, before
 * any key is looked at.
 */
#include "tools/settings-file/profile_check.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "dialogs/vrk420_config_dlg.h"
#include "profile/key_text.h"
#include "profile/settings.h"
#include "profile/xml_profile.h"
#include "tools/common/messages.h"
#include "tools/settings-file/setting_names.h"
#include "tools/settings-file/settings_text.h"

namespace settings_file {

namespace {

using tools_common::Quote;

// The node after n in document order within top's subtree; none at its end.
pugi::xml_node NextInSubtree(pugi::xml_node n, const pugi::xml_node& top) {
    // Goes down first, then across, and climbs only when a node has no next sibling. The climb
    // ends at top before top's own siblings are tried; otherwise the text of the following key
    // would be added to this one. In <K><b>1</b>2</K> the walk from b visits "1", climbs to b,
    // takes "2", climbs to K and ends.
    if (n.first_child()) {
        return n.first_child();
    }
    for (; n && n != top; n = n.parent()) {
        if (n.next_sibling()) {
            return n.next_sibling();
        }
    }
    return {};
}

// An element's text as the profile store reads it: all the text inside it, without the white
// space around.
std::string TextOf(const pugi::xml_node& element) {
    std::string text;
    for (pugi::xml_node n = element.first_child(); n; n = NextInSubtree(n, element)) {
        // Text inside nested elements counts too, while comments and processing instructions add
        // nothing: <K>10<b>08</b></K> gives "1008".
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            text += n.value();
        }
    }
    const auto first = text.find_first_not_of(" \t\r\n");
    // Nothing but white space gives "", the same as an empty element, and LookAtKeys passes over
    // the value of both.
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A key's text as a whole number of 32 bits, an optional sign and digits only.
bool ReadsWhole(const std::string& text) {
    // from_chars accepts a minus but no plus, so a leading plus is taken off first.
    const std::string_view digits =
        !text.empty() && text[0] == '+' ? std::string_view(text).substr(1) : std::string_view(text);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number must reach the end of the text and fit 32 bits: "12a" stops early, 2147483648 is
    // out of range, and an empty text or a lone "+" has no digits.
    return !digits.empty() && error == std::errc{} && end == digits.data() + digits.size();
}

// How the plug-in reads a key's text: a scalar without a number reads as 0; a button without one
// keeps the function it has (a stored 0 is None, the operator's choice).
std::optional<std::int32_t> Reading(const pendant::SettingKey& key, const std::string& text) {
    const auto number = profile::ParseLenient(text);
    if (key.Kind() == pendant::KeyKind::kScalar) {
        return number.value_or(0);
    }
    // Left empty for a button without a number, so that KeyFinding can tell this case from a
    // stored 0.
    return number;
}

// What the plug-in does with a scalar's value outside its range.
std::string Otherwise(const Setting& setting) {
    // There is no default branch, so a compiler that warns about unhandled enumerators points here
    // when Holds gains one.
    switch (setting.holds) {
        case Holds::kSlotAxis:
            return "stick slot " + std::to_string(setting.index) + " drives nothing";
        case Holds::kConnection:
            return "the plug-in sets up no input line";
        case Holds::kLayout:
            return "it is only recorded, the plug-in does nothing with it";
        case Holds::kButton:
        case Holds::kSlotReversed:
            break;
    }
    return "the plug-in does nothing with it";
}

// "0 X, 1 Y, ...": the values of a range with their names.
std::string Choices(const Setting& setting) {
    const pendant::Range& range = setting.key->range;
    std::string list;
    // Both ends are included, and a value without a name stands as its bare number. The range must
    // stay short, as every value is listed, and its last value below the largest 32-bit one, or
    // the counter would overflow.
    for (std::int32_t v = range.first; v <= range.last; ++v) {
        const auto name = NameOfValue(setting.holds, v);
        list += v == range.first ? "" : ", ";
        list += std::to_string(v);
        if (name) {
            list += ' ';
            list += *name;
        }
    }
    return list;
}

// A button's value with its name: "1008 (Zero X)".
std::string NamedCode(std::int32_t value) {
    const auto name = NameOfValue(Holds::kButton, value);
    return std::to_string(value) + " (" +
           (name ? std::string(*name) : std::string("a code the catalogue does not name")) + ")";
}

// What the plug-in cannot use in one key's text, if anything.
std::optional<std::string> KeyFinding(const Setting& setting, const std::string& text) {
    const pendant::SettingKey& key = *setting.key;
    const std::string name = key.name;
    const auto value = Reading(key, text);
    // Reported even if the lenient reading finds a usable number, because the text is still not
    // what the key should hold. The tests below use the value without checking for one, so they
    // rely on the lenient reading giving a number for every text that ReadsWhole accepts.
    if (!ReadsWhole(text)) {
        return name + " holds " + Quote(text) + ", which is no whole number: " +
               (value ? "the plug-in reads it as " + std::to_string(*value)
                      : std::string("the button keeps its factory function"));
    }
    // Tested before the general rule for buttons: for a fixed setting even a code the catalogue
    // names is a finding, unless it is the setting's own function.
    if (setting.fixed) {
        const std::int32_t own = FixedFunction(setting);
        if (*value == own) {
            return std::nullopt;
        }
        const std::string ownName = ValueText(setting, own);
        const Place place = PlaceOf(setting);
        return name + " holds " + NamedCode(*value) + ", but " + place.name + " of the " +
               std::string(place.section) + " keeps its own function (" + ownName +
               "): the configuration dialog does not let it be changed, and the plug-in loads " +
               ownName + " in its place";
    }
    if (setting.holds == Holds::kButton) {
        // 0 is a button's None and passes without a look in the catalogue. Buttons are judged by
        // the catalogue alone and leave here, so the range test below is for the other settings.
        if (*value != 0 && !NameOfValue(Holds::kButton, *value)) {
            return name + " holds " + std::to_string(*value) + ", which the catalogue does not " +
                   "name: the button calls DoButton(" + std::to_string(*value) + "), a host " +
                   "button the host may not know";
        }
        return std::nullopt;
    }
    if (key.range.Holds(*value)) {
        return std::nullopt;
    }
    // The reversed setting of a slot is described by its bounds; the other kinds list their values
    // with names, to show what could be entered instead.
    const bool named = setting.holds != Holds::kSlotReversed;
    return name + " holds " + std::to_string(*value) + ", " +
           (named ? "no " + std::string(ValueNoun(setting.holds)) + " (" + Choices(setting) + ")"
                  : "outside " + std::to_string(key.range.first) + " to " +
                        std::to_string(key.range.last)) +
           ": " + Otherwise(setting);
}

void LookAtKeys(const ProfileFile& file, ProfileCheck& check) {
    // Goes by the known settings, not by the file: findings come in the order of AllSettings, and
    // an element whose name is no setting is passed over.
    for (const Setting& setting : AllSettings()) {
        const pendant::SettingKey& key = *setting.key;
        const auto is = [&](const auto& entry) { return entry.first == key.name; };
        const auto first = std::find_if(file.keys.begin(), file.keys.end(), is);
        // A setting the profile does not store is no finding.
        if (first == file.keys.end()) {
            continue;
        }
        // Comes before the test for an empty text, so a repeated key is reported even when its
        // first element is empty. With "" first and "5" second there is this one finding and none
        // about the 5, since only the first element's text is judged.
        if (const auto n = std::count_if(file.keys.begin(), file.keys.end(), is); n > 1) {
            check.findings.push_back(
                {key.name, std::string(key.name) + " is there " + std::to_string(n) +
                               " times in the section: the plug-in reads the first (" +
                               Quote(first->second) + ") only"});
        }
        if (first->second.empty()) {
            continue;
        }
        if (auto finding = KeyFinding(setting, first->second)) {
            check.findings.push_back({key.name, std::move(*finding)});
        }
    }
}

}  // namespace

ProfileFile ReadProfileFile(const std::string& path) {
    ProfileFile file;
    std::error_code error;
    // With the error code, a path that cannot be examined counts as not there instead of throwing.
    file.exists = std::filesystem::exists(path, error);
    pugi::xml_document doc;
    // Loading is tried only for a file that exists, and a document without a root element counts
    // as unreadable. Either way the caller gets no sections and no keys.
    if (!file.exists || !doc.load_file(path.c_str()) || !doc.document_element()) {
        return file;
    }
    file.readable = true;
    const pugi::xml_node root = doc.document_element();
    for (pugi::xml_node s = root.child(pendant::kSettingsSection); s;
         s = s.next_sibling(pendant::kSettingsSection)) {
        ++file.sections;
    }
    // Without the section, child gives an empty node whose children are an empty range, so no test
    // is needed. Repeated names are kept in file order, which LookAtKeys needs to count them and
    // find the first.
    for (const pugi::xml_node key : root.child(pendant::kSettingsSection).children()) {
        if (key.type() == pugi::node_element) {
            file.keys.emplace_back(key.name(), TextOf(key));
        }
    }
    return file;
}

ProfileCheck CheckProfile(const std::string& path) {
    using LoadResult = xml::XmlDocument::LoadResult;
    ProfileCheck check;
    profile::XmlProfile store(path);
    // Two flags from one result: a file that is there but did not load has exists set and readable
    // not set, and gets a finding of its own below.
    check.exists = store.Found() != LoadResult::kNoFile;
    check.readable = store.Found() == LoadResult::kLoaded;
    if (check.readable) {
        profile::LoadSettings(store, check.settings, dialogs::kFixedEntries);
    }
    // Stands before the early returns, so that it is reached for a missing or unreadable profile
    // as well.
    store.Discard();
    // Has to come before the test for readable, which is false for a missing file too and would
    // report it as broken XML.
    if (!check.exists) {
        check.findings.push_back({"", "the profile " + path +
                                          " does not exist: the plug-in starts " +
                                          "from its factory settings and creates the file when " +
                                          "a configuration ends with OK"});
        return check;
    }
    if (!check.readable) {
        check.findings.push_back({"", "the profile " + path +
                                          " does not read as XML: the plug-in " +
                                          "works with its factory settings and never writes it"});
        return check;
    }
    const ProfileFile file = ReadProfileFile(path);
    check.hasSection = file.sections > 0;
    if (file.sections > 1) {
        check.findings.push_back({"", "the section " + std::string(pendant::kSettingsSection) +
                                          " is there " + std::to_string(file.sections) +
                                          " times: the plug-in reads and writes the first only"});
    }
    // Without a section there are no keys and so no findings; hasSection then lets NothingFound
    // tell this case from a section in order.
    LookAtKeys(file, check);
    return check;
}

std::string NothingFound(const ProfileCheck& check) {
    // Meant for a check whose findings are empty. A missing or unreadable profile has no section
    // either and would get this same sentence, so callers have to look at the findings first.
    if (!check.hasSection) {
        return "the profile holds no section " + std::string(pendant::kSettingsSection) +
               ": the plug-in works with its factory settings";
    }
    return "the plug-in can use every setting of the section";
}

}  // namespace settings_file
