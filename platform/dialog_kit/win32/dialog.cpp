// The dialog kit on Windows: each modal run shows the dialog resource of the template's number
// from the plug-in's own library, and the control operations are messages to the real controls.
//
// The dialog procedure finds its Dialog object in the window's user slot (stored at
// WM_INITDIALOG), so nested runs (the command picker over the configuration dialog) each reach
// their own object. Clicks come as WM_COMMAND with BN_CLICKED; Enter and Escape arrive from the
// dialog manager as the IDs of OK and Cancel, and the close of the system menu as WM_CLOSE, which
// goes to the same Cancel handling. Any message loop of the thread, this modal one included,
// dispatches the thread's timers, so the jog timer keeps ticking while a dialog is open. A
// dialog's own timer is a timer of its window (WM_TIMER to the dialog procedure), which the
// window takes with it when it goes. The save dialog is the common dialog library's.
#include <windows.h>

#include <commdlg.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dialog_kit/dialog.h"
#include "platform/win32/own_module.h"

namespace platform {

// The state of one modal run: the dialog window while it exists, and whether a handler has
// ended the run.
struct ModalState {
    HWND window = nullptr;
    bool ended = false;
    bool timerRunning = false;
};

namespace {
// The number of a dialog's own timer among its window's timers.
constexpr UINT_PTR kDialogTimerId = 1;
}  // namespace

// The Win32 backend's access to a dialog's run state, its handlers and its opening step.
class DialogBackend {
  public:
    static ModalState* State(const Dialog& d) { return d.modal_; }
    static bool InitDialog(Dialog& d) { return d.OnInitDialog(); }
    static bool Dispatch(Dialog& d, int id) { return d.DispatchClick(id); }
    static void Tick(Dialog& d) { d.OnTimer(); }
    static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

namespace {

// What a control operation expects to address; each kind is one window class.
enum class ControlClass { kAny, kButton, kComboBox, kListBox };

struct ClassName {
    ControlClass kind;
    const char* name;
};
constexpr ClassName kClassNames[] = {
    {ControlClass::kButton, "Button"},
    {ControlClass::kComboBox, "ComboBox"},
    {ControlClass::kListBox, "ListBox"},
};

bool HasClass(HWND control, ControlClass kind) {
    if (kind == ControlClass::kAny) {
        return true;
    }
    char name[32] = {};
    if (GetClassNameA(control, name, static_cast<int>(sizeof name)) == 0) {
        return false;
    }
    for (const ClassName& c : kClassNames) {
        if (c.kind == kind) {
            return lstrcmpiA(name, c.name) == 0;
        }
    }
    return false;
}

// The open dialog's control with the ID, if it has one of that class. Static texts and group
// boxes have no ID of their own: they all carry kNoControlId in the resource too, and are never
// addressed (GetDlgItem would find the first of them).
HWND Control(const Dialog& d, int controlId, ControlClass kind = ControlClass::kAny) {
    const ModalState* state = DialogBackend::State(d);
    if (state == nullptr || state->window == nullptr || controlId == kNoControlId ||
        controlId < 0 || controlId > 0xFFFF) {
        return nullptr;
    }
    HWND control = GetDlgItem(state->window, controlId);
    return control != nullptr && HasClass(control, kind) ? control : nullptr;
}

LRESULT Send(HWND control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageA(control, message, wParam, lParam);
}

// A list or combo answer: an index or count, or -1 for every error code (CB_ERR, CB_ERRSPACE,
// LB_ERR, LB_ERRSPACE).
int IndexResult(LRESULT result) {
    return result >= 0 ? static_cast<int>(result) : -1;
}

// Selects index in a list or combo box; -1 or an index past the items clears the selection, and
// only a valid index or -1 counts as success (the same rule as the simulated platform's).
bool SelectIndex(HWND control, UINT setMessage, UINT countMessage, int index) {
    const int count = IndexResult(Send(control, countMessage));
    if (index < 0 || index >= count) {
        Send(control, setMessage, static_cast<WPARAM>(-1));
        return index == -1;
    }
    return Send(control, setMessage, static_cast<WPARAM>(index)) == index;
}

// The messages of a list or a combo box: each kind has its own numbers for the same operations.
struct ItemMessages {
    ControlClass kind;
    UINT addString;
    UINT setCurSel;
    UINT getCount;
};
constexpr ItemMessages kComboMessages{ControlClass::kComboBox, CB_ADDSTRING, CB_SETCURSEL,
                                      CB_GETCOUNT};
constexpr ItemMessages kListMessages{ControlClass::kListBox, LB_ADDSTRING, LB_SETCURSEL,
                                     LB_GETCOUNT};

int AddItem(const Dialog& d, int controlId, const ItemMessages& m, std::string_view text) {
    HWND control = Control(d, controlId, m.kind);
    if (control == nullptr) {
        return -1;
    }
    const std::string item(text);
    return IndexResult(Send(control, m.addString, 0, reinterpret_cast<LPARAM>(item.c_str())));
}

bool SelectItem(const Dialog& d, int controlId, const ItemMessages& m, int index) {
    HWND control = Control(d, controlId, m.kind);
    return control != nullptr && SelectIndex(control, m.setCurSel, m.getCount, index);
}

// The answer of a query without arguments (the selection, the count); -1 without the control.
int Query(const Dialog& d, int controlId, ControlClass kind, UINT message) {
    HWND control = Control(d, controlId, kind);
    return control != nullptr ? IndexResult(Send(control, message)) : -1;
}

}  // namespace

INT_PTR CALLBACK DialogBackend::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<Dialog*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        ModalState* state = State(*dialog);
        state->window = window;
        try {
            // True: the dialog manager gives the focus to the first control with a tab stop.
            return InitDialog(*dialog) ? TRUE : FALSE;
        } catch (...) {
            // A dialog that could not be filled in is not shown half-made.
            state->ended = true;
            ::EndDialog(window, kDialogFailed);
            return FALSE;
        }
    }
    auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
    const ModalState* state = dialog != nullptr ? State(*dialog) : nullptr;
    if (state == nullptr || state->ended) {
        // Messages before WM_INITDIALOG, or clicks still queued once a handler ended the run.
        return FALSE;
    }
    try {
        switch (message) {
            case WM_COMMAND:
                // Only button clicks are commands of the message maps; the notifications of the
                // list and combo boxes (selection changes, double clicks) are not.
                if (HIWORD(wParam) == BN_CLICKED) {
                    return Dispatch(*dialog, LOWORD(wParam)) ? TRUE : FALSE;
                }
                return FALSE;
            case WM_CLOSE:
                // The system menu's close and the caption's close box: Cancel.
                Dispatch(*dialog, kIdCancel);
                return TRUE;
            case WM_TIMER:
                if (wParam == kDialogTimerId && state->timerRunning) {
                    Tick(*dialog);
                    return TRUE;
                }
                return FALSE;
            default:
                return FALSE;
        }
    } catch (...) {
        // A handler that ran out of memory has done what it could; the dialog stays open, and
        // nothing is thrown through the system's dialog manager.
        return TRUE;
    }
}

