// The pendant's keypad and the controls of the configuration dialogs, as the simulator names
// them in session scripts and on its screens.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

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
    {"Run", 4155, false, false},
    {"Jog Speed", 4029, false, false},
    {"Jog Type", 4156, false, false},
    {"Axis Select", 4162, false, false},
    {"Ref XY", 4165, true, true},
    {"Ref X", 4158, true, true},
    {"Ref Y", 4159, true, true},
    {"Ref Z", 4161, true, true},
    {"Output 2", 4157, true, true},
    {"Zero X", 4160, true, true},
    {"Zero Y", 4163, true, true},
    {"Zero Z", 4036, true, true},
    {"Spindle", 4171, false, false},
    {"Load Material", 4170, true, false},
    {"Stop", 4035, false, false},
    {"Reset/Estop", 4169, false, false},
}};

inline constexpr int kUpperPageOffset = 16;

// Dialog resources the plug-in runs.
inline constexpr int kConfigDialog = 4017;
inline constexpr int kPickerDialog = 4016;
inline constexpr int kConnectionDialog = 4019;
inline constexpr int kLayoutDialog = 4020;

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kPickerList = 4165;
inline constexpr int kShiftModeBox = 4164;
inline constexpr std::array<int, 4> kAxisCombos = {4172, 4173, 4174, 4175};
inline constexpr std::array<int, 4> kReverseBoxes = {4178, 4179, 4180, 4181};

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
    {kConfigDialog, "Reset Defaults", 4176},
    {kConfigDialog, "Connection...", 4182},
    {kConfigDialog, "Reverse dir 1", 4178},
    {kConfigDialog, "Reverse dir 2", 4179},
    {kConfigDialog, "Reverse dir 3", 4180},
    {kConfigDialog, "Reverse dir 4", 4181},
    {kConnectionDialog, "RX4400 (A series only)", 4035},
    {kConnectionDialog, "RX4400-B series, Tandem Rack, Link2 Board", 4036},
    {kLayoutDialog, "Router/Mill", 4166},
    {kLayoutDialog, "Plasma Torch", 4033},
}};

inline constexpr std::array<char, 6> kAxisLetters = {'X', 'Y', 'Z', 'A', 'B', 'C'};

// The dialog's own title, for the timeline.
std::string_view DialogTitle(int dialog);

// Case-insensitive comparison of two names.
bool SameName(std::string_view a, std::string_view b);

// The keypad button of that name (case-insensitive), as an index 0 to 15.
std::optional<int> FindKeypadButton(std::string_view name);

// The axis number 0 to 5 of an axis letter (case-insensitive).
std::optional<int> AxisOfLetter(std::string_view letter);

}  // namespace pendant_sim
