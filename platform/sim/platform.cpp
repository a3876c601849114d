// The simulated platform: thread timers on a virtual clock, a queue of posted messages and
// message boxes that are recorded and answered with OK.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/dialog_kit/sim/sim_dialogs.h"
#include "platform/platform.h"
#include "platform/sim/sim_control.h"

namespace {

struct SimTimer {
    unsigned periodMs;
    platform::TimerProc proc;
    std::uint64_t dueMs;
};

// The simulated machine's state: one instance, shared by every module that links this library.
struct SimState {
    std::uint64_t nowMs = 0;
    platform::TimerId nextId = 1;
    std::map<platform::TimerId, SimTimer> timers;
    std::vector<sim::PostedMessage> posted;
    std::vector<std::string> messageBoxes;
};

SimState& State() {
    static SimState state;
    return state;
}

}  // namespace

namespace platform {

TimerId StartThreadTimer(unsigned periodMs, TimerProc proc) {
    if (proc == nullptr) {
        return 0;
    }
    SimState& s = State();
    const unsigned period = std::max(periodMs, 1u);
    const TimerId id = s.nextId++;
    s.timers[id] = SimTimer{period, proc, s.nowMs + period};
    return id;
}

void KillThreadTimer(WindowHandle /*window*/, TimerId id) {
    State().timers.erase(id);
}

namespace {
// Kept apart from the rest of the simulated state: the plug-in publishes it once, at its
// controller's making, and a reset of the simulation does not move the plug-in's module.
const void* publishedPendantState = nullptr;
}  // namespace

void PublishPendantState(const void* state) noexcept {
    publishedPendantState = state;
}

void PostWindowMessage(WindowHandle window, unsigned message, std::uintptr_t wParam,
                       std::intptr_t lParam) {
    SimState& s = State();
    s.posted.push_back(sim::PostedMessage{window, message, wParam, lParam, s.nowMs});
}

void ShowMessageBox(const std::string& text) {
    State().messageBoxes.push_back(text);
}

std::uint64_t ClockMs() {
    return State().nowMs;
}

// The simulated platform is of the NT family.
bool IsNtFamily() {
    return true;
}

std::string ModulePathOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return info.dli_fname;
}

// The native builds compute doubles in SSE registers: nothing to set.
DoublePrecision::DoublePrecision() noexcept = default;
DoublePrecision::~DoublePrecision() = default;

}  // namespace platform

namespace sim {

void Reset() {
    State() = SimState{};
    ResetDialogs();
    ResetProfileFiles();
}

std::uint64_t Now() {
    return State().nowMs;
}

void AdvanceClock(std::uint64_t ms) {
    SimState& s = State();
    const std::uint64_t target = s.nowMs + ms;
    for (;;) {
        // The earliest due timer; ties go to the older timer, as ids grow.
        auto next = s.timers.end();
        for (auto it = s.timers.begin(); it != s.timers.end(); ++it) {
            if (it->second.dueMs <= target &&
                (next == s.timers.end() || it->second.dueMs < next->second.dueMs)) {
                next = it;
            }
        }
        if (next == s.timers.end()) {
            break;
        }
        const platform::TimerId id = next->first;
        const platform::TimerProc proc = next->second.proc;
        s.nowMs = next->second.dueMs;
        next->second.dueMs += next->second.periodMs;
        // The callback may kill this timer or start others; look them up afresh afterwards.
        proc(nullptr, platform::kWmTimer, id, static_cast<unsigned long>(s.nowMs));
    }
    s.nowMs = target;
}

void StallThread(std::uint64_t ms) {
    SimState& s = State();
    s.nowMs += ms;
    for (auto& [id, timer] : s.timers) {
        while (timer.dueMs <= s.nowMs) {
            timer.dueMs += timer.periodMs;
        }
    }
}

const void* PublishedPendantState() {
    return platform::publishedPendantState;
}

int RunningTimerCount() {
    return static_cast<int>(State().timers.size());
}

const std::vector<PostedMessage>& PostedMessages() {
    return State().posted;
}

std::vector<PostedMessage> TakePostedMessages() {
    std::vector<PostedMessage> out;
    out.swap(State().posted);
    return out;
}

const std::vector<std::string>& MessageBoxes() {
    return State().messageBoxes;
}

std::vector<std::string> TakeMessageBoxes() {
    std::vector<std::string> out;
    out.swap(State().messageBoxes);
    return out;
}

}  // namespace sim