Dialog::~Dialog() = default;

int Dialog::DoModal() {
    if (modal_ != nullptr) {
        return kDialogFailed;
    }
    // The dialog resources are the plug-in's library's (the host's program has none of them).
    HMODULE module = win32::OwnModule();
    if (module == nullptr) {
        return kDialogFailed;
    }
    ModalState state;
    const ModalRun run(*this, state);
    // With no parent given, the dialog is owned by the window the user is working in (the host's
    // main window, or the dialog whose button opened this one), which stays disabled meanwhile.
    HWND owner = Parent() != nullptr ? static_cast<HWND>(Parent()) : GetActiveWindow();
    const INT_PTR result = DialogBoxParamA(module, MAKEINTRESOURCEA(template_.id), owner,
                                           &DialogBackend::Proc, reinterpret_cast<LPARAM>(this));
    if (state.window == nullptr || result == -1) {
        return kDialogFailed;  // no such resource, or the window could not be made
    }
    return static_cast<int>(result);
}

void Dialog::EndDialog(int result) {
    if (modal_ != nullptr && modal_->window != nullptr && !modal_->ended) {
        StopTimer();
        modal_->ended = true;
        ::EndDialog(modal_->window, result);
    }
}

void Dialog::FocusItem(int controlId) {
    if (HWND control = Control(*this, controlId)) {
        // Through the dialog manager, so that the default button follows the focus as it does
        // for Tab.
        SendMessageA(modal_->window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    }
}

int Dialog::FocusedItem() const {
    const ModalState* state = modal_;
    if (state == nullptr || state->window == nullptr) {
        return kNoControlId;
    }
    HWND focus = GetFocus();
    // A control's own child window (the list of a combo box) stands for the control.
    while (focus != nullptr && GetParent(focus) != state->window) {
        focus = GetParent(focus);
    }
    return focus != nullptr ? GetDlgCtrlID(focus) : kNoControlId;
}

bool Dialog::StartTimer(unsigned periodMs) {
    if (modal_ == nullptr || modal_->window == nullptr || modal_->ended) {
        return false;
    }
    modal_->timerRunning = SetTimer(modal_->window, kDialogTimerId, periodMs, nullptr) != 0;
    return modal_->timerRunning;
}

void Dialog::StopTimer() {
    if (modal_ != nullptr && modal_->window != nullptr && modal_->timerRunning) {
        KillTimer(modal_->window, kDialogTimerId);
        modal_->timerRunning = false;
    }
}

bool Dialog::AskSaveFileName(const SaveFileRequest& request, std::string& path) {
    if (modal_ == nullptr || modal_->window == nullptr || modal_->ended) {
        return false;
    }
    // The list of types: "name (*.ext)", "*.ext", each ended by a zero, and a zero at the end.
    const std::string pattern = "*." + std::string(request.extension);
    std::string filter = std::string(request.typeName) + " (" + pattern + ")";
    filter += '\0';
    filter += pattern;
    filter += '\0';
    const std::string title(request.title);
    const std::string extension(request.extension);
    char file[MAX_PATH] = {};
    request.fileName.copy(file, sizeof file - 1);

    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = modal_->window;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = request.folder.empty() ? nullptr : request.folder.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = extension.c_str();
    ofn.Flags =
        OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (GetSaveFileNameA(&ofn) == FALSE) {
        return false;
    }
    path = file;
    return true;
}

std::string Dialog::GetItemText(int controlId) const {
    HWND control = Control(*this, controlId);
    if (control == nullptr) {
        return {};
    }
    const int length = GetWindowTextLengthA(control);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(control, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

void Dialog::SetItemText(int controlId, std::string_view text) {
    if (HWND control = Control(*this, controlId)) {
        SetWindowTextA(control, std::string(text).c_str());
    }
}

void Dialog::EnableItem(int controlId, bool enable) {
    if (HWND control = Control(*this, controlId)) {
        EnableWindow(control, enable ? TRUE : FALSE);
    }
}

bool Dialog::IsItemEnabled(int controlId) const {
    HWND control = Control(*this, controlId);
    return control != nullptr && IsWindowEnabled(control) != FALSE;
}

void Dialog::SetCheck(int controlId, int state) {
    if (HWND control = Control(*this, controlId, ControlClass::kButton)) {
        const int checked = state >= kUnchecked && state <= BST_INDETERMINATE ? state : kUnchecked;
        Send(control, BM_SETCHECK, static_cast<WPARAM>(checked));
    }
}

int Dialog::GetCheck(int controlId) const {
    HWND control = Control(*this, controlId, ControlClass::kButton);
    if (control == nullptr) {
        return kUnchecked;
    }
    const LRESULT state = Send(control, BM_GETCHECK);
    return state >= kUnchecked && state <= BST_INDETERMINATE ? static_cast<int>(state) : kUnchecked;
}

int Dialog::ComboAddString(int controlId, std::string_view text) {
    return AddItem(*this, controlId, kComboMessages, text);
}

bool Dialog::ComboSetCurSel(int controlId, int index) {
    return SelectItem(*this, controlId, kComboMessages, index);
}

int Dialog::ComboGetCurSel(int controlId) const {
    return Query(*this, controlId, ControlClass::kComboBox, CB_GETCURSEL);
}

int Dialog::ComboGetCount(int controlId) const {
    return Query(*this, controlId, ControlClass::kComboBox, CB_GETCOUNT);
}

int Dialog::ListAddString(int controlId, std::string_view text) {
    return AddItem(*this, controlId, kListMessages, text);
}

bool Dialog::ListSetItemData(int controlId, int index, std::intptr_t data) {
    HWND control = Control(*this, controlId, ControlClass::kListBox);
    if (control == nullptr || index < 0 || index >= IndexResult(Send(control, LB_GETCOUNT))) {
        return false;
    }
    return Send(control, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)) !=
           LB_ERR;
}

std::intptr_t Dialog::ListGetItemData(int controlId, int index) const {
    HWND control = Control(*this, controlId, ControlClass::kListBox);
    if (control == nullptr || index < 0 || index >= IndexResult(Send(control, LB_GETCOUNT))) {
        return -1;
    }
    return static_cast<std::intptr_t>(Send(control, LB_GETITEMDATA, static_cast<WPARAM>(index)));
}

int Dialog::ListGetCurSel(int controlId) const {
    return Query(*this, controlId, ControlClass::kListBox, LB_GETCURSEL);
}

bool Dialog::ListSetCurSel(int controlId, int index) {
    return SelectItem(*this, controlId, kListMessages, index);
}

int Dialog::ListGetCount(int controlId) const {
    return Query(*this, controlId, ControlClass::kListBox, LB_GETCOUNT);
}

void Dialog::ListResetContent(int controlId) {
    if (HWND control = Control(*this, controlId, ControlClass::kListBox)) {
        Send(control, LB_RESETCONTENT);
    }
}

}  // namespace platform
