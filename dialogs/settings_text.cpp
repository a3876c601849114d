/*
 * Writes settings as text by walking two lists in step: the settings and their places, where entry
 * i of one belongs to entry i of the other. The places are worked out once, on first use, while
 * the values are read afresh from the settings passed in.
 */
#include "dialogs/settings_text.h"

#include <span>

namespace dialogs::settings_text {

Place PlaceOf(const Setting& setting) {
    // A button goes by its keypad button's legend; every other setting by the name its row gives.
    const pendant::SettingKey& key = *setting.key;
    // The remainder gives both pages the same legends: entries 9 and 25 share one name, and only
    // the section tells them apart.
    return {key.fileSection, key.fileName != nullptr
                                 ? std::string(key.fileName)
                                 : std::string(KeypadLegend(setting.index % kKeypadButtons))};
}

const std::vector<Place>& AllPlaces() {
    static const std::vector<Place> places = [] {
        std::vector<Place> all;
        for (const Setting& setting : AllSettings()) {
            all.push_back(PlaceOf(setting));
        }
        return all;
    }();
    return places;
}

std::string ValueText(const Setting& setting, std::int32_t value) {
    const std::optional<std::string_view> name = NameOfValue(setting.holds, value);
    return name ? std::string(*name) : std::to_string(value);
}

std::string FixedText(const Setting& setting) {
    return ValueText(setting, FixedFunction(setting)) + " " + std::string(kFixedMark);
}

std::string SectionsText(const pendant::Settings& settings) {
    std::string text;
    const std::span<const Setting> all = AllSettings();
    // The outer loop groups the lines by section whatever the order of the settings; within a
    // section they keep the order of AllSettings().
    for (const std::string_view section : kSections) {
        text += (text.empty() ? "[" : "\n[") + std::string(section) + "]\n";
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (AllPlaces()[i].section == section) {
                text +=
                    AllPlaces()[i].name + " = " +
                    (all[i].fixed ? FixedText(all[i]) : ValueText(all[i], all[i].Of(settings))) +
                    "\n";
            }
        }
    }
    return text;
}

}  // namespace dialogs::settings_text
