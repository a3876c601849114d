// The stick as the behaviour tables write it: the velocity of each deflection and the jog
// sequences, with what the plug-in tells of each step and the jog fields after it.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "pendant/outcome.h"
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

// What the plug-in tells of a step that reads the lines: the outcome of that Update or that tick
// of the jog timer (pendant/outcome.h). What it did and why, the axis it names (-1: none) and the
// axes it asked to stop are always checked; the slot, the direction and the value only where the
// step gives them.
struct Told {
    Told(pendant::Did d, pendant::Reason w = pendant::Reason::kActed, int a = -1,
         std::uint8_t s = 0)
        : did(d), why(w), axis(a), stopped(s) {}

    pendant::Did did;
    pendant::Reason why;
    int axis;
    std::uint8_t stopped;
    std::optional<int> slot;
    std::optional<int> direction;
    std::optional<std::int32_t> value;

    // The same, with the stick slot and direction of the code checked too.
    Told In(int inSlot, int inDirection) const {
        Told t = *this;
        t.slot = inSlot;
        t.direction = inDirection;
        return t;
    }
    bool operator==(const Told&) const = default;
};

struct JogStep {
    Act act;
    int value;  // the code, the busy way or the new value
    int axis;
    // What the Update or the tick tells of the step; none for the host's own steps.
    std::optional<Told> told;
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
inline JogStep U(unsigned code, Told told, const char* jogs = nullptr, Calls calls = {}) {
    return {Act::kUpdate, static_cast<int>(code), 0, told, jogs, std::move(calls)};
}
inline JogStep S(unsigned code, Told told, const char* jogs = nullptr, Calls calls = {}) {
    return {Act::kSample, static_cast<int>(code), 0, told, jogs, std::move(calls)};
}
inline JogStep EngineStops(const char* jogs = nullptr) {
    return {Act::kEngineStops, 0, 0, std::nullopt, jogs, {}};
}
inline JogStep Busy(int way) {
    return {Act::kBusy, way, 0, std::nullopt, nullptr, {}};
}
inline JogStep HostSets(Act act, int axis, int value, const char* jogs = nullptr) {
    return {act, value, axis, std::nullopt, jogs, {}};
}
// Every axis asked to stop, beside what the axes named first show.
inline constexpr const char* kAllStop = "X: stop; Y: stop; Z: stop; A: stop; B: stop; C: stop";

// The outcomes as the sequences write them.
enum Axis : int { X, Y, Z, A, B, C };
inline constexpr int kFwd = 0;   // the jog direction positive
inline constexpr int kBack = 1;  // negative
inline constexpr std::uint8_t Only(Axis axis) {
    return static_cast<std::uint8_t>(1u << axis);
}
inline constexpr std::uint8_t kAll = pendant::kAllAxes;

// Nothing done, for this reason (with the axis it names, if any).
inline Told Nothing(pendant::Reason why, int axis = -1) {
    return {pendant::Did::kNothing, why, axis};
}
// A keypad button ran its host button (with this map value, if given), or one of the plug-in's
// own functions.
inline Told Button(std::optional<std::int32_t> value = std::nullopt) {
    Told t{pendant::Did::kHostButton};
    t.value = value;
    return t;
}
inline Told Own() {
    return {pendant::Did::kOwnFunction};
}
// The pendant flag written, the host's Run.
inline Told Flag(std::int32_t value) {
    Told t{pendant::Did::kFlag};
    t.value = value;
    return t;
}
inline Told Run() {
    return {pendant::Did::kRun};
}
// The host's Reset, with the axes asked to stop with it.
inline Told Reset(std::uint8_t stopped) {
    return {pendant::Did::kReset, pendant::Reason::kActed, -1, stopped};
}
// A step of the axis sent, in this direction.
inline Told Step(Axis axis, int direction) {
    Told t{pendant::Did::kStep, pendant::Reason::kActed, axis};
    t.direction = direction;
    return t;
}
// An Update hands the pendant to the jog loop for a selection of this slot and direction.
inline Told Stick(int slot, int direction) {
    return Told{pendant::Did::kStickMode}.In(slot, direction);
}
// A tick starts the axis's jog in this direction, asking these others to stop (at most the
// selected axis and the one selected before keep jogging).
inline Told Start(Axis axis, int direction, std::uint8_t stopped = 0) {
    Told t{pendant::Did::kJogStart, pendant::Reason::kActed, axis, stopped};
    t.direction = direction;
    return t;
}
// A tick writes the axis's jog velocity.
inline Told Velocity(Axis axis, std::int32_t velocity) {
    Told t{pendant::Did::kVelocity, pendant::Reason::kActed, axis};
    t.value = velocity;
    return t;
}
// The stick released: stick mode ends and every axis is asked to stop.
inline Told Released() {
    return {pendant::Did::kRelease, pendant::Reason::kActed, -1, kAll};
}
// Axes asked to stop, for this reason (with the axis it names, if any).
inline Told Stops(pendant::Reason why, std::uint8_t stopped, int axis = -1) {
    return {pendant::Did::kStop, why, axis, stopped};
}
}  // namespace jog

