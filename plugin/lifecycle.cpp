// The one controller and the jog timer's life.
#include "plugin/lifecycle.h"

#include <cstdint>
#include <functional>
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

// The jog timer reads the lines (at its start, and at each tick): they count as watched until
// its idle limit from nowMs.
void WatchLinesFrom(std::uint64_t nowMs) noexcept {
    Module().decoder.linesWatchedUntilMs = nowMs + kUnwatchedGapMs;
}

void StopJogTimer() noexcept {
    TimerState& t = Module().timer;
    if (t.timerId != 0) {
        platform::KillThreadTimer(nullptr, t.timerId);
        LoseSightOfLines();
    }
    t.timerId = 0;
    Module().decoder.linesWatchedUntilMs = 0;
}

// A tick's outcome that is a stop and nothing else: the axes asked to stop (none: nothing done).
void NoteTickStop(ModuleState& m, pendant::Reason why, std::uint8_t stopped,
                  std::uint64_t nowMs) noexcept {
    pendant::Outcome stop;
    stop.by = pendant::ReadBy::kTick;
    stop.why = why;
    stop.stopped = stopped;
    stop.did = stopped != 0 ? pendant::Did::kStop : pendant::Did::kNothing;
    m.decoder.outcomes.tick = stop;
    m.history.Note(nowMs, stop);
}

// The tick's outcome when the plug-in loses sight of the stick (why: the timer stopped itself, or
// the thread dispatched nothing for longer than the idle limit): every axis a jog of the stick may
// be driving is asked to stop (or nothing, outside stick mode with no stop owed).
void NoteStickStop(ModuleState& m, pendant::Reason why, std::uint64_t nowMs) noexcept {
    NoteTickStop(m, why, pendant::StopStickJogs(m.decoder), nowMs);
}

// A tick that comes later than the idle limit after the one before (or the timer's start) ends a
// time in which the thread dispatched nothing for that long: an Update since the tick before may
// have come before that time, so the lines count as unseen all the same.
[[gnu::noinline]] void LoseSightAfterAGap(ModuleState& m, std::uint64_t nowMs) noexcept {
    LoseSightOfLines();
    // The stick may have been let go or moved meanwhile, and its jog would run on at the
    // velocity of before: as when the timer stops itself, every axis it jogs is asked to stop
    // (stick mode stays; a held stick starts no jog until it is centred).
    if (m.decoder.stickMode) {
        NoteStickStop(m, pendant::Reason::kHeldAfterPause, nowMs);
    }
}

// What each tick does first: the clock read (once a tick), a gap since the tick before found,
// and the lines watched from now on. Gives the time read.
inline std::uint64_t WatchTheLines(ModuleState& m) noexcept {
    // Not the time the callback is given: that is the time its message was made, which a loop
    // that dispatches it late, or a system that passes no time, would make look shorter than the
    // pause it ends.
    const std::uint64_t nowMs = platform::ClockMs();
    if (m.decoder.LinesWentUnwatched(nowMs)) {
        LoseSightAfterAGap(m, nowMs);
    }
    WatchLinesFrom(nowMs);
    return nowMs;
}

// The 21st tick without an Update: the timer stops itself.
[[gnu::noinline]] void StopForWantOfUpdates(ModuleState& m, platform::WindowHandle window,
                                            platform::TimerId id) noexcept {
    const std::uint64_t nowMs = WatchTheLines(m);
    TimerState& t = m.timer;
    platform::KillThreadTimer(window, id);
    if (id == t.timerId) {
        t.timerId = 0;
    }
    m.decoder.linesWatchedUntilMs = 0;
    // The host has stopped calling Update (a modal window, a long load): from now on nobody reads
    // the stick, so a jog it started must not run on.
    NoteStickStop(m, pendant::Reason::kTimerStopped, nowMs);
    LoseSightOfLines();
}

