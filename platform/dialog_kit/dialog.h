// The plug-in's small modal dialog kit: a dialog built from a dialog template, run modally until a
// button ends it, with data exchange between fields and controls, a message map of button-click
// handlers and the control operations the configuration dialogs use.
//
// The dialog classes in dialogs/ derive from Dialog and are the same code on every backend. What a
// backend supplies is the modal run, EndDialog and the control operations (the functions marked
// "backend" below), in dialog.cpp of each backend: platform/dialog_kit/sim/ keeps the controls
// in memory and lets a test or the host simulator drive the run (sim_dialogs.h there);
// platform/dialog_kit/win32/ runs the real dialog resource of the template's number and sends the
// control messages. Everything else here is shared and inline.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/dialog_kit/dialog_styles.h"
#include "platform/platform.h"

namespace platform {

// The IDs that end a modal run: OK (Enter, the default button) and Cancel (Escape, the system
// menu's close). DoModal returns kDialogFailed when the dialog could not be opened.
inline constexpr int kIdOk = ZDL_ID_OK;
inline constexpr int kIdCancel = ZDL_ID_CANCEL;
inline constexpr int kDialogFailed = -1;

// The ID of a control that no code addresses (a static text or a group box).
inline constexpr int kNoControlId = ZDL_ID_NONE;

// Check states of a check box or radio button.
inline constexpr int kUnchecked = 0;
inline constexpr int kChecked = 1;

// Style bits of dialog templates (values shared with the resource compiler).
inline constexpr std::uint32_t kStyleDisabled = ZDL_WS_DISABLED;
inline constexpr std::uint32_t kStyleGroup = ZDL_WS_GROUP;
inline constexpr std::uint32_t kButtonTypeMask = ZDL_BS_TYPEMASK;
inline constexpr std::uint32_t kButtonDefault = ZDL_BS_DEFPUSHBUTTON;
inline constexpr std::uint32_t kComboSorted = ZDL_CBS_SORT;
inline constexpr std::uint32_t kListSorted = ZDL_LBS_SORT;

// What a control is; each kind has one window class (ZDL_KIND_CLASS_* in dialog_styles.h).
enum class ControlKind {
    PushButton,
    AutoCheckBox,
    AutoRadioButton,
    GroupBox,
    StaticText,
    ComboBox,
    ListBox,
    // Shows a state (on: ticked) that only the dialog sets; a click changes nothing.
    Lamp,
};

// One control of a dialog template: position and size in dialog units, and its full window style
// (the kind's own bits included).
struct ControlTemplate {
    int id;
    ControlKind kind;
    std::string_view text;
    int x;
    int y;
    int width;
    int height;
    std::uint32_t style;
};

// A dialog template: the resource number, the title, the frame in dialog units, the window style,
// the font and the controls in tab order.
struct DialogTemplate {
    int id;
    std::string_view title;
    int x;
    int y;
    int width;
    int height;
    std::uint32_t style;
    std::string_view fontName;
    int fontSize;
    std::span<const ControlTemplate> controls;
};

// What the standard save dialog asks: its title, the folder and the file name it starts with,
// and the one kind of file offered (its name in the list of types and its extension, without the
// dot, added to a name typed without one).
struct SaveFileRequest {
    std::string_view title;
    std::string folder;
    std::string fileName;
    std::string_view typeName;
    std::string_view extension;
};

class Dialog;
class DataExchange;
class DialogBackend;  // each backend's access to the dispatch and the virtual steps
struct ModalState;    // each backend's state of an open dialog

// A click handler of a message map: the dialog and the ID of the control clicked.
using ClickHandler = void (*)(Dialog& dialog, int controlId);

struct MessageMapEntry {
    int controlId;
    ClickHandler handler;
};

// A class's click handlers by control ID, and the message map of the class it derives from.
struct MessageMap {
    const MessageMap* (*base)();
    std::span<const MessageMapEntry> entries;
};

namespace detail {
template <class T>
struct MemberOf;
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
    using Class = C;
};
}  // namespace detail

// The click handler that calls a member function of the dialog class, either one without
// arguments or one that receives the ID of the control clicked:
//   {ZDL_IDC_CONNECTION, platform::OnClicked<&Vrk420ConfigDlg::OnConnection>}
template <auto Method>
void OnClicked(Dialog& dialog, int controlId) {
    using Class = typename detail::MemberOf<decltype(Method)>::Class;
    auto& self = static_cast<Class&>(dialog);
    if constexpr (std::is_invocable_v<decltype(Method), Class&, int>) {
        (self.*Method)(controlId);
    } else {
        (self.*Method)();
    }
}

