// The user in the plug-in's dialogs as a list of steps, written once and played by one driver per
// build: on the headless dialogs of the simulated platform (tests/dialogs/headless_steps.h) and
// on the real controls under wine (tests/dialogs/win32/wine_steps.h). A step clicks, picks, looks
// or closes in the dialog on top; a click that opens a dialog names it, and the steps after it
// are that dialog's until one closes it. Each driver checks on its own that every dialog that
// opens carries its template's title, that no dialog opens but by such a click, and that every
// dialog has closed when the steps run out.
//
// A case of the configuration dialog is such a list with the settings before (profile keys over
// the factory's) and the keys its close leaves changed; the drivers compare every key, from the
// dialog's settings natively and from the profile file the DLL wrote under wine.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/control_ids.h"
#include "dialogs/dialog_templates.h"
#include "platform/dialog_kit/dialog.h"

namespace dialog_steps {

struct Step {
    enum class Act {
        kClick,               // a click the control takes
        kClickRefused,        // a click on a disabled control, which takes none
        kOpen,                // a click that opens the dialog `number`
        kSelectCombo,         // the item `number` picked from the combo box's list
        kPick,                // the command list's item `text` selected
        kOk,                  // the OK button
        kEnter,               // the Enter key
        kCancel,              // the Cancel button
        kEscape,              // the Escape key
        kSystemClose,         // the close of the system menu
        kExpectText,          // the control shows `text`
        kExpectTicked,        // the check box or radio button is ticked (`number` 1) or not (0)
        kExpectEnabled,       // the control is enabled (`number` 1) or greyed (0)
        kExpectCombo,         // the combo box shows the item `number` (-1: none)
        kExpectComboItems,    // the combo box's list holds `items`
        kExpectSelected,      // the command list's selection is `text` (empty: none)
        kExpectSelectedCode,  // the command list's selected item carries the code `number`
        kNoteTexts,           // the texts of the dialog's controls, noted (NotesTextOf)
        kExpectNotedTexts,    // every control shows the noted text, but `changes`
    };
    Act act = Act::kClick;
    int control = 0;
    std::int64_t number = 0;
    std::string text;
    std::vector<std::string> items;
    std::vector<std::pair<int, std::string>> changes;

    // Whether the step closes the dialog on top.
    bool Closes() const {
        return act == Act::kOk || act == Act::kEnter || act == Act::kCancel ||
               act == Act::kEscape || act == Act::kSystemClose;
    }
    bool KeepsTheEdits() const { return act == Act::kOk || act == Act::kEnter; }
};
using Steps = std::vector<Step>;

inline Step MakeStep(Step::Act act, int control = 0, std::int64_t number = 0, std::string text = {},
                     std::vector<std::string> items = {},
                     std::vector<std::pair<int, std::string>> changes = {}) {
    Step step;
    step.act = act;
    step.control = control;
    step.number = number;
    step.text = std::move(text);
    step.items = std::move(items);
    step.changes = std::move(changes);
    return step;
}

inline Step Click(int control) {
    return MakeStep(Step::Act::kClick, control);
}
inline Step ClickRefused(int control) {
    return MakeStep(Step::Act::kClickRefused, control);
}
inline Step Open(int control, int dialog) {
    return MakeStep(Step::Act::kOpen, control, dialog);
}
inline Step SelectCombo(int control, int index) {
    return MakeStep(Step::Act::kSelectCombo, control, index);
}
inline Step Pick(std::string item) {
    return MakeStep(Step::Act::kPick, 0, 0, std::move(item));
}
inline Step Ok() {
    return MakeStep(Step::Act::kOk);
}
inline Step Enter() {
    return MakeStep(Step::Act::kEnter);
}
inline Step Cancel() {
    return MakeStep(Step::Act::kCancel);
}
inline Step Escape() {
    return MakeStep(Step::Act::kEscape);
}
inline Step SystemClose() {
    return MakeStep(Step::Act::kSystemClose);
}
inline Step Shows(int control, std::string text) {
    return MakeStep(Step::Act::kExpectText, control, 0, std::move(text));
}
inline Step Ticked(int control, bool ticked = true) {
    return MakeStep(Step::Act::kExpectTicked, control, ticked ? 1 : 0);
}
inline Step Enabled(int control, bool enabled = true) {
    return MakeStep(Step::Act::kExpectEnabled, control, enabled ? 1 : 0);
}
inline Step ComboShows(int control, int index) {
    return MakeStep(Step::Act::kExpectCombo, control, index);
}
inline Step ComboHolds(int control, std::vector<std::string> items) {
    return MakeStep(Step::Act::kExpectComboItems, control, 0, {}, std::move(items));
}
inline Step Selected(std::string item) {
    return MakeStep(Step::Act::kExpectSelected, ZDL_IDC_COMMAND_LIST, 0, std::move(item));
}
inline Step SelectedCode(std::int32_t code) {
    return MakeStep(Step::Act::kExpectSelectedCode, ZDL_IDC_COMMAND_LIST, code);
}
inline Step NoteTexts() {
    return MakeStep(Step::Act::kNoteTexts);
}
inline Step NotedTexts(std::vector<std::pair<int, std::string>> changes = {}) {
    return MakeStep(Step::Act::kExpectNotedTexts, 0, 0, {}, {}, std::move(changes));
}

// Lists of steps one after the other.
inline Steps Then(std::initializer_list<Steps> parts) {
    Steps all;
    for (const Steps& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The template of a dialog, nullptr for a number that is none.
inline const platform::DialogTemplate* TemplateOf(int dialog) {
    for (const platform::DialogTemplate* t : dialogs::kAllTemplates) {
        if (t->id == dialog) {
            return t;
        }
    }
    return nullptr;
}

// Whether NoteTexts notes a control's text: every control with an ID but the key legend, which
// follows the keyboard focus on the dialog's timer (a time's text, not a step's).
inline bool NotesTextOf(int control) {
    return control != platform::kNoControlId && control != ZDL_IDC_KEY_LEGEND;
}

// The step as the failure of a driver names it.
inline std::string Describe(const Step& step, std::size_t at) {
    return "step " + std::to_string(at) + " (act " + std::to_string(static_cast<int>(step.act)) +
           ", control " + std::to_string(step.control) + ")";
}

// Profile keys with their values.
using Keys = std::vector<std::pair<std::string, std::int32_t>>;

// A user's session in the configuration dialog: the settings before (keys over the factory
// settings), the steps from its opening until it closes, and the keys whose value the close
// leaves changed (none when the edits are not kept).
struct ConfigCase {
    std::string name;
    Keys before;
    Steps steps;
    Keys changed;

    // Whether the configuration dialog's close keeps the edits: its last step.
    bool KeepsTheEdits() const { return !steps.empty() && steps.back().KeepsTheEdits(); }
};

inline void PrintTo(const ConfigCase& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace dialog_steps
