// Whole numbers from host doubles without overflow: the fraction is dropped (toward zero) and a
// value beyond the 32-bit range gives the nearest end of the range.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace pendant {

// NaN gives 0; callers that must not act on NaN test for it first.
inline std::int32_t TruncateToInt32(double value) {
    constexpr double kBelowMin = -2147483649.0;  // every value above truncates to >= INT32_MIN
    constexpr double kAboveMax = 2147483648.0;   // every value below truncates to <= INT32_MAX
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= kBelowMin) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value >= kAboveMax) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace pendant
