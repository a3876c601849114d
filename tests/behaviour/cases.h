// The pendant's behaviour tables, written once: the code space with the factory map, the repeat
// rule, both connections' input lines, the stick's velocities, the jog sequences, the macro
// functions' lines and the host strings. The native pendant tests run the core on them directly;
// the behaviour tests run them through the exports of the native library and of the DLL under
// wine (tests/behaviour/pendant_behaviour_test.cpp).
//
// The host's values the tables assume: DRO 54 (Ref XY's height) 2.0, DRO 1010 (tip volts) 99.9,
// axis positions 1.0 for X up to 6.0 for C, step increment 0.1, each axis's full-scale velocity
// 1000 times its number (X 1000 up to C 6000) and second table 11 times it (X 11 up to C 66).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace behaviour {

using Calls = std::vector<std::string>;

inline constexpr double kRefHeight = 2.0;  // DRO 54
inline constexpr double kTipVolts = 99.9;  // DRO 1010

// --- The code space ----------------------------------------------------------------------------

// A stick code outside stick mode hands the pendant to the jog loop; its first sample starts the
// jog of the slot's axis in the slot's direction, and a deflection of 16 gives that velocity.
struct StickSelection {
    bool slow;
    int axis;
    int direction;
    std::int32_t velocityAt16;
};

struct CodeCase {
    Calls calls;
    int flag = -1;  // the pendant flag byte afterwards; -1: left as the host had it
    bool stick = false;
    StickSelection selection{};
};

// Every code of the pendant with the factory map; codes not listed do nothing at all.
inline const std::map<unsigned, CodeCase>& CodeSpace() {
    static const std::map<unsigned, CodeCase> table = {
        {4, {{"GetDRO 54", "Code G00 Z2", "Code G28.1 X1Y1"}}},
        {5, {{"DoButton 1022"}}},
        {6, {{"DoButton 1023"}}},
        {7, {{"DoButton 1024"}}},
        {8, {{"DoButton 113"}}},
        {9, {{"DoButton 1008"}}},
        {10, {{"DoButton 1009"}}},
        {11, {{"DoButton 1010"}}},
        {12, {{}, 0}},
        {13, {{"GetDRO 1017", "GetDRO 1018", "GetDRO 1019"}}},
        {14, {{"DoButton 1003"}}},
        {15, {{"DoButton 1021"}}},
        {20, {{"GetDRO 1010", "SetDRO 1010 100"}}},
        {21, {{"DoButton 109"}}},
        {22, {{"DoButton 108"}}},
        {23, {{"DoButton 1014"}}},
        {24, {{"GetDRO 1010", "SetDRO 1010 98"}}},
        {25, {{"DoButton 123"}}},
        {26, {{"DoButton 221"}}},
        {28, {{}, 0}},
        {29, {{"DoButton 1001"}}},
        {30, {{"DoButton 1003"}}},
        {31, {{"DoButton 1021"}}},
        {32, {{}, -1, true, {false, 0, 0, 516}}},
        {33, {{}, -1, true, {false, 0, 1, 516}}},
        {34, {{}, -1, true, {false, 1, 0, 1032}}},
        {35, {{}, -1, true, {false, 1, 1, 1032}}},
        {36, {{}, -1, true, {false, 2, 0, 1548}}},
        {37, {{}, -1, true, {false, 2, 1, 1548}}},
        {38, {{}, -1, true, {false, 3, 0, 2064}}},
        {39, {{}, -1, true, {false, 3, 1, 2064}}},
        {40, {{}, -1, true, {true, 0, 0, 129}}},
        {41, {{}, -1, true, {true, 0, 1, 129}}},
        {42, {{}, -1, true, {true, 1, 0, 258}}},
        {43, {{}, -1, true, {true, 1, 1, 258}}},
        {44, {{}, -1, true, {true, 2, 0, 387}}},
        {45, {{}, -1, true, {true, 2, 1, 387}}},
        {46, {{}, -1, true, {true, 3, 0, 516}}},
        {47, {{}, -1, true, {true, 3, 1, 516}}},
        {48, {{"Code X1.1000 G1"}}},
        {49, {{"Code X0.9000 G1"}}},
        {50, {{"Code Y2.1000 G1"}}},
        {51, {{"Code Y1.9000 G1"}}},
        {52, {{"Code Z3.1000 G1"}}},
        {53, {{"Code Z2.9000 G1"}}},
        {54, {{"Code A4.1000 G1"}}},
        {55, {{"Code A3.9000 G1"}}},
        {61, {{}, 1}},
        {62, {{"DoButton 1000"}}},
        {63, {{"DoButton 1021"}}},
    };
    return table;
}

