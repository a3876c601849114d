// What each of the plug-in's settings keys holds, and the names its values go by (the names the
// settings file and the diagnostics file write), read from the product's own tables: the key table
// (which setting each key holds and its range), the command catalogue (the functions' names), the
// axis letters, the connections, the configuration dialog's template (the keypad's legends) and the
// layout dialog's choices.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dialogs/control_ids.h"
#include "pendant/code_space.h"
#include "pendant/pendant_settings.h"

namespace dialogs::settings_text {

// What a key holds: the product's own kinds of key.
using Holds = pendant::Holds;

struct Setting {
    const pendant::SettingKey* key;  // the product's row: name, what it holds, range, place
    Holds holds;
    int index;  // the button-map entry (0 to 31) or the stick slot (1 to 4); 0 for the others
    // A button whose function the configuration dialog does not let the user change: it keeps
    // its own (FixedFunction), and no settings file gives it another.
    bool fixed = false;

    std::int32_t& Of(pendant::Settings& settings) const { return key->Value(settings); }
    std::int32_t Of(const pendant::Settings& settings) const { return key->Value(settings); }
};

// The function a fixed button keeps: the one both factory layouts give it.
std::int32_t FixedFunction(const Setting& setting);

// Every key of the plug-in's section, in the product's order.
std::span<const Setting> AllSettings();

// Whether a value lies in the setting's range (the product's table of keys), and a button's in
// the command catalogue.
bool InRange(const Setting& setting, std::int32_t value);

// The name of a value, or nothing when the value has none.
std::optional<std::string_view> NameOfValue(Holds holds, std::int32_t value);

// The value a name stands for (the exact name, case and all), or nothing.
std::optional<std::int32_t> ValueNamed(Holds holds, std::string_view name);

// Every name a setting's values go by, in the order of their values.
std::vector<std::string_view> ValueNames(Holds holds);

// What the values of a setting are, for messages: "function of the command catalogue", "axis".
std::string_view ValueNoun(Holds holds);

// The keypad buttons of a page, row by row, by the legends of the configuration dialog's keypad.
inline constexpr int kKeypadButtons = pendant::codes::kPageSize;
static_assert(kKeypadIds.size() == kKeypadButtons);
std::string_view KeypadLegend(int position);

}  // namespace dialogs::settings_text
