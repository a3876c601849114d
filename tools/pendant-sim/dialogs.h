// The pendant's keypad and the controls of the configuration dialogs, as the simulator names
// them in session scripts and on its screens.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dialogs/control_ids.h"
#include "pendant/code_space.h"
#include "platform/dialog.h"
#include "tools/pendant-sim/axes.h"
#include "tools/pendant-sim/text.h"

namespace pendant_sim {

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
inline constexpr std::array<KeypadButton, 16> kKeypad = {{
    {"Run", ZDL_IDC_KEY_RUN, false, false},
    {"Jog Speed", ZDL_IDC_KEY_JOG_SPEED, false, false},
    {"Jog Type", ZDL_IDC_KEY_JOG_TYPE, false, false},
    {"Axis Select", ZDL_IDC_KEY_AXIS_SELECT, false, false},
    {"Ref XY", ZDL_IDC_KEY_REF_XY, true, true},
    {"Ref X", ZDL_IDC_KEY_REF_X, true, true},
    {"Ref Y", ZDL_IDC_KEY_REF_Y, true, true},
    {"Ref Z", ZDL_IDC_KEY_REF_Z, true, true},
    {"Output 2", ZDL_IDC_KEY_OUTPUT_2, true, true},
    {"Zero X", ZDL_IDC_KEY_ZERO_X, true, true},
    {"Zero Y", ZDL_IDC_KEY_ZERO_Y, true, true},
    {"Zero Z", ZDL_IDC_KEY_ZERO_Z, true, true},
    {"Spindle", ZDL_IDC_KEY_SPINDLE, false, false},
    {"Load Material", ZDL_IDC_KEY_LOAD_MATERIAL, true, false},
    {"Stop", ZDL_IDC_KEY_STOP, false, false},
    {"Reset/Estop", ZDL_IDC_KEY_RESET_ESTOP, false, false},
}};

inline constexpr int kUpperPageOffset = pendant::codes::kPageSize;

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
inline constexpr std::array<int, 4> kReverseBoxes = dialogs::kReverseIds;

// What a click on a control of a dialog leads to.
enum class ClickEffect {
    kNothing,          // a check box or radio button changes, nothing opens
    kSwitchPage,       // the configuration dialog's Run button
    kOpensPicker,      // an editable keypad button
    kOpensConnection,  // Connection...
    kOpensLayout,      // Reset Defaults
    kMessageBox,       // a button that only shows a message
    kDisabled,         // a control the dialog keeps disabled: the click never reaches it
};

// A control of one of the dialogs, by the name a script gives it.
struct DialogControl {
    int dialog;
    std::string_view name;
    int control;
};

// Controls beyond the keypad and OK/Cancel, by their dialog text.
inline constexpr std::array<DialogControl, 10> kDialogControls = {{
    {kConfigDialog, "Reset Defaults", ZDL_IDC_RESET_DEFAULTS},
    {kConfigDialog, "Connection...", ZDL_IDC_CONNECTION},
    {kConfigDialog, "Reverse dir 1", ZDL_IDC_REVERSE_1},
    {kConfigDialog, "Reverse dir 2", ZDL_IDC_REVERSE_2},
    {kConfigDialog, "Reverse dir 3", ZDL_IDC_REVERSE_3},
    {kConfigDialog, "Reverse dir 4", ZDL_IDC_REVERSE_4},
    {kConnectionDialog, "RX4400 (A series only)", ZDL_IDC_CONNECTION_A},
    {kConnectionDialog, "RX4400-B series, Tandem Rack, Link2 Board", ZDL_IDC_CONNECTION_B},
    {kLayoutDialog, "Router/Mill", ZDL_IDC_ROUTER_MILL},
    {kLayoutDialog, "Plasma Torch", ZDL_IDC_PLASMA_TORCH},
}};

// The dialog's own title, for the timeline.
std::string_view DialogTitle(int dialog);

// The keypad button of that name (case-insensitive), as an index 0 to 15.
std::optional<int> FindKeypadButton(std::string_view name);

}  // namespace pendant_sim
