// What our tools' messages share: a user's text quoted, cut short when long and shown printable,
// and the nearest of a list of names to a misspelt one, for "did you mean".
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools_common {

// A text from the user for a message: at most `most` bytes, cut with "..." when longer (never
// inside a character of several bytes).
inline std::string Cut(std::string_view text, std::size_t most = 40) {
    if (text.size() <= most) {
        return std::string(text);
    }
    std::size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return std::string(text.substr(0, end)) + "...";
}

// The length of the UTF-8 character at the start of text, or 0 when its bytes are no valid one
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, past U+10FFFF).
inline std::size_t Utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    const unsigned char second = byte(1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

// A text from the user as a message may show it on any terminal: each byte that is no part of a
// valid UTF-8 character, and each control character but the tab, written as \xNN.
inline std::string Printable(std::string_view text) {
    constexpr const char* kHex = "0123456789ABCDEF";
    std::string out;
    while (!text.empty()) {
        const std::size_t length = Utf8Length(text);
        const auto c = static_cast<unsigned char>(text[0]);
        if (length == 0 || (length == 1 && ((c < 0x20 && c != '\t') || c == 0x7F))) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            text.remove_prefix(1);
            continue;
        }
        out += text.substr(0, length);
        text.remove_prefix(length);
    }
    return out;
}

// The same in single quotes, cut short and printable.
inline std::string Quote(std::string_view text) {
    std::string quoted = "'";
    quoted += Printable(Cut(text));
    quoted += '\'';
    return quoted;
}

// The number of single-letter edits (case aside) from a to b, one row of the table at a time.
inline std::size_t EditDistance(std::string_view a, std::string_view b,
                                std::vector<std::size_t>& row) {
    auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    row.resize(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + change});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The name of the list nearest to a misspelt one (a few letters off, case aside), if any is
// near enough: at most a quarter of its letters, and at least two, may differ.
template <typename Names>
std::optional<std::string> NearestName(std::string_view name, const Names& names) {
    std::optional<std::string> best;
    std::size_t bestDistance = std::max<std::size_t>(2, name.size() / 4) + 1;
    std::vector<std::size_t> row;
    for (const auto& known : names) {
        const std::size_t distance = EditDistance(name, known, row);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = std::string(known);
        }
    }
    return best;
}

}  // namespace tools_common
