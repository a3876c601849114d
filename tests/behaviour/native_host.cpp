// The behaviour tests' host on the native plug-in library and the simulated platform: the jog
// timer ticks when the test moves the virtual clock on, posted messages wait in the simulated
// queue, and the dialogs run headless, the user's steps played by the dialog tests' driver.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/dialog_kit/sim/sim_dialogs.h"
#include "platform/sim/sim_control.h"
#include "tests/behaviour/host.h"
#include "tests/behaviour/write_trap.h"
#include "tests/dialogs/headless_steps.h"
#include "tests/support/files.h"
#include "tests/support/guarded_record.h"

namespace behaviour {
namespace {

constexpr unsigned kJogPeriodMs = 20;
// Fits in 32 bits, so the narrowing of the window in TakeKeys loses nothing and the result
// compares equal to this value.
constexpr std::uint32_t kMainWindow = 0x00C0FFEE;

// Global because a signal handler is passed no pointer of ours; only one trace can run at a time.
WriteTrap g_trap;
// The x86 trap flag, bit 8 of EFLAGS: with it set the processor raises SIGTRAP after one
// instruction.
constexpr unsigned long kTrapFlag = 0x100;

// A store to a protected page faults before it takes effect. The handler notes the address, opens
// the page and arms single stepping; on return the same instruction runs again and succeeds, and
// OnStep then closes the page.
void OnWriteFault(int signal, siginfo_t* info, void* context) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (!g_trap.Holds(at)) {
        // Not the trap's: the fault it is, with the default action.
        ::signal(signal, SIG_DFL);
        // Returning repeats the faulting instruction, which now ends the process through the
        // default action.
        return;
    }
    mprotect(reinterpret_cast<void*>(g_trap.Note(at)), g_trap.page, PROT_READ | PROT_WRITE);
#if defined(__x86_64__)
    // Changed in the saved context, not in the live register, so stepping begins only when the
    // interrupted code resumes.
    static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EFL] |= kTrapFlag;
#else
    (void)context;
#endif
}

// Runs just after the stepped store. Closing the pages again makes the next store fault too, even
// one to the same page.
void OnStep(int /*signal*/, siginfo_t* /*info*/, void* context) {
    for (std::uintptr_t& page : g_trap.open) {
        if (page != 0) {
            mprotect(reinterpret_cast<void*>(page), g_trap.page, PROT_READ);
            page = 0;
        }
    }
#if defined(__x86_64__)
    // Left set, the flag would raise SIGTRAP after every following instruction.
    static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EFL] &= ~kTrapFlag;
#else
    (void)context;
#endif
}

// A record whose pages the plug-in may not write are mapped read-only.
class GuardedMemory final : public HostMemory {
  public:
    GuardedMemory(std::size_t size, std::size_t writableOffset, std::size_t writableWidth)
        : record_(size, writableOffset, writableWidth) {}
    std::uint8_t* data() override { return record_.data(); }
    const std::uint8_t* data() const override { return record_.data(); }
    std::size_t size() const override { return record_.size(); }
    // The host's own stores come this way, as a plain write through data() could hit a read-only
    // page.
    void HostWrite(std::size_t offset, const void* from, std::size_t n) override {
        record_.HostWrite(offset, from, n);
    }

  private:
    testsupport::GuardedRecord record_;
};

std::unique_ptr<HostMemory> MakeGuardedMemory(std::size_t size, std::size_t writableOffset,
                                              std::size_t writableWidth) {
    return std::make_unique<GuardedMemory>(size, writableOffset, writableWidth);
}

class NativeHost final : public Host {
  public:
    // The base is built before folder_, so the profile path is taken from the folder before it is
    // moved from.
    explicit NativeHost(std::unique_ptr<testsupport::ScratchDir> folder)
        : Host(ZDL_PLUGIN_PATH, folder->File("profile.xml"), kMainWindow, MakeGuardedMemory),
          folder_(std::move(folder)) {
        sim::Reset();
    }
    // Called here and not left to the base destructor, where virtual calls such as AfterUnload
    // would no longer reach this class.
    ~NativeHost() override { Shutdown(); }

