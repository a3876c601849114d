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

template <typename Fn>
Fn Resolve(HMODULE library, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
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
        Keys().push_back(KeyMessage{message, wParam, lParam});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void CALLBACK Win32Host::UpdateTick(HWND /*window*/, UINT /*message*/, UINT_PTR /*id*/,
                                    DWORD /*time*/) {
    if (g_updating != nullptr) {
        g_updating->Update();
    }
}

Win32Host::Win32Host()
    : engine_(rec::engine::kMinSize + 64),
      setup_(16),
      planner_(rec::planner::kMinSize + 64),
      view_(rec::view::kMinSize) {
    Log() = CallLog{};
    Dros().clear();
    Keys().clear();

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kMainWindowClass;
    RegisterClassA(&windowClass);
    // The host's frame window; without a display, a message-only window takes the posted keys.
    mainWindow_ = CreateWindowExA(0, kMainWindowClass, "Test host", WS_OVERLAPPEDWINDOW, 0, 0, 400,
                                  300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (mainWindow_ == nullptr) {
        mainWindow_ = CreateWindowExA(0, kMainWindowClass, "Test host", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
    }

    for (std::size_t axis = 0; axis < rec::planner::kAxisCount; ++axis) {
        rec::Store(planner_.data(), rec::planner::VelocityTable(axis), std::int32_t{1000});
        rec::Store(planner_.data(), rec::planner::SecondTable(axis), std::int32_t{500});
    }
    rec::Store(planner_.data(), rec::planner::kStepIncrement, 0.1);
    // The script-text field starts as the host's empty string.
    const host::HostString empty = strings_.Make("");
    std::memcpy(planner_.data() + rec::planner::kScriptText, &empty, sizeof empty);
    rec::Store(view_.data(), rec::view::kMainWindow,
               static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(mainWindow_)));

    // Found beside this program, as the host finds its plug-ins beside it.
    library_ = LoadLibraryA("zdl_pendant.dll");
    if (library_ == nullptr) {
        return;
    }
    initControl_ = Resolve<plugin_abi::InitControlExport>(library_, "InitControl");
    postInitControl_ = Resolve<plugin_abi::VoidExport>(library_, "PostInitControl");
    setProName_ = Resolve<plugin_abi::SetProNameExport>(library_, "SetProName");
    update_ = Resolve<plugin_abi::VoidExport>(library_, "Update");
    config_ = Resolve<plugin_abi::VoidExport>(library_, "Config");
    stopPlug_ = Resolve<plugin_abi::VoidExport>(library_, "StopPlug");
}

Win32Host::~Win32Host() {
    StopUpdating();
    if (library_ != nullptr) {
        if (!stopped_ && stopPlug_ != nullptr) {
            stopPlug_();
        }
        FreeLibrary(library_);
    }
    if (mainWindow_ != nullptr) {
        DestroyWindow(mainWindow_);
    }
    // Whatever the plug-in left in the script-text field goes back to the host's manager.
    host::HostString script{};
    std::memcpy(&script, planner_.data() + rec::planner::kScriptText, sizeof script);
    if (script.data != nullptr) {
        host::HostStringHeader* header = host::HeaderOf(script);
        if (--header->refs <= 0) {
            strings_.Free(header);
        }
    }
}

FARPROC Win32Host::Export(const char* name) const {
    return library_ != nullptr ? GetProcAddress(library_, name) : nullptr;
}

void Win32Host::RegisterCallbacks() {
    Resolve<plugin_abi::SetDoButtonExport>(library_, "SetDoButton")(RecordButton);
    Resolve<plugin_abi::SetGetDroExport>(library_, "SetGetDRO")(ReadDro);
    Resolve<plugin_abi::SetSetDroExport>(library_, "SetSetDRO")(WriteDro);
    Resolve<plugin_abi::SetLedExport>(library_, "SetGetLED")(NoLed);
    Resolve<plugin_abi::SetLedExport>(library_, "SetSetLED")(NoLed);
    Resolve<plugin_abi::SetCodeExport>(library_, "SetCode")(RecordLine);
}

bool Win32Host::InitControl() {
    stopped_ = false;
    return initControl_(engine_.data(), setup_.data(), planner_.data(), view_.data());
}

std::string Win32Host::SetProName(const std::string& profilePath) {
    const char* name = setProName_(strings_.Make(profilePath));
    return name != nullptr ? name : "(null)";
}

void Win32Host::StopPlug() {
    stopPlug_();
    stopped_ = true;
}

void Win32Host::Present(unsigned code) {
    for (std::size_t k = 0; k < rec::engine::kInputEntryCount; ++k) {
        rec::Store(engine_.data(), rec::engine::InputState(k),
                   static_cast<std::uint8_t>((code >> k) & 1u));
    }
}

void Win32Host::UpdateWith(unsigned code, int times) {
    Present(code);
    for (int i = 0; i < times; ++i) {
        update_();
    }
}

void Win32Host::StartUpdating(UINT periodMs) {
    StopUpdating();
    g_updating = this;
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

std::string Win32Host::ScriptText() const {
    host::HostString script{};
    std::memcpy(&script, planner_.data() + rec::planner::kScriptText, sizeof script);
    if (script.data == nullptr) {
        return "(no data)";
    }
    return std::string(script.data, static_cast<std::size_t>(host::HeaderOf(script)->dataLength));
}

}  // namespace win32_host
