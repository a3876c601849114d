#include "tests/win32/win32_test_support.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace win32_test {

namespace {

// The answerer of the running test; message boxes are shown on the test thread only.
MessageBoxAnswerer* g_answerer = nullptr;

std::string WindowText(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, static_cast<int>(sizeof text));
    return text;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, static_cast<int>(sizeof name));
    return name;
}

BOOL CALLBACK CollectControl(HWND child, LPARAM param) {
    auto* seen = reinterpret_cast<SeenMessageBox*>(param);
    // The box itself is not shown yet while it initialises: look at the control's own style.
    if ((GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) == 0) {
        return TRUE;
    }
    const std::string cls = ClassOf(child);
    const std::string text = WindowText(child);
    if (_stricmp(cls.c_str(), "Button") == 0) {
        seen->buttons.push_back(text);
    } else if (_stricmp(cls.c_str(), "Static") == 0 && text.size() > seen->text.size()) {
        seen->text = text;
    }
    return TRUE;
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms. The condition is checked once more at the limit.
        if (GetTickCount() - start > timeoutMs) {
            return done();
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done()) {
            return true;
        }
        // Sleeps until a message arrives, but at most 5 ms, so that a condition which changes
        // without any message is noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

void PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    // The limit lies a second beyond the wanted time, so the elapsed-time condition normally ends
    // the loop. With 0 ms it returns before dispatching anything.
    PumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}

bool HasDisplay() {
    // Probed once with a window that is never shown; later calls reuse the result.
    static const bool has = [] {
        HWND probe = CreateWindowExA(0, "STATIC", "probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
        if (probe == nullptr) {
            return false;
        }
        DestroyWindow(probe);
        return true;
    }();
    return has;
}

MessageBoxAnswerer::MessageBoxAnswerer() {
    g_answerer = this;
    // The hook covers just the constructing thread, so the answerer must be created on the thread
    // that shows the boxes.
    hook_ = SetWindowsHookExA(WH_CALLWNDPROCRET, Hook, nullptr, GetCurrentThreadId());
}

MessageBoxAnswerer::~MessageBoxAnswerer() {
    UnhookWindowsHookEx(hook_);
    g_answerer = nullptr;
}

LRESULT CALLBACK MessageBoxAnswerer::Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    // The hook runs after the dialog procedure has returned from WM_INITDIALOG, when the controls
    // are filled in. "#32770" is the system's dialog class.
    if (code == HC_ACTION && call->message == WM_INITDIALOG && g_answerer != nullptr &&
        ClassOf(call->hwnd) == "#32770") {
        SeenMessageBox seen;
        seen.caption = WindowText(call->hwnd);
        EnumChildWindows(call->hwnd, CollectControl, reinterpret_cast<LPARAM>(&seen));
        g_answerer->seen_.push_back(seen);
        // Posted rather than sent: the box is still being set up inside this call, and its own
        // message loop takes the command afterwards.
        PostMessageA(call->hwnd, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

ScratchDir::ScratchDir() {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    static unsigned counter = 0;
    for (;;) {
        char name[MAX_PATH + 64] = {};
        // GetTempPathA ends its path with a backslash, so none is added. Process id and counter
        // give names such as zdl-test-1234-1; if a folder of that name remains from an earlier
        // process, the next number is tried.
        std::snprintf(name, sizeof name, "%szdl-test-%lu-%u", temp, GetCurrentProcessId(),
                      ++counter);
        if (CreateDirectoryA(name, nullptr)) {
            path_ = name;
            return;
        }
    }
}

namespace {

// Removes folder with everything in it, read-only files and folders of any depth too (through the
// extended-length path, so that no depth is too long).
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring path = folder + L"\\" + name;
            // Windows refuses to delete read-only entries, so the attributes are reset first; the
            // folder test below still uses those the search returned.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                RemoveTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        // The search handle must be closed before the folder is removed, as an open one keeps it
        // in use.
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

ScratchDir::~ScratchDir() {
    // The scratch folder's own path is ASCII.
    RemoveTree(L"\\\\?\\" + std::wstring(path_.begin(), path_.end()));
}

// Names come in the order the file system gives them, without "." and ".."; a failed search yields
// an empty list.
std::vector<std::string> ScratchDir::Entries() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps line breaks as given, so tests can compare files byte for byte.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
    // Folders count as existing too.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace win32_test
