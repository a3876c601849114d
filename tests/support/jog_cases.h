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

}  // namespace behaviour
