// The pendant's run-time state: what the decoder and the jog loop remember between host calls and
// timer ticks. Part of the plug-in's module state (plugin/module_state.h): all zero when the
// library is loaded, and the fields keep their values across StopPlug and a new InitControl.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pendant/outcome.h"

namespace pendant {

// The part of the decoder's state that decides what an Update makes of the code on the lines
// (the fields from currentCode to linesUnseen below, which lie together at its start), as two
// words, so that an Update can tell in two compares whether it is as an earlier Update left it.
struct ReadingWords {
    std::uint64_t codes = 0;  // currentCode, lastCode, repeatCount
    std::uint64_t flags = 0;  // inputSetupDone, stickMode, slowStick, stickPushed, linesUnseen
    bool operator==(const ReadingWords&) const = default;
};

// What the latest Update that found nothing to do (a button still held, the pendant idle: the
// repeat rule's "same code") left behind: the code it read and the decoder's state after it.
// While both are unchanged, the next such Update would do exactly what it did, down to its
// outcome: nothing. Every other Update clears it.
struct QuietUpdate {
    // No code: the latest Update was not a quiet one.
    static constexpr std::uint16_t kNoCode = 0xFFFF;
    ReadingWords state;
    std::uint16_t code = kNoCode;
};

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
    // The lines showed a stick selection at an Update or a jog tick, and have not shown 0 at one
    // since: the stick is off centre, so a code 1 to 31 on them is its deflection, never a keypad
    // button.
    bool stickPushed = false;
    // The lines may have changed while nothing read them: the jog timer stopped (by itself, for
    // want of Update calls, or at InitControl or StopPlug), or it ticked again, or an Update took
    // up a new code, only after longer than its idle limit since its last tick (see
    // linesWatchedUntilMs). A stick pushed meanwhile may be showing its deflection, which cannot
    // be told from a keypad code, so no code but 0 is acted on until the lines have shown 0.
    bool linesUnseen = false;
    // While the jog timer runs: the time (platform::ClockMs) after which its lines count as
    // unwatched, its latest tick (or its start) plus its idle limit; 0 while no timer runs, when
    // linesUnseen covers the time. A tick after it, or a new code that would act read by an
    // Update after it, comes off lines that nobody may have read for that long (the host's thread
    // dispatched nothing: no tick, and maybe no Update): the lines count as unseen.
    std::uint64_t linesWatchedUntilMs = 0;
    // Whether, at nowMs by the same clock, the running jog timer's watch of the lines has lapsed.
    bool LinesWentUnwatched(std::uint64_t nowMs) const {
        return linesWatchedUntilMs != 0 && nowMs > linesWatchedUntilMs;
    }
    // The stick was released while the engine was busy: the stop the release asks for is owed,
    // and sent at the first jog tick that finds the engine idle (or at the pendant's reset, or
    // when the plug-in stops watching the stick).
    bool stopOwed = false;
    // A stick selection has acted since stick mode began, and none since was kept from acting by
    // the busy engine: the deflections drive jogAxis. Until then a deflection drives nothing,
    // neither the axis of an earlier stick session nor the one the operator just moved away from.
    bool axisChosen = false;
    // The axis of the latest stick selection, which deflections drive (100: no axis).
    std::int32_t jogAxis = 0;
    // The axis of the selection before; it keeps jogging at the next selection.
    std::uint16_t prevJogAxis = 0;
    // What the latest Update and the latest jog tick read and did, as the plug-in keeps them for
    // the pendant test, the diagnostics and our own hosts.
    Outcomes outcomes;
    // The latest Update, when it was a quiet one (see QuietUpdate).
    QuietUpdate quiet;
};

// The reading fields' words. The three bytes after linesUnseen are padding: they can only make
// two equal states look different, and the Update then takes its full path.
inline ReadingWords ReadingOf(const DecoderState& d) {
    static_assert(
        offsetof(DecoderState, currentCode) == 0 && offsetof(DecoderState, repeatCount) == 4 &&
        offsetof(DecoderState, inputSetupDone) == 8 && offsetof(DecoderState, linesUnseen) == 12 &&
        offsetof(DecoderState, linesWatchedUntilMs) == 16);
    ReadingWords w;
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(&d);
    std::memcpy(&w.codes, bytes, sizeof w.codes);
    std::memcpy(&w.flags, bytes + sizeof w.codes, sizeof w.flags);
    return w;
}

}  // namespace pendant
