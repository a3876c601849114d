// The machine's axes as the host names them: X, Y, Z, A, B, C.
#pragma once

#include <array>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/interface.h"

namespace pendant_sim {

// The host's axis letters, in axis order.
inline constexpr std::string_view kAxisLetters = host::kAxisLetters;
inline constexpr std::size_t kAxisCount = kAxisLetters.size();

// The letter of axis 0 to 5.
inline std::string AxisLetter(std::size_t axis) {
    return std::string(1, kAxisLetters[axis]);
}

inline std::string AxisLetter(int axis) {
    return AxisLetter(static_cast<std::size_t>(axis));
}

// The axis number 0 to 5 of an axis letter (case-insensitive).
inline std::optional<int> AxisOfLetter(std::string_view letter) {
    if (letter.size() != 1) {
        return std::nullopt;
    }
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
    for (std::size_t i = 0; i < kAxisLetters.size(); ++i) {
        if (kAxisLetters[i] == up) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

}  // namespace pendant_sim