// A tick that is not the stick held still: the jog loop's full sample, and the history's note of
// it at the tick's time.
[[gnu::noinline]] void TickAndNote(ModuleState& m, std::uint16_t code,
                                   std::uint64_t nowMs) noexcept {
    m.history.Note(nowMs, pendant::JogTick(m.controller->settings, m.decoder, code));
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

namespace {

// The jog timer started by an Update, when none runs.
void StartJogTimer(TimerState& t) noexcept {
    // Kept at once, so that a second Update within the first period starts none.
    const platform::TimerId id = platform::StartThreadTimer(kJogPeriodMs, &JogTimerProc);
    if (id != 0) {
        t.timerId = id;
        WatchLinesFrom(platform::ClockMs());
    }
}

// An Update that is not a quiet one: the decoder's full reading of the code, and the history's
// note of it.
[[gnu::noinline]] void PollAndNote(ModuleState& m, std::uint16_t code) noexcept {
    try {
        pendant::ClockOnce clock;
        m.history.Note(pendant::PollPendant(*m.controller, m.decoder, code, clock),
                       std::ref(clock));
    } catch (...) {
        // A line that could not be built is not sent; the host never sees the failure.
    }
}

// The pendant's part of an Update, once the jog timer runs.
inline void ReadPendant(ModuleState& m) noexcept {
    // While a dialog of the plug-in holds the pendant, the dialog reads the lines itself.
    if (m.shell.hold != PendantHold::kNone) {
        return;
    }
    const std::uint16_t code = host::ReadPendantCode();
    // Most Updates find a button still held, or the pendant still idle, as the one before did:
    // nothing to do but count them. The history counts the same as its note would.
    if (pendant::decoder::UnchangedSinceQuiet(m.decoder, code) &&
        m.history.CountRepeat(pendant::ReadBy::kUpdate, code)) {
        return;
    }
    PollAndNote(m, code);
}

// An Update that finds no jog timer running (the first, or the first since the timer stopped).
[[gnu::noinline]] void StartTimerAndReadPendant(ModuleState& m) noexcept {
    StartJogTimer(m.timer);
    ReadPendant(m);
}

}  // namespace

void UpdatePendant() noexcept {
    ModuleState& m = Module();
    if (!m.controller || !host::HasEngine()) {
        return;
    }
    m.timer.updateSeen = true;
    if (m.timer.timerId == 0) {
        StartTimerAndReadPendant(m);
        return;
    }
    ReadPendant(m);
}

void ZDL_TIMER_CALL JogTimerProc(platform::WindowHandle window, unsigned /*message*/,
                                 platform::TimerId id, unsigned long /*timeMs*/) noexcept {
    ModuleState& m = Module();
    TimerState& t = m.timer;
    // The count of ticks without an Update comes first here, though the lines' watch comes first
    // in what a tick does (WatchTheLines): the count changes nothing that the watch reads.
    if (t.updateSeen) {
        t.updateSeen = false;
        t.idleTicks = 0;
    } else {
        if (t.idleTicks <= kIdleTickLimit) {
            ++t.idleTicks;
        }
        if (t.idleTicks > kIdleTickLimit) {
            StopForWantOfUpdates(m, window, id);
            return;
        }
    }
    const std::uint64_t nowMs = WatchTheLines(m);
    // Behind the configuration dialog only a jog already running goes on to its end; behind the
    // pendant test nothing moves. A stop the stick's release owes is sent behind either, once the
    // engine is idle: the stick was let go, and the jog must not run on until the dialog closes.
    if (m.shell.hold != PendantHold::kNone &&
        (m.shell.hold == PendantHold::kTest || !m.decoder.stickMode)) {
        if (m.decoder.stopOwed && host::HasEngine()) {
            if (const std::uint8_t stopped = pendant::SendOwedStop(m.decoder); stopped != 0) {
                NoteTickStop(m, pendant::Reason::kActed, stopped, nowMs);
            }
        }
        return;
    }
    if (!m.controller || !host::HasEngine()) {
        return;
    }
    const std::uint16_t code = host::ReadPendantCode();
    // Most ticks in stick mode find the stick held still: nothing to do but follow it and count.
    if (pendant::decoder::StickHeldStill(m.decoder, code) &&
        m.history.CountRepeat(pendant::ReadBy::kTick, code)) {
        pendant::decoder::HoldStill(m.decoder, code);
        return;
    }
    TickAndNote(m, code, nowMs);
}

}  // namespace plugin
