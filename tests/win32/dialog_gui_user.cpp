/*
 * Plays a user against dialogs that run on another thread. User::Run starts a second thread for
 * the script and runs the GUI work on the calling thread; the two share an event that is set once
 * the GUI work has returned. The script finds a dialog by its title through User::WaitFor and gets
 * a Window, a plain handle wrapper whose methods read and work the controls by window messages.
 * Those messages are answered by the GUI thread, so it must keep taking messages until the script
 * has ended, which Run sees to. Waiting is done by polling with a time limit, and a missing window
 * or control gives an empty or negative result instead of a crash.
 */
#include "tests/win32/dialog_gui_user.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <type_traits>

#include "tests/win32/win32_test_support.h"

namespace dialog_gui {

namespace {

// Every wait of the user ends after this; no test depends on how fast the dialogs answer.
constexpr DWORD kPatienceMs = 10000;
constexpr DWORD kPollMs = 10;

// Reads the text of a window or control of this process. For a window of another thread this sends
// it messages, so that thread must be taking messages. A null window gives an empty string.
std::string TextOf(HWND window) {
    if (window == nullptr) {
        return {};
    }
    const int length = GetWindowTextLengthA(window);
    // One more character than the text, for the terminator that GetWindowTextA writes. The length
    // reported before may be larger than the text copied, so the string is cut to the copied count
    // afterwards.
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

// The array starts zeroed, so a window that is already gone gives an empty name, which matches no
// class.
std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, static_cast<int>(sizeof name));
    return name;
}

bool IsDialogWindow(HWND window) {
    return window != nullptr && IsWindow(window) && ClassOf(window) == "#32770";
}

// EnumThreadWindows callback; param is the address of the caller's vector. It returns TRUE for
// windows it skips too, because FALSE would end the enumeration.
BOOL CALLBACK CollectDialog(HWND window, LPARAM param) {
    if (IsWindowVisible(window) && ClassOf(window) == "#32770") {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    }
    return TRUE;
}

// Polls cond until it holds or the limit has passed. The condition is checked before the first
// sleep, so one that already holds costs no wait, and once more after the limit, so a change
// during the last sleep still counts. The unsigned difference of tick counts stays right when the
// counter wraps to zero.
bool WaitFor(const std::function<bool()>& cond, DWORD limitMs = kPatienceMs) {
    const DWORD start = GetTickCount();
    while (!cond()) {
        if (GetTickCount() - start > limitMs) {
            return cond();
        }
        Sleep(kPollMs);
    }
    return true;
}

// Lets the window's thread finish what it is doing (the rest of a click handler) before the user
// looks again: a sent message is taken only when the thread's message loop asks for messages.
void Settle(HWND window) {
    // A null handle or one that is no longer a dialog is skipped, so callers may pass an owner
    // that never existed or has closed.
    if (IsDialogWindow(window)) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kPatienceMs, &ignored);
    }
}

DWORD ThreadOf(HWND window) {
    return GetWindowThreadProcessId(window, nullptr);
}

