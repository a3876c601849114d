// The machine's six axes as the simulator names them: X, Y, Z, A, B, C.
#pragma once

#include <array>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pendant_sim {

inline constexpr std::array<char, 6> kAxisLetters = {'X', 'Y', 'Z', 'A', 'B', 'C'};
inline constexpr std::size_t kAxisCount = kAxisLetters.size();

// The letter of axis 0 to 5.
inline std::string AxisLetter(std::size_t axis) {
    return std::string(1, kAxisLetters[axis]);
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
