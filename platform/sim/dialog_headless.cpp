// The simulated platform's modal dialogs: each modal run keeps the template's controls in memory
// and hands the open dialog to the driver that a test or the host simulator has set, which plays
// the user's part (platform/sim/sim_dialogs.h).
#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog.h"
#include "platform/sim/sim_dialogs.h"

namespace platform {

namespace {

// One control of an open dialog, made from its template line.
struct SimControl {
    // The control only points at its template line, so the template has to outlive the run. Text
    // and enabled state are copied, because the dialog changes them while it is open.
    explicit SimControl(const ControlTemplate& t)
        : tmpl(&t), text(t.text), enabled((t.style & kStyleDisabled) == 0) {}

    const ControlTemplate* tmpl;
    std::string text;
    bool enabled;
    int check = kUnchecked;
    std::vector<std::string> items;
    // Runs parallel to items: itemData[i] belongs to items[i], so whatever adds to one must add to
    // the other at the same place.
    std::vector<std::intptr_t> itemData;
    // -1 for no selection, otherwise a valid index into items.
    int selection = -1;

    // A control the user clicks.
    bool IsButton() const {
        return tmpl->kind == ControlKind::PushButton || tmpl->kind == ControlKind::AutoCheckBox ||
               tmpl->kind == ControlKind::AutoRadioButton;
    }
    // A control with a check state: the buttons and the lamps.
    bool HasCheck() const { return IsButton() || tmpl->kind == ControlKind::Lamp; }
    int Count() const { return static_cast<int>(items.size()); }
    bool HasItem(int index) const { return index >= 0 && index < Count(); }
};

// Folds only A to Z; every other byte compares by its own value, so the order does not depend on
// the locale.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The list order of a sorted list or combo box: alphabetical without regard to case.
bool LessNoCase(std::string_view a, std::string_view b) {
    // When one text is the beginning of the other, the shorter sorts first: "Ab" comes before
    // "abc".
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return LowerAscii(x) < LowerAscii(y);
    });
}

// Adds an item at its sorted place (after the items that sort equal to it) or at the end, as the
// control's style says; returns its position.
int AddItem(SimControl& c, std::string_view text, bool sorted) {
    auto at = c.items.end();
    if (sorted) {
        // The search relies on the items being in this order already, which holds because a
        // control's items are only ever added here and its style does not change. Adding "b" to
        // "A", "B", "c" gives position 2, after the equal "B".
        at = std::upper_bound(
            c.items.begin(), c.items.end(), text,
            [](std::string_view t, const std::string& item) { return LessNoCase(t, item); });
    }
    // Taken before the insert below, which invalidates the iterator.
    const auto index = at - c.items.begin();
    c.items.insert(at, std::string(text));
    c.itemData.insert(c.itemData.begin() + index, 0);
    // Keeps the same item selected when the new one lands at or before it: with selection 1, an
    // insert at 0 makes it 2 and an insert at 2 leaves it. No selection (-1) is below every index
    // and stays.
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
    // With three items, index 3 ends here as a failure and -1 as a success, yet both leave nothing
    // selected.
    c.selection = -1;
    return index == -1;
}

}  // namespace

// The state of one modal run: its controls, and how it ended.
struct ModalState {
    explicit ModalState(const DialogTemplate& t) {
        // The vector is filled here and never grows afterwards, so the pointers that Find hands
        // out stay valid for the whole run.
        controls.reserve(t.controls.size());
        for (const ControlTemplate& ct : t.controls) {
            controls.emplace_back(ct);
        }
    }

    SimControl* Find(int id) {
        // A lookup by kNoControlId finds nothing, even if template lines carry that id.
        if (id == kNoControlId) {
            return nullptr;
        }
        // If two controls share an id, the first in template order is found.
        auto it = std::find_if(controls.begin(), controls.end(),
                               [id](const SimControl& c) { return c.tmpl->id == id; });
        return it != controls.end() ? &*it : nullptr;
    }
    // A control of another kind is treated like a missing one, so callers need only one null
    // check.
    SimControl* FindKind(int id, ControlKind kind) {
        SimControl* c = Find(id);
        return c != nullptr && c->tmpl->kind == kind ? c : nullptr;
    }