// A control of an open dialog that a control object stands for, attached by the data exchange.
class AttachedControl {
  public:
    bool IsAttached() const { return dialog_ != nullptr; }
    void Attach(Dialog& dialog, int controlId) {
        dialog_ = &dialog;
        id_ = controlId;
    }

  protected:
    Dialog* dialog_ = nullptr;
    int id_ = kNoControlId;
};

// A combo box control of an open dialog. Positions count from 0; -1 means no selection (or a
// failed operation).
class ComboBox : public AttachedControl {
  public:
    // Appends an item (a sorted combo places it in order); returns its position.
    int AddString(std::string_view text);
    // Selects the item at index; -1 clears the selection. False for an index past the items.
    bool SetCurSel(int index);
    int GetCurSel() const;
    int GetCount() const;
};

// A list box control of an open dialog. Each item may carry a number of its own (item data).
class ListBox : public AttachedControl {
  public:
    // Adds an item; a sorted list box puts it in its alphabetical place without regard to case
    // and returns that position.
    int AddString(std::string_view text);
    bool SetItemData(int index, std::intptr_t data);
    // The item's number; -1 for an index past the items.
    std::intptr_t GetItemData(int index) const;
    int GetCurSel() const;
    // Selects the item at index (and scrolls it into view); -1 clears the selection.
    bool SetCurSel(int index);
    int GetCount() const;
};

// The base of every dialog class: a dialog is its template and its message map.
class Dialog {
  public:
    // messageMap: the class's own click handlers, whose chain of bases ends in this class's map
    // (ThisMessageMap); parent: the owner window, none meaning the platform's default owner (the
    // active window).
    Dialog(const DialogTemplate& dialogTemplate, const MessageMap& messageMap,
           WindowHandle parent = nullptr)
        : template_(dialogTemplate), messageMap_(messageMap), parent_(parent) {}
    // A dialog with no handlers of its own: OK and Cancel.
    explicit Dialog(const DialogTemplate& dialogTemplate, WindowHandle parent = nullptr)
        : Dialog(dialogTemplate, *ThisMessageMap(), parent) {}
    virtual ~Dialog();  // backend
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    const DialogTemplate& Template() const { return template_; }
    // The owner window given at construction; none: the platform's default owner.
    WindowHandle Parent() const { return parent_; }
    bool IsOpen() const { return modal_ != nullptr; }

    // Shows the dialog modally: builds its controls, runs OnInitDialog, then lets the user work
    // until a handler calls EndDialog. Returns the ID given to EndDialog (kIdOk, kIdCancel), or
    // kDialogFailed when the dialog could not be opened (for instance while it is already open).
    int DoModal();  // backend
    // Ends the modal run with result once the running handler returns.
    void EndDialog(int result);  // backend

    // The data exchange: saveAndValidate false shows the fields in the controls, true reads the
    // controls into the fields. False when a value was refused (the dialog then stays open).
    bool UpdateData(bool saveAndValidate);

    // Control operations, by control ID (backend). On a control that the open dialog does not
    // have, or while the dialog is not open, they change nothing and return an empty text, false,
    // kUnchecked or -1.
    std::string GetItemText(int controlId) const;
    void SetItemText(int controlId, std::string_view text);
    void EnableItem(int controlId, bool enable);
    bool IsItemEnabled(int controlId) const;
    void SetCheck(int controlId, int state);
    int GetCheck(int controlId) const;
    int ComboAddString(int controlId, std::string_view text);
    bool ComboSetCurSel(int controlId, int index);
    int ComboGetCurSel(int controlId) const;
    int ComboGetCount(int controlId) const;
    int ListAddString(int controlId, std::string_view text);
    bool ListSetItemData(int controlId, int index, std::intptr_t data);
    std::intptr_t ListGetItemData(int controlId, int index) const;
    int ListGetCurSel(int controlId) const;
    bool ListSetCurSel(int controlId, int index);
    int ListGetCount(int controlId) const;
    // Removes every item of a list box.
    void ListResetContent(int controlId);

    // The keyboard focus: gives it to a control of the open dialog, and the ID of the control
    // that holds it (kNoControlId when none of the dialog's does).
    void FocusItem(int controlId);  // backend
    int FocusedItem() const;        // backend

    // The dialog's own timer (backend): from now on OnTimer runs every periodMs milliseconds,
    // from the modal run's message loop, until StopTimer or the end of the run. A dialog has one
    // timer; starting it again restarts it. False when it could not be started (or the dialog is
    // not open).
    bool StartTimer(unsigned periodMs);
    void StopTimer();

    // The standard save dialog, owned by this one (backend): true with the path the user chose,
    // false when the user cancelled it (or it could not be shown).
    bool AskSaveFileName(const SaveFileRequest& request, std::string& path);

