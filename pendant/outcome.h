// What the decoder and the jog loop made of one read of the pendant's lines: what was read, what
// was done, or why nothing was done. Each Update and each jog tick gives one, as a small value
// (no text, no allocation); the words for it are in pendant/outcome_words.h. The plug-in keeps the
// latest of each (plugin/module_state.h), for the pendant test, the diagnostics and our own hosts.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pendant {

// Which call read the lines.
enum class ReadBy : std::uint8_t {
    kNone,    // nothing has read them yet
    kUpdate,  // the host's Update
    kTick,    // the jog timer's tick
};

// What the plug-in did with the code.
enum class Did : std::uint8_t {
    kNothing,
    kRoutedLines,  // the input lines routed for the connection; no code read
    kHostButton,   // a keypad button's map value handed to the host's DoButton (value)
    kOwnFunction,  // a keypad button ran one of the plug-in's own functions (value)
    kFlag,         // the pendant flag byte written (value: 0 or 1)
    kStep,         // one step of a stick axis sent as a G-code line (slot, direction, axis)
    kRun,          // the host's Run button
    kReset,        // the host's Reset button; stopped: the axes asked to stop with it
    kStickMode,    // the stick handed to the jog loop (slow: at slow speed)
    kJogStart,     // a jog started (axis, direction); stopped: axes the two-axis rule stopped
    kVelocity,     // the jog velocity written (axis, value)
    kRelease,      // the stick released: stick mode ended, stopped: the axes asked to stop
    kStop,         // axes asked to stop (stopped): an owed stop, a reverse, the timer's stop
};

// Why the plug-in did what it did, or nothing.
enum class Reason : std::uint8_t {
    kActed,           // the code acted as the code space says (did says how)
    kNothingPressed,  // 0 on the lines: nothing to do
    kHeld,            // the same code as before: a press acts once
    kOffCentre,       // after a stick selection with no 0 since: the stick's deflection
    kHeldAfterPause,  // the first code after nothing read the lines: no code but 0 acts until 0
    kStickOwned,      // an Update in stick mode: the jog loop owns the pendant
    kWatching,        // a tick outside stick mode: the lines watched for the stick only
    kNotRouted,       // a tick: the lines are not routed yet
    kEngineBusy,      // the engine is busy: the code noted, nothing commanded
    kStopOwed,        // released while the engine is busy: the stop waits for it to be idle
    kMapNone,         // the button's map entry is 0, None
    kNoAxis,          // the stick slot drives no axis
    kNoSelection,     // a deflection before any selection chose its axis: it drives nothing
    kNoMeaning,       // a code that means nothing to the plug-in
    kNoNumber,        // a step whose position or increment is not a number: no line
    kOtherBlock,      // in stick mode: a selection of the other speed, or a step code
    kSameCode,        // a tick: the code has not changed
    kStopPending,     // the selected axis still has a stop request: not started
    kReverse,         // the selected axis jogs the other way: stopped, not reversed
    kTimerStopped,    // the jog timer stopped itself for want of Update calls
};

// One read of the lines and what came of it; two words of memory, stored whole.
struct alignas(8) Outcome {
    ReadBy by = ReadBy::kNone;
    Did did = Did::kNothing;
    Reason why = Reason::kActed;
    std::uint8_t code = 0;  // the code read (0 to 63)
    // The keypad's page (0 lower, 1 upper) of a key code; -1 for any other.
    std::int8_t page = -1;
    // A stick code's slot (1 to 4) and direction (0 positive, 1 negative); 0 and -1 otherwise.
    std::int8_t slot = 0;
    std::int8_t direction = -1;
    // The axis (0 to 5) started, whose velocity was written or a step moves; -1 for none.
    std::int8_t axis = -1;
    // Bit i: axis i was asked to stop by this read.
    std::uint8_t stopped = 0;
    bool slow = false;  // the stick at slow speed
    // The button's map value, or the velocity written.
    std::int32_t value = 0;
};

static_assert(sizeof(Outcome) == 16 && offsetof(Outcome, page) == 4 &&
              offsetof(Outcome, axis) == 7 && offsetof(Outcome, stopped) == 8 &&
              offsetof(Outcome, value) == 12 && std::endian::native == std::endian::little);

// Writes into o a read of code by the call given, with nothing done, for the reason given: as
// two whole words from the fields' places above, so that the paths of every Update and tick cost
// two plain stores.
inline void Put(Outcome& o, ReadBy by, std::uint16_t code, Reason why) {
    // page -1, slot 0, direction -1, axis -1; did nothing.
    constexpr std::uint64_t kUntouched = 0xFFFF00FF'00000000u;
    const std::uint64_t low = kUntouched | static_cast<std::uint64_t>(by) |
                              (static_cast<std::uint64_t>(why) << 16) |
                              (static_cast<std::uint64_t>(code & 0xFFu) << 24);
    const std::uint64_t high = 0;  // nothing stopped, not slow, value 0
    unsigned char* const bytes = reinterpret_cast<unsigned char*>(&o);
    std::memcpy(bytes, &low, sizeof low);
    std::memcpy(bytes + sizeof low, &high, sizeof high);
}

// The same as a value.
inline Outcome Read(ReadBy by, std::uint16_t code, Reason why) {
    Outcome o;
    Put(o, by, code, why);
    return o;
}

// Every axis: the stop of a release, a reset or the timer's stop.
inline constexpr std::uint8_t kAllAxes = 0x3F;

// The latest outcome of each kind of read, as the plug-in keeps them.
struct Outcomes {
    Outcome update;
    Outcome tick;
};

}  // namespace pendant
