/*
 * Looks up names and numbers in the tables the scripts and screens share: dialog titles, keypad
 * buttons and axis letters. The button and axis lookups ignore case and return an empty optional
 * for an unknown name.
 */
#include "tools/pendant-sim/keypad.h"

#include <cctype>

namespace pendant_sim {

std::string_view DialogTitle(int dialog) {
    switch (dialog) {
        case kConfigDialog:
            return "Zandrel VRK-420 Config";
        case kPickerDialog:
            return "Key Commands";
        case kConnectionDialog:
            return "Pendant Connection";
        case kLayoutDialog:
            return "Default Layout";
        default:
            return "dialog";
    }
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter: std::tolower is undefined for a negative value, which a char above 127
        // can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<int> FindKeypadButton(std::string_view name) {
    for (std::size_t i = 0; i < kKeypad.size(); ++i) {
        if (SameName(kKeypad[i].name, name)) {
            // The index is also the button's lower-page code: "ref x" gives 5.
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// "y" and "Y" give 1; a longer or empty text gives nothing.
std::optional<int> AxisOfLetter(std::string_view letter) {
    if (letter.size() != 1) {
        return std::nullopt;
    }
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
    for (std::size_t i = 0; i < kAxisLetters.size(); ++i) {
        if (kAxisLetters[i] == up) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

}  // namespace pendant_sim
