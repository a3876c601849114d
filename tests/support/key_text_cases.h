// How the profile store reads a key's text as a number, as a table shared by the native tests and
// the Windows tests (under wine): a text read as a number, and whether it holds one at all. One
// that starts with no number reads as 0 for ReadInt and as none for ReadNumber; a number beyond
// the 32-bit range reads as the nearest end of it.
#pragma once

#include <cstdint>
#include <limits>

namespace key_text_cases {

struct TextCase {
    const char* text;
    std::int32_t expected;
    bool number = true;
};

inline constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
inline constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

inline constexpr TextCase kCases[] = {
    {"  -7", -7},
    {"+42", 42},
    {"007", 7},
    {"0", 0},
    {" -0 ", 0},
    {"12abc", 12},
    {"3.9", 3},
    {"abc", 0, false},
    {"abc12", 0, false},
    {"-", 0, false},
    {"+", 0, false},
    {"- 7", 0, false},
    {"+-5", 0, false},
    {"\t\n 3", 3},
    {"&#45;5", -5},
    {"2147483647", kMax},
    {"2147483648", kMax},
    {"-2147483647", kMin + 1},
    {"-2147483648", kMin},
    {"-2147483649", kMin},
    {"99999999999999999999999999", kMax},
    {"-99999999999999999999999999x", kMin},
};

}  // namespace key_text_cases
