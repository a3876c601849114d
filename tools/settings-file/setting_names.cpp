/*
 * Ties each settings key to the field of pendant::Settings it reaches, and translates between
 * stored numbers and the names people read. The words come from dialog templates, the command
 * catalogue, the host's axis letters and the connection table, gathered once in a shared Names
 * object. A button's value is a catalogue code, looked up as such; for the other kinds the value
 * is the name's position in its list. Keys are classified once too, and the resulting list keeps
 * the order of kSettingKeys.
 */
#include "tools/settings-file/setting_names.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>

#include "dialogs/command_catalog.h"
#include "dialogs/control_ids.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/vrk420_choice_dlgs.h"
#include "dialogs/vrk420_config_dlg.h"
#include "host/interface.h"
#include "pendant/connections.h"

namespace settings_file {

namespace {

// A reverse flag as the 'Reverse dir' box leaves it: 0 normal, 1 reversed.
constexpr std::array<std::string_view, 2> kReversedWords = {"no", "yes"};

// The view borrows the template's text and copies nothing. An id the template lacks throws, so a
// mismatch between an id list and its dialog shows when the names are built, not as a blank name
// later.
std::string_view TextOf(const platform::DialogTemplate& dialog, int control) {
    for (const platform::ControlTemplate& c : dialog.controls) {
        if (c.id == control) {
            return c.text;
        }
    }
    throw std::logic_error("a dialog choice without its control");
}

// Keeps the order of controls, because a text's index is the value it stands for: the first id
// names value 0.
template <std::size_t N>
std::vector<std::string_view> ChoiceTexts(const platform::DialogTemplate& dialog,
                                          const std::array<int, N>& controls) {
    std::vector<std::string_view> texts;
    for (const int control : controls) {
        texts.push_back(TextOf(dialog, control));
    }
    return texts;
}

// The names of every kind of value, by value, and the catalogue's codes by name.
struct Names {
    dialogs::CommandCatalog catalogue;
    std::map<std::string_view, std::int32_t> codeOf;
    std::vector<std::string_view> functions;
    std::vector<std::string_view> axes;
    std::vector<std::string_view> reversed{kReversedWords.begin(), kReversedWords.end()};
    std::vector<std::string_view> connections;
    std::vector<std::string_view> layouts =
        ChoiceTexts(dialogs::kTemplateLayout, dialogs::kLayoutChoiceIds);
    // The keypad's legends row by row, as the configuration dialog's buttons have them.
    std::vector<std::string_view> legends;

    Names() {
        for (std::size_t axis = 0; axis < host::kAxisLetters.size(); ++axis) {
            // A one-letter slice for each axis, at the index that is its value: were the letters
            // "XYZ", value 2 would be "Z".
            axes.push_back(host::kAxisLetters.substr(axis, 1));
        }
        for (const pendant::Connection& connection : pendant::kConnections) {
            connections.push_back(connection.name);
        }
        for (const auto& [code, name] : catalogue) {
            // emplace keeps the first entry, so if two codes shared a name, the name would lead to
            // the earlier one, while functions would list both.
            codeOf.emplace(name, code);
            functions.push_back(name);
        }
        for (const int control : dialogs::kKeypadIds) {
            legends.push_back(TextOf(dialogs::kTemplateConfig, control));
        }
    }

