// The two factory button layouts as they must be, written out here for the tests on their own:
// entry n is the function of pendant code n (0 none, 10000 to 10005 the plug-in's own functions,
// anything else a host button code). Either layout also puts the stick's slots on X, Y, Z and A,
// none reversed.
#pragma once

#include <array>
#include <cstdint>

namespace testsupport {

// clang-format off
inline constexpr std::array<std::int32_t, 32> kRouterMillButtons = {
    0,     0,     0,     0,     10000, 1022,  1023,  1024,
    113,   1008,  1009,  1010,  110,   10001, 1003,  1021,
    0,     0,     0,     0,     0,     109,   108,   1014,
    113,   164,   163,   0,     110,   1001,  1003,  1021,
};
inline constexpr std::array<std::int32_t, 32> kPlasmaTorchButtons = {
    0,     0,     0,     0,     10000, 1022,  1023,  1024,
    113,   1008,  1009,  1010,  110,   10001, 1003,  1021,
    0,     0,     0,     0,     10002, 109,   108,   1014,
    10003, 123,   221,   0,     110,   1001,  1003,  1021,
};
// clang-format on

}  // namespace testsupport
