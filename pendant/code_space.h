// The pendant's code space: what each 6-bit code on the six input lines stands for, named once
// for the decoder, the jog loop, the macro actions and every host of our own.
//
//   0         nothing pressed, stick centred
//   1 to 31   a keypad button: the button-map entry of the same number (lower page 0 to 15,
//             upper page 16 to 31); in stick mode the same codes are the stick's deflection
//   12, 28    the Spindle button of either page: clears the pendant flag
//   32 to 39  the stick pushed (a slot and a direction): its selection
//   40 to 47  the stick pushed at slow speed
//             from a selection until the lines show 0 again, codes 1 to 31 are its deflection
//   48 to 55  one step of a stick slot
//   61        sets the pendant flag
//   62        the host's Run button
//   63        the host's Reset button; in stick mode the pendant's reset
#pragma once

#include <cstdint>

namespace pendant::codes {

using Code = std::uint16_t;

inline constexpr Code kNone = 0;
inline constexpr Code kHighest = 63;

// The keypad: sixteen buttons a page, two pages.
inline constexpr Code kFirstKey = 1;
inline constexpr Code kLastKey = 31;
inline constexpr int kPageSize = 16;
inline constexpr int kEntryCount = 2 * kPageSize;
inline constexpr Code kSpindleLower = 12;
inline constexpr Code kSpindleUpper = kSpindleLower + kPageSize;

// The stick's deflection in stick mode: 31 is full deflection.
inline constexpr Code kFirstDeflection = 1;
inline constexpr Code kFullDeflection = 31;

// The stick's three blocks of eight codes. Within a block, each pair of codes belongs to one
// stick slot (1 to 4): the even code forward, the odd one back.
struct Block {
    Code first;
    Code last;
    constexpr bool Holds(Code code) const { return code >= first && code <= last; }
    // The code of slot 1 to 4, forward or back, in this block.
    constexpr Code Of(int slot, bool back) const {
        return static_cast<Code>(first + 2 * (slot - 1) + (back ? 1 : 0));
    }
};
inline constexpr int kSlotCount = 4;
inline constexpr Block kJog{32, 39};
inline constexpr Block kSlowJog{40, 47};
inline constexpr Block kStep{48, 55};

// A stick selection: the stick pushed on a slot and direction, at either speed.
constexpr bool IsSelection(Code code) {
    return kJog.Holds(code) || kSlowJog.Holds(code);
}
// Any code of the three stick blocks.
constexpr bool IsStickCode(Code code) {
    return code >= kJog.first && code <= kStep.last;
}
// The stick slot (1 to 4) of a stick code.
constexpr int SlotOf(Code code) {
    return (code - kJog.first) % (2 * kSlotCount) / 2 + 1;
}
// Whether a stick code pushes its slot back.
constexpr bool IsBack(Code code) {
    return (code - kJog.first) % 2 != 0;
}

inline constexpr Code kFlagOn = 61;
inline constexpr Code kRun = 62;
inline constexpr Code kReset = 63;

static_assert(kSlowJog.first == kJog.last + 1 && kStep.first == kSlowJog.last + 1);
static_assert(kJog.Of(kSlotCount, true) == kJog.last && kStep.Of(1, false) == kStep.first);
static_assert(SlotOf(kSlowJog.Of(3, true)) == 3 && IsBack(kStep.Of(2, true)));

}  // namespace pendant::codes
