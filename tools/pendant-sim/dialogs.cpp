#include "tools/pendant-sim/keypad.h"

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

std::optional<int> FindKeypadButton(std::string_view name) {
    for (std::size_t i = 0; i < kKeypad.size(); ++i) {
        if (SameName(kKeypad[i].name, name)) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

}  // namespace pendant_sim
