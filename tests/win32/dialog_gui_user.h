// A user at the screen for the dialog tests: while the test's GUI thread sits in a modal run
// (the plug-in's Config, or a dialog's DoModal), a second thread finds the dialogs by their
// titles, reads their controls and works them through window messages as a user's mouse and
// keyboard would.
//
// Clicks whose handler returns at once are sent (the handler has run when Click returns); clicks
// that open another dialog or a message box are posted, and ClickToOpen waits for the new window.
// Closing a window waits until it is gone and the window that opened it has finished the click.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dialog_gui {

// A dialog (or message box) of the GUI thread, as the user sees it. Controls are addressed by ID.
class Window {
  public:
    Window() = default;
    explicit Window(HWND window) : window_(window) {}

    HWND Handle() const { return window_; }
    bool IsOpen() const;
    std::string Title() const;
    HWND Owner() const;
    HWND Item(int id) const;

    std::string Text(int id) const;
    bool Enabled(int id) const;
    bool Checked(int id) const;
    DWORD Style(int id) const;

    // A mouse click on a button whose handler opens no window; when it returns, the handler has
    // run. False (and no click) for a control that is missing, hidden or disabled, as a user
    // cannot click it, and false when the handler has not returned after a generous limit.
    bool Click(int id) const;
    // A click that opens the window titled title; that window, or an empty one after a generous
    // limit.
    Window ClickToOpen(int id, const char* title) const;

    // Combo boxes: the items, the selection (-1: none), and a user's pick from the drop-down
    // list, with the notification the pick sends.
    std::vector<std::string> ComboItems(int id) const;
    int ComboSelection(int id) const;
    bool SelectCombo(int id, int index) const;

    // List boxes, likewise; the pick of an item is a click on it.
    int ListCount(int id) const;
    std::vector<std::string> ListItems(int id) const;
    int ListSelection(int id) const;
    std::intptr_t ListItemData(int id, int index) const;
    // The index of the item with exactly this text, or -1.
    int FindListItem(int id, const std::string& text) const;
    bool SelectList(int id, int index) const;

    // A key pressed and released on the control that has the focus (Enter, Escape).
    void PressKey(UINT key) const;
    // The close of the system menu.
    void CloseFromSystemMenu() const;

    // Waits until the window is gone, then until the window that opened it has finished the
    // click that did. False after a generous limit.
    bool WaitClosed() const;

    // Writes the window as it looks, frame included, to <ZDL_SCREENSHOT_DIR>/<name>.bmp when that
    // variable is set; true when a picture was written.
    bool SaveScreenshot(const std::string& name) const;

  private:
    HWND window_ = nullptr;
};

class User {
  public:
    // Runs guiWork on the calling thread (the GUI thread) while script plays the user on a second
    // thread. Whatever the script leaves open (it stopped at a failed assertion) is closed from
    // the system menu, so that guiWork always returns.
    static void Run(const std::function<void()>& guiWork, const std::function<void(User&)>& script);

    // The visible dialog or message box of the GUI thread titled title, once it is there; an
    // empty Window after a generous limit or when the GUI work has ended.
    Window WaitFor(const char* title) const;
    // Waits until cond holds, as long as the GUI work runs; false after a generous limit.
    bool WaitUntil(const std::function<bool()>& cond) const;

    DWORD GuiThread() const { return guiThread_; }
    bool GuiDone() const;

  private:
    User(DWORD guiThread, HANDLE guiDone) : guiThread_(guiThread), guiDone_(guiDone) {}
    static DWORD WINAPI ThreadMain(void* param);
    void CloseLeftovers() const;

    DWORD guiThread_;
    HANDLE guiDone_;
    const std::function<void(User&)>* script_ = nullptr;
};

// The GUI thread's visible top-level windows of the window class "#32770" (dialogs and message
// boxes), in no particular order.
std::vector<HWND> DialogsOf(DWORD thread);

}  // namespace dialog_gui
