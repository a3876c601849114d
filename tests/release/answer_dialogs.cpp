// Answers an installer's pages and message boxes as a user would, one step after another: each
// step waits (up to a minute) for a visible, enabled window that holds a button of the given ID
// (an enabled one), writes
// the texts the window shows (a message box's text, a page's text at its top) to a file, and
// clicks the button of the other given ID.
//   answer_dialogs.exe TEXTS-FILE FIND:CLICK...
// IDs: 1 OK / Next / Install, 2 Cancel, 6 Yes, 7 No. Exit code 0 when every step was answered,
// 1 when a window did not come.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Search {
    int find = 0;
    HWND window = nullptr;
};

BOOL CALLBACK EachWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    // A window under a modal box is disabled: it is not answered until the box is closed.
    const HWND button = GetDlgItem(window, search->find);
    if (IsWindowVisible(window) && IsWindowEnabled(window) && button != nullptr &&
        IsWindowEnabled(button)) {
        search->window = window;
        return FALSE;
    }
    return TRUE;
}

// The texts a user reads: a message box's (ID 0xFFFF) and a page's top text (ID 1006).
BOOL CALLBACK EachChild(HWND child, LPARAM parameter) {
    auto* texts = reinterpret_cast<std::string*>(parameter);
    const int id = GetDlgCtrlID(child);
    if (id == 0xFFFF || id == 1006) {
        char text[2048] = {};
        GetWindowTextA(child, text, sizeof text);
        if (text[0] != '\0') {
            texts->append(text).append("\n");
        }
    }
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: answer_dialogs TEXTS-FILE FIND:CLICK...\n");
        return 1;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        return 1;
    }
    for (int step = 2; step < argc; ++step) {
        Search search;
        search.find = std::atoi(argv[step]);
        const char* colon = std::strchr(argv[step], ':');
        const int click = colon != nullptr ? std::atoi(colon + 1) : search.find;
        const ULONGLONG limit = GetTickCount64() + 60000;
        while (search.window == nullptr) {
            EnumWindows(EachWindow, reinterpret_cast<LPARAM>(&search));
            if (search.window == nullptr) {
                if (GetTickCount64() > limit) {
                    std::fprintf(stderr, "no window with a button %d came\n", search.find);
                    std::fclose(out);
                    return 1;
                }
                Sleep(50);
            }
        }
        std::string texts;
        EnumChildWindows(search.window, EachChild, reinterpret_cast<LPARAM>(&texts));
        std::fprintf(out, "%s", texts.c_str());
        std::fflush(out);
        // Posted, not sent: a click that opens a modal box returns only when that box is closed.
        PostMessageA(GetDlgItem(search.window, click), BM_CLICK, 0, 0);
    }
    std::fclose(out);
    return 0;
}
