// The one controller and the jog timer's life.
#include "plugin/lifecycle.h"

#include <memory>

#include "host/interface.h"
#include "pendant/decoder_state.h"

namespace plugin {
namespace {

std::unique_ptr<pendant::PendantController> controller;

void StopJogTimer() noexcept {
    TimerState& t = timerState;
    if (t.timerId != 0) {
        platform::KillThreadTimer(nullptr, t.timerId);
    }
    t.timerId = 0;
    t.timerRunning = false;
}

}  // namespace

TimerState timerState;

pendant::PendantController* EnsureController() noexcept {
    if (!controller) {
        try {
            controller = std::make_unique<pendant::PendantController>();
        } catch (...) {
            controller.reset();
        }
    }
    return controller.get();
}

void DestroyController() noexcept {
    StopJogTimer();
    controller.reset();
}

pendant::PendantController* Controller() noexcept {
    return controller.get();
}

void StopStickJogs() noexcept {
    if (pendant::decoderState.stickMode && host::HasEngine()) {
        host::StopAllJogs();
    }
}

void ResetTimerState() noexcept {
    StopJogTimer();
    timerState.updateSeen = false;
}

void UpdatePendant() noexcept {
    if (!controller || !host::HasEngine()) {
        return;
    }
    TimerState& t = timerState;
    t.updateSeen = true;
    if (!t.timerRunning) {
        // Marked running at once, so that a second Update within the first period starts none.
        const platform::TimerId id = platform::StartThreadTimer(kJogPeriodMs, &JogTimerProc);
        if (id != 0) {
            t.timerId = id;
            t.timerRunning = true;
        }
    }
    try {
        controller->PollPendant();
    } catch (...) {
        // A line that could not be built is not sent; the host never sees the failure.
    }
}

void ZDL_TIMER_CALL JogTimerProc(platform::WindowHandle window, unsigned /*message*/,
                                 platform::TimerId id, unsigned long /*timeMs*/) noexcept {
    TimerState& t = timerState;
    if (t.idleTicks <= kIdleTickLimit) {
        ++t.idleTicks;
    }
    if (t.idleTicks > kIdleTickLimit && !t.updateSeen) {
        platform::KillThreadTimer(window, id);
        if (id == t.timerId) {
            t.timerId = 0;
        }
        t.timerRunning = false;
        // The host has stopped calling Update (a modal window, a long load): from now on nobody
        // reads the stick, so a jog it started must not run on.
        StopStickJogs();
        return;
    }
    if (t.updateSeen) {
        t.updateSeen = false;
        t.idleTicks = 0;
        t.timerRunning = true;
    }
    if (controller && host::HasEngine()) {
        controller->JogTick();
    }
}

}  // namespace plugin
