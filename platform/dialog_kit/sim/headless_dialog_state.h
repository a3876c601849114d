// The simulated platform's state of an open modal dialog: its controls as the template made them
// and how the run ended, shared by the dialog kit's backend (dialog.cpp) and the user's side that
// a driver works (sim_dialogs.cpp). Private to the simulated platform.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/dialog_kit/dialog.h"
#include "platform/dialog_kit/sim/sim_dialogs.h"

namespace platform {

namespace headless {

// One control of an open dialog, made from its template line.
struct SimControl {
    explicit SimControl(const ControlTemplate& t)
        : tmpl(&t), text(t.text), enabled((t.style & kStyleDisabled) == 0) {}

    const ControlTemplate* tmpl;
    std::string text;
    bool enabled;
    int check = kUnchecked;
    std::vector<std::string> items;
    std::vector<std::intptr_t> itemData;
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

}  // namespace headless

// The state of one modal run: its controls, and how it ended.
struct ModalState {
    explicit ModalState(const DialogTemplate& t) {
        controls.reserve(t.controls.size());
        for (const ControlTemplate& ct : t.controls) {
            controls.emplace_back(ct);
        }
    }

    headless::SimControl* Find(int id) {
        if (id == kNoControlId) {
            return nullptr;
        }
        auto it = std::find_if(controls.begin(), controls.end(),
                               [id](const headless::SimControl& c) { return c.tmpl->id == id; });
        return it != controls.end() ? &*it : nullptr;
    }
    headless::SimControl* FindKind(int id, ControlKind kind) {
        headless::SimControl* c = Find(id);
        return c != nullptr && c->tmpl->kind == kind ? c : nullptr;
    }

    // A combo or list box's items and selection as the user sees them (none, -1, on a control
    // of another kind); the user selecting an item, which an ended run or a disabled control
    // refuses.
    std::vector<std::string> Items(int id, ControlKind kind) {
        const headless::SimControl* c = FindKind(id, kind);
        return c != nullptr ? c->items : std::vector<std::string>();
    }
    int Selection(int id, ControlKind kind) {
        const headless::SimControl* c = FindKind(id, kind);
        return c != nullptr ? c->selection : -1;
    }
    bool Select(int id, ControlKind kind, int index) {
        headless::SimControl* c = FindKind(id, kind);
        if (ended || c == nullptr || !c->enabled || !c->HasItem(index)) {
            return false;
        }
        c->selection = index;
        return true;
    }

    // An automatic radio button is ticked and clears the other radio buttons of its group: the
    // controls from the nearest group start at or before it up to the next group start.
    void TickRadio(const headless::SimControl& clicked) {
        const std::size_t at = static_cast<std::size_t>(&clicked - controls.data());
        std::size_t first = at;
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
        for (const headless::SimControl& c : controls) {
            if (c.enabled && (c.tmpl->style & ZDL_WS_TABSTOP) != 0) {
                return c.tmpl->id;
            }
        }
        return kNoControlId;
    }

    std::vector<headless::SimControl> controls;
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

namespace headless {

// The driver and the save dialog's answer that the tests or the host simulator set, and the
// open dialogs' timers by the thread timer that carries each.
sim::DialogDriver& Driver();
sim::SaveFileAnswer& SaveAnswer();
std::map<TimerId, Dialog*>& DialogTimers();

}  // namespace headless

}  // namespace platform
