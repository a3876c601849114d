// The one controller and the jog timer's life.
#include "plugin/lifecycle.h"

#include <memory>

#include "host/interface.h"
#include "pendant/decoder_state.h"
#include "plugin/module_state.h"

namespace plugin {
namespace {

// From the moment the jog timer stops until the lines next show 0, what is on them may have
// changed with nobody reading: a stick pushed meanwhile may be showing its deflection.
void LoseSightOfLines() noexcept {
    Module().decoder.linesUnseen = true;
}

void StopJogTimer() noexcept {
    TimerState& t = Module().timer;
    if (t.timerId != 0) {
        platform::KillThreadTimer(nullptr, t.timerId);
        LoseSightOfLines();
    }
    t.timerId = 0;
    t.ticked = false;
}

}  // namespace

pendant::PendantController* EnsureController() noexcept {
    std::unique_ptr<pendant::PendantController>& controller = Module().controller;
    if (!controller) {
        try {
            controller = std::make_unique<pendant::PendantController>();
        } catch (...) {
            controller.reset();
        }
    }
    platform::PublishPendantState(&Module().decoder);
    return controller.get();
}

void DestroyController() noexcept {
    StopJogTimer();
    Module().controller.reset();
}

pendant::PendantController* Controller() noexcept {
    return Module().controller.get();
}

void StopStickJogs() noexcept {
    pendant::StopStickJogs(Module().decoder);
}

void ResetTimerState() noexcept {
    StopJogTimer();
    Module().timer.updateSeen = false;
}

void UpdatePendant() noexcept {
    ModuleState& m = Module();
    if (!m.controller || !host::HasEngine()) {
        return;
    }
    TimerState& t = m.timer;
    t.updateSeen = true;
    if (t.timerId == 0) {
        // Kept at once, so that a second Update within the first period starts none.
        const platform::TimerId id = platform::StartThreadTimer(kJogPeriodMs, &JogTimerProc);
        if (id != 0) {
            t.timerId = id;
            t.ticked = false;
        }
    }
    // While a dialog of the plug-in holds the pendant, the dialog reads the lines itself.
    if (m.shell.hold != PendantHold::kNone) {
        return;
    }
    try {
        m.history.Note(pendant::PollPendant(*m.controller, m.decoder), &platform::ClockMs);
    } catch (...) {
        // A line that could not be built is not sent; the host never sees the failure.
    }
}

void ZDL_TIMER_CALL JogTimerProc(platform::WindowHandle window, unsigned /*message*/,
                                 platform::TimerId id, unsigned long timeMs) noexcept {
    ModuleState& m = Module();
    TimerState& t = m.timer;
    // A tick that comes later than the idle limit after the one before, with no Update between,
    // ends a time in which nothing read the lines: the thread dispatched nothing for that long.
    if (t.ticked && !t.updateSeen && timeMs - t.lastTickMs > kUnwatchedGapMs) {
        LoseSightOfLines();
    }
    t.ticked = true;
    t.lastTickMs = timeMs;
    if (t.idleTicks <= kIdleTickLimit) {
        ++t.idleTicks;
    }
    if (t.idleTicks > kIdleTickLimit && !t.updateSeen) {
        platform::KillThreadTimer(window, id);
        if (id == t.timerId) {
            t.timerId = 0;
        }
        t.ticked = false;
        // The host has stopped calling Update (a modal window, a long load): from now on nobody
        // reads the stick, so a jog it started must not run on.
        pendant::Outcome stop;
        stop.by = pendant::ReadBy::kTick;
        stop.why = pendant::Reason::kTimerStopped;
        stop.stopped = pendant::StopStickJogs(m.decoder);
        stop.did = stop.stopped != 0 ? pendant::Did::kStop : pendant::Did::kNothing;
        m.decoder.outcomes.tick = stop;
        m.history.Note(stop, &platform::ClockMs);
        LoseSightOfLines();
        return;
    }
    if (t.updateSeen) {
        t.updateSeen = false;
        t.idleTicks = 0;
    }
    // Behind the configuration dialog only a jog already running goes on to its end; behind the
    // pendant test nothing moves.
    const bool held = m.shell.hold == PendantHold::kTest ||
                      (m.shell.hold == PendantHold::kConfiguration && !m.decoder.stickMode);
    if (m.controller && host::HasEngine() && !held) {
        m.history.Note(pendant::JogTick(m.controller->settings, m.decoder), &platform::ClockMs);
    }
}

}  // namespace plugin
