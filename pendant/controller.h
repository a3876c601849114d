// The pendant controller: the settings (button map, the stick's axis assignment, the hardware
// connection) and the working storage of the macro actions; and the operations that read the
// pendant and act for it on the machine through the host. Each operation is a function over the
// settings (or the whole controller) and the pendant's run-time state, which the plug-in's module
// state owns: nothing here keeps state of its own.
#pragma once

#include <array>
#include <cstdint>
#include <sstream>

#include "host/interface.h"
#include "pendant/code_space.h"
#include "pendant/decoder_state.h"
#include "pendant/outcome.h"
#include "pendant/pendant_settings.h"
#include "platform/platform.h"

namespace pendant {

// What AxisOfCode gives for a code that selects no axis, and the jog loop's axis when the last
// selection left none: no axis of the machine.
inline constexpr std::int32_t kNoAxis = 100;
static_assert(!host::IsMachineAxis(kNoAxis));
// What DirectionOfCode gives for a code that selects no direction.
inline constexpr std::int32_t kNoDirection = 100;
// Host button codes the pendant sends itself.
inline constexpr std::int32_t kHostRun = 1000;
inline constexpr std::int32_t kHostReset = 1021;

class PendantController {
  public:
    // Starts with the factory settings.
    PendantController();
    ~PendantController();
    PendantController(const PendantController&) = delete;
    PendantController& operator=(const PendantController&) = delete;

    // What the user configured and the host's profile keeps; the shell loads, edits and stores
    // it as one value.
    Settings settings;
    // The load position (X, Y, Z) that Load Material read last.
    std::array<double, 3> loadPosition;
    // Where the macro actions build their G-code lines.
    std::stringstream lineBuffer;
};

// New settings take effect: the next Update routes the input lines for their connection.
void ApplySettings(PendantController& c, DecoderState& d, const Settings& settings);

// For a stick code 32 to 55, the axis its slot drives; kNoAxis for any other code and for a
// slot whose axis setting lies outside 0 to 5.
std::int32_t AxisOfCode(const Settings& settings, std::uint16_t code);
// For a stick code 32 to 55, the jog direction (0 positive, 1 negative): the even code of a
// slot's pair moves forward unless the slot is reversed. kNoDirection for any other code.
std::int32_t DirectionOfCode(const Settings& settings, std::uint16_t code);

// The clock (platform::ClockMs) read at most once in a host call, by whichever asks first: the
// decoder's look at the jog timer's watch of the lines, the history's time of an event it keeps.
class ClockOnce {
  public:
    std::uint64_t operator()() noexcept {
        if (!read_) {
            nowMs_ = platform::ClockMs();
            read_ = true;
        }
        return nowMs_;
    }

