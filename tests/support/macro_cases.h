// The plug-in's own functions and the step move as the behaviour tables write them: the lines,
// DROs and script texts each sends.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "pendant/outcome.h"
#include "tests/support/behaviour_values.h"

namespace behaviour {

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
// for a target that cannot be written soundly (no number) or a slot that drives no axis.
struct StepCase {
    const char* settings;  // the pendant's profile keys
    std::array<double, 6> positions;
    double increment;
    unsigned code;
    const char* line;  // nullptr: nothing sent
    pendant::Reason why;
};
inline const std::vector<StepCase>& StepCases() {
    using enum pendant::Reason;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const std::array<double, 6> tens = {0, 10, 20, 30, 40, 50};
    static const std::vector<StepCase> cases = {
        {"", {1.0}, 0.1, 48, "X1.1000 G1", kActed},
        {"", {1.0}, 0.1, 49, "X0.9000 G1", kActed},
        {"<AXIS2>2</AXIS2><AXIS2NEG>1</AXIS2NEG>", {0, 0, 0.5}, 0.25, 50, "Z0.2500 G1", kActed},
        {"<AXIS2>2</AXIS2><AXIS2NEG>1</AXIS2NEG>", {0, 0, 0.5}, 0.25, 51, "Z0.7500 G1", kActed},
        {"<AXIS2>2</AXIS2><AXIS2NEG>1</AXIS2NEG>", {0, 0, -2.5}, 0.25, 50, "Z-2.7500 G1", kActed},
        {"<AXIS1>3</AXIS1>", tens, 0.0001, 48, "A30.0001 G1", kActed},
        {"<AXIS2>4</AXIS2>", tens, 0.0001, 50, "B40.0001 G1", kActed},
        {"<AXIS3>5</AXIS3>", tens, 0.0001, 52, "C50.0001 G1", kActed},
        {"<AXIS4>1</AXIS4>", tens, 0.0001, 55, "Y9.9999 G1", kActed},
        {"", {kNaN}, 1.0, 48, nullptr, kNoNumber},
        {"", {kInf}, 1.0, 48, nullptr, kNoNumber},
        {"", {-kInf}, 1.0, 49, nullptr, kNoNumber},
        {"", {1.0}, kNaN, 48, nullptr, kNoNumber},
        {"", {0.0}, -kInf, 49, nullptr, kNoNumber},
        {"", {1.7e308}, 1.7e308, 48, nullptr, kNoNumber},
        {"", {-1.7e308}, 1.7e308, 49, nullptr, kNoNumber},
        {"<AXIS1>-1</AXIS1>", {1.0}, 1.0, 48, nullptr, kNoAxis},
        {"<AXIS1>6</AXIS1>", {1.0}, 1.0, 48, nullptr, kNoAxis},
        {"<AXIS1>100</AXIS1>", {1.0}, 1.0, 48, nullptr, kNoAxis},
    };
    return cases;
}

}  // namespace behaviour
