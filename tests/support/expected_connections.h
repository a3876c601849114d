// The hardware connections as they must be, from the reviewed list tests/lists/connections.inc:
// each one's number, its name as "Pendant Connection" and every message show it, and the port and
// pin of the line of each code bit. Tests that expect a message listing the connections build
// the list from here (names_in_messages.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace testsupport {

struct ExpectedConnection {
    int number;
    std::string_view name;
    std::array<std::pair<int, int>, 6> lines;  // bit k: port, pin
};

inline constexpr ExpectedConnection kExpectedConnections[] = {
#define ZDL_CONNECTION(number, name, p0, n0, p1, n1, p2, n2, p3, n3, p4, n4, p5, n5) \
    {number, name, {{{p0, n0}, {p1, n1}, {p2, n2}, {p3, n3}, {p4, n4}, {p5, n5}}}},
#include "tests/lists/connections.inc"
#undef ZDL_CONNECTION
};

}  // namespace testsupport
