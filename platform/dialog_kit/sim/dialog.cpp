// The simulated platform's modal dialogs, the dialog kit's side: each modal run keeps the
// template's controls in memory and hands the open dialog to the driver that a test or the host
// simulator has set, which plays the user's part (platform/dialog_kit/sim/sim_dialogs.h,
// sim_dialogs.cpp).
#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog_kit/dialog.h"
#include "platform/dialog_kit/sim/headless_dialog_state.h"
#include "platform/dialog_kit/sim/sim_dialogs.h"

namespace platform {

namespace headless {

sim::DialogDriver& Driver() {
    static sim::DialogDriver driver;
    return driver;
}

sim::SaveFileAnswer& SaveAnswer() {
    static sim::SaveFileAnswer answer;
    return answer;
}

std::map<TimerId, Dialog*>& DialogTimers() {
    static std::map<TimerId, Dialog*> timers;
    return timers;
}

}  // namespace headless

namespace {

using headless::DialogTimers;
using headless::Driver;
using headless::SaveAnswer;
using headless::SimControl;

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The list order of a sorted list or combo box: alphabetical without regard to case.
bool LessNoCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return LowerAscii(x) < LowerAscii(y);
    });
}

// Adds an item at its sorted place (after the items that sort equal to it) or at the end, as the
// control's style says; returns its position.
int AddItem(SimControl& c, std::string_view text, bool sorted) {
    // Room for a combo's usual few items at the first, rather than growing one at a time.
    constexpr std::size_t kFirstRoom = 16;
    if (c.items.capacity() == 0) {
        c.items.reserve(kFirstRoom);
        c.itemData.reserve(kFirstRoom);
    }
    auto at = c.items.end();
    if (sorted) {
        at = std::upper_bound(
            c.items.begin(), c.items.end(), text,
            [](std::string_view t, const std::string& item) { return LessNoCase(t, item); });
    }
    const auto index = at - c.items.begin();
    c.items.insert(at, std::string(text));
    c.itemData.insert(c.itemData.begin() + index, 0);
    if (c.selection >= index) {
        ++c.selection;
    }
    return static_cast<int>(index);
}

// Selects index; -1 or an index past the items clears the selection, and only a valid index or
// -1 counts as success.
bool SelectItem(SimControl& c, int index) {
    if (c.HasItem(index)) {
        c.selection = index;
        return true;
    }
    c.selection = -1;
    return index == -1;
}

void ZDL_TIMER_CALL DialogTimerProc(WindowHandle /*window*/, unsigned /*message*/, TimerId id,
                                    unsigned long /*timeMs*/) {
    const auto it = DialogTimers().find(id);
    if (it == DialogTimers().end()) {
        return;
    }
    Dialog& dialog = *it->second;
    const ModalState* state = DialogBackend::State(dialog);
    if (state != nullptr && !state->ended) {
        DialogBackend::Tick(dialog);
    }
}

void KillDialogTimer(ModalState& state) {
    if (state.timer != 0) {
        KillThreadTimer(nullptr, state.timer);
        DialogTimers().erase(state.timer);
        state.timer = 0;
    }
}

// Stops the run's timer however the run ends.
class TimerGuard {
  public:
    explicit TimerGuard(ModalState& state) : state_(state) {}
    ~TimerGuard() { KillDialogTimer(state_); }
    TimerGuard(const TimerGuard&) = delete;
    TimerGuard& operator=(const TimerGuard&) = delete;

  private:
    ModalState& state_;
};

SimControl* Control(const Dialog& d, int id) {
    ModalState* s = DialogBackend::State(d);
    return s != nullptr ? s->Find(id) : nullptr;
}

SimControl* Control(const Dialog& d, int id, ControlKind kind) {
    ModalState* s = DialogBackend::State(d);
    return s != nullptr ? s->FindKind(id, kind) : nullptr;
}

}  // namespace

Dialog::~Dialog() = default;

int Dialog::DoModal() {
    if (modal_ != nullptr) {
        return kDialogFailed;
    }
    ModalState state(template_);
    const ModalRun run(*this, state);
    const TimerGuard timer(state);
    if (OnInitDialog() && !state.ended) {
        state.focus = state.FirstTabStop();
    }
    if (!state.ended) {
        // A copy, so that a driver may set another driver while it runs.
        const sim::DialogDriver driver = Driver();
        if (driver) {
            sim::OpenDialog open = DialogBackend::Open(*this, state);
            driver(open);
        }
    }
    if (!state.ended) {
        // The user walked away: close the window as the system menu does.
        DispatchClick(kIdCancel);
    }
    if (!state.ended) {
        state.ended = true;
        state.result = kIdCancel;
    }
    return state.result;
}

void Dialog::EndDialog(int result) {
    if (modal_ != nullptr) {
        modal_->ended = true;
        modal_->result = result;
        KillDialogTimer(*modal_);
    }
}