  protected:
    // A tick of the dialog's timer; the base does nothing.
    virtual void OnTimer() {}
    // Runs when the dialog's controls exist, before the user sees it. The base shows the fields
    // (UpdateData(false)). Returning true lets the platform give the focus to the first control
    // with a tab stop.
    virtual bool OnInitDialog() {
        UpdateData(false);
        return true;
    }
    // Binds fields and controls; the base binds nothing.
    virtual void DoDataExchange(DataExchange& /*dx*/) {}
    // The standard OK: read the controls, then end with kIdOk.
    virtual void OnOK() {
        if (UpdateData(true)) {
            EndDialog(kIdOk);
        }
    }
    // The standard Cancel: end with kIdCancel, reading nothing.
    virtual void OnCancel() { EndDialog(kIdCancel); }

    // The base's own map: OK and Cancel go to OnOK and OnCancel.
    static const MessageMap* ThisMessageMap() {
        static constexpr MessageMapEntry kEntries[] = {
            {kIdOk, OnClicked<&Dialog::OnOK>},
            {kIdCancel, OnClicked<&Dialog::OnCancel>},
        };
        static constexpr MessageMap kMap{nullptr, kEntries};
        return &kMap;
    }

  private:
    friend class DialogBackend;
    friend class ModalRun;

    // A click on a button: runs the first handler for controlId found in the dialog's map, then
    // in the maps of its bases. False when no class handles it.
    bool DispatchClick(int controlId) {
        for (const MessageMap* map = &messageMap_; map != nullptr;
             map = map->base != nullptr ? map->base() : nullptr) {
            for (const MessageMapEntry& entry : map->entries) {
                if (entry.controlId == controlId) {
                    entry.handler(*this, controlId);
                    return true;
                }
            }
        }
        return false;
    }

    const DialogTemplate& template_;
    const MessageMap& messageMap_;
    WindowHandle parent_;
    ModalState* modal_ = nullptr;  // set by the backend for the length of the modal run
};

// A backend's modal run of a dialog: the run's state is the dialog's from here until the run
// ends, however it ends.
class ModalRun {
  public:
    ModalRun(Dialog& dialog, ModalState& state) : dialog_(dialog) { dialog.modal_ = &state; }
    ~ModalRun() { dialog_.modal_ = nullptr; }
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;

  private:
    Dialog& dialog_;
};

// One pass of the data exchange, in one direction.
class DataExchange {
  public:
    DataExchange(Dialog& dialog, bool saveAndValidate)
        : dialog_(dialog), saveAndValidate_(saveAndValidate) {}

    // A check box and an integer field: 0 cleared, 1 ticked. A field outside 0 to 2 shows as
    // cleared (2 is the undetermined state of a three-state box).
    void Check(int controlId, std::int32_t& value) {
        if (saveAndValidate_) {
            value = dialog_.GetCheck(controlId);
        } else {
            dialog_.SetCheck(controlId, value >= 0 && value <= 2 ? value : kUnchecked);
        }
    }
    // Attaches a control object to the dialog's control, in either direction.
    void Control(int controlId, AttachedControl& control) {
        if (!control.IsAttached()) {
            control.Attach(dialog_, controlId);
        }
    }

  private:
    Dialog& dialog_;
    bool saveAndValidate_;
};

inline bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return true;
}

inline int ComboBox::AddString(std::string_view text) {
    return dialog_ != nullptr ? dialog_->ComboAddString(id_, text) : -1;
}
inline bool ComboBox::SetCurSel(int index) {
    return dialog_ != nullptr && dialog_->ComboSetCurSel(id_, index);
}
inline int ComboBox::GetCurSel() const {
    return dialog_ != nullptr ? dialog_->ComboGetCurSel(id_) : -1;
}
inline int ComboBox::GetCount() const {
    return dialog_ != nullptr ? dialog_->ComboGetCount(id_) : -1;
}

inline int ListBox::AddString(std::string_view text) {
    return dialog_ != nullptr ? dialog_->ListAddString(id_, text) : -1;
}
inline bool ListBox::SetItemData(int index, std::intptr_t data) {
    return dialog_ != nullptr && dialog_->ListSetItemData(id_, index, data);
}
inline std::intptr_t ListBox::GetItemData(int index) const {
    return dialog_ != nullptr ? dialog_->ListGetItemData(id_, index) : -1;
}
inline int ListBox::GetCurSel() const {
    return dialog_ != nullptr ? dialog_->ListGetCurSel(id_) : -1;
}
inline bool ListBox::SetCurSel(int index) {
    return dialog_ != nullptr && dialog_->ListSetCurSel(id_, index);
}
inline int ListBox::GetCount() const {
    return dialog_ != nullptr ? dialog_->ListGetCount(id_) : -1;
}

}  // namespace platform
