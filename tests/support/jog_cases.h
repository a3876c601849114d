// The stick as the behaviour tables write it: the velocity of each deflection and the jog
// sequences, with the jog fields after each step.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/behaviour_values.h"

namespace behaviour {

// --- The stick's velocity -----------------------------------------------------------------------

// Deflection times full scale over 31, or over 124 at slow speed, cut towards zero to 32 bits.
struct VelocityCase {
    bool slow;
    unsigned deflection;
    std::int32_t fullScale;
    std::int32_t velocity;
};

inline constexpr std::int32_t kI32Max = std::numeric_limits<std::int32_t>::max();
inline constexpr std::int32_t kI32Min = std::numeric_limits<std::int32_t>::min();

inline constexpr VelocityCase kVelocityCases[] = {
    {false, 1, 1000, 32},           {false, 16, 1000, 516},
    {true, 16, 1000, 129},          {false, 31, 1000, 1000},
    {true, 31, 1000, 250},          {false, 16, -1000, -516},
    {true, 1, -1000, -8},           {false, 30, kI32Max, 2078209980},
    {false, 31, kI32Max, kI32Max},  {false, 31, kI32Min, kI32Min},
    {true, 31, kI32Max, 536870911}, {false, 5, 0, 0},
};

// --- The jog sequences
// ----------------------------------------------------------------------------

// One step of the host or the pendant in a jog sequence.
enum class Act {
    kUpdate,         // the code on the lines, then the host's Update
    kSample,         // the code on the lines, then one sample of the jog timer
    kEngineStops,    // the host's engine stops every axis it was asked to stop
    kBusy,           // the host's engine busy in one of its ways (value; 0 idle)
    kHostJogging,    // the host sets an axis's jogging flag (axis, value)
    kHostStop,       // the host sets an axis's stop request (axis, value)
    kHostFullScale,  // the host changes an axis's full-scale velocity (axis, value)
    kHostSecond,     // the host changes an axis's second table (axis, value)
};

struct JogStep {
    Act act;
    int value;  // the code, the busy way or the new value
    int axis;
    // The jog fields of every axis afterwards (see JogFields in the test), or nullptr when the
    // step leaves them to the next check.
    const char* jogs;
    Calls calls;
};

struct JogSequence {
    const char* name;
    const char* settings;  // the pendant's profile keys, e.g. "<AXIS1NEG>1</AXIS1NEG>"
    std::vector<JogStep> steps;
};

namespace jog {
inline JogStep U(unsigned code, const char* jogs = nullptr, Calls calls = {}) {
    return {Act::kUpdate, static_cast<int>(code), 0, jogs, std::move(calls)};
}
inline JogStep S(unsigned code, const char* jogs = nullptr, Calls calls = {}) {
    return {Act::kSample, static_cast<int>(code), 0, jogs, std::move(calls)};
}
inline JogStep EngineStops(const char* jogs = nullptr) {
    return {Act::kEngineStops, 0, 0, jogs, {}};
}
inline JogStep Busy(int way) {
    return {Act::kBusy, way, 0, nullptr, {}};
}
inline JogStep HostSets(Act act, int axis, int value, const char* jogs = nullptr) {
    return {act, value, axis, jogs, {}};
}
// Every axis asked to stop, beside what the axes named first show.
inline constexpr const char* kAllStop = "X: stop; Y: stop; Z: stop; A: stop; B: stop; C: stop";
}  // namespace jog

// The jog fields as the test writes them: each axis whose fields are not all zero, as
// "<axis>: [jog] [dir-] [stop] [v=<velocity>] [a=<value A>] [b=<value B>]", joined by "; ".
inline const std::vector<JogSequence>& JogSequences() {
    using namespace jog;
    static const std::vector<JogSequence> sequences = {
        {"selection starts the jog and deflection sets its velocity",
         "",
         {U(32, ""), S(32, "X: jog a=1000 b=11"), S(16, "X: jog v=516 a=1000 b=11"),
          S(1, "X: jog v=32 a=1000 b=11"), S(31, "X: jog v=1000 a=1000 b=11"),
          S(0, "X: jog v=1000 a=1000 b=11"),
          S(0,
            "X: jog stop v=1000 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; "
            "C: stop"),
          EngineStops("X: v=1000 a=1000 b=11"), U(5, nullptr, {"DoButton 1022"})}},
        {"slow stick runs at a quarter of the speed",
         "",
         {U(40, ""), S(40, "X: jog a=1000 b=11"), S(16, "X: jog v=129 a=1000 b=11"),
          S(31, "X: jog v=250 a=1000 b=11")}},
        {"a reversed slot jogs negative",
         "<AXIS1NEG>1</AXIS1NEG>",
         {U(32), S(32, "X: jog dir- a=1000 b=11"), S(33, "X: jog dir- stop a=1000 b=11")}},
        {"slots drive their assigned axes",
         "<AXIS1>5</AXIS1><AXIS2>4</AXIS2><AXIS3>3</AXIS3><AXIS4>2</AXIS4>",
         {U(38), S(38, "Z: jog a=3000 b=33"), S(0),
          S(35, "Z: jog a=3000 b=33; B: jog dir- a=5000 b=55"),
          S(16, "Z: jog a=3000 b=33; B: jog dir- v=2580 a=5000 b=55")}},
        {"at most the selected axis and the one before keep jogging",
         "",
         {U(32), S(32), S(16, "X: jog v=516 a=1000 b=11"), S(0, "X: jog v=516 a=1000 b=11"),
          S(34, "X: jog v=516 a=1000 b=11; Y: jog a=2000 b=22"),
          S(8, "X: jog v=516 a=1000 b=11; Y: jog v=516 a=2000 b=22"), S(0),
          S(36, "X: jog stop v=516 a=1000 b=11; Y: jog v=516 a=2000 b=22; Z: jog a=3000 b=33")}},
        {"any other jogging axis is stopped at a selection",
         "",
         {HostSets(Act::kHostJogging, 5, 1, "C: jog"), U(34),
          S(34, "Y: jog a=2000 b=22; C: jog stop")}},
        {"the opposite direction stops the axis instead of reversing it",
         "",
         {U(32), S(32), S(16), S(33, "X: jog stop v=516 a=1000 b=11"),
          // The host's engine brings the axis to rest; its stop request is still pending.
          HostSets(Act::kHostJogging, 0, 0, "X: stop v=516 a=1000 b=11"), S(0),
          HostSets(Act::kHostFullScale, 0, 7777),
          S(33, "X: stop v=516 a=1000 b=11"),  // a pending stop is left to finish
          HostSets(Act::kHostStop, 0, 0, "X: v=516 a=1000 b=11"), S(0),
          S(33, "X: jog dir- v=516 a=7777 b=11")}},
        {"the same selection again rewrites the start fields but not the velocity",
         "",
         {U(32), S(32), S(16, "X: jog v=516 a=1000 b=11"), HostSets(Act::kHostFullScale, 0, 1500),
          HostSets(Act::kHostSecond, 0, 99), S(0), S(32, "X: jog v=516 a=1500 b=99")}},
        {"two centred samples release the stick and stop all axes",
         "",
         {U(40), S(40), S(16), S(0, "X: jog v=129 a=1000 b=11"),
          S(0,
            "X: jog stop v=129 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; "
            "C: stop"),
          EngineStops(), U(5, nullptr, {"DoButton 1022"})}},
        {"a stick already centred at the first sample ends stick mode at once",
         "",
         {U(32, ""), S(0, kAllStop), EngineStops(""), U(6, "", {"DoButton 1023"})}},
        {"the pendant's reset stops everything and sends Reset once",
         "",
         {U(32), S(32), S(16),
          S(63,
            "X: jog stop v=516 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; "
            "C: stop",
            {"DoButton 1021"}),
          U(63, nullptr, {}), S(63, nullptr, {}), U(63, nullptr, {})}},
        {"a busy engine follows the codes but commands nothing",
         "",
         {Busy(1), U(32), S(32, ""), S(16, ""), S(0), S(0, ""), Busy(0),
          U(5, "", {"DoButton 1022"})}},
        {"a release while the engine is busy stops the jog once it is idle, once",
         "",
         {U(32), S(32), S(16, "X: jog v=516 a=1000 b=11"), Busy(1), S(0),
          S(0, "X: jog v=516 a=1000 b=11"), S(0, "X: jog v=516 a=1000 b=11"), Busy(0),
          S(0,
            "X: jog stop v=516 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; "
            "C: stop"),
          EngineStops("X: v=516 a=1000 b=11"), S(0, "X: v=516 a=1000 b=11"),
          U(0, "X: v=516 a=1000 b=11", {}), U(5, nullptr, {"DoButton 1022"})}},
        {"the reset after a release while busy asks every axis to stop",
         "",
         {U(32), S(32), S(16), Busy(1), S(0), S(0, "X: jog v=516 a=1000 b=11"), U(0),
          U(63,
            "X: jog stop v=516 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; "
            "C: stop",
            {"DoButton 1021"}),
          Busy(0), EngineStops(), S(63, "X: v=516 a=1000 b=11")}},
        {"a selection the busy engine kept from acting drives no axis; the owed stop goes first",
         "",
         {U(32), S(32), S(16), Busy(1), S(0), S(0), U(0), U(34), S(34, "X: jog v=516 a=1000 b=11"),
          Busy(0),
          S(8,
            "X: jog stop v=516 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; "
            "C: stop"),
          EngineStops("X: v=516 a=1000 b=11"), S(34, "X: v=516 a=1000 b=11; Y: jog a=2000 b=22"),
          S(8, "X: v=516 a=1000 b=11; Y: jog v=516 a=2000 b=22")}},
        {"busy by value A", "", {Busy(2), U(32), S(32, ""), S(16, "")}},
        {"busy by the flag", "", {Busy(3), U(32), S(32, ""), S(16, "")}},
        {"busy by the count", "", {Busy(4), U(32), S(32, ""), S(16, "")}},
        {"the reset stops the axes even while the engine is busy",
         "",
         {U(32), S(32, "X: jog a=1000 b=11"), Busy(1),
          S(63,
            "X: jog stop a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; "
            "C: stop",
            {"DoButton 1021"})}},
        {"codes of the other speed and step codes are ignored",
         "",
         {U(32), S(40, ""), S(47, ""), S(48, ""), S(55, ""), S(56, ""), S(62, "")}},
        {"at slow speed the normal codes are ignored",
         "",
         {U(40), S(32, ""), S(39, ""), S(47, "A: jog dir- a=4000 b=44")}},
        {"a step while the engine is busy is dropped, not kept",
         "",
         {Busy(1), U(48, "", {}), Busy(0), U(48, "", {}), U(0), U(48, "", {"Code X1.1000 G1"})}},
        {"a slot on an axis the machine does not have drives nothing",
         "<AXIS1>9</AXIS1>",
         {HostSets(Act::kHostJogging, 3, 1), U(32), S(32, "A: jog"), S(16, "A: jog"),
          S(31, "A: jog"), S(0), S(34, "Y: jog a=2000 b=22; A: jog stop")}},
    };
    return sequences;
}

// --- The stick between two of the host's Updates ---------------------------------------------

// The jog timer samples the lines between the host's Update calls. However late the host's next
// Update comes, a code 1 to 31 that follows a selection the timer saw, without the stick centred
// in between, is the stick's deflection and never a keypad button: the push hands the pendant to
// the jog loop as if the decoder had seen it, under the same rules (the repeat rule, the engine
// idle, at most two axes, release and reset). Keypad presses from a centred pendant, steps, Run and
// Reset act once, as without the ticks.
inline const std::vector<JogSequence>& SamplingSequences() {
    using namespace jog;
    static const std::vector<JogSequence> sequences = {
        {"a push no Update saw starts the jog, and its deflection is no button",
         "",
         {U(0), S(32, "X: jog a=1000 b=11"), S(32), S(4, "X: jog v=129 a=1000 b=11"), S(4),
          U(4, "X: jog v=129 a=1000 b=11", {}), S(4), U(4, nullptr, {}), S(0),
          S(0, "X: jog stop v=129 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; C: stop"),
          EngineStops(), U(0, nullptr, {}),
          U(4, nullptr, {"GetDRO 54", "Code G00 Z2", "Code G28.1 X1Y1"})}},
        {"a slow push no Update saw jogs at slow speed",
         "",
         {U(0), S(45, "Z: jog dir- a=3000 b=33"), S(16, "Z: jog dir- v=387 a=3000 b=33"),
          U(16, nullptr, {}), S(32, "Z: jog dir- v=387 a=3000 b=33")}},
        {"with the engine busy the push starts nothing, and its deflection is no button",
         "",
         {Busy(1), U(0), S(32, ""), S(5, ""), U(5, "", {}), S(0), S(0, ""), Busy(0), U(0, "", {}),
          U(5, "", {"DoButton 1022"})}},
        {"pushes no Update saw keep at most two axes jogging",
         "",
         {U(0), S(32), S(16, "X: jog v=516 a=1000 b=11"), S(0), S(34),
          S(8, "X: jog v=516 a=1000 b=11; Y: jog v=516 a=2000 b=22"), S(0),
          S(36, "X: jog stop v=516 a=1000 b=11; Y: jog v=516 a=2000 b=22; Z: jog a=3000 b=33"),
          U(36, nullptr, {}), U(9, nullptr, {})}},
        {"the reset stops the jog once, and the stick stays off centre until it shows 0",
         "",
         {U(0), S(32), S(16),
          S(63, "X: jog stop v=516 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; C: stop",
            {"DoButton 1021"}),
          U(63, nullptr, {}), S(21), U(21, nullptr, {}), S(0), EngineStops(), U(0, nullptr, {}),
          U(5, nullptr, {"DoButton 1022"})}},
        {"a push the repeat rule holds back is no jog, and its deflection no button",
         "",
         {U(32), S(0, kAllStop), EngineStops(""), S(32, ""), S(5, ""), U(5, "", {}), S(0),
          U(0, "", {}), U(5, "", {"DoButton 1022"})}},
        {"the reset is taken up while a push the repeat rule held back keeps the stick off centre",
         "",
         {U(32), S(0, kAllStop), EngineStops(""), U(32, "", {}), U(63, "", {"DoButton 1021"}),
          U(0, "", {}), U(5, "", {"DoButton 1022"})}},
        {"a deflection refused off centre is not the last code: the held push stays held back",
         "",
         {U(32), S(0, kAllStop), EngineStops(""), U(32, "", {}), U(5, "", {}), U(32, "", {}),
          S(32, ""), S(16, ""), U(0, "", {}), U(5, "", {"DoButton 1022"})}},
        {"a push the decoder holds back by the repeat rule: its deflection is no button",
         "",
         {U(32), S(0, kAllStop), EngineStops(""), U(32, "", {}), U(5, "", {}), U(0, "", {}),
          U(5, "", {"DoButton 1022"})}},
        {"a keypad press from 0 acts once however the ticks fall",
         "",
         {U(0), S(5), S(5), U(5, "", {"DoButton 1022"}), S(5), U(5, "", {}), S(5), S(0),
          U(0, "", {}), S(9), U(9, "", {"DoButton 1008"}), U(9, "", {}), S(0), S(0),
          U(5, "", {"DoButton 1022"})}},
        {"steps, flag, Run and Reset act once however the ticks fall",
         "",
         {S(48),
          S(48),
          U(48, "", {"Code X1.1000 G1"}),
          S(48),
          U(48, "", {}),
          S(0),
          U(0),
          S(61),
          U(61, "", {}),
          S(0),
          U(0),
          S(62),
          U(62, "", {"DoButton 1000"}),
          S(62),
          U(62, "", {}),
          S(0),
          U(0),
          S(63),
          S(63),
          U(63, "", {"DoButton 1021"}),
          U(63, "", {})}},
    };
    return sequences;
}

// The host's Update misses the selection: Update with the stick centred, the selection on the
// lines for three jog ticks (60 ms), then a deflection, and the next Update ten ticks (200 ms)
// after the first.
inline constexpr int kMissedSelectionTicks = 3;
inline constexpr int kMissedUpdateGapTicks = 10;

// The stick's selection codes at normal and at slow speed.
struct SelectionBlock {
    unsigned first;
    unsigned last;
};
inline constexpr SelectionBlock kNormalSelections{32, 39};
inline constexpr SelectionBlock kSlowSelections{40, 47};

// The host stalls (a modal window of its own, a long load): after the tick that sees its last
// Update, the jog timer ticks on without one. On the 21st such tick it stops itself, and from then
// on nothing reads the lines until the next Update. A push just before that tick is seen by the
// timer and jogs; a push after it is not acted on until the lines have shown 0.
inline constexpr int kIdleTicksJustUnderTheLimit = 19;  // the push on the 20th: the timer sees it
inline constexpr int kIdleTicksUntilTheTimerStops = 21;

// One deflection of each kind of thing the same code does as a keypad button, with the factory
// map and Torch Up on code 17.
inline constexpr const char* kDeflectionSettings = "<BUTTON17>10004</BUTTON17>";
struct DeflectionClass {
    unsigned code;
    const char* asButton;
};
inline constexpr DeflectionClass kDeflectionClasses[] = {
    {1, "no function"},
    {4, "Ref XY: a DRO read and G-code"},
    {5, "a host button"},
    {9, "Zero X"},
    {12, "the Spindle button: the pendant flag"},
    {13, "Load Material: DRO reads and G-code"},
    {17, "Torch Up: posted keys"},
    {20, "tip volts up: a DRO written and the host's script text"},
    {28, "the upper page's Spindle button"},
    {31, "Reset, at full deflection"},
};

}  // namespace behaviour