    // A combo or list box's items and selection as the user sees them (none, -1, on a control
    // of another kind); the user selecting an item, which an ended run or a disabled control
    // refuses.
    std::vector<std::string> Items(int id, ControlKind kind) {
        const SimControl* c = FindKind(id, kind);
        return c != nullptr ? c->items : std::vector<std::string>();
    }
    int Selection(int id, ControlKind kind) {
        const SimControl* c = FindKind(id, kind);
        return c != nullptr ? c->selection : -1;
    }
    bool Select(int id, ControlKind kind, int index) {
        SimControl* c = FindKind(id, kind);
        // HasItem also refuses -1: the user can change a selection but not clear it, whereas the
        // dialog's own code can through SelectItem.
        if (ended || c == nullptr || !c->enabled || !c->HasItem(index)) {
            return false;
        }
        c->selection = index;
        return true;
    }

    // An automatic radio button is ticked and clears the other radio buttons of its group: the
    // controls from the nearest group start at or before it up to the next group start.
    void TickRadio(const SimControl& clicked) {
        // The index comes from the address, so clicked must be a reference into controls, not to a
        // copy.
        const std::size_t at = static_cast<std::size_t>(&clicked - controls.data());
        std::size_t first = at;
        // Without a group start before the control, the group begins at the first one. With group
        // starts at 0 and 3, a click on control 1 gives first 0 and end 3, so controls 0 to 2 form
        // the group.
        while (first > 0 && (controls[first].tmpl->style & kStyleGroup) == 0) {
            --first;
        }
        std::size_t end = at + 1;
        while (end < controls.size() && (controls[end].tmpl->style & kStyleGroup) == 0) {
            ++end;
        }
        for (std::size_t i = first; i < end; ++i) {
            if (controls[i].tmpl->kind == ControlKind::AutoRadioButton) {
                controls[i].check = i == at ? kChecked : kUnchecked;
            }
        }
    }

    // The first enabled control with a tab stop, which the platform focuses at opening.
    int FirstTabStop() const {
        for (const SimControl& c : controls) {
            if (c.enabled && (c.tmpl->style & ZDL_WS_TABSTOP) != 0) {
                return c.tmpl->id;
            }
        }
        return kNoControlId;
    }

    std::vector<SimControl> controls;
    bool ended = false;
    int result = 0;
    // The control with the keyboard focus.
    int focus = kNoControlId;
    // The dialog's own timer, a thread timer on the virtual clock; 0 when none runs.
    TimerId timer = 0;
};

// The headless backend's access to a dialog's run and handlers.
class DialogBackend {
  public:
    static ModalState* State(const Dialog& d) { return d.modal_; }
    static bool InitDialog(Dialog& d) { return d.OnInitDialog(); }
    static bool Dispatch(Dialog& d, int id) { return d.DispatchClick(id); }
    static void Tick(Dialog& d) { d.OnTimer(); }
    static sim::OpenDialog Open(Dialog& d, ModalState& state) { return sim::OpenDialog(d, state); }
};

