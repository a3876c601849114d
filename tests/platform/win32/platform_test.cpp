// The Windows platform services on the real API: the jog timer's thread timer, posted key
// messages, the message box, the Windows-family test and module file names.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/win32/win32_test_support.h"

namespace {

using win32_test::PumpFor;
using win32_test::PumpUntil;

// What the timer callback saw; the callback stops its own timer at the fifth tick, as the jog
// timer stops itself.
struct Ticks {
    std::vector<platform::TimerId> ids;
    std::vector<platform::WindowHandle> windows;
    std::vector<unsigned> messages;
    int stopAt = 5;
};
Ticks g_ticks;

void ZDL_TIMER_CALL CountTick(platform::WindowHandle window, unsigned message, platform::TimerId id,
                              unsigned long /*timeMs*/) {
    g_ticks.ids.push_back(id);
    g_ticks.windows.push_back(window);
    g_ticks.messages.push_back(message);
    if (static_cast<int>(g_ticks.ids.size()) == g_ticks.stopAt) {
        platform::KillThreadTimer(window, id);
    }
}

TEST(Win32PlatformTest, ThreadTimerTicksFromTheMessageLoopUntilItStopsItself) {
    g_ticks = Ticks{};
    const platform::TimerId id = platform::StartThreadTimer(20, CountTick);
    ASSERT_NE(id, 0u);
    // No tick without a message loop: the callback runs only when this thread dispatches.
    Sleep(100);
    EXPECT_TRUE(g_ticks.ids.empty());
    ASSERT_TRUE(PumpUntil([] { return g_ticks.ids.size() >= 5; }));
    PumpFor(200);
    ASSERT_EQ(g_ticks.ids.size(), 5u) << "no tick after the callback killed its timer";
    for (std::size_t i = 0; i < g_ticks.ids.size(); ++i) {
        EXPECT_EQ(g_ticks.ids[i], id);
        EXPECT_EQ(g_ticks.windows[i], nullptr);
        EXPECT_EQ(g_ticks.messages[i], platform::kWmTimer);
    }
}

TEST(Win32PlatformTest, TimerKilledFromOutsideStopsAndNoProcStartsNone) {
    g_ticks = Ticks{};
    g_ticks.stopAt = 0;
    const platform::TimerId id = platform::StartThreadTimer(20, CountTick);
    ASSERT_TRUE(PumpUntil([] { return !g_ticks.ids.empty(); }));
    platform::KillThreadTimer(nullptr, id);
    const std::size_t seen = g_ticks.ids.size();
    PumpFor(150);
    EXPECT_EQ(g_ticks.ids.size(), seen);
    EXPECT_EQ(platform::StartThreadTimer(20, nullptr), 0u);
    platform::KillThreadTimer(nullptr, 0);  // no timer: nothing happens
}

TEST(Win32PlatformTest, PostedKeyMessagesArriveInOrderWithoutBeingSent) {
    HWND window = CreateWindowExA(0, "STATIC", "main", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    platform::PostWindowMessage(window, platform::kWmKeyDown, 85, 0);
    platform::PostWindowMessage(window, platform::kWmKeyUp, 85, 0);
    MSG first{};
    MSG second{};
    ASSERT_TRUE(PeekMessageA(&first, window, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&second, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(first.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(second.message, static_cast<UINT>(WM_KEYUP));
    for (const MSG& m : {first, second}) {
        EXPECT_EQ(m.hwnd, window);
        EXPECT_EQ(m.wParam, 85u);
        EXPECT_EQ(m.lParam, 0);
    }
    DestroyWindow(window);
}

TEST(Win32PlatformTest, MessageBoxHasOneOkButtonAndTheModuleNameAsCaption) {
    if (!win32_test::HasDisplay()) {
        GTEST_SKIP() << "message boxes need a display";
    }
    win32_test::MessageBoxAnswerer answerer;
    platform::ShowMessageBox("Something the user must see");
    ASSERT_EQ(answerer.Seen().size(), 1u);
    const win32_test::SeenMessageBox& box = answerer.Seen().front();
    EXPECT_EQ(box.text, "Something the user must see");
    // The caption is the base name of the file that holds the platform code: this program here,
    // the plug-in's DLL in the product.
    EXPECT_EQ(box.caption, "zdl_win32_platform_tests");
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
}

TEST(Win32PlatformTest, WindowsNtFamilyIsReportedFromTheVersionsHighBit) {
    EXPECT_EQ(platform::IsNtFamily(), (GetVersion() & 0x80000000u) == 0);
    EXPECT_TRUE(platform::IsNtFamily()) << "wine presents an NT-family Windows";
}

TEST(Win32PlatformTest, ModulePathOfAnAddressNamesTheFileThatHoldsIt) {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    static const int kData = 0;
    EXPECT_EQ(platform::ModulePathOf(&kData), exe);

    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const auto kernelCode = reinterpret_cast<const void*>(GetProcAddress(kernel, "GetVersion"));
    const std::string kernelPath = platform::ModulePathOf(kernelCode);
    ASSERT_GE(kernelPath.size(), 12u);
    EXPECT_EQ(_stricmp(kernelPath.c_str() + kernelPath.size() - 12, "kernel32.dll"), 0)
        << kernelPath;

    EXPECT_EQ(platform::ModulePathOf(nullptr), "");
    const std::vector<char> heap(64);
    EXPECT_EQ(platform::ModulePathOf(heap.data()), "") << "heap memory is in no module";
}

}  // namespace
