// The pendant's settings as the settings file writes them: the sections [lower page] and
// [upper page] with each keypad button by its legend and its function's catalogue name, [stick]
// with each slot's axis letter and reverse flag, and [pendant] with the connection and the
// factory layout by the names their dialogs give them. The one writer of those lines, for the
// settings file and for the diagnostics file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/setting_names.h"
#include "pendant/pendant_settings.h"

namespace dialogs::settings_text {

// The sections in the order of the file.
inline constexpr std::array<std::string_view, 4> kSections = {
    pendant::kLowerPageSection, pendant::kUpperPageSection, pendant::kStickSection,
    pendant::kPendantSection};

// Where a setting stands in the file: its section and its name there.
struct Place {
    std::string_view section;  // "lower page", "upper page", "stick", "pendant"
    std::string name;          // "Ref X", "slot 2 reversed", "connection"
};
Place PlaceOf(const Setting& setting);

// The place of every setting, in the order of AllSettings().
const std::vector<Place>& AllPlaces();

// A setting's value as the file writes it: its name, or its number when it has none.
std::string ValueText(const Setting& setting, std::int32_t value);

// How every tool marks a button the configuration dialog keeps fixed, after what it does.
inline constexpr std::string_view kFixedMark = "(fixed)";

// A fixed button's function as every tool shows it: "Stop (fixed)".
std::string FixedText(const Setting& setting);

// The settings' sections, each "[section]" and its lines "name = value", one empty line between
// two sections; a fixed button with its FixedText.
std::string SectionsText(const pendant::Settings& settings);

}  // namespace dialogs::settings_text