namespace {

// Created on first use and returned by reference, so that it can be replaced through the same
// function. An empty driver means that nobody plays the user.
sim::DialogDriver& Driver() {
    static sim::DialogDriver driver;
    return driver;
}

sim::SaveFileAnswer& SaveAnswer() {
    static sim::SaveFileAnswer answer;
    return answer;
}

// The open dialogs' timers by the thread timer that carries each.
std::map<TimerId, Dialog*>& DialogTimers() {
    static std::map<TimerId, Dialog*> timers;
    return timers;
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

// Null when no modal run is on or the id is unknown; the Dialog methods below then do nothing or
// return their fallback value.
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

// Affects what the user can do; the dialog's own code can still change a disabled control.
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
    // In a sorted box, a position returned earlier can go stale: adding "b" to "a", "c" returns 1
    // and moves "c" from 1 to 2.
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
    // -1 tells a missing combo box from an empty one, which gives 0.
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
    // The value moves with its item when later additions shift it. Until it is set, it is the 0
    // that AddItem stored.
    c->itemData[static_cast<std::size_t>(index)] = data;
    return true;
}

std::intptr_t Dialog::ListGetItemData(int controlId, int index) const {
    const SimControl* c = Control(*this, controlId, ControlKind::ListBox);
    if (c == nullptr || !c->HasItem(index)) {
        // A stored -1 reads the same as a missing item.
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

bool OpenDialog::Checked(int id) const {
    const auto* c = state_->Find(id);
    // Only kChecked counts; any other state that SetCheck stored answers false.
    return c != nullptr && c->check == platform::kChecked;
}

bool OpenDialog::Click(int id) {
    auto* c = state_->Find(id);
    if (state_->ended || c == nullptr || !c->enabled || !c->IsButton()) {
        return false;
    }
    state_->focus = id;
    if (c->tmpl->kind == ControlKind::AutoCheckBox) {
        c->check = c->check == platform::kChecked ? platform::kUnchecked : platform::kChecked;
    } else if (c->tmpl->kind == ControlKind::AutoRadioButton) {
        state_->TickRadio(*c);
    }
    DialogBackend::Dispatch(*dialog_, id);
    return true;
}

std::vector<std::string> OpenDialog::ComboItems(int id) const {
    return state_->Items(id, ControlKind::ComboBox);
}

int OpenDialog::ComboSelection(int id) const {
    return state_->Selection(id, ControlKind::ComboBox);
}

bool OpenDialog::SelectCombo(int id, int index) {
    // No handler is called for the selection; the dialog learns of it when it asks ComboGetCurSel.
    return state_->Select(id, ControlKind::ComboBox, index);
}

std::vector<std::string> OpenDialog::ListItems(int id) const {
    return state_->Items(id, ControlKind::ListBox);
}

int OpenDialog::ListSelection(int id) const {
    return state_->Selection(id, ControlKind::ListBox);
}

std::intptr_t OpenDialog::ListItemData(int id, int index) const {
    const auto* c = state_->FindKind(id, ControlKind::ListBox);
    return c != nullptr && c->HasItem(index) ? c->itemData[static_cast<std::size_t>(index)] : -1;
}

bool OpenDialog::SelectList(int id, int index) {
    return state_->Select(id, ControlKind::ListBox, index);
}

// Presses the first push button with the default style, whatever its id, so the handler that runs
// need not be the one for kIdOk.
bool OpenDialog::PressOk() {
    if (state_->ended) {
        return false;
    }
    const auto& controls = state_->controls;
    const auto def = std::find_if(controls.begin(), controls.end(), [](const auto& c) {
        // The button type is a field within the style, so it is masked out and compared as a whole
        // rather than tested as one bit.
        return c.tmpl->kind == ControlKind::PushButton &&
               (c.tmpl->style & platform::kButtonTypeMask) == platform::kButtonDefault;
    });
    // Without a default button kIdOk goes to the dialog, whether or not a control has that id.
    if (def == controls.end()) {
        DialogBackend::Dispatch(*dialog_, platform::kIdOk);
        return true;
    }
    if (!def->enabled) {
        return false;
    }
    DialogBackend::Dispatch(*dialog_, def->tmpl->id);
    return true;
}

// Needs an enabled button with the cancel id, unlike PressEscape, which sends kIdCancel without
// looking for a control.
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

int OpenDialog::Result() const {
    // 0 also stands for a run still open; Ended tells the two apart.
    return state_->ended ? state_->result : 0;
}

void SetDialogDriver(DialogDriver driver) {
    // Takes effect from the next DoModal that reaches its driver; a driver already running goes on
    // as the copy made there.
    platform::Driver() = std::move(driver);
}

void SetSaveFileAnswer(SaveFileAnswer answer) {
    platform::SaveAnswer() = std::move(answer);
}

void ResetDialogs() {
    platform::Driver() = nullptr;
    platform::SaveAnswer() = nullptr;
    platform::DialogTimers().clear();
}

}  // namespace sim
