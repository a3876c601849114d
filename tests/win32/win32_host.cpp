/*
 * Drives the plug-in DLL through a host's life: load, callback registration, InitControl, repeated
 * Update, StopPlug, unload. The plug-in answers through context-free C callbacks and posted window
 * messages, so what it does lands in static stores shared by all hosts of the process; each
 * constructor empties them. Timer ticks reach the host through one global pointer and arrive while
 * a message loop runs on the thread. Calls that go into the library need a successful load first.
 */
#include "tests/win32/win32_host.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/win32/win32_test_support.h"

namespace win32_host {

namespace {

constexpr const char* kMainWindowClass = "ZdlTestHostMain";

// The host whose Update timer is running; the host's timer callback has no other way to it.
Win32Host* g_updating = nullptr;

// The host's callbacks: plain C functions, as the host's are.
extern "C" void RecordButton(std::int32_t code) {
    Win32Host::Log().buttons.push_back(code);
}
// A number that was never written reads as 0.0, and the lookup also adds it to the map.
extern "C" double ReadDro(std::int32_t dro) {
    return Win32Host::Dros()[dro];
}
extern "C" void WriteDro(std::int32_t dro, double value) {
    Win32Host::Log().droWrites.emplace_back(dro, value);
    Win32Host::Dros()[dro] = value;
}
extern "C" void RecordLine(const char* line) {
    Win32Host::Log().lines.emplace_back(line);
}
extern "C" void NoLed() {}

// The plug-in the host loads: the DLL beside this program, as the host finds its plug-ins in its
// own folder, or the file that ZDL_PLUGIN_DLL names (a copy the installer put into a host's
// PlugIns folder).
std::string PluginPath() {
    // GetEnvironmentVariableA returns 0 for an unset variable and the required size when the
    // buffer is too small, so a length of MAX_PATH or more means path holds no usable name and the
    // default DLL is taken.
    char path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("ZDL_PLUGIN_DLL", path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(path, length) : "zdl_pendant.dll";
}

}  // namespace

CallLog& Win32Host::Log() {
    static CallLog log;
    return log;
}

std::map<std::int32_t, double>& Win32Host::Dros() {
    static std::map<std::int32_t, double> dros;
    return dros;
}

std::vector<KeyMessage>& Win32Host::Keys() {
    static std::vector<KeyMessage> keys;
    return keys;
}

LRESULT CALLBACK Win32Host::MainWindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
        // Key messages are recorded and end here; everything else gets the default handling.
        Keys().push_back(KeyMessage{message, wParam, lParam});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void CALLBACK Win32Host::UpdateTick(HWND /*window*/, UINT /*message*/, UINT_PTR /*id*/,
                                    DWORD /*time*/) {
    // KillTimer leaves a WM_TIMER that is already queued, so a tick can still arrive after
    // StopUpdating; the null pointer makes it do nothing.
    if (g_updating != nullptr) {
        g_updating->Update();
    }
}

HWND Win32Host::CreateMainWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kMainWindowClass;
    // A second host in the same process registers the class again; that call fails harmlessly,
    // because the first registration is still in force.
    RegisterClassA(&windowClass);
    // The host's frame window; without a display, a message-only window takes the posted keys.
    HWND window = CreateWindowExA(0, kMainWindowClass, "Test host", WS_OVERLAPPEDWINDOW, 0, 0, 400,
                                  300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) {
        window = CreateWindowExA(0, kMainWindowClass, "Test host", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    return window;
}

tools::HostValues Win32Host::ValuesWith(HWND mainWindow) {
    tools::HostValues values;
    // Window handles have 32 significant bits even in 64-bit processes, so the narrowing keeps the
    // handle's identity.
    values.mainWindow = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(mainWindow));
    return values;
}

// The initialisers rely on the declaration order strings_, mainWindow_, records_, since the
// records are built from the other two. The stores are cleared before the DLL is opened, so
// nothing from an earlier host remains and anything recorded during loading is kept.
Win32Host::Win32Host()
    : mainWindow_(CreateMainWindow()), records_(strings_, ValuesWith(mainWindow_), 64) {
    Log() = CallLog{};
    Dros().clear();
    Keys().clear();
    library_ = tools::PluginLibrary::Open(PluginPath(), loadError_);
}

// The order matters: the timer ends first so that no tick calls into an unloaded DLL, then the
// plug-in is stopped unless StopPlug already did it, and the DLL goes while the window and records
// it was given still exist.
Win32Host::~Win32Host() {
    StopUpdating();
    if (library_ != nullptr && !stopped_) {
        library_->stopPlug();
    }
    library_.reset();
    if (mainWindow_ != nullptr) {
        DestroyWindow(mainWindow_);
    }
    // Whatever the plug-in left in the script-text field goes back to the host's manager with
    // the records.
}

FARPROC Win32Host::Export(const char* name) const {
    return library_ != nullptr ? GetProcAddress(library_->Module(), name) : nullptr;
}

void Win32Host::RegisterCallbacks() {
    library_->RegisterCallbacks({RecordButton, ReadDro, WriteDro, NoLed, NoLed, RecordLine});
}

bool Win32Host::InitControl() {
    // A start after StopPlug needs its own stop, so the destructor must call stopPlug again.
    stopped_ = false;
    return library_->initControl(records_.Engine().data(), records_.Setup().data(),
                                 records_.Planner().data(), records_.View().data());
}

std::string Win32Host::SetProName(const std::string& profilePath) {
    const char* name = library_->setProName(strings_.Make(profilePath));
    return name != nullptr ? name : "(null)";
}

void Win32Host::StopPlug() {
    library_->stopPlug();
    stopped_ = true;
}

void Win32Host::Present(unsigned code) {
    records_.Present(code);
}

void Win32Host::UpdateWith(unsigned code, int times) {
    Present(code);
    for (int i = 0; i < times; ++i) {
        Update();
    }
}

void Win32Host::StartUpdating(UINT periodMs) {
    StopUpdating();
    g_updating = this;
    // Without a window, SetTimer ignores the given id and returns a new one, which KillTimer needs
    // later.
    updateTimer_ = SetTimer(nullptr, 0, periodMs, UpdateTick);
}

void Win32Host::StopUpdating() {
    if (updateTimer_ != 0) {
        KillTimer(nullptr, updateTimer_);
        updateTimer_ = 0;
    }
    g_updating = nullptr;
}

bool Win32Host::RunUntil(const std::function<bool()>& done) {
    return win32_test::PumpUntil(done, 10000);
}

void Win32Host::RunFor(DWORD ms) {
    win32_test::PumpFor(ms);
}

bool Win32Host::AllAxesAskedToStop() const {
    for (std::size_t axis = 0; axis < rec::engine::kAxisCount; ++axis) {
        // The first axis whose request is not exactly 1 settles the answer.
        if (Read(rec::engine::JogStopRequest(axis)) != 1) {
            return false;
        }
    }
    return true;
}

void Win32Host::StopAxes() {
    for (std::size_t axis = 0; axis < rec::engine::kAxisCount; ++axis) {
        rec::Store(Engine().data(), rec::engine::JogStopRequest(axis), std::uint8_t{0});
        rec::Store(Engine().data(), rec::engine::JogActive(axis), std::uint8_t{0});
    }
}

std::string Win32Host::ScriptText() const {
    if (tools::ScriptField(records_.Planner().data()).data == nullptr) {
        return "(no data)";
    }
    return records_.ScriptText();
}

}  // namespace win32_host
