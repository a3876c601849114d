// The behaviour tests' host on zdl_pendant.dll under wine: the DLL is found beside the test
// program, as the host finds its plug-ins, its records name a main window of the host's that
// takes the posted key messages, and the plug-in's jog timer (a thread timer) ticks only while
// the host's own loop dispatches messages. A sample of the jog timer is the dispatch of its next
// timer message, waited for with a bound; nothing is timed. The plug-in's own reading of the
// pendant is read in the DLL's memory, which is this process's.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "dialogs/control_ids.h"
// Made by the build from this build's zdl_pendant.dll (tests/win32/CMakeLists.txt): where the DLL
// keeps its pendant state, and checks that the types read there have the DLL's layout.
#include "dll_layout.h"
#include "tests/behaviour/host.h"
#include "tests/behaviour/write_trap.h"
#include "tests/dialogs/win32/wine_steps.h"
#include "tests/win32/dialog_gui_user.h"
#include "tests/win32/win32_test_support.h"

namespace behaviour {
namespace {

constexpr const char* kMainWindowClass = "ZdlBehaviourHostMain";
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
        : Host("zdl_pendant.dll", folder->File("profile.xml"), CreateMainWindow(), PlainMemory),
          folder_(std::move(folder)) {
        PostedKeys().clear();
    }
    ~WineHost() override {
        Shutdown();
        DestroyWindow(Window());
    }

    const char* Name() const override { return "the DLL under wine"; }

    // A user thread works the DLL's own dialogs, found by their titles, while Config runs.
    // Without steps no dialog is to open: Config runs on its own (a message box is answered).
    void Config(const DialogScript& script) override {
        if (script.empty()) {
            Library().config();
            return;
        }
        ASSERT_TRUE(win32_test::HasDisplay()) << "the configuration dialog needs a display";
        // The answerer would answer the dialogs too: the user in them closes what opens.
        KeepBoxes();
        answerer_.reset();
        boxesKept_ = 0;
        dialog_gui::User::Run([this] { Library().config(); },
                              [&script](dialog_gui::User& user) { Play(user, script); });
        answerer_ = MakeAnswerer();
    }

    // A user who reads each message box and answers it with OK; one needs a display.
    std::vector<std::string> TakeMessageBoxes() override {
        KeepBoxes();
        std::vector<std::string> texts;
        texts.swap(boxes_);
        return texts;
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

    // Waits on the plug-in's own clock (the system's millisecond count), with no message looked at.
    void Stall(unsigned ms) override {
        const DWORD start = GetTickCount();
        for (DWORD waited = 0; waited < ms; waited = GetTickCount() - start) {
            Sleep(ms - waited);
        }
    }

    // The DLL's pendant state, in its module state at the place the linker gave it. The module
    // that holds the export Update is the library this host loaded; one whose section table
    // differs from that of the DLL the place was read from is another build's, where that place
    // means nothing.
    const pendant::DecoderState* PluginReading() const override {
        const void* update = Symbol("Update");
        HMODULE module = nullptr;
        if (update == nullptr ||
            GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                   GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<const char*>(update), &module) == FALSE) {
            ADD_FAILURE() << "the plug-in library is not loaded";
            return nullptr;
        }
        const auto* base = reinterpret_cast<const std::uint8_t*>(module);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
        const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
        bool same = nt->OptionalHeader.SizeOfImage == dll_layout::kImageSize &&
                    nt->FileHeader.NumberOfSections == std::size(dll_layout::kSections);
        for (std::size_t i = 0; same && i < std::size(dll_layout::kSections); ++i) {
            same = sections[i].VirtualAddress == dll_layout::kSections[i].place &&
                   sections[i].Misc.VirtualSize == dll_layout::kSections[i].size;
        }
        if (!same) {
            ADD_FAILURE() << "the loaded zdl_pendant.dll is not the one its state's place was read "
                             "from: its sections differ";
            return nullptr;
        }
        constexpr std::uint32_t kAt = dll_layout::kModuleState + dll_layout::kDecoderInModule;
        static_assert(kAt % alignof(pendant::DecoderState) == 0 &&
                      kAt + sizeof(pendant::DecoderState) <= dll_layout::kImageSize);
        return reinterpret_cast<const pendant::DecoderState*>(base + kAt);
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

    // The steps from the configuration dialog on, played by the dialog tests' driver. A message
    // box the last close shows (a save refused) is closed once the steps are done, as natively
    // the headless platform answers it.
    static void Play(dialog_gui::User& user, const DialogScript& script) {
        const std::string title(dialog_steps::TemplateOf(ZDL_IDD_CONFIG)->title);
        const dialog_gui::Window config = user.WaitFor(title.c_str());
        ASSERT_TRUE(config.IsOpen()) << "the configuration dialog did not open";
        dialog_steps::PlayOnTheRealControls(user, config, script, ZDL_IDD_CONFIG,
                                            dialog_steps::AfterTheLastClose::kABoxMayShow);
    }

    std::unique_ptr<win32_test::ScratchDir> folder_;
    static std::unique_ptr<win32_test::MessageBoxAnswerer> MakeAnswerer() {
        return win32_test::HasDisplay() ? std::make_unique<win32_test::MessageBoxAnswerer>()
                                        : nullptr;
    }
    // The texts the answerer has seen since the last look, kept.
    void KeepBoxes() {
        if (answerer_ == nullptr) {
            return;
        }
        const auto& seen = answerer_->Seen();
        for (; boxesKept_ < seen.size(); ++boxesKept_) {
            boxes_.push_back(seen[boxesKept_].text);
        }
    }

    std::unique_ptr<win32_test::MessageBoxAnswerer> answerer_ = MakeAnswerer();
    std::size_t boxesKept_ = 0;
    std::vector<std::string> boxes_;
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