// Button-map values on pendant code 1: 0 nothing, 10000 to 10005 the plug-in's own functions
// (10004 and 10005 post the torch keys, no call), anything else goes to the host unchanged.
inline const std::vector<std::pair<std::int32_t, Calls>>& MapValueCases() {
    static const std::vector<std::pair<std::int32_t, Calls>> cases = {
        {0, {}},
        {10000, {"GetDRO 54", "Code G00 Z2", "Code G28.1 X1Y1"}},
        {10001, {"GetDRO 1017", "GetDRO 1018", "GetDRO 1019"}},
        {10002, {"GetDRO 1010", "SetDRO 1010 100"}},
        {10003, {"GetDRO 1010", "SetDRO 1010 98"}},
        {10004, {}},
        {10005, {}},
        {9999, {"DoButton 9999"}},
        {10006, {"DoButton 10006"}},
        {-5, {"DoButton -5"}},
        {1, {"DoButton 1"}},
    };
    return cases;
}

// --- The repeat rule ---------------------------------------------------------------------------

// Codes presented at successive Updates of a decoder that has just routed the lines, and what the
// host received for them.
struct RepeatCase {
    const char* name;
    std::vector<unsigned> codes;
    Calls calls;
};

inline const std::vector<RepeatCase>& RepeatCases() {
    static const std::vector<RepeatCase> cases = {
        {"held ten calls", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {"DoButton 1022"}},
        {"released and pressed again",
         {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 0, 5, 5},
         {"DoButton 1022", "DoButton 1022"}},
        {"another button needs no release",
         {5, 6, 5},
         {"DoButton 1022", "DoButton 1023", "DoButton 1022"}},
        {"run then reset", {62, 63}, {"DoButton 1000", "DoButton 1021"}},
        {"a long release re-arms once",
         {5, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5, 5},
         {"DoButton 1022", "DoButton 1022"}},
        {"reset held", {63, 63, 63, 63, 63, 63}, {"DoButton 1021"}},
    };
    return cases;
}

// The same code is taken up again once the decoder's count has reached four: each Update while the
// jog loop owns the pendant counts, so a stick selection pushed again right after a release acts
// only after enough of them. Past 255 the count restarts at a value that still acts.
struct RecountCase {
    int updatesInStickMode;
    bool selectedAgain;
};
inline constexpr RecountCase kRecountCases[] = {{0, false}, {2, false}, {3, true}, {255, true}};

// --- The input lines ---------------------------------------------------------------------------

// The port and pin each input entry is routed to (entry k carries bit k of the code).
struct LineCase {
    std::int32_t connection;
    std::array<std::array<std::uint8_t, 2>, 6> portPin;  // entry k: port, pin
};

inline constexpr LineCase kLineCases[] = {
    {0, {{{1, 11}, {2, 10}, {2, 8}, {1, 12}, {1, 13}, {1, 15}}}},
    {1, {{{2, 13}, {2, 10}, {2, 9}, {2, 15}, {2, 11}, {2, 12}}}},
};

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

// --- The macro functions -------------------------------------------------------------------------

// Ref XY's height in the stream's default notation (six significant digits, %g style).
struct RefHeightCase {
    double height;
    const char* line;
};
inline constexpr RefHeightCase kRefHeightCases[] = {
    {2.0, "G00 Z2"},
    {1.5, "G00 Z1.5"},
    {12.345678, "G00 Z12.3457"},
    {-0.25, "G00 Z-0.25"},
    {1e20, "G00 Z1e+20"},
    {0.0001, "G00 Z0.0001"},
    {1e-5, "G00 Z1e-05"},
    {123456789.0, "G00 Z1.23457e+08"},
    {0.0, "G00 Z0"},
};

