// The pendant's module-wide run-time state: what the decoder and the jog loop remember between
// host calls and timer ticks, and the jog timer's flags. All zero when the library is loaded; the
// decoder's fields keep their values across StopPlug and a new InitControl.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace pendant {

struct DecoderState {
    // The code most recently taken up; a step move takes it as its code.
    std::uint16_t currentCode = 0;
    // The code the repeat test compares with: a held button acts once.
    std::uint16_t lastCode = 0;
    // Counts Update calls for the repeat test.
    std::int32_t repeatCount = 0;
    // The input lines have been routed for the current connection.
    bool inputSetupDone = false;
    // The jog loop owns the pendant; the decoder reads no code.
    bool stickMode = false;
    // Stick mode was entered with a slow code (40 to 47).
    bool slowStick = false;
    // The axis of the latest stick selection, which deflections drive (100: no axis).
    std::int32_t jogAxis = 0;
    // The axis of the selection before; it keeps jogging at the next selection.
    std::uint16_t prevJogAxis = 0;
};

struct TimerState {
    // Set by every Update; cleared by the tick that sees it.
    bool updateSeen = false;
    // A jog timer runs; at most one ever does.
    bool timerRunning = false;
    // Ticks since the last one that saw an Update.
    std::int32_t idleTicks = 0;
    // The running jog timer, 0 when none runs.
    platform::TimerId timerId = 0;
};

extern DecoderState decoderState;
extern TimerState timerState;

}  // namespace pendant
