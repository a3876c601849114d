// The platform services on the real Windows API: thread timers, posted window messages, the
// message box, the Windows-family test and the file name of a loaded module.
#include <float.h>
#include <windows.h>

#include <cstddef>
#include <string>

#include "platform/platform.h"
#include "platform/win32/own_module.h"

namespace {

// The message box's caption when the plug-in's own file name cannot be found.
constexpr const char* kFallbackCaption = "zdl_pendant";

// The longest path a module file name can have (the extended-length limit).
constexpr DWORD kMaxModulePath = 32768;

// The base name (no folder, no extension) of a module path.
std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name;
}

// Marks an address of this module: the module that holds it is the one that holds this code.
const char kModuleMarker = 0;

// The full path of a module's file in 8-bit text; empty if it cannot be found.
std::string ModuleFilePath(HMODULE module) {
    if (module == nullptr) {
        return {};
    }
    // GetModuleFileNameA truncates silently when the buffer is too small, and then fills it
    // completely: grow the buffer until the name fits.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameA(module, path.data(), size);
        if (length == 0) {
            return {};
        }
        if (length < size) {
            path.resize(length);
            return path;
        }
        if (size >= kMaxModulePath) {
            return {};
        }
        path.resize(static_cast<std::size_t>(size) * 2);
    }
}

}  // namespace

namespace platform {

namespace win32 {

HMODULE ModuleContaining(const void* address) {
    HMODULE module = nullptr;
    if (address == nullptr || GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                     GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                                 static_cast<LPCSTR>(address), &module) == 0) {
        return nullptr;
    }
    return module;
}

HMODULE OwnModule() {
    return ModuleContaining(&kModuleMarker);
}

}  // namespace win32

TimerId StartThreadTimer(unsigned periodMs, TimerProc proc) {
    if (proc == nullptr) {
        return 0;
    }
    // A thread timer: no window, so Windows picks the identifier and dispatches the callback
    // from any message loop of this thread. TimerProc has exactly TIMERPROC's arguments and
    // calling convention (window handle, message, identifier, time), only in our own types.
    return SetTimer(nullptr, 0, periodMs, reinterpret_cast<TIMERPROC>(proc));
}

void KillThreadTimer(WindowHandle window, TimerId id) {
    if (id != 0) {
        KillTimer(static_cast<HWND>(window), id);
    }
}

void PublishPendantState(const void* /*state*/) noexcept {}

void PostWindowMessage(WindowHandle window, unsigned message, std::uintptr_t wParam,
                       std::intptr_t lParam) {
    PostMessageA(static_cast<HWND>(window), message, wParam, lParam);
}

void ShowMessageBox(const std::string& text) {
    try {
        // Captioned with the name of the file that holds this code: the plug-in's DLL.
        std::string caption = BaseName(ModuleFilePath(win32::OwnModule()));
        if (caption.empty()) {
            caption = kFallbackCaption;
        }
        // Modal to the window the user is working in, as the host's own message boxes are.
        MessageBoxA(GetActiveWindow(), text.c_str(), caption.c_str(), MB_OK);
    } catch (...) {
        // Out of memory for the caption: show the box with the fixed caption.
        MessageBoxA(GetActiveWindow(), text.c_str(), kFallbackCaption, MB_OK);
    }
}

std::uint64_t ClockMs() {
    // The system's 32-bit count of milliseconds (the 64-bit one is younger than the systems the
    // host runs on), carried into a wider count when it wraps after 49 days. Host thread only.
    static DWORD last = 0;
    static std::uint64_t wraps = 0;
    const DWORD now = GetTickCount();
    if (now < last) {
        wraps += std::uint64_t{1} << 32;
    }
    last = now;
    return wraps | now;
}

bool IsNtFamily() {
    // The high bit of GetVersion's value is set only on the Windows 9x family.
    return (GetVersion() & 0x80000000u) == 0;
}

std::string ModulePathOf(const void* address) {
    try {
        return ModuleFilePath(win32::ModuleContaining(address));
    } catch (...) {
        return {};
    }
}

DoublePrecision::DoublePrecision() noexcept : saved_(_controlfp(0, 0)) {
    _controlfp(_PC_53, _MCW_PC);
}

DoublePrecision::~DoublePrecision() {
    _controlfp(saved_ & _MCW_PC, _MCW_PC);
}

}  // namespace platform