// Load Material: the load position from DROs 1017, 1018 and 1019; the spindle stops and Z
// travels first. Nothing is sent unless all three are positive.
struct LoadMaterialCase {
    std::array<double, 3> position;
    Calls lines;
};
inline const std::vector<LoadMaterialCase>& LoadMaterialCases() {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    static const std::vector<LoadMaterialCase> cases = {
        {{10.0, 5.5, 1.0}, {"M05", "G00 Z1", "G00 X10 Y5.5"}},
        {{123.456789, 0.5, 2.25}, {"M05", "G00 Z2.25", "G00 X123.457 Y0.5"}},
        {{10, 5.5, 0}, {}},
        {{0, 5.5, 1}, {}},
        {{10, 0, 1}, {}},
        {{-1, 5.5, 1}, {}},
        {{10, -0.1, 1}, {}},
        {{kNaN, 5.5, 1}, {}},
        {{10, 5.5, kNaN}, {}},
        {{-kInf, 1, 1}, {}},
    };
    return cases;
}

// Torch tip volts: the DRO moves by one from its whole number and the host is notified through
// its script text; nothing is written for a value that is no number.
struct TipVoltsCase {
    double dro;
    bool up;
    const char* written;  // nullptr: nothing written, no script text
};
inline const std::vector<TipVoltsCase>& TipVoltsCases() {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    static const std::vector<TipVoltsCase> cases = {
        {99.9, true, "100"},
        {99.9, false, "98"},
        {-1.7, true, "0"},
        {-1.7, false, "-2"},
        {0.0, false, "-1"},
        {2147483647.0, true, "2147483647"},
        {2147483647.0, false, "2147483646"},
        {1e12, true, "2147483647"},
        {1e12, false, "2147483646"},
        {-2147483648.0, false, "-2147483648"},
        {-1e300, false, "-2147483648"},
        {-1e300, true, "-2147483647"},
        {kNaN, true, nullptr},
        {kInf, true, nullptr},
        {-kInf, false, nullptr},
    };
    return cases;
}
inline constexpr const char* kTipVoltsScript = "NotifyPlugins(25501)";

// A step of the stick's slot axis by the host's increment, written with four decimals; nothing
// for a target that cannot be written soundly.
struct StepCase {
    const char* settings;  // the pendant's profile keys
    std::array<double, 6> positions;
    double increment;
    unsigned code;
    const char* line;  // nullptr: nothing sent
};
inline const std::vector<StepCase>& StepCases() {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const std::array<double, 6> tens = {0, 10, 20, 30, 40, 50};
    static const std::vector<StepCase> cases = {
        {"", {1.0}, 0.1, 48, "X1.1000 G1"},
        {"", {1.0}, 0.1, 49, "X0.9000 G1"},
        {"<AXIS2>2</AXIS2><AXIS2NEG>1</AXIS2NEG>", {0, 0, 0.5}, 0.25, 50, "Z0.2500 G1"},
        {"<AXIS2>2</AXIS2><AXIS2NEG>1</AXIS2NEG>", {0, 0, 0.5}, 0.25, 51, "Z0.7500 G1"},
        {"<AXIS2>2</AXIS2><AXIS2NEG>1</AXIS2NEG>", {0, 0, -2.5}, 0.25, 50, "Z-2.7500 G1"},
        {"<AXIS1>3</AXIS1>", tens, 0.0001, 48, "A30.0001 G1"},
        {"<AXIS2>4</AXIS2>", tens, 0.0001, 50, "B40.0001 G1"},
        {"<AXIS3>5</AXIS3>", tens, 0.0001, 52, "C50.0001 G1"},
        {"<AXIS4>1</AXIS4>", tens, 0.0001, 55, "Y9.9999 G1"},
        {"", {kNaN}, 1.0, 48, nullptr},
        {"", {kInf}, 1.0, 48, nullptr},
        {"", {-kInf}, 1.0, 49, nullptr},
        {"", {1.0}, kNaN, 48, nullptr},
        {"", {0.0}, -kInf, 49, nullptr},
        {"", {1.7e308}, 1.7e308, 48, nullptr},
        {"", {-1.7e308}, 1.7e308, 49, nullptr},
        {"<AXIS1>-1</AXIS1>", {1.0}, 1.0, 48, nullptr},
        {"<AXIS1>6</AXIS1>", {1.0}, 1.0, 48, nullptr},
        {"<AXIS1>100</AXIS1>", {1.0}, 1.0, 48, nullptr},
    };
    return cases;
}

}  // namespace behaviour