    // The names of the values of a kind of setting other than a button, by value.
    const std::vector<std::string_view>& ByValue(Holds holds) const {
        // Buttons leave the switch for functions, which is in catalogue order and not indexed by
        // code; NameOfValue and ValueNamed therefore deal with buttons before they come here.
        switch (holds) {
            case Holds::kSlotAxis:
                return axes;
            case Holds::kSlotReversed:
                return reversed;
            case Holds::kConnection:
                return connections;
            case Holds::kLayout:
                return layouts;
            case Holds::kButton:
                break;
        }
        return functions;
    }
};

// Built on the first call and kept until the program ends, so callers may hold on to the views
// taken from it.
const Names& TheNames() {
    static const Names names;
    return names;
}

// Which setting a key's accessor reaches, found by where it lands in a set of settings.
Setting Classify(const pendant::SettingKey& key) {
    pendant::Settings probe;
    // The accessor is run on a throwaway object and the address it returns is compared with that
    // object's fields. An address three elements past the start of buttonMap, for example, is
    // button entry 3.
    const std::int32_t* at = &key.value(probe);
    auto in = [at](const auto& array) {
        return at >= array.data() && at < array.data() + array.size();
    };
    if (in(probe.buttonMap)) {
        const int entry = static_cast<int>(at - probe.buttonMap.data());
        return {&key, Holds::kButton, entry, dialogs::kFixedEntries.Has(entry)};
    }
    if (in(probe.axis)) {
        // Slots count from 1: the first element of axis is slot 1, not 0.
        return {&key, Holds::kSlotAxis, static_cast<int>(at - probe.axis.data()) + 1};
    }
    if (in(probe.axisNeg)) {
        return {&key, Holds::kSlotReversed, static_cast<int>(at - probe.axisNeg.data()) + 1};
    }
    if (at == &probe.hardwareConnection) {
        return {&key, Holds::kConnection, 0};
    }
    if (at == &probe.defaultLayout) {
        return {&key, Holds::kLayout, 0};
    }
    // A key whose field none of the tests above covers stops here, so a new kind of setting needs
    // its own branch.
    throw std::logic_error(std::string("a settings key of no known setting: ") + key.name);
}

}  // namespace

// The key's accessor wants a Settings it could change, so a const one is copied first.
std::int32_t Setting::Of(const pendant::Settings& settings) const {
    pendant::Settings copy = settings;
    return key->value(copy);
}

// A default-constructed Settings holds the factory values, and a fixed button's own function is
// read from there.
std::int32_t FixedFunction(const Setting& setting) {
    return setting.Of(pendant::Settings{});
}

std::span<const Setting> AllSettings() {
    static const std::vector<Setting> settings = [] {
        std::vector<Setting> all;
        for (const pendant::SettingKey& key : pendant::kSettingKeys) {
            all.push_back(Classify(key));
        }
        return all;
    }();
    return settings;
}

// A button's function is one the catalogue offers: the plug-in would hand any other number to the
// host as a button, one the host may not know (pendant-sim's look at a profile says the same).
bool InRange(const Setting& setting, std::int32_t value) {
    // Buttons must pass both tests, the catalogue and the key's range; other kinds only the range.
    if (setting.holds == Holds::kButton && !NameOfValue(setting.holds, value)) {
        return false;
    }
    return setting.key->range.Holds(value);
}

std::optional<std::string_view> NameOfValue(Holds holds, std::int32_t value) {
    const Names& names = TheNames();
    if (holds == Holds::kButton) {
        return names.catalogue.Find(value);
    }
    const std::vector<std::string_view>& byValue = names.ByValue(holds);
    // The sign is tested before the cast, which would turn -1 into a huge index. With the two
    // reverse words, 0 and 1 have names and 2 gives nothing.
    if (value < 0 || static_cast<std::size_t>(value) >= byValue.size()) {
        return std::nullopt;
    }
    return byValue[static_cast<std::size_t>(value)];
}

std::optional<std::int32_t> ValueNamed(Holds holds, std::string_view name) {
    const Names& names = TheNames();
    if (holds == Holds::kButton) {
        const auto found = names.codeOf.find(name);
        return found == names.codeOf.end() ? std::nullopt : std::optional(found->second);
    }
    const std::vector<std::string_view>& byValue = names.ByValue(holds);
    // The match is exact, case included, and the position found is the value: "yes" gives 1.
    const auto found = std::find(byValue.begin(), byValue.end(), name);
    return found == byValue.end()
               ? std::nullopt
               : std::optional(static_cast<std::int32_t>(found - byValue.begin()));
}

std::vector<std::string_view> ValueNames(Holds holds) {
    return TheNames().ByValue(holds);
}

std::string_view ValueNoun(Holds holds) {
    switch (holds) {
        case Holds::kButton:
            return "function of the command catalogue";
        case Holds::kSlotAxis:
            return "axis";
        case Holds::kSlotReversed:
            return "reverse flag";
        case Holds::kConnection:
            return "connection";
        case Holds::kLayout:
            return "factory layout";
    }
    return "value";
}

std::string_view KeypadLegend(int position) {
    // at() throws for a position outside the legends, a negative one included, since the cast
    // makes it huge.
    return TheNames().legends.at(static_cast<std::size_t>(position));
}

}  // namespace settings_file