// The jog fields as the test writes them: each axis whose fields are not all zero, as
// "<axis>: [jog] [dir-] [stop] [v=<velocity>] [a=<value A>] [b=<value B>]", joined by "; ".
// Each step that reads the lines gives what the plug-in tells of it beside the action.
inline const std::vector<JogSequence>& JogSequences() {
    using namespace jog;
    using enum pendant::Reason;
    static const std::vector<JogSequence> sequences = {
        {"selection starts the jog and deflection sets its velocity",
         "",
         {U(32, Stick(1, kFwd), ""), S(32, Start(X, kFwd), "X: jog a=1000 b=11"),
          S(16, Velocity(X, 516), "X: jog v=516 a=1000 b=11"),
          S(1, Velocity(X, 32), "X: jog v=32 a=1000 b=11"),
          S(31, Velocity(X, 1000), "X: jog v=1000 a=1000 b=11"),
          // Centred once: the stick waits for a second sample.
          S(0, Nothing(kNothingPressed), "X: jog v=1000 a=1000 b=11"),
          S(0, Released(),
            "X: jog stop v=1000 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; "
            "C: stop"),
          EngineStops("X: v=1000 a=1000 b=11"), U(5, Button(), nullptr, {"DoButton 1022"})}},
        {"slow stick runs at a quarter of the speed",
         "",
         {U(40, Stick(1, kFwd), ""), S(40, Start(X, kFwd), "X: jog a=1000 b=11"),
          S(16, Velocity(X, 129), "X: jog v=129 a=1000 b=11"),
          S(31, Velocity(X, 250), "X: jog v=250 a=1000 b=11")}},
        {"a reversed slot jogs negative",
         "<AXIS1NEG>1</AXIS1NEG>",
         {U(32, Stick(1, kBack)), S(32, Start(X, kBack), "X: jog dir- a=1000 b=11"),
          S(33, Stops(kReverse, Only(X), X).In(1, kFwd), "X: jog dir- stop a=1000 b=11")}},
        {"slots drive their assigned axes",
         "<AXIS1>5</AXIS1><AXIS2>4</AXIS2><AXIS3>3</AXIS3><AXIS4>2</AXIS4>",
         {U(38, Stick(4, kFwd)), S(38, Start(Z, kFwd).In(4, kFwd), "Z: jog a=3000 b=33"),
          S(0, Nothing(kNothingPressed)),
          S(35, Start(B, kBack).In(2, kBack), "Z: jog a=3000 b=33; B: jog dir- a=5000 b=55"),
          S(16, Velocity(B, 2580), "Z: jog a=3000 b=33; B: jog dir- v=2580 a=5000 b=55")}},
        {"at most the selected axis and the one before keep jogging",
         "",
         {U(32, Stick(1, kFwd)), S(32, Start(X, kFwd)),
          S(16, Velocity(X, 516), "X: jog v=516 a=1000 b=11"),
          S(0, Nothing(kNothingPressed), "X: jog v=516 a=1000 b=11"),
          S(34, Start(Y, kFwd), "X: jog v=516 a=1000 b=11; Y: jog a=2000 b=22"),
          S(8, Velocity(Y, 516), "X: jog v=516 a=1000 b=11; Y: jog v=516 a=2000 b=22"),
          S(0, Nothing(kNothingPressed)),
          S(36, Start(Z, kFwd, Only(X)),
            "X: jog stop v=516 a=1000 b=11; Y: jog v=516 a=2000 b=22; Z: jog a=3000 b=33")}},
        {"any other jogging axis is stopped at a selection",
         "",
         {HostSets(Act::kHostJogging, 5, 1, "C: jog"), U(34, Stick(2, kFwd)),
          S(34, Start(Y, kFwd, Only(C)), "Y: jog a=2000 b=22; C: jog stop")}},
        {"the opposite direction stops the axis instead of reversing it",
         "",
         {U(32, Stick(1, kFwd)), S(32, Start(X, kFwd)), S(16, Velocity(X, 516)),
          S(33, Stops(kReverse, Only(X), X), "X: jog stop v=516 a=1000 b=11"),
          // The host's engine brings the axis to rest; its stop request is still pending.
          HostSets(Act::kHostJogging, 0, 0, "X: stop v=516 a=1000 b=11"),
          S(0, Nothing(kNothingPressed)), HostSets(Act::kHostFullScale, 0, 7777),
          // A pending stop is left to finish.
          S(33, Nothing(kStopPending, X).In(1, kBack), "X: stop v=516 a=1000 b=11"),
          HostSets(Act::kHostStop, 0, 0, "X: v=516 a=1000 b=11"), S(0, Nothing(kNothingPressed)),
          S(33, Start(X, kBack), "X: jog dir- v=516 a=7777 b=11")}},
        {"the same selection again rewrites the start fields but not the velocity",
         "",
         {U(32, Stick(1, kFwd)), S(32, Start(X, kFwd)),
          S(16, Velocity(X, 516), "X: jog v=516 a=1000 b=11"),
          HostSets(Act::kHostFullScale, 0, 1500), HostSets(Act::kHostSecond, 0, 99),
          S(0, Nothing(kNothingPressed)), S(32, Start(X, kFwd), "X: jog v=516 a=1500 b=99")}},
        {"two centred samples release the stick and stop all axes",
         "",
         {U(40, Stick(1, kFwd)), S(40, Start(X, kFwd)), S(16, Velocity(X, 129)),
          S(0, Nothing(kNothingPressed), "X: jog v=129 a=1000 b=11"),
          S(0, Released(),
            "X: jog stop v=129 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; "
            "C: stop"),
          EngineStops(), U(5, Button(), nullptr, {"DoButton 1022"})}},
        {"a stick already centred at the first sample ends stick mode at once",
         "",
         {U(32, Stick(1, kFwd), ""), S(0, Released(), kAllStop), EngineStops(""),
          U(6, Button(), "", {"DoButton 1023"})}},
        {"the pendant's reset stops everything and sends Reset once",
         "",
         {U(32, Stick(1, kFwd)), S(32, Start(X, kFwd)), S(16, Velocity(X, 516)),
          S(63, Reset(kAll),
            "X: jog stop v=516 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; "
            "C: stop",
            {"DoButton 1021"}),
          U(63, Nothing(kHeld), nullptr, {}), S(63, Nothing(kWatching), nullptr, {}),
          U(63, Nothing(kHeld), nullptr, {})}},
        {"a busy engine follows the codes but commands nothing",
         "",
         {Busy(1), U(32, Stick(1, kFwd)), S(32, Nothing(kEngineBusy), ""),
          S(16, Nothing(kEngineBusy), ""), S(0, Nothing(kEngineBusy)), S(0, Nothing(kStopOwed), ""),
          Busy(0), U(5, Button(), "", {"DoButton 1022"})}},
        {"a release while the engine is busy stops the jog once it is idle, once",
         "",
         {U(32, Stick(1, kFwd)), S(32, Start(X, kFwd)),
          S(16, Velocity(X, 516), "X: jog v=516 a=1000 b=11"), Busy(1), S(0, Nothing(kEngineBusy)),
          S(0, Nothing(kStopOwed), "X: jog v=516 a=1000 b=11"),
          S(0, Nothing(kWatching), "X: jog v=516 a=1000 b=11"), Busy(0),
          // The owed stop goes with the first tick that finds the engine idle; the code itself is
          // only watched.
          S(0, Stops(kWatching, kAll),
            "X: jog stop v=516 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; "
            "C: stop"),
          EngineStops("X: v=516 a=1000 b=11"), S(0, Nothing(kWatching), "X: v=516 a=1000 b=11"),
          U(0, Nothing(kNothingPressed), "X: v=516 a=1000 b=11", {}),
          U(5, Button(), nullptr, {"DoButton 1022"})}},
        {"the reset after a release while busy asks every axis to stop",
         "",
         {U(32, Stick(1, kFwd)), S(32, Start(X, kFwd)), S(16, Velocity(X, 516)), Busy(1),
          S(0, Nothing(kEngineBusy)), S(0, Nothing(kStopOwed), "X: jog v=516 a=1000 b=11"),
          U(0, Nothing(kNothingPressed)),
          U(63, Reset(kAll),
            "X: jog stop v=516 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; "
            "C: stop",
            {"DoButton 1021"}),
          Busy(0), EngineStops(), S(63, Nothing(kWatching), "X: v=516 a=1000 b=11")}},
        {"a selection the busy engine kept from acting drives no axis; the owed stop goes first",
         "",
         {U(32, Stick(1, kFwd)), S(32, Start(X, kFwd)), S(16, Velocity(X, 516)), Busy(1),
          S(0, Nothing(kEngineBusy)), S(0, Nothing(kStopOwed)), U(0, Nothing(kNothingPressed)),
          U(34, Stick(2, kFwd)), S(34, Nothing(kEngineBusy), "X: jog v=516 a=1000 b=11"), Busy(0),
          // The deflection has no axis to drive; the owed stop goes with the tick.
          S(8, Stops(kNoSelection, kAll),
            "X: jog stop v=516 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; "
            "C: stop"),
          EngineStops("X: v=516 a=1000 b=11"),
          S(34, Start(Y, kFwd), "X: v=516 a=1000 b=11; Y: jog a=2000 b=22"),
          S(8, Velocity(Y, 516), "X: v=516 a=1000 b=11; Y: jog v=516 a=2000 b=22")}},
        {"a deflection before the stick session's first selection drives nothing, not the axis "
         "of the session before",
         "",
         {U(32, Stick(1, kFwd), ""), S(32, Start(X, kFwd), "X: jog a=1000 b=11"),
          S(16, Velocity(X, 516), "X: jog v=516 a=1000 b=11"),
          S(0, Nothing(kNothingPressed), "X: jog v=516 a=1000 b=11"),
          S(0, Released(),
            "X: jog stop v=516 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; C: stop"),
          EngineStops("X: v=516 a=1000 b=11"), U(34, Stick(2, kFwd)),
          // The tick missed the selection the Update saw: its deflection chose no axis.
          S(8, Nothing(kNoSelection), "X: v=516 a=1000 b=11"),
          S(34, Start(Y, kFwd), "X: v=516 a=1000 b=11; Y: jog a=2000 b=22"),
          S(8, Velocity(Y, 516), "X: v=516 a=1000 b=11; Y: jog v=516 a=2000 b=22")}},
        {"busy by value A",
         "",
         {Busy(2), U(32, Stick(1, kFwd)), S(32, Nothing(kEngineBusy), ""),
          S(16, Nothing(kEngineBusy), "")}},
        {"busy by the flag",
         "",
         {Busy(3), U(32, Stick(1, kFwd)), S(32, Nothing(kEngineBusy), ""),
          S(16, Nothing(kEngineBusy), "")}},
        {"busy by the count",
         "",
         {Busy(4), U(32, Stick(1, kFwd)), S(32, Nothing(kEngineBusy), ""),
          S(16, Nothing(kEngineBusy), "")}},
        {"the reset stops the axes even while the engine is busy",
         "",
         {U(32, Stick(1, kFwd)), S(32, Start(X, kFwd), "X: jog a=1000 b=11"), Busy(1),
          S(63, Reset(kAll),
            "X: jog stop a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; "
            "C: stop",
            {"DoButton 1021"})}},
        {"codes of the other speed and step codes are ignored",
         "",
         {U(32, Stick(1, kFwd)), S(40, Nothing(kOtherBlock), ""), S(47, Nothing(kOtherBlock), ""),
          S(48, Nothing(kOtherBlock), ""), S(55, Nothing(kOtherBlock), ""),
          S(56, Nothing(kOtherBlock), ""), S(62, Nothing(kOtherBlock), "")}},
        {"at slow speed the normal codes are ignored",
         "",
         {U(40, Stick(1, kFwd)), S(32, Nothing(kOtherBlock), ""), S(39, Nothing(kOtherBlock), ""),
          S(47, Start(A, kBack).In(4, kBack), "A: jog dir- a=4000 b=44")}},
        {"a step while the engine is busy is dropped, not kept",
         "",
         {Busy(1), U(48, Nothing(kEngineBusy).In(1, kFwd), "", {}), Busy(0),
          U(48, Nothing(kHeld), "", {}), U(0, Nothing(kNothingPressed)),
          U(48, Step(X, kFwd), "", {"Code X1.1000 G1"})}},
        {"a slot on an axis the machine does not have drives nothing",
         "<AXIS1>9</AXIS1>",
         {HostSets(Act::kHostJogging, 3, 1), U(32, Stick(1, kFwd)),
          S(32, Nothing(kNoAxis).In(1, kFwd), "A: jog"), S(16, Nothing(kNoAxis), "A: jog"),
          S(31, Nothing(kNoAxis), "A: jog"), S(0, Nothing(kNothingPressed)),
          S(34, Start(Y, kFwd, Only(A)), "Y: jog a=2000 b=22; A: jog stop")}},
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
    using enum pendant::Reason;
    static const std::vector<JogSequence> sequences = {
        {"a push no Update saw starts the jog, and its deflection is no button",
         "",
         {U(0, Nothing(kNothingPressed)), S(32, Start(X, kFwd).In(1, kFwd), "X: jog a=1000 b=11"),
          S(32, Nothing(kSameCode)), S(4, Velocity(X, 129), "X: jog v=129 a=1000 b=11"),
          S(4, Nothing(kSameCode)), U(4, Nothing(kStickOwned), "X: jog v=129 a=1000 b=11", {}),
          S(4, Nothing(kSameCode)), U(4, Nothing(kStickOwned), nullptr, {}),
          S(0, Nothing(kNothingPressed)),
          S(0, Released(),
            "X: jog stop v=129 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; C: stop"),
          EngineStops(), U(0, Nothing(kNothingPressed), nullptr, {}),
          U(4, Own(), nullptr, {"GetDRO 54", "Code G00 Z2", "Code G28.1 X1Y1"})}},
        {"a slow push no Update saw jogs at slow speed",
         "",
         {U(0, Nothing(kNothingPressed)),
          S(45, Start(Z, kBack).In(3, kBack), "Z: jog dir- a=3000 b=33"),
          S(16, Velocity(Z, 387), "Z: jog dir- v=387 a=3000 b=33"),
          U(16, Nothing(kStickOwned), nullptr, {}),
          S(32, Nothing(kOtherBlock), "Z: jog dir- v=387 a=3000 b=33")}},
        {"with the engine busy the push starts nothing, and its deflection is no button",
         "",
         {Busy(1), U(0, Nothing(kNothingPressed)), S(32, Nothing(kEngineBusy), ""),
          S(5, Nothing(kEngineBusy), ""), U(5, Nothing(kStickOwned), "", {}),
          S(0, Nothing(kEngineBusy)), S(0, Nothing(kStopOwed), ""), Busy(0),
          U(0, Nothing(kNothingPressed), "", {}), U(5, Button(), "", {"DoButton 1022"})}},
        {"pushes no Update saw keep at most two axes jogging",
         "",
         {U(0, Nothing(kNothingPressed)), S(32, Start(X, kFwd)),
          S(16, Velocity(X, 516), "X: jog v=516 a=1000 b=11"), S(0, Nothing(kNothingPressed)),
          S(34, Start(Y, kFwd)),
          S(8, Velocity(Y, 516), "X: jog v=516 a=1000 b=11; Y: jog v=516 a=2000 b=22"),
          S(0, Nothing(kNothingPressed)),
          S(36, Start(Z, kFwd, Only(X)),
            "X: jog stop v=516 a=1000 b=11; Y: jog v=516 a=2000 b=22; Z: jog a=3000 b=33"),
          U(36, Nothing(kStickOwned), nullptr, {}), U(9, Nothing(kStickOwned), nullptr, {})}},
        {"the reset stops the jog once, and the stick stays off centre until it shows 0",
         "",
         {U(0, Nothing(kNothingPressed)), S(32, Start(X, kFwd)), S(16, Velocity(X, 516)),
          S(63, Reset(kAll),
            "X: jog stop v=516 a=1000 b=11; Y: stop; Z: stop; A: stop; B: stop; C: stop",
            {"DoButton 1021"}),
          U(63, Nothing(kHeld), nullptr, {}), S(21, Nothing(kWatching)),
          U(21, Nothing(kOffCentre), nullptr, {}), S(0, Nothing(kWatching)), EngineStops(),
          U(0, Nothing(kNothingPressed), nullptr, {}), U(5, Button(), nullptr, {"DoButton 1022"})}},
        {"a push the repeat rule holds back is no jog, and its deflection no button",
         "",
         {U(32, Stick(1, kFwd)), S(0, Released(), kAllStop), EngineStops(""),
          S(32, Nothing(kHeld), ""), S(5, Nothing(kWatching), ""),
          U(5, Nothing(kOffCentre), "", {}), S(0, Nothing(kWatching)),
          U(0, Nothing(kNothingPressed), "", {}), U(5, Button(), "", {"DoButton 1022"})}},
        {"the reset is taken up while a push the repeat rule held back keeps the stick off centre",
         "",
         {U(32, Stick(1, kFwd)), S(0, Released(), kAllStop), EngineStops(""),
          U(32, Nothing(kHeld), "", {}), U(63, Reset(0), "", {"DoButton 1021"}),
          U(0, Nothing(kNothingPressed), "", {}), U(5, Button(), "", {"DoButton 1022"})}},
        {"a deflection refused off centre is not the last code: the held push stays held back",
         "",
         {U(32, Stick(1, kFwd)), S(0, Released(), kAllStop), EngineStops(""),
          U(32, Nothing(kHeld), "", {}), U(5, Nothing(kOffCentre), "", {}),
          U(32, Nothing(kHeld), "", {}), S(32, Nothing(kHeld), ""), S(16, Nothing(kWatching), ""),
          U(0, Nothing(kNothingPressed), "", {}), U(5, Button(), "", {"DoButton 1022"})}},
        {"a push the decoder holds back by the repeat rule: its deflection is no button",
         "",
         {U(32, Stick(1, kFwd)), S(0, Released(), kAllStop), EngineStops(""),
          U(32, Nothing(kHeld), "", {}), U(5, Nothing(kOffCentre), "", {}),
          U(0, Nothing(kNothingPressed), "", {}), U(5, Button(), "", {"DoButton 1022"})}},
        {"a keypad press from 0 acts once however the ticks fall",
         "",
         {U(0, Nothing(kNothingPressed)), S(5, Nothing(kWatching)), S(5, Nothing(kWatching)),
          U(5, Button(), "", {"DoButton 1022"}), S(5, Nothing(kWatching)),
          U(5, Nothing(kHeld), "", {}), S(5, Nothing(kWatching)), S(0, Nothing(kWatching)),
          U(0, Nothing(kNothingPressed), "", {}), S(9, Nothing(kWatching)),
          U(9, Button(), "", {"DoButton 1008"}), U(9, Nothing(kHeld), "", {}),
          S(0, Nothing(kWatching)), S(0, Nothing(kWatching)),
          U(5, Button(), "", {"DoButton 1022"})}},
        {"steps, flag, Run and Reset act once however the ticks fall",
         "",
         {S(48, Nothing(kWatching)),
          S(48, Nothing(kWatching)),
          U(48, Step(X, kFwd), "", {"Code X1.1000 G1"}),
          S(48, Nothing(kWatching)),
          U(48, Nothing(kHeld), "", {}),
          S(0, Nothing(kWatching)),
          U(0, Nothing(kNothingPressed)),
          S(61, Nothing(kWatching)),
          U(61, Flag(1), "", {}),
          S(0, Nothing(kWatching)),
          U(0, Nothing(kNothingPressed)),
          S(62, Nothing(kWatching)),
          U(62, Run(), "", {"DoButton 1000"}),
          S(62, Nothing(kWatching)),
          U(62, Nothing(kHeld), "", {}),
          S(0, Nothing(kWatching)),
          U(0, Nothing(kNothingPressed)),
          S(63, Nothing(kWatching)),
          S(63, Nothing(kWatching)),
          U(63, Reset(0), "", {"DoButton 1021"}),
          U(63, Nothing(kHeld), "", {})}},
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
