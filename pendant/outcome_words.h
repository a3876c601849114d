// The words for the decoder's outcomes (pendant/outcome.h), in the operator's words: one table
// that every reader uses (the simulator's timeline, its JSON and its screen; the pendant test and
// the diagnostics file). No text is built here: a reader fills the marks in braces from the
// outcome and its own names:
//   {code}   "code 27 (Zero Z, upper page)": the code with its name, as the reader names codes
//   {key}    the button's profile key, BUTTON<code>
//   {axis}   the axis letter of the outcome's axis
//   {speed}  "normal" or "slow"; {first} and {last} the selection codes of that speed
//   {pause}  how the lines came to be unread ("the jog timer stopped for want of Update calls")
#pragma once

#include <array>
#include <cstddef>

#include "pendant/outcome.h"

namespace pendant {

struct ReasonWords {
    Reason reason;
    // The short key for tools (the timeline's "why"); nullptr for a reason that needs no
    // explanation (the code acted, nothing pressed, a tick that only watched).
    const char* keyword;
    // The sentence after "nothing done with {code}: ", for a read at an Update and at a tick;
    // nullptr where the reason does not arise there.
    const char* atUpdate;
    const char* atTick;
    // The sentence is the whole explanation, not one of "nothing done with {code}: ".
    bool whole = false;
};

inline constexpr ReasonWords kReasonWords[] = {
    {Reason::kActed, nullptr, nullptr, nullptr},
    {Reason::kNothingPressed, nullptr, nullptr, nullptr},
    {Reason::kHeld, "held",
     "the same code is still on the lines from before; a button acts once until the lines change",
     nullptr},
    {Reason::kOffCentre, "off-centre",
     "it came after the stick's selection without the stick centred in between, so the plug-in "
     "takes it for the stick's deflection, never for a keypad button; centre the stick, then press",
     nullptr},
    {Reason::kHeldAfterPause, "held-after-pause",
     "nothing read the lines while {pause}, so the code may be the stick's deflection and not a "
     "keypad button; the plug-in acts on no code but 0 until the lines have shown 0: let go, or "
     "centre the stick, then press",
     "the stick is held as it was when {pause}; the plug-in then asked every axis to stop and kept "
     "stick mode, and a held stick starts no jog: centre the stick and push it again"},
    {Reason::kStickOwned, nullptr, nullptr, nullptr},
    {Reason::kWatching, nullptr, nullptr, nullptr},
    {Reason::kNotRouted, "not-routed", nullptr,
     "the input lines are routed afresh at the next Update; until then the plug-in only follows "
     "the code"},
    {Reason::kEngineBusy, "engine-busy",
     "the engine is busy, and the plug-in sends a step only while it is idle; the step is dropped, "
     "not kept",
     "the engine is busy; the plug-in notes the code and changes no jog"},
    {Reason::kStopOwed, "engine-busy", nullptr,
     "no stop requests yet: the stick is centred while the engine is busy; the plug-in ends stick "
     "mode and asks every axis to stop as soon as the engine is idle",
     true},
    {Reason::kMapNone, "map-none", "its map entry {key} is 0, None", nullptr},
    {Reason::kNoAxis, "no-axis", "its stick slot drives no axis (AXIS setting)",
     "its stick slot drives no axis (AXIS setting)"},
    {Reason::kNoSelection, "no-selection", nullptr,
     "no stick selection has chosen an axis since stick mode began or since the busy engine kept "
     "one from acting; the deflection drives nothing until the stick is centred and pushed again"},
    {Reason::kNoMeaning, "no-meaning", "the code means nothing to the plug-in", nullptr},
    {Reason::kNoNumber, "no-number",
     "the axis position or the step increment is not a number, so no line is sent", nullptr},
    {Reason::kOtherBlock, "other-block", nullptr,
     "in stick mode at {speed} speed only codes {first} to {last} choose an axis; the plug-in "
     "ignores it"},
    {Reason::kSameCode, nullptr, nullptr, nullptr},
    {Reason::kStopPending, "stop-pending", nullptr,
     "{axis} still has a stop request that the host has not cleared, so the plug-in does not "
     "start it"},
    {Reason::kReverse, "reverse", nullptr,
     "the stick asks {axis} to go the other way while it jogs: the plug-in stops {axis} and does "
     "not reverse it; push again to jog back",
     true},
    {Reason::kTimerStopped, "timer-stopped", nullptr, nullptr},
};

// The words of a reason.
constexpr const ReasonWords& WordsOf(Reason reason) {
    return kReasonWords[static_cast<std::size_t>(reason)];
}

// What the plug-in did, in a few words, for a history of outcomes.
inline constexpr std::array<const char*, 13> kDidWords = {
    "nothing",       "input lines routed",
    "host button",   "own function",
    "pendant flag",  "step",
    "Run",           "Reset",
    "stick mode",    "jog started",
    "jog velocity",  "stick released",
    "stop requests",
};

constexpr const char* WordsOf(Did did) {
    return kDidWords[static_cast<std::size_t>(did)];
}

// Every reason has its row, in the enumeration's order.
constexpr bool ReasonWordsInOrder() {
    for (std::size_t i = 0; i < std::size(kReasonWords); ++i) {
        if (static_cast<std::size_t>(kReasonWords[i].reason) != i) {
            return false;
        }
    }
    return std::size(kReasonWords) == static_cast<std::size_t>(Reason::kTimerStopped) + 1;
}
static_assert(ReasonWordsInOrder(), "one row of kReasonWords a reason, in order");
static_assert(kDidWords.size() == static_cast<std::size_t>(Did::kStop) + 1);

}  // namespace pendant
