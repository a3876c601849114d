// The plug-in's dialogs as the simulator names them in session scripts and on its screens: the
// keypad's buttons, the other controls a script may click and the titles, all read from the
// dialog templates the plug-in runs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/control_ids.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/vrk420_config_dlg.h"
#include "pendant/code_space.h"
#include "platform/dialog_kit/dialog.h"
#include "tools/pendant-sim/axes.h"
#include "tools/pendant-sim/text.h"

namespace pendant_sim {

// Dialog resources the plug-in runs.
inline constexpr int kConfigDialog = ZDL_IDD_CONFIG;
inline constexpr int kPickerDialog = ZDL_IDD_COMMANDS;
inline constexpr int kConnectionDialog = ZDL_IDD_CONNECTION;
inline constexpr int kLayoutDialog = ZDL_IDD_LAYOUT;

inline constexpr int kIdOk = platform::kIdOk;
inline constexpr int kIdCancel = platform::kIdCancel;
inline constexpr int kPickerList = ZDL_IDC_COMMAND_LIST;
inline constexpr int kShiftModeBox = ZDL_IDC_SHIFT_MODE;
inline constexpr std::array<int, 4> kAxisCombos = dialogs::kAxisComboIds;
inline constexpr int kPageButton = ZDL_IDC_KEY_RUN;

inline constexpr int kUpperPageOffset = pendant::codes::kPageSize;

// The template of a dialog the plug-in runs; nullptr for another number.
const platform::DialogTemplate* TemplateOf(int dialog);

// A control of the configuration dialog's template, by its number; one it does not have stops
// the compilation.
constexpr const platform::ControlTemplate& ConfigControl(int control) {
    for (const platform::ControlTemplate& c : dialogs::kTemplateConfig.controls) {
        if (c.id == control) {
            return c;
        }
    }
    throw "the configuration dialog has no such control";
}

// Whether a control's template keeps it disabled.
constexpr bool DisabledInTemplate(const platform::ControlTemplate& c) {
    return (c.style & ZDL_WS_DISABLED) != 0;
}

// One keypad button: its name on the pendant (the configuration dialog's resource text) and the
// dialog control that stands for it.
struct KeypadButton {
    std::string_view name;
    int control;
    // Whether the configuration dialog lets the user give the button a function.
    bool editableLower;
    bool editableUpper;
};

// Row-major, 4 x 4: the button in row r, column c presents pendant code 4r + c on the lower page
// and 16 + 4r + c on the upper page.
inline constexpr std::array<KeypadButton, 16> kKeypad = [] {
    std::array<KeypadButton, 16> keypad{};
    for (std::size_t i = 0; i < keypad.size(); ++i) {
        const int id = dialogs::kKeypadIds[i];
        const platform::ControlTemplate& c = ConfigControl(id);
        const int entry = static_cast<int>(i);
        keypad[i] = {c.text, id, dialogs::LetsTheUserChange(entry),
                     dialogs::LetsTheUserChange(entry + kUpperPageOffset)};
    }
    return keypad;
}();

// The first keypad button that opens the picker on the lower page.
constexpr int FirstEditableKey() {
    for (const KeypadButton& b : kKeypad) {
        if (b.editableLower) {
            return b.control;
        }
    }
    return kPageButton;
}

// What a click on a control of a dialog leads to.
enum class ClickEffect {
    kNothing,          // a check box or radio button changes, nothing opens
    kSwitchPage,       // the configuration dialog's Run button
    kOpensPicker,      // an editable keypad button
    kOpensConnection,  // Connection...
    kOpensLayout,      // Reset Defaults
    kClosesOk,         // OK
    kClosesCancel,     // Cancel
    kDisabled,         // a control the dialog keeps disabled: the click never reaches it
};

// A control of one of the dialogs beyond the keypad, by the name a script gives it.
struct DialogControl {
    int dialog;
    std::string name;
    int control;
    ClickEffect effect;
};

// Every such control a click reaches: the buttons, check boxes and radio buttons that the
// templates keep enabled, OK and Cancel among them, each by its text; a text several controls of
// a dialog share is numbered in their order ("Reverse dir 2").
const std::vector<DialogControl>& DialogControls();

// The texts of a dialog's radio buttons in the template's order: the choices it offers by number
// (the connections, the factory layouts).
std::vector<std::string> ChoiceNames(int dialog);

// The dialog's own title, for the timeline.
std::string_view DialogTitle(int dialog);

// The keypad button of that name (case-insensitive), as an index 0 to 15.
std::optional<int> FindKeypadButton(std::string_view name);

}  // namespace pendant_sim
