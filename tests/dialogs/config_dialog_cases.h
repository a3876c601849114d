// The configuration dialog's cases that hold alike on the headless dialogs and on the real
// controls (tests/dialogs/dialog_steps.h): the captions of both pages with either factory layout,
// the command picker opening on a button's function, leaving it without OK, the connection, the
// stick's axes and reverse flags, the ways of closing the dialog, and Reset Defaults. Played
// natively by tests/dialogs/vrk420_config_dlg_test.cpp and under wine by
// tests/dialogs/win32/dialogs_gui_test.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dialogs/control_ids.h"
#include "tests/dialogs/dialog_steps.h"
#include "tests/support/factory_layouts.h"
#include "tests/support/setting_keys.h"

namespace dialog_steps {

inline constexpr int kConfig = ZDL_IDD_CONFIG;
inline constexpr int kPicker = ZDL_IDD_COMMANDS;
inline constexpr int kConnect = ZDL_IDD_CONNECTION;

inline constexpr int kRun = ZDL_IDC_KEY_RUN;
inline constexpr int kRefX = ZDL_IDC_KEY_REF_X;
inline constexpr int kLoadMaterial = ZDL_IDC_KEY_LOAD_MATERIAL;
inline constexpr int kShiftMode = ZDL_IDC_SHIFT_MODE;
inline constexpr int kConnection = ZDL_IDC_CONNECTION;
inline constexpr int kConnectionA = dialogs::ConnectionChoiceId(0);
inline constexpr int kConnectionB = dialogs::ConnectionChoiceId(1);
inline constexpr auto kReverse = dialogs::kReverseIds;
inline constexpr auto kCombos = dialogs::kAxisComboIds;

// The buttons that show a function, in the order of their entries: Ref XY, Ref X, Ref Y, Ref Z,
// Output 2, Zero X, Zero Y, Zero Z, Load Material.
inline constexpr std::array<int, 9> kCaptionButtons = {
    ZDL_IDC_KEY_REF_XY, ZDL_IDC_KEY_REF_X,    ZDL_IDC_KEY_REF_Y,
    ZDL_IDC_KEY_REF_Z,  ZDL_IDC_KEY_OUTPUT_2, ZDL_IDC_KEY_ZERO_X,
    ZDL_IDC_KEY_ZERO_Y, ZDL_IDC_KEY_ZERO_Z,   ZDL_IDC_KEY_LOAD_MATERIAL};

using Captions = std::array<const char*, 9>;
inline constexpr Captions kLowerPage = {"Ref XY", "Ref X",        "Ref Y",
                                        "Ref Z",  "Flood toggle", "Zero X",
                                        "Zero Y", "Zero Z",       "Load Material"};
inline constexpr Captions kUpperRouterMill = {
    "None",         "Feed lower",          "Feed raise",          "Feedrate reset",
    "Flood toggle", "Lower spindle speed", "Raise spindle speed", "None",
    "Pause"};
inline constexpr Captions kUpperPlasmaTorch = {"Torch Tip Volts Up",
                                               "Feed lower",
                                               "Feed raise",
                                               "Feedrate reset",
                                               "Torch Tip Volts Down",
                                               "THC On/Off Toggle",
                                               "Anti-dive enabled toggle",
                                               "None",
                                               "Pause"};

// The page's nine captions.
inline Steps ShowsCaptions(const Captions& captions) {
    Steps steps;
    for (std::size_t i = 0; i < kCaptionButtons.size(); ++i) {
        steps.push_back(Shows(kCaptionButtons[i], captions[i]));
    }
    return steps;
}

// The buttons that keep their keypad legend on both pages, and whether they can be clicked.
inline Steps ShowsLegends() {
    const struct {
        int id;
        const char* legend;
        bool enabled;
    } legends[] = {
        {ZDL_IDC_KEY_RUN, "Run", true},
        {ZDL_IDC_KEY_JOG_SPEED, "Jog Speed", false},
        {ZDL_IDC_KEY_JOG_TYPE, "Jog Type", false},
        {ZDL_IDC_KEY_AXIS_SELECT, "Axis Select", false},
        {ZDL_IDC_KEY_SPINDLE, "Spindle", false},
        {ZDL_IDC_KEY_STOP, "Stop", false},
        {ZDL_IDC_KEY_RESET_ESTOP, "Reset/Estop", false},
    };
    Steps steps;
    for (const auto& l : legends) {
        steps.push_back(Shows(l.id, l.legend));
        steps.push_back(Enabled(l.id, l.enabled));
    }
    return steps;
}

// The keys of a layout's 32 buttons and its number.
inline Keys LayoutKeys(const testsupport::ExpectedButtons& buttons, std::int32_t layout) {
    Keys keys;
    for (std::size_t n = 0; n < buttons.size(); ++n) {
        keys.emplace_back("BUTTON" + std::to_string(n), buttons[n]);
    }
    keys.emplace_back("DEFAULT_LAYOUT", layout);
    return keys;
}

// The opening shows the lower page; Run switches to the upper page and back, and Load Material
// can be clicked on the lower page only; with either layout. Cancel keeps nothing.
inline std::vector<ConfigCase> PageCases() {
    const struct {
        const char* name;
        Keys before;
        const Captions* upper;
    } layouts[] = {
        {"pages_plasma_torch", {}, &kUpperPlasmaTorch},
        {"pages_router_mill", LayoutKeys(testsupport::kRouterMillButtons, 0), &kUpperRouterMill},
    };
    std::vector<ConfigCase> cases;
    for (const auto& l : layouts) {
        cases.push_back({l.name,
                         l.before,
                         Then({{Ticked(kShiftMode), Enabled(kShiftMode, false)},
                               ShowsCaptions(kLowerPage),
                               {Enabled(kLoadMaterial)},
                               ShowsLegends(),
                               {Click(kRun), Ticked(kShiftMode, false)},
                               ShowsCaptions(*l.upper),
                               {Enabled(kLoadMaterial, false), ClickRefused(kLoadMaterial)},
                               ShowsLegends(),
                               {Click(kRun), Ticked(kShiftMode)},
                               ShowsCaptions(kLowerPage),
                               {Enabled(kLoadMaterial), Cancel()}}),
                         {}});
    }
    return cases;
}

// The picker opens on the button's own function, found by its code, and Enter without another
// choice keeps it: the two names that differ only in case each open on themselves; a code that
// names no function shows as its number and selects nothing.
inline std::vector<ConfigCase> PickerOpeningCases() {
    const struct {
        const char* name;
        std::int32_t code;
        const char* caption;
        const char* selected;  // "": nothing selected
    } codes[] = {
        {"none", 0, "None", "None"},
        {"ref_x", 1022, "Ref X", "Ref X"},
        {"joystick_ON", 158, "Joystick ON", "Joystick ON"},
        {"joystick_On", 206, "Joystick On", "Joystick On"},
        {"joystick_OFF", 159, "Joystick OFF", "Joystick OFF"},
        {"joystick_Off", 207, "Joystick Off", "Joystick Off"},
        {"quotes_in_the_name", 176, "Block Delete \"switch\" toggle",
         "Block Delete \"switch\" toggle"},
        {"no_function", 4242, "4242", ""},
        {"negative_code", -7, "-7", ""},
    };
    std::vector<ConfigCase> cases;
    for (const auto& c : codes) {
        Steps steps = {Shows(kRefX, c.caption), Open(kRefX, kPicker), Selected(c.selected)};
        if (*c.selected != '\0') {
            steps.push_back(SelectedCode(c.code));
        }
        steps.insert(steps.end(), {Enter(), Shows(kRefX, c.caption), Ok()});
        cases.push_back({std::string("picker_opens_on_") + c.name,
                         {{"BUTTON5", c.code}},
                         std::move(steps),
                         {}});
    }
    return cases;
}

// A choice in the picker left without OK changes nothing, whichever way it is left.
inline std::vector<ConfigCase> PickerLeftCases() {
    const struct {
        const char* name;
        Step leave;
    } ways[] = {{"cancel", Cancel()}, {"escape", Escape()}, {"system_menu", SystemClose()}};
    std::vector<ConfigCase> cases;
    for (const auto& w : ways) {
        cases.push_back(
            {std::string("picker_left_by_") + w.name,
             {},
             {NoteTexts(), Open(kRefX, kPicker), Pick("Torch Up"), w.leave, NotedTexts(), Ok()},
             {}});
    }
    return cases;
}

// Connection... changes the connection only, and only on OK; the configuration dialog shows
// nothing of it.
inline std::vector<ConfigCase> ConnectionCases() {
    const struct {
        const char* name;
        std::int32_t stored;
        int click;  // 0: none
        bool ok;
        std::int32_t after;
    } cases[] = {
        {"connection_kept", 1, 0, true, 1},
        {"connection_changed", 1, kConnectionA, true, 0},
        {"connection_change_escaped", 1, kConnectionA, false, 1},
        {"connection_changed_from_the_first", 0, kConnectionB, true, 1},
    };
    std::vector<ConfigCase> out;
    for (const auto& c : cases) {
        Steps steps = {NoteTexts(), Open(kConnection, kConnect),
                       Ticked(kConnectionA, c.stored == 0), Ticked(kConnectionB, c.stored == 1)};
        if (c.click != 0) {
            steps.push_back(Click(c.click));
        }
        steps.insert(steps.end(), {c.ok ? Enter() : Escape(), NotedTexts(), Ok()});
        Keys changed;
        if (c.after != c.stored) {
            changed.emplace_back("HARDWARE_CONNECTION", c.after);
        }
        out.push_back({c.name, {{"HARDWARE_CONNECTION", c.stored}}, std::move(steps), changed});
    }
    return out;
}

// The stick's slots: each axis combo lists X to C and shows its slot's axis, a pick is stored;
// a reverse tick survives a page switch; Enter keeps the edits and every other close none.
inline std::vector<ConfigCase> StickCases() {
    const std::vector<std::string> axes = {"X", "Y", "Z", "A", "B", "C"};
    std::vector<ConfigCase> cases;
    Steps combos;
    const std::array<int, 4> stored = {5, 0, 1, 2};
    for (std::size_t i = 0; i < kCombos.size(); ++i) {
        combos.push_back(ComboHolds(kCombos[i], axes));
        combos.push_back(ComboShows(kCombos[i], stored[i]));
    }
    combos.push_back(SelectCombo(kCombos[0], 3));
    combos.push_back(Ok());
    cases.push_back({"axis_combos_show_and_store_each_slot",
                     {{"AXIS1", 5}, {"AXIS2", 0}, {"AXIS3", 1}, {"AXIS4", 2}},
                     combos,
                     {{"AXIS1", 3}}});
    cases.push_back(
        {"reverse_tick_survives_a_page_switch",
         {},
         {Click(kReverse[1]), Click(kRun), Ticked(kReverse[1]), Click(kReverse[3]), Click(kRun),
          Ticked(kReverse[1]), Ticked(kReverse[3]), Ticked(kReverse[0], false), Ok()},
         {{"AXIS2NEG", 1}, {"AXIS4NEG", 1}}});
    const struct {
        const char* name;
        Step leave;
    } ways[] = {{"enter", Enter()},
                {"cancel", Cancel()},
                {"escape", Escape()},
                {"system_menu", SystemClose()}};
    for (const auto& w : ways) {
        Keys changed;
        if (w.leave.KeepsTheEdits()) {
            changed = {{"AXIS1NEG", 1}, {"AXIS3", 5}};
        }
        cases.push_back({std::string("edits_closed_by_") + w.name,
                         {},
                         {Click(kReverse[0]), SelectCombo(kCombos[2], 5), w.leave},
                         changed});
    }
    return cases;
}

// Reset Defaults with each layout, applied while the upper page is shown: the page's captions,
// the stick's axes and reverse flags go back to the factory's, and Cancel of the layout dialog
// changes nothing in the configuration dialog; opened again, the layout dialog ticks the layout
// just applied. OK of the configuration stores the layout: all 32 buttons of the factory layout,
// the stick on X, Y, Z and A, none reversed.
inline std::vector<ConfigCase> ResetDefaultsCases() {
    constexpr int kLayout = ZDL_IDD_LAYOUT;
    constexpr int kResetDefaults = ZDL_IDC_RESET_DEFAULTS;
    constexpr int kRouterMill = ZDL_IDC_ROUTER_MILL;
    constexpr int kPlasmaTorch = ZDL_IDC_PLASMA_TORCH;
    const struct {
        const char* name;
        int radio;
        std::int32_t layout;
        const Captions* upper;
        const testsupport::ExpectedButtons* buttons;
    } layouts[] = {
        {"reset_defaults_router_mill", kRouterMill, 0, &kUpperRouterMill,
         &testsupport::kRouterMillButtons},
        {"reset_defaults_plasma_torch", kPlasmaTorch, 1, &kUpperPlasmaTorch,
         &testsupport::kPlasmaTorchButtons},
    };
    std::vector<ConfigCase> cases;
    for (const auto& l : layouts) {
        const int other = l.radio == kRouterMill ? kPlasmaTorch : kRouterMill;
        Steps reset;
        for (std::size_t i = 0; i < kCombos.size(); ++i) {
            reset.push_back(ComboShows(kCombos[i], static_cast<int>(i)));
            reset.push_back(Ticked(kReverse[i], false));
        }
        Keys changed = LayoutKeys(*l.buttons, l.layout);
        for (int slot = 1; slot <= 4; ++slot) {
            changed.emplace_back("AXIS" + std::to_string(slot), slot - 1);
            changed.emplace_back("AXIS" + std::to_string(slot) + "NEG", 0);
        }
        cases.push_back(
            {l.name,
             {{"BUTTON21", 10004}, {"AXIS2", 5}, {"DEFAULT_LAYOUT", 1}},
             Then({{Click(kRun), Click(kReverse[0]), SelectCombo(kCombos[0], 4),
                    // Cancel: the dialog is as it was.
                    Open(kResetDefaults, kLayout), Ticked(kPlasmaTorch), Ticked(kRouterMill, false),
                    Click(l.radio), Cancel(), Shows(kRefX, "Torch Up"), Ticked(kReverse[0]),
                    ComboShows(kCombos[0], 4),
                    // OK: the layout applied to the page shown and to the stick.
                    Open(kResetDefaults, kLayout), Ticked(kPlasmaTorch), Click(l.radio),
                    Ticked(l.radio), Ticked(other, false), Ok()},
                   ShowsCaptions(*l.upper),
                   {Ticked(kShiftMode, false)},  // still the upper page
                   reset,
                   {Click(kRun)},
                   ShowsCaptions(kLowerPage),
                   {Open(kResetDefaults, kLayout), Ticked(l.radio), SystemClose(), Ok()}}),
             changed});
    }
    return cases;
}

inline std::vector<ConfigCase> ConfigCases() {
    std::vector<ConfigCase> all;
    for (auto part : {PageCases(), PickerOpeningCases(), PickerLeftCases(), ConnectionCases(),
                      StickCases(), ResetDefaultsCases()}) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Every key after the case: the factory's, under the keys before, under the keys changed.
inline std::map<std::string, std::int32_t> KeysAfter(const ConfigCase& c) {
    std::map<std::string, std::int32_t> keys;
    for (const auto& [name, value] : testsupport::FactoryKeysInOrder()) {
        keys[name] = value;
    }
    for (const auto& [name, value] : c.before) {
        keys[name] = value;
    }
    for (const auto& [name, value] : c.changed) {
        keys[name] = value;
    }
    return keys;
}

// The case's name as a test's parameter.
inline std::string CaseName(const ConfigCase& c) {
    return c.name;
}

}  // namespace dialog_steps
