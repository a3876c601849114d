// The plug-in shell's ownership of the one pendant controller, and the jog timer that Update
// keeps alive.
#pragma once

#include <cstdint>

#include "pendant/controller.h"
#include "platform/platform.h"
#include "plugin/module_state.h"

namespace plugin {

// The jog timer's period.
inline constexpr unsigned kJogPeriodMs = 20;
// The timer stops itself on the tick after this many ticks without an Update.
inline constexpr std::int32_t kIdleTickLimit = 20;
// A tick, or an Update taking up a new code, that comes longer than this after the timer's last
// tick (or its start) finds lines nobody may have read for as long as the timer's own idle limit:
// they count as unseen, as after the timer stopped itself.
inline constexpr unsigned long kUnwatchedGapMs = (kIdleTickLimit + 1) * kJogPeriodMs;

// The controller, made with its factory settings if none exists; nullptr if it cannot be made.
pendant::PendantController* EnsureController() noexcept;

// Destroys the controller, if any, and stops the jog timer first, so that no tick reaches a
// destroyed controller or the host's records.
void DestroyController() noexcept;

// The controller, or nullptr.
pendant::PendantController* Controller() noexcept;

// The plug-in stops watching the stick (the jog timer stopped itself, new records, StopPlug): a jog
// the stick started would run on with nobody left to see the stick released, so in stick mode, or
// with a stop the stick's release still owes, every axis is asked to stop. Stick mode and the code
// last seen are kept; the timer's stop marks the lines unseen, so that nothing but 0 is acted on
// when the pendant is read again.
void StopStickJogs() noexcept;

// What InitControl does to the timer: forget any Update seen and any timer running. A timer that
// still runs is stopped, so that the next Update starts the only one.
void ResetTimerState() noexcept;

// The host's Update: note it for the jog timer, start the 20 ms timer if none runs, then read the
// pendant. Without a controller or an engine record it does nothing.
void UpdatePendant() noexcept;

// The jog timer's callback: keeps the timer alive while Update keeps coming, stops it on the
// 21st tick without one, and runs the stick's jog loop.
void ZDL_TIMER_CALL JogTimerProc(platform::WindowHandle window, unsigned message,
                                 platform::TimerId id, unsigned long timeMs) noexcept;

}  // namespace plugin