// A kernel object handle (the user's thread, the event that tells it the GUI work has ended).
struct HandleClose {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleClose>;

// The device contexts and the bitmap of a screenshot.
struct DcRelease {
    HWND window;
    void operator()(HDC dc) const { ReleaseDC(window, dc); }
};
struct DcDelete {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct BitmapDelete {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using WindowDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcRelease>;
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDelete>;
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDelete>;

// A bitmap selected into a device context for one drawing.
class Selection {
  public:
    // Keeps the object that was selected before, so that the destructor can put it back and leave
    // the bitmap free for GetDIBits and for deletion.
    Selection(HDC dc, HBITMAP bitmap) : dc_(dc), old_(SelectObject(dc, bitmap)) {}
    ~Selection() { SelectObject(dc_, old_); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

  private:
    HDC dc_;
    HGDIOBJ old_;
};

// A 24-bit bottom-up BMP of the bitmap's pixels.
bool WriteBmp(const std::string& path, HDC dc, HBITMAP bitmap, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height means the rows are stored from the bottom up.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows of a BMP are padded to a multiple of four bytes: a width of 5 needs 15 bytes, and (15 +
    // 3) with the two low bits cleared gives 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    std::vector<char> pixels(stride * static_cast<std::size_t>(height));
    if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) ==
        0) {
        return false;
    }
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    // The pixels follow the two headers directly, as a 24-bit picture has no colour table: 14 + 40
    // = 54 bytes.
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    // A failure to open the file or of any of the writes leaves the stream in a failed state, so
    // one check at the end covers them all.
    return static_cast<bool>(out);
}

}  // namespace

std::vector<HWND> DialogsOf(DWORD thread) {
    std::vector<HWND> found;
    EnumThreadWindows(thread, CollectDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// --- Window ----------------------------------------------------------------------------------

bool Window::IsOpen() const {
    return window_ != nullptr && IsWindow(window_) && IsWindowVisible(window_);
}

std::string Window::Title() const {
    return TextOf(window_);
}

HWND Window::Owner() const {
    return window_ != nullptr ? GetWindow(window_, GW_OWNER) : nullptr;
}

HWND Window::Item(int id) const {
    return window_ != nullptr ? GetDlgItem(window_, id) : nullptr;
}

std::string Window::Text(int id) const {
    return TextOf(Item(id));
}

bool Window::Enabled(int id) const {
    HWND item = Item(id);
    return item != nullptr && IsWindowEnabled(item);
}

bool Window::Checked(int id) const {
    HWND item = Item(id);
    // Only the checked state counts; the indeterminate state of a three-state box gives false.
    return item != nullptr && SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

DWORD Window::Style(int id) const {
    HWND item = Item(id);
    return item != nullptr ? static_cast<DWORD>(GetWindowLongA(item, GWL_STYLE)) : 0;
}

bool Window::Click(int id) const {
    HWND item = Item(id);
    if (item == nullptr || !IsWindowVisible(item) || !IsWindowEnabled(item)) {
        return false;
    }
    // Sent, with a limit: a click that wrongly opened a window must not hang the user.
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutA(item, BM_CLICK, 0, 0, SMTO_NORMAL, kPatienceMs, &ignored) != 0;
}

Window Window::ClickToOpen(int id, const char* title) const {
    HWND item = Item(id);
    if (item == nullptr || !IsWindowVisible(item) || !IsWindowEnabled(item)) {
        return Window();
    }
    // Posted: the click runs the new window's modal loop and returns only when it closes.
    PostMessageA(item, BM_CLICK, 0, 0);
    HWND opened = nullptr;
    WaitFor([&] {
        // Looks at the other visible dialogs of the same thread, so the title must not be that of
        // one already open beside this window. If none appears in time, opened stays null and the
        // result is an empty Window.
        for (HWND w : DialogsOf(ThreadOf(window_))) {
            if (w != window_ && TextOf(w) == title) {
                opened = w;
                return true;
            }
        }
        return false;
    });
    return Window(opened);
}

std::vector<std::string> Window::ComboItems(int id) const {
    HWND item = Item(id);
    std::vector<std::string> items;
    // For a control that is no combo box the count is not positive, so the loop does not run.
    const auto count = item != nullptr ? SendMessageA(item, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i) {
        const auto length = SendMessageA(item, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
        SendMessageA(item, CB_GETLBTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(text.data()));
        // The reported length may exceed the text, so the string is cut at its terminator. If the
        // item could not be read, the zeroed buffer gives an empty string.
        text.resize(std::char_traits<char>::length(text.c_str()));
        items.push_back(text);
    }
    return items;
}

int Window::ComboSelection(int id) const {
    HWND item = Item(id);
    return item != nullptr ? static_cast<int>(SendMessageA(item, CB_GETCURSEL, 0, 0)) : -1;
}

// CB_SETCURSEL returns the new index, or CB_ERR (-1) for one past the items: index 6 in a list of
// six fails here and no notification goes out.
bool Window::SelectCombo(int id, int index) const {
    HWND item = Item(id);
    if (item == nullptr || !IsWindowEnabled(item) ||
        SendMessageA(item, CB_SETCURSEL, static_cast<WPARAM>(index), 0) != index) {
        return false;
    }
    // Setting the selection by message does not notify the dialog, as a user's pick would, so the
    // notification is sent here. The handler has run when the call returns.
    SendMessageA(window_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(item));
    return true;
}

int Window::ListCount(int id) const {
    HWND item = Item(id);
    return item != nullptr ? static_cast<int>(SendMessageA(item, LB_GETCOUNT, 0, 0)) : -1;
}

std::vector<std::string> Window::ListItems(int id) const {
    HWND item = Item(id);
    std::vector<std::string> items;
    // A missing control counts -1, so the loop does not run and the list is empty.
    const int count = ListCount(id);
    for (int i = 0; i < count; ++i) {
        const auto length = SendMessageA(item, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
        SendMessageA(item, LB_GETTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::char_traits<char>::length(text.c_str()));
        items.push_back(text);
    }
    return items;
}

int Window::ListSelection(int id) const {
    HWND item = Item(id);
    return item != nullptr ? static_cast<int>(SendMessageA(item, LB_GETCURSEL, 0, 0)) : -1;
}

// A missing control and an index past the items both give -1, which cannot be told from an item
// whose stored data is -1.
std::intptr_t Window::ListItemData(int id, int index) const {
    HWND item = Item(id);
    return item != nullptr ? static_cast<std::intptr_t>(
                                 SendMessageA(item, LB_GETITEMDATA, static_cast<WPARAM>(index), 0))
                           : -1;
}

int Window::FindListItem(int id, const std::string& text) const {
    HWND item = Item(id);
    if (item == nullptr) {
        return -1;
    }
    // The exact search ignores case too, so that two names differing only in case need the
    // comparison here.
    const std::vector<std::string> items = ListItems(id);
    // With duplicates the first one is found.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool Window::SelectList(int id, int index) const {
    HWND item = Item(id);
    if (item == nullptr || !IsWindowEnabled(item) ||
        SendMessageA(item, LB_SETCURSEL, static_cast<WPARAM>(index), 0) != index) {
        return false;
    }
    // As with the combo box, LB_SETCURSEL itself sends no notification.
    SendMessageA(window_, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(item));
    return true;
}

void Window::PressKey(UINT key) const {
    GUITHREADINFO gui{};
    // GetGUIThreadInfo fails unless the size is filled in first.
    gui.cbSize = sizeof gui;
    HWND target = window_;
    // The key goes to the focused control only if it belongs to this window; otherwise the window
    // itself gets it.
    if (GetGUIThreadInfo(ThreadOf(window_), &gui) && gui.hwndFocus != nullptr &&
        (gui.hwndFocus == window_ || IsChild(window_, gui.hwndFocus))) {
        target = gui.hwndFocus;
    }
    // Posted, not sent: a dialog's message loop turns Enter and Escape into button commands as it
    // takes keys from the queue, and a sent key would go past it to the control.
    PostMessageA(target, WM_KEYDOWN, key, 1);
    // Repeat count 1, with bits 30 and 31 set as for any key release: the key was down before and
    // is now going up.
    PostMessageA(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

void Window::CloseFromSystemMenu() const {
    // Posted, so the call returns before the window has closed; WaitClosed does the waiting.
    PostMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool Window::WaitClosed() const {
    // Asked for before the wait, since a destroyed window can no longer name its owner.
    HWND owner = Owner();
    const bool closed = WaitFor([&] { return !IsWindow(window_); });
    Settle(owner);
    return closed;
}

bool Window::SaveScreenshot(const std::string& name) const {
    const char* dir = std::getenv("ZDL_SCREENSHOT_DIR");
    if (dir == nullptr || *dir == '\0' || !IsOpen()) {
        return false;
    }
    // A Unix path names the same folder on wine's drive Z:, the Unix root.
    std::string folder = *dir == '/' ? std::string("Z:") + dir : std::string(dir);
    for (char& c : folder) {
        c = c == '/' ? '\\' : c;
    }
    // Painted through: the frame, the client area and every control.
    RedrawWindow(window_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle(window_);
    RECT rect{};
    GetWindowRect(window_, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The window's own surface holds its frame and controls, whatever covers it on the screen.
    const WindowDc own(GetWindowDC(window_), DcRelease{window_});
    const MemoryDc memory(CreateCompatibleDC(own.get()));
    // Made compatible with the window's context, not the memory one: a new memory context holds a
    // monochrome bitmap and would give a picture without colours.
    const Bitmap bitmap(CreateCompatibleBitmap(own.get(), width, height));
    if (!own || !memory || !bitmap) {
        return false;
    }
    bool drawn = false;
    {
        const Selection selected(memory.get(), bitmap.get());
        drawn = BitBlt(memory.get(), 0, 0, width, height, own.get(), 0, 0, SRCCOPY) != FALSE;
    }
    // The bitmap is no longer selected into the memory context here, as GetDIBits requires; that
    // is why the selection has a block of its own.
    const bool written =
        drawn && WriteBmp(folder + "\\" + name + ".bmp", memory.get(), bitmap.get(), width, height);
    return written;
}

// --- User ------------------------------------------------------------------------------------

void User::Run(const std::function<void()>& guiWork, const std::function<void(User&)>& script) {
    // Manual reset and not set at first: once set it stays set, so the user thread can test it any
    // number of times.
    const Handle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(done);
    // The user object, the event and the script are used by the second thread but belong to this
    // call, so Run must not return before that thread has ended.
    User user(GetCurrentThreadId(), done.get());
    user.script_ = &script;
    const Handle thread(CreateThread(nullptr, 0, ThreadMain, &user, 0, nullptr));
    ASSERT_TRUE(thread);
    guiWork();
    SetEvent(done.get());
    // The user may still be sending to this thread's windows; keep answering until it is done.
    if (!win32_test::PumpUntil(
            [&] { return WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0; },
            4 * kPatienceMs)) {
        ADD_FAILURE() << "the user thread did not finish";
        // The failure is already recorded, but the thread still uses the objects of this call, so
        // there is no returning without it.
        WaitForSingleObject(thread.get(), INFINITE);
    }
}

DWORD WINAPI User::ThreadMain(void* param) {
    auto* user = static_cast<User*>(param);
    (*user->script_)(*user);
    user->CloseLeftovers();
    return 0;
}

bool User::GuiDone() const {
    return WaitForSingleObject(guiDone_, 0) == WAIT_OBJECT_0;
}

// Returns once the GUI work has ended, or gives up after three times the usual limit. Until then
// each round closes what is enabled: with a message box over a dialog the box goes first, its
// closing enables the dialog, and a later round closes that.
void User::CloseLeftovers() const {
    const DWORD start = GetTickCount();
    while (WaitForSingleObject(guiDone_, 100) != WAIT_OBJECT_0) {
        // The innermost window of a nested run is the only enabled one.
        for (HWND w : DialogsOf(guiThread_)) {
            if (IsWindowEnabled(w)) {
                PostMessageA(w, WM_CLOSE, 0, 0);
            }
        }
        if (GetTickCount() - start > 3 * kPatienceMs) {
            return;
        }
    }
}

Window User::WaitFor(const char* title) const {
    HWND found = nullptr;
    // Qualified, because the member of the same name hides the free function. The end of the GUI
    // work stops the wait early, with found still null, as no dialog can appear after it.
    dialog_gui::WaitFor([&] {
        if (GuiDone()) {
            return true;
        }
        for (HWND w : DialogsOf(guiThread_)) {
            if (TextOf(w) == title) {
                found = w;
                return true;
            }
        }
        return false;
    });
    return Window(found);
}

bool User::WaitUntil(const std::function<bool()>& cond) const {
    // The wait also ends when the GUI work does, so cond is asked again to tell the two apart. It
    // is called repeatedly on the user's thread and must bear that.
    return dialog_gui::WaitFor([&] { return cond() || GuiDone(); }) && cond();
}

}  // namespace dialog_gui
