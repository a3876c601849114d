// The behaviour tests' host on zdl_pendant.dll under wine: the DLL is found beside the test
// program, as the host finds its plug-ins, its records name a main window of the host's that
// takes the posted key messages, and the plug-in's jog timer (a thread timer) ticks only while
// the host's own loop dispatches messages. A sample of the jog timer is the dispatch of its next
// timer message, waited for with a bound; nothing is timed.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "dialogs/control_ids.h"
#include "tests/behaviour/host.h"
#include "tests/behaviour/write_trap.h"
#include "tests/win32/dialog_gui_user.h"
#include "tests/win32/win32_test_support.h"

namespace behaviour {
namespace {

constexpr const char* kMainWindowClass = "ZdlBehaviourHostMain";
constexpr const char* kConfigTitle = "Zandrel VRK-420 Config";
constexpr const char* kLayoutTitle = "Default Layout";
// Only a test that would otherwise hang ever reaches it.
constexpr DWORD kTickBoundMs = 10000;

std::vector<KeyPost>& PostedKeys() {
    static std::vector<KeyPost> keys;
    return keys;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
        PostedKeys().push_back(
            KeyPost{static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)), message,
                    wParam, lParam});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::uint32_t CreateMainWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kMainWindowClass;
    RegisterClassA(&windowClass);
    // The host's frame window; without a display, a message-only window takes the posted keys.
    HWND window = CreateWindowExA(0, kMainWindowClass, "Behaviour host", WS_OVERLAPPEDWINDOW, 0, 0,
                                  400, 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) {
        window = CreateWindowExA(0, kMainWindowClass, "Behaviour host", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
}

WriteTrap g_trap;
constexpr std::uintptr_t kPage = 4096;
constexpr DWORD kTrapFlag = 0x100;

void Protect(std::uintptr_t page, std::size_t length, DWORD protection) {
    DWORD old = 0;
    VirtualProtect(reinterpret_cast<void*>(page), length, protection, &old);
}

LONG CALLBACK OnTrapException(EXCEPTION_POINTERS* e) {
    const EXCEPTION_RECORD& r = *e->ExceptionRecord;
    if (r.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r.NumberParameters >= 2 &&
        r.ExceptionInformation[0] == 1) {
        const std::uintptr_t at = r.ExceptionInformation[1];
        if (!g_trap.Holds(at)) {
            return EXCEPTION_CONTINUE_SEARCH;
        }
        Protect(g_trap.Note(at), kPage, PAGE_READWRITE);
        e->ContextRecord->EFlags |= kTrapFlag;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (r.ExceptionCode == EXCEPTION_SINGLE_STEP && g_trap.open[0] != 0) {
        for (std::uintptr_t& page : g_trap.open) {
            if (page != 0) {
                Protect(page, kPage, PAGE_READONLY);
                page = 0;
            }
        }
        e->ContextRecord->EFlags &= ~kTrapFlag;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

class WineHost final : public Host {
  public:
    explicit WineHost(std::unique_ptr<win32_test::ScratchDir> folder)
        : Host("zdl_pendant.dll", folder->File("profile.xml"), CreateMainWindow()),
          folder_(std::move(folder)) {
        PostedKeys().clear();
    }
    ~WineHost() override {
        Shutdown();
        DestroyWindow(Window());
    }

    const char* Name() const override { return "the DLL under wine"; }

    void ConfigOk() override {
        ASSERT_TRUE(win32_test::HasDisplay()) << "the configuration dialog needs a display";
        dialog_gui::User::Run([this] { Library().config(); },
                              [](dialog_gui::User& user) {
                                  const dialog_gui::Window config = user.WaitFor(kConfigTitle);
                                  ASSERT_TRUE(config.IsOpen());
                                  ASSERT_TRUE(config.Click(IDOK));
                                  EXPECT_TRUE(config.WaitClosed());
                              });
    }

    void ConfigResetDefaultsOk(bool routerMill) override {
        ASSERT_TRUE(win32_test::HasDisplay()) << "the configuration dialog needs a display";
        dialog_gui::User::Run(
            [this] { Library().config(); },
            [routerMill](dialog_gui::User& user) {
                const dialog_gui::Window config = user.WaitFor(kConfigTitle);
                ASSERT_TRUE(config.IsOpen());
                const dialog_gui::Window layout =
                    config.ClickToOpen(ZDL_IDC_RESET_DEFAULTS, kLayoutTitle);
                ASSERT_TRUE(layout.IsOpen());
                ASSERT_TRUE(layout.Click(routerMill ? ZDL_IDC_ROUTER_MILL : ZDL_IDC_PLASMA_TORCH));
                ASSERT_TRUE(layout.Click(IDOK));
                ASSERT_TRUE(layout.WaitClosed());
                ASSERT_TRUE(config.Click(IDOK));
                EXPECT_TRUE(config.WaitClosed());
            });
    }

    // Dispatches this thread's messages until the plug-in's timer message has been dispatched
    // once; the host has no timer of its own, so every thread timer with a callback is the
    // plug-in's.
    bool Tick() override {
        const DWORD start = GetTickCount();
        for (;;) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                const bool jogTick =
                    msg.message == WM_TIMER && msg.hwnd == nullptr && msg.lParam != 0;
                if (jogTick) {
                    jogTimer_ = msg.wParam;
                }
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
                if (jogTick) {
                    return true;
                }
            }
            const DWORD waited = GetTickCount() - start;
            if (waited >= kTickBoundMs) {
                return false;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, kTickBoundMs - waited, QS_ALLINPUT);
        }
    }

    // The system ends a thread timer only if it still exists.
    bool JogTimerStillRuns() override {
        return jogTimer_ != 0 && KillTimer(nullptr, jogTimer_) != FALSE;
    }

    // Posted messages are in this thread's queue as soon as PostMessage returns: the main
    // window's are taken without waiting.
    std::vector<KeyPost> TakeKeys() override {
        MSG msg;
        while (PeekMessageA(&msg, Window(), WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
        std::vector<KeyPost> keys;
        keys.swap(PostedKeys());
        return keys;
    }

  protected:
    std::vector<std::size_t> TrapWrites(std::uint8_t* record, std::size_t size,
                                        const std::function<void()>& work) override {
        g_trap.Set(record, size, kPage);
        void* handler = AddVectoredExceptionHandler(1, OnTrapException);
        Protect(g_trap.begin, g_trap.Length(), PAGE_READONLY);
        work();
        Protect(g_trap.begin, g_trap.Length(), PAGE_READWRITE);
        RemoveVectoredExceptionHandler(handler);
        EXPECT_FALSE(g_trap.overflow) << "more writes than the trap can note";
        return g_trap.Offsets();
    }

    std::string ReadFile(const std::string& path) const override {
        return win32_test::ReadFile(path);
    }
    void WriteFile(const std::string& path, const std::string& text) const override {
        win32_test::WriteFile(path, text);
    }

  private:
    HWND Window() const { return reinterpret_cast<HWND>(std::uintptr_t{MainWindow()}); }

    std::unique_ptr<win32_test::ScratchDir> folder_;
    UINT_PTR jogTimer_ = 0;
};

}  // namespace

std::unique_ptr<Host> MakeHost() {
    auto host = std::make_unique<WineHost>(std::make_unique<win32_test::ScratchDir>());
    if (!host->Load()) {
        return nullptr;
    }
    return host;
}

}  // namespace behaviour
