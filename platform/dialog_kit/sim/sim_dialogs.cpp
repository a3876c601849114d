// The simulated platform's modal dialogs, the user's side: what a driver reads of an open dialog
// and does in it, and the driver and the save dialog's answer that tests and the host simulator
// set.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog_kit/dialog.h"
#include "platform/dialog_kit/sim/headless_dialog_state.h"
#include "platform/dialog_kit/sim/sim_dialogs.h"

namespace sim {

using platform::ControlKind;
using platform::DialogBackend;

int OpenDialog::TemplateId() const {
    return dialog_->Template().id;
}

std::string OpenDialog::Title() const {
    return std::string(dialog_->Template().title);
}

platform::Dialog& OpenDialog::Object() const {
    return *dialog_;
}

// Find never matches kNoControlId, so a control carrying that ID counts as absent here and in the
// other queries.
bool OpenDialog::HasControl(int id) const {
    return state_->Find(id) != nullptr;
}

std::string OpenDialog::Text(int id) const {
    const auto* c = state_->Find(id);
    return c != nullptr ? c->text : std::string();
}

bool OpenDialog::Enabled(int id) const {
    const auto* c = state_->Find(id);
    return c != nullptr && c->enabled;
}

// Only kChecked counts: a check box that SetCheck put in state 2 reads as false, just like an
// unchecked one.
bool OpenDialog::Checked(int id) const {
    const auto* c = state_->Find(id);
    return c != nullptr && c->check == platform::kChecked;
}

// True means the click was delivered, not that a handler acted on it or that the dialog is still
// open; Ended() tells the latter.
bool OpenDialog::Click(int id) {
    auto* c = state_->Find(id);
    if (state_->ended || c == nullptr || !c->enabled || !c->IsButton()) {
        return false;
    }
    state_->focus = id;
    if (c->tmpl->kind == ControlKind::AutoCheckBox) {
        // Any state but kChecked becomes kChecked, so state 2 goes to checked and the next click
        // unchecks it.
        c->check = c->check == platform::kChecked ? platform::kUnchecked : platform::kChecked;
    } else if (c->tmpl->kind == ControlKind::AutoRadioButton) {
        state_->TickRadio(*c);
    }
    // Comes after the focus and check changes, because the handler may read them through
    // FocusedItem and GetCheck.
    DialogBackend::Dispatch(*dialog_, id);
    return true;
}

std::vector<std::string> OpenDialog::ComboItems(int id) const {
    return state_->Items(id, ControlKind::ComboBox);
}

int OpenDialog::ComboSelection(int id) const {
    return state_->Selection(id, ControlKind::ComboBox);
}

// Changes the selection only: no handler is dispatched and the focus stays where it was.
bool OpenDialog::SelectCombo(int id, int index) {
    return state_->Select(id, ControlKind::ComboBox, index);
}

std::vector<std::string> OpenDialog::ListItems(int id) const {
    return state_->Items(id, ControlKind::ListBox);
}

int OpenDialog::ListSelection(int id) const {
    return state_->Selection(id, ControlKind::ListBox);
}

// An item whose stored data is -1 gives the same answer as a missing list or a bad index.
std::intptr_t OpenDialog::ListItemData(int id, int index) const {
    const auto* c = state_->FindKind(id, ControlKind::ListBox);
    return c != nullptr && c->HasItem(index) ? c->itemData[static_cast<std::size_t>(index)] : -1;
}

bool OpenDialog::SelectList(int id, int index) {
    return state_->Select(id, ControlKind::ListBox, index);
}

// The default button is the first one in template order with the default style, whatever control
// has the focus.
bool OpenDialog::PressOk() {
    if (state_->ended) {
        return false;
    }
    const auto& controls = state_->controls;
    const auto def = std::find_if(controls.begin(), controls.end(), [](const auto& c) {
        return c.tmpl->kind == ControlKind::PushButton &&
               (c.tmpl->style & platform::kButtonTypeMask) == platform::kButtonDefault;
    });
    if (def == controls.end()) {
        DialogBackend::Dispatch(*dialog_, platform::kIdOk);
        return true;
    }
    // A disabled default button blocks Enter; there is no fallback to kIdOk.
    if (!def->enabled) {
        return false;
    }
    // Dispatched directly rather than through Click, so the focus does not move to the button.
    DialogBackend::Dispatch(*dialog_, def->tmpl->id);
    return true;
}

// Needs an enabled button with kIdCancel, unlike PressEscape, and moves the focus to it.
bool OpenDialog::PressCancel() {
    return Click(platform::kIdCancel);
}

bool OpenDialog::PressEscape() {
    if (state_->ended) {
        return false;
    }
    DialogBackend::Dispatch(*dialog_, platform::kIdCancel);
    return true;
}

bool OpenDialog::CloseFromSystemMenu() {
    return PressEscape();
}

int OpenDialog::Focused() const {
    return state_->focus;
}

// Neither the tab stop style nor the kind of control is checked.
bool OpenDialog::Focus(int id) {
    const auto* c = state_->Find(id);
    if (state_->ended || c == nullptr || !c->enabled) {
        return false;
    }
    state_->focus = id;
    return true;
}

bool OpenDialog::Ended() const {
    return state_->ended;
}

// A run may itself end with 0, so only Ended() separates that from an open dialog.
int OpenDialog::Result() const {
    return state_->ended ? state_->result : 0;
}

// DoModal runs a copy of the driver, so a replacement set from inside a driver first serves the
// next modal run, nested ones included.
void SetDialogDriver(DialogDriver driver) {
    platform::headless::Driver() = std::move(driver);
}

void SetSaveFileAnswer(SaveFileAnswer answer) {
    platform::headless::SaveAnswer() = std::move(answer);
}

void ResetDialogs() {
    platform::headless::Driver() = nullptr;
    platform::headless::SaveAnswer() = nullptr;
    // Drops only the lookup entries; a thread timer that still fires finds no dialog in
    // DialogTimerProc and does nothing.
    platform::headless::DialogTimers().clear();
}

}  // namespace sim
