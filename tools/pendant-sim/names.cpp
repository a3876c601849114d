/*
 * Translates between codes, names and settings keys by searching the product's own tables, so the
 * simulator keeps no second list of them. Command names come from one shared catalogue, while the
 * plug-in's own functions and the settings keys come from their own tables. Lookups that find
 * nothing return an empty string or no value instead of failing.
 */
#include "tools/pendant-sim/names.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "dialogs/command_catalog.h"
#include "pendant/controller.h"
#include "pendant/own_functions.h"
#include "pendant/pendant_settings.h"
#include "tools/pendant-sim/axes.h"
#include "tools/pendant-sim/text.h"

namespace pendant_sim {

namespace {

// The button-map value of no function (the catalogue's "None").
constexpr std::int32_t kNoFunction = 0;

const dialogs::CommandCatalog& Catalogue() {
    // Built on the first call and kept until the program ends, so references into it stay usable
    // between calls.
    static const dialogs::CommandCatalog catalogue;
    return catalogue;
}

// The key of a setting by what it holds and its entry or slot, from the product's rows.
std::string KeyOf(pendant::Holds holds, int index = 0) {
    // Both the kind and the index must match, since the same index occurs under several kinds. The
    // first matching row wins, and no match gives an empty key.
    for (const pendant::SettingKey& key : pendant::kSettingKeys) {
        if (key.holds == holds && key.index == index) {
            return key.name;
        }
    }
    return {};
}

}  // namespace

std::map<int, std::string> KnownButtonNames() {
    std::map<int, std::string> names;
    for (const auto& [code, name] : Catalogue()) {
        // If a code came twice, emplace would keep the first name.
        names.emplace(code, std::string(name));
    }
    return names;
}

std::string NotInCatalogue() {
    return "not in the catalogue";
}

std::string CatalogueName(int code) {
    const auto name = Catalogue().Find(code);
    return name ? std::string(*name) : std::string();
}

std::vector<std::string> HostButtonNames() {
    std::vector<std::string> names;
    for (const auto& [code, name] : Catalogue()) {
        if (IsHostButton(code)) {
            names.push_back(name);
        }
    }
    return names;
}

std::optional<int> CatalogueCode(std::string_view name) {
    for (const auto& [code, known] : Catalogue()) {
        // Code 0 is a valid result here, so callers must test whether there is a value, not
        // whether it is nonzero.
        if (SameName(known, name)) {
            return code;
        }
    }
    return std::nullopt;
}

bool IsOwnFunction(int code) {
    return std::any_of(std::begin(pendant::kOwnFunctions), std::end(pendant::kOwnFunctions),
                       [code](const pendant::OwnFunction& own) { return own.value == code; });
}

std::vector<std::string> OwnFunctionNames() {
    std::vector<std::string> names;
    for (const pendant::OwnFunction& own : pendant::kOwnFunctions) {
        names.emplace_back(own.name);
    }
    return names;
}

bool IsHostButton(int code) {
    // The catalogue is not consulted, so a code it lacks also passes; HostButtonNames gets only
    // known ones because it walks the catalogue.
    return code != kNoFunction && !IsOwnFunction(code);
}

const char* SettingsSection() {
    return pendant::kSettingsSection;
}

std::string ButtonKey(int entry) {
    return KeyOf(pendant::Holds::kButton, entry);
}

std::string AxisKey(int slot) {
    return KeyOf(pendant::Holds::kSlotAxis, slot);
}

std::string ReverseKey(int slot) {
    return KeyOf(pendant::Holds::kSlotReversed, slot);
}

std::vector<std::string> SettingKeyNames() {
    std::vector<std::string> names;
    for (const pendant::SettingKey& key : pendant::kSettingKeys) {
        names.emplace_back(key.name);
    }
    return names;
}

std::string DroName(int dro) {
    const auto& load = pendant::kDroLoadPosition;
    // The two special numbers are tested before the load positions, so they would win if a number
    // were in both.
    if (dro == pendant::kDroRefZHeight) {
        return "Z height of " + CatalogueName(pendant::kRefXY);
    }
    if (dro == pendant::kDroTipVolts) {
        return "torch tip volts";
    }
    for (std::size_t i = 0; i < load.size(); ++i) {
        // The place in the array is the axis number, so the entry at index 0 is named with the
        // letter of axis 0.
        if (dro == load[i]) {
            return "load position " + AxisLetter(i);
        }
    }
    return {};
}

}  // namespace pendant_sim
