#include "dialogs/setting_names.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "dialogs/command_catalog.h"
#include "dialogs/connection_and_layout_dlgs.h"
#include "dialogs/control_ids.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/pendant_words.h"
#include "dialogs/vrk420_config_dlg.h"
#include "host/interface.h"
#include "pendant/connections.h"

namespace dialogs::settings_text {

namespace {

// A reverse flag as the 'Reverse dir' box leaves it: 0 normal, 1 reversed.
constexpr std::array<std::string_view, 2> kReversedWords = {"no", "yes"};

std::string_view TextOf(const platform::DialogTemplate& dialog, int control) {
    for (const platform::ControlTemplate& c : dialog.controls) {
        if (c.id == control) {
            return c.text;
        }
    }
    return {};  // every choice has its control (the tests of the names read each one)
}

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

    Names() {
        for (std::size_t axis = 0; axis < host::kAxisLetters.size(); ++axis) {
            axes.push_back(host::kAxisLetters.substr(axis, 1));
        }
        for (const pendant::Connection& connection : pendant::kConnections) {
            connections.push_back(connection.name);
        }
        for (const auto& [code, name] : catalogue) {
            codeOf.emplace(name, code);
            functions.push_back(name);
        }
    }

    // The names of the values of a setting, by value (the catalogue's in its order of codes).
    const std::vector<std::string_view>& ByValue(pendant::ValueNames values) const {
        switch (values) {
            case pendant::ValueNames::kAxisLetters:
                return axes;
            case pendant::ValueNames::kNoYes:
                return reversed;
            case pendant::ValueNames::kConnectionNames:
                return connections;
            case pendant::ValueNames::kLayoutChoices:
                return layouts;
            case pendant::ValueNames::kCatalogue:
                break;
        }
        return functions;
    }
};

const Names& TheNames() {
    static const Names names;
    return names;
}

// The row of the first key of a kind: what the rows say of every key of that kind.
const pendant::SettingKey& RowOf(Holds holds) {
    for (const pendant::SettingKey& key : pendant::kSettingKeys) {
        if (key.holds == holds) {
            return key;
        }
    }
    return pendant::kSettingKeys[0];  // every kind has its keys (the key table's tests hold it)
}

}  // namespace

std::int32_t FixedFunction(const Setting& setting) {
    return setting.Of(pendant::Settings{});
}

std::span<const Setting> AllSettings() {
    static const std::vector<Setting> settings = [] {
        std::vector<Setting> all;
        for (const pendant::SettingKey& key : pendant::kSettingKeys) {
            all.push_back({&key, key.holds, key.index,
                           key.holds == Holds::kButton && dialogs::kFixedEntries.Has(key.index)});
        }
        return all;
    }();
    return settings;
}

// A button's function is one the catalogue offers: the plug-in would hand any other number to the
// host as a button, one the host may not know (pendant-sim's look at a profile says the same).
bool InRange(const Setting& setting, std::int32_t value) {
    if (setting.holds == Holds::kButton && !NameOfValue(setting.holds, value)) {
        return false;
    }
    return setting.key->range.Holds(value);
}

std::optional<std::string_view> NameOfValue(Holds holds, std::int32_t value) {
    const Names& names = TheNames();
    if (RowOf(holds).values == pendant::ValueNames::kCatalogue) {
        return names.catalogue.Find(value);
    }
    const std::vector<std::string_view>& byValue = names.ByValue(RowOf(holds).values);
    if (value < 0 || static_cast<std::size_t>(value) >= byValue.size()) {
        return std::nullopt;
    }
    return byValue[static_cast<std::size_t>(value)];
}

std::optional<std::int32_t> ValueNamed(Holds holds, std::string_view name) {
    const Names& names = TheNames();
    if (RowOf(holds).values == pendant::ValueNames::kCatalogue) {
        const auto found = names.codeOf.find(name);
        return found == names.codeOf.end() ? std::nullopt : std::optional(found->second);
    }
    const std::vector<std::string_view>& byValue = names.ByValue(RowOf(holds).values);
    const auto found = std::find(byValue.begin(), byValue.end(), name);
    return found == byValue.end()
               ? std::nullopt
               : std::optional(static_cast<std::int32_t>(found - byValue.begin()));
}

std::vector<std::string_view> ValueNames(Holds holds) {
    return TheNames().ByValue(RowOf(holds).values);
}

std::string_view ValueNoun(Holds holds) {
    return RowOf(holds).valueNoun;
}

std::string_view KeypadLegend(int position) {
    return dialogs::KeypadLegend(static_cast<std::size_t>(position));
}

}  // namespace dialogs::settings_text
