// The pendant's code space as the behaviour tables write it: what each code does with the factory
// map, the button-map values, the repeat rule and each connection's input lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pendant/outcome.h"
#include "pendant/own_functions.h"
#include "tests/support/behaviour_values.h"
#include "tests/support/expected_connections.h"

namespace behaviour {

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
        // The values on either side of the own functions are host buttons.
        {pendant::kFirstOwnFunction - 1,
         {"DoButton " + std::to_string(pendant::kFirstOwnFunction - 1)}},
        {pendant::kPastOwnFunctions, {"DoButton " + std::to_string(pendant::kPastOwnFunctions)}},
        {-5, {"DoButton -5"}},
        {1, {"DoButton 1"}},
    };
    return cases;
}

// --- The repeat rule ---------------------------------------------------------------------------

// Codes presented at successive Updates of a decoder that has just routed the lines, why the
// plug-in says each Update did what it did (acted, held, nothing pressed), and what the host
// received for them.
struct RepeatCase {
    const char* name;
    std::vector<unsigned> codes;
    std::vector<pendant::Reason> whys;
    Calls calls;
};

inline const std::vector<RepeatCase>& RepeatCases() {
    using enum pendant::Reason;
    static const std::vector<RepeatCase> cases = {
        {"held ten calls",
         {5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
         {kActed, kHeld, kHeld, kHeld, kHeld, kHeld, kHeld, kHeld, kHeld, kHeld},
         {"DoButton 1022"}},
        {"released and pressed again",
         {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 0, 5, 5},
         {kActed, kHeld, kHeld, kHeld, kHeld, kHeld, kHeld, kHeld, kHeld, kHeld, kNothingPressed,
          kActed, kHeld},
         {"DoButton 1022", "DoButton 1022"}},
        {"another button needs no release",
         {5, 6, 5},
         {kActed, kActed, kActed},
         {"DoButton 1022", "DoButton 1023", "DoButton 1022"}},
        {"run then reset", {62, 63}, {kActed, kActed}, {"DoButton 1000", "DoButton 1021"}},
        {"a long release re-arms once",
         {5, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5, 5},
         {kActed, kNothingPressed, kNothingPressed, kNothingPressed, kNothingPressed,
          kNothingPressed, kNothingPressed, kActed, kHeld, kHeld, kHeld, kHeld},
         {"DoButton 1022", "DoButton 1022"}},
        {"reset held",
         {63, 63, 63, 63, 63, 63},
         {kActed, kHeld, kHeld, kHeld, kHeld, kHeld},
         {"DoButton 1021"}},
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

// Every connection of the reviewed list, with its lines.
inline constexpr auto kLineCases = [] {
    std::array<LineCase, std::size(testsupport::kExpectedConnections)> cases{};
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const testsupport::ExpectedConnection& e = testsupport::kExpectedConnections[c];
        cases[c].connection = e.number;
        for (std::size_t k = 0; k < e.lines.size(); ++k) {
            cases[c].portPin[k] = {static_cast<std::uint8_t>(e.lines[k].first),
                                   static_cast<std::uint8_t>(e.lines[k].second)};
        }
    }
    return cases;
}();

}  // namespace behaviour