  private:
    std::uint64_t nowMs_ = 0;
    bool read_ = false;
};

// The host's Update, given the code just read off the lines (host::ReadPendantCode): acts on each
// new code once; says what it read and did, or why it did nothing. Inline (below): it runs at
// every Update that is not a quiet one (decoder::UnchangedSinceQuiet).
const Outcome& PollPendant(PendantController& c, DecoderState& d, std::uint16_t code,
                           ClockOnce& clock);
// Routes the host's six pendant input entries to the ports and pins of the connection.
void SetupInputLines(const Settings& settings);
// One 20 ms sample of the lines by the jog timer, given the code just read off them: the jog
// loop's while it owns the pendant; otherwise a watch for the stick being pushed. A stop owed is
// sent first, once the engine is idle.
const Outcome& JogTick(const Settings& settings, DecoderState& d, std::uint16_t code);
// The plug-in stops watching the stick (the jog timer stops, new records, StopPlug): a jog the
// stick started would run on with nobody left to see the stick released, so in stick mode, or with
// a stop owed, every axis is asked to stop, whatever the engine is doing. Gives the axes asked.
std::uint8_t StopStickJogs(DecoderState& d);
// The stop a release of the stick while the engine was busy owes, sent once the engine is idle,
// by every tick, whether or not it samples the lines (behind the configuration dialog it does
// not). Gives the axes asked to stop.
std::uint8_t SendOwedStop(DecoderState& d);
// One step of the host's step increment on the axis of a step code 48 to 55, as an Update's
// outcome.
Outcome StepMove(const Settings& settings, std::uint16_t code);

namespace decoder {
// Past this count the repeat counter restarts at a value that still lets a code repeat.
inline constexpr std::int32_t kRepeatCountLimit = 255;
inline constexpr std::int32_t kRepeatCountRestart = 6;
// A code equal to the last one is taken up again only once the counter has reached this.
inline constexpr std::int32_t kRepeatThreshold = 4;

// Notes, for a code just read off the lines, whether the stick is off centre: a selection pushes
// it, 0 centres it; 0 also ends a time in which the lines went unseen. Every read of the lines that
// decodes is followed so (ReadLines below, PollPendant, the jog timer's own read; a quiet Update's
// read would change nothing), and a caller acts on the code only while linesUnseen is clear.
inline void FollowLines(DecoderState& d, std::uint16_t code) {
    if (code == codes::kNone) {
        d.stickPushed = false;
        d.linesUnseen = false;
    } else if (codes::IsSelection(code)) {
        d.stickPushed = true;
    }
}
// Reads the six lines as one code, and follows it.
inline std::uint16_t ReadLines(DecoderState& d) {
    const std::uint16_t code = host::ReadPendantCode();
    FollowLines(d, code);
    return code;
}

// A held button acts once: the same code as last time is not taken up again until the lines
// change or the count has reached its threshold.
inline bool Repeats(const DecoderState& d, std::uint16_t code) {
    return code == d.lastCode && d.repeatCount < kRepeatThreshold;
}

// Whether an Update that reads code would do nothing but what the latest one did, a quiet one:
// the same code, with the decoder's reading fields as that one left them. (The shell checks what
// is its own: the controller, the records, the timer, a dialog's hold; and the history.)
inline bool UnchangedSinceQuiet(const DecoderState& d, std::uint16_t code) {
    return code == d.quiet.code && ReadingOf(d) == d.quiet.state;
}

// Most ticks find the stick held still: in stick mode, no stop owed, the lines seen, the code as
// at the tick before (0 and the reset are never "held": they end stick mode).
inline bool StickHeldStill(const DecoderState& d, std::uint16_t code) {
    return d.stickMode && !d.stopOwed && !d.linesUnseen && code == d.currentCode &&
           code != codes::kNone && code != codes::kReset;
}
// Such a tick's whole work: the code followed, and nothing changed.
inline const Outcome& HoldStill(DecoderState& d, std::uint16_t code) {
    FollowLines(d, code);
    Put(d.outcomes.tick, ReadBy::kTick, code, Reason::kSameCode);
    return d.outcomes.tick;
}

// Takes up a code that is not a repeat, by the code space: a keypad button, a flag, a step, Run
// or Reset acts, a selection hands the pendant to the jog loop. While the stick is off centre
// only a selection or the reset code is taken up (decoder.cpp).
// The outcome is written into o.
void TakeUp(PendantController& c, DecoderState& d, std::uint16_t code, Outcome& o,
            ClockOnce& clock);
// The same for a selection code, which needs nothing of the controller: the jog timer's take-up
// of a push that no Update saw.
void TakeUpSelection(DecoderState& d, std::uint16_t code);
// What a code on the lines stands for with these settings, doing nothing (for the pendant test):
// the outcome a take-up of it would have, by the same code space; a code 1 to 31 while the stick
// is off centre is its deflection (value). Repeats and pauses are not weighed: it is the code's
// meaning, not what the next Update would do.
Outcome MeaningOf(const Settings& settings, const DecoderState& d, std::uint16_t code);
}  // namespace decoder

// The outcome is kept in the decoder's state, where it is written in place.
inline const Outcome& PollPendant(PendantController& c, DecoderState& d, std::uint16_t code,
                                  ClockOnce& clock) {
    using namespace decoder;
    Outcome& o = d.outcomes.update;
    d.quiet.code = QuietUpdate::kNoCode;
    if (d.repeatCount > kRepeatCountLimit) {
        d.repeatCount = kRepeatCountRestart;
    }
    // Route the lines first; the code on them means nothing until the host samples them.
    if (!d.inputSetupDone) {
        SetupInputLines(c.settings);
        ++d.repeatCount;
        d.inputSetupDone = true;
        Put(o, ReadBy::kUpdate, 0, Reason::kActed);
        o.did = Did::kRoutedLines;
        return o;
    }
    // The jog loop owns the pendant until the stick is released or reset; the lines are read
    // only to follow the stick.
    FollowLines(d, code);
    if (d.stickMode) {
        ++d.repeatCount;
        Put(o, ReadBy::kUpdate, code, Reason::kStickOwned);
        return o;
    }
    // After the lines went unseen a code other than 0 may be a deflection: it is not acted on.
    if (d.linesUnseen) {
        Put(o, ReadBy::kUpdate, code, Reason::kHeldAfterPause);
        return o;
    }
    d.currentCode = code;
    if (Repeats(d, code)) {
        Put(o, ReadBy::kUpdate, code,
            code == codes::kNone ? Reason::kNothingPressed : Reason::kHeld);
        // Until the code or the state changes, every Update finds the same.
        d.quiet.state = ReadingOf(d);
        d.quiet.code = code;
        return o;
    }
    TakeUp(c, d, code, o, clock);
    return o;
}

}  // namespace pendant