    const char* Name() const override { return "native library on the virtual clock"; }

    // The headless dialogs call the driver for each dialog as it opens; the steps of a dialog
    // opened by a click run inside that click.
    void Config(const DialogScript& script) override {
        dialog_steps::HeadlessSteps user(script);
        sim::SetDialogDriver([&user](sim::OpenDialog& d) { user.Play(d); });
        Library().config();
        sim::SetDialogDriver({});
        user.ExpectAllPlayed();
    }

    // Exactly one period of the virtual clock: a running 20 ms timer fires exactly once.
    bool Tick() override {
        // Read before the clock moves, since the tick itself may stop the timer: that last tick
        // still counts as one.
        const bool running = sim::RunningTimerCount() > 0;
        sim::AdvanceClock(kJogPeriodMs);
        return running;
    }

    void Stall(unsigned ms) override { sim::StallThread(ms); }

    bool JogTimerStillRuns() override { return sim::RunningTimerCount() > 0; }
    const pendant::DecoderState* PluginReading() const override {
        return static_cast<const pendant::DecoderState*>(sim::PublishedPendantState());
    }

    std::vector<std::string> TakeMessageBoxes() override { return sim::TakeMessageBoxes(); }

    std::vector<KeyPost> TakeKeys() override {
        std::vector<KeyPost> keys;
        for (const sim::PostedMessage& m : sim::TakePostedMessages()) {
            keys.push_back(
                KeyPost{static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(m.window)),
                        m.message, m.wParam, m.lParam});
        }
        return keys;
    }

  protected:
    // The virtual clock's timers go with the library that started them.
    void AfterUnload() override { sim::Reset(); }

    std::vector<std::size_t> TrapWrites(std::uint8_t* record, std::size_t size,
                                        const std::function<void()>& work) override {
#if !defined(__x86_64__)
        ADD_FAILURE() << "the write trap steps instructions on x86-64 only";
        return {};
#else
        g_trap.Set(record, size, static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)));
        struct sigaction fault {};
        fault.sa_sigaction = OnWriteFault;
        fault.sa_flags = SA_SIGINFO;
        sigemptyset(&fault.sa_mask);
        struct sigaction step = fault;
        step.sa_sigaction = OnStep;
        struct sigaction oldFault {};
        struct sigaction oldStep {};
        // Both handlers must stand before the pages turn read-only, as the very next store may
        // fault.
        sigaction(SIGSEGV, &fault, &oldFault);
        sigaction(SIGTRAP, &step, &oldStep);
        mprotect(reinterpret_cast<void*>(g_trap.begin), g_trap.Length(), PROT_READ);
        work();
        // The pages open before the old handlers return, so no later store reaches a handler that
        // does not know the trap.
        mprotect(reinterpret_cast<void*>(g_trap.begin), g_trap.Length(), PROT_READ | PROT_WRITE);
        sigaction(SIGSEGV, &oldFault, nullptr);
        sigaction(SIGTRAP, &oldStep, nullptr);
        EXPECT_FALSE(g_trap.overflow) << "more writes than the trap can note";
        return g_trap.Offsets();
#endif
    }

    std::string ReadFile(const std::string& path) const override {
        // A file that cannot be read gives the same empty text as an empty one.
        return testsupport::ReadFile(path).value_or("");
    }
    void WriteFile(const std::string& path, const std::string& text) const override {
        testsupport::WriteFile(path, text);
    }

  private:
    std::unique_ptr<testsupport::ScratchDir> folder_;
};

}  // namespace

// Gives null after a failure, so callers check the result before using it.
std::unique_ptr<Host> MakeHost() {
    auto folder = std::make_unique<testsupport::ScratchDir>();
    if (folder->path().empty()) {
        ADD_FAILURE() << "no scratch folder";
        return nullptr;
    }
    auto host = std::make_unique<NativeHost>(std::move(folder));
    if (!host->Load()) {
        // The host is destroyed here, so Shutdown also runs after a failed Load.
        return nullptr;
    }
    return host;
}

}  // namespace behaviour
