// How the profile store reads a key's text as a number: the one rule of it, for the store and
// for any host of our own that reads the profile as the plug-in does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace profile {

inline bool IsKeyTextBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A key's text as a number: leading blanks skipped, one optional sign, then decimal digits up to
// the first other character. Text without digits there holds no number; a number beyond the
// 32-bit range reads as the nearest 32-bit value.
inline std::optional<std::int32_t> ParseLenient(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsKeyTextBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::int64_t kMaxMagnitude =
        -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min());
    const std::size_t digits = i;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kMaxMagnitude) {
            magnitude = kMaxMagnitude;
        }
    }
    if (i == digits) {
        return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace profile