void Dialog::FocusItem(int controlId) {
    if (modal_ != nullptr && modal_->Find(controlId) != nullptr) {
        modal_->focus = controlId;
    }
}

int Dialog::FocusedItem() const {
    return modal_ != nullptr ? modal_->focus : kNoControlId;
}

bool Dialog::StartTimer(unsigned periodMs) {
    if (modal_ == nullptr || modal_->ended) {
        return false;
    }
    KillDialogTimer(*modal_);
    modal_->timer = StartThreadTimer(periodMs, &DialogTimerProc);
    if (modal_->timer == 0) {
        return false;
    }
    DialogTimers()[modal_->timer] = this;
    return true;
}

void Dialog::StopTimer() {
    if (modal_ != nullptr) {
        KillDialogTimer(*modal_);
    }
}

bool Dialog::AskSaveFileName(const SaveFileRequest& request, std::string& path) {
    if (modal_ == nullptr || modal_->ended || !SaveAnswer()) {
        return false;
    }
    // A copy, so that the answer may set another answer while it runs.
    const sim::SaveFileAnswer answer = SaveAnswer();
    const std::optional<std::string> chosen = answer(request);
    if (!chosen) {
        return false;
    }
    path = *chosen;
    return true;
}

std::string Dialog::GetItemText(int controlId) const {
    const SimControl* c = Control(*this, controlId);
    return c != nullptr ? c->text : std::string();
}

void Dialog::SetItemText(int controlId, std::string_view text) {
    if (SimControl* c = Control(*this, controlId)) {
        c->text = std::string(text);
    }
}

void Dialog::EnableItem(int controlId, bool enable) {
    if (SimControl* c = Control(*this, controlId)) {
        c->enabled = enable;
    }
}

bool Dialog::IsItemEnabled(int controlId) const {
    const SimControl* c = Control(*this, controlId);
    return c != nullptr && c->enabled;
}

void Dialog::SetCheck(int controlId, int state) {
    SimControl* c = Control(*this, controlId);
    if (c != nullptr && c->HasCheck()) {
        c->check = state >= 0 && state <= 2 ? state : kUnchecked;
    }
}

int Dialog::GetCheck(int controlId) const {
    const SimControl* c = Control(*this, controlId);
    return c != nullptr && c->HasCheck() ? c->check : kUnchecked;
}

int Dialog::ComboAddString(int controlId, std::string_view text) {
    SimControl* c = Control(*this, controlId, ControlKind::ComboBox);
    return c != nullptr ? AddItem(*c, text, (c->tmpl->style & kComboSorted) != 0) : -1;
}

bool Dialog::ComboSetCurSel(int controlId, int index) {
    SimControl* c = Control(*this, controlId, ControlKind::ComboBox);
    return c != nullptr && SelectItem(*c, index);
}

int Dialog::ComboGetCurSel(int controlId) const {
    const SimControl* c = Control(*this, controlId, ControlKind::ComboBox);
    return c != nullptr ? c->selection : -1;
}

int Dialog::ComboGetCount(int controlId) const {
    const SimControl* c = Control(*this, controlId, ControlKind::ComboBox);
    return c != nullptr ? c->Count() : -1;
}

int Dialog::ListAddString(int controlId, std::string_view text) {
    SimControl* c = Control(*this, controlId, ControlKind::ListBox);
    return c != nullptr ? AddItem(*c, text, (c->tmpl->style & kListSorted) != 0) : -1;
}

bool Dialog::ListSetItemData(int controlId, int index, std::intptr_t data) {
    SimControl* c = Control(*this, controlId, ControlKind::ListBox);
    if (c == nullptr || !c->HasItem(index)) {
        return false;
    }
    c->itemData[static_cast<std::size_t>(index)] = data;
    return true;
}

std::intptr_t Dialog::ListGetItemData(int controlId, int index) const {
    const SimControl* c = Control(*this, controlId, ControlKind::ListBox);
    if (c == nullptr || !c->HasItem(index)) {
        return -1;
    }
    return c->itemData[static_cast<std::size_t>(index)];
}

int Dialog::ListGetCurSel(int controlId) const {
    const SimControl* c = Control(*this, controlId, ControlKind::ListBox);
    return c != nullptr ? c->selection : -1;
}

bool Dialog::ListSetCurSel(int controlId, int index) {
    SimControl* c = Control(*this, controlId, ControlKind::ListBox);
    return c != nullptr && SelectItem(*c, index);
}

int Dialog::ListGetCount(int controlId) const {
    const SimControl* c = Control(*this, controlId, ControlKind::ListBox);
    return c != nullptr ? c->Count() : -1;
}

void Dialog::ListResetContent(int controlId) {
    if (SimControl* c = Control(*this, controlId, ControlKind::ListBox)) {
        c->items.clear();
        c->itemData.clear();
        c->selection = -1;
    }
}

}  // namespace platform
