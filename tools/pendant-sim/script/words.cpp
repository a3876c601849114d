/*
 * Turns the text of a script line into words and checked values, on two levels. The free functions
 * split, join and parse, and report a bad number with an empty optional. Words walks a list of
 * words with the cursor next_, and its readers turn an absent or wrong word into a thrown
 * LineError that quotes what was read so far or the word it got. The words are views and Words
 * holds the list by reference, so both the text and the list must outlive it. A caller reads in
 * order and then calls End or EndAt to refuse leftovers.
 */
#include "tools/pendant-sim/script/words.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "pendant/code_space.h"
#include "tools/pendant-sim/axes.h"

namespace pendant_sim {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

std::vector<std::string_view> SplitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i])) {
            ++i;
        }
        // Blanks at the end of the text bring start to the end as well; without this test they
        // would add an empty word.
        if (i > start) {
            words.push_back(text.substr(start, i - start));
        }
    }
    return words;
}

std::string Join(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (!out.empty()) {
            out += ' ';
        }
        out += words[i];
    }
    return out;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string ListOf(std::span<const std::string_view> items, std::string_view quote) {
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The separator goes before the item: none for the first, " or " for the last, a comma
        // otherwise. Two items give "a or b", three give "a, b or c".
        list += i == 0 ? "" : (i + 1 == items.size() ? " or " : ", ");
        list += std::string(quote) + std::string(items[i]) + std::string(quote);
    }
    return list;
}

std::string DidYouMean(std::string_view name, const std::vector<std::string>& names) {
    const auto near = NearestName(name, names);
    return near ? "; did you mean '" + *near + "'?" : std::string();
}

std::optional<long long> WholeNumber(std::string_view word) {
    long long value = 0;
    const auto* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // from_chars stops at the first character that does not fit, so "12x" reads as 12 with ptr at
    // the x; comparing ptr with end refuses it. Overflow and an empty word come back through ec.
    if (ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> RealNumber(std::string_view word) {
    double value = 0;
    const auto* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // from_chars also accepts "inf" and "nan", which later range tests could not handle sensibly,
    // so they are refused here.
    if (ec != std::errc{} || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint64_t> Milliseconds(std::string_view word, std::uint64_t most) {
    double scale = 0;
    // "ms" has to be tried before "s", because 1500ms ends in s too.
    if (word.size() > 2 && word.substr(word.size() - 2) == "ms") {
        word.remove_suffix(2);
        scale = 1;
    } else if (word.size() > 1 && word.back() == 's') {
        word.remove_suffix(1);
        scale = 1000;
    } else {
        return std::nullopt;
    }
    // The sign is refused by its character, since "-0" would parse to a zero that the test ms < 0
    // lets through.
    if (word.empty() || word.front() == '-' || word.front() == '+') {
        return std::nullopt;
    }
    const auto number = RealNumber(word);
    if (!number) {
        return std::nullopt;
    }
    // 2.03 s is 2030 ms, though 2.03 * 1000 is not quite a whole number in binary.
    const double ms = *number * scale;
    const double whole = std::round(ms);
    // 1.5s gives 1500 and passes; 0.5ms rounds to 1, is half a millisecond off and is refused. The
    // tolerance absorbs binary rounding only.
    if (ms < 0 || whole > static_cast<double>(most) || std::fabs(ms - whole) > 1e-6) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(whole);
}

// ---- reading a command's words ----------------------------------------------------------------

std::string_view Words::Take(const std::string& what) {
    if (Done()) {
        throw LineError{"expected " + what + " after " + Quote(SoFar())};
    }
    return words_[next_++];
}

long long Words::Int(const std::string& what, long long low, long long high) {
    const std::string_view word = Take(what);
    const auto value = WholeNumber(word);
    // Both bounds are allowed values. The word has been consumed by Take even when it is refused.
    if (!value || *value < low || *value > high) {
        throw LineError{"expected " + what + " (" + std::to_string(low) + " to " +
                        std::to_string(high) + "), got " + Quote(word)};
    }
    return *value;
}

double Words::Real(const std::string& what) {
    const std::string_view word = Take(what);
    const auto value = RealNumber(word);
    if (!value) {
        throw LineError{"expected a number for " + what + ", got " + Quote(word)};
    }
    return *value;
}

double Words::MachineNumber(const std::string& what) {
    const double value = Real(what);
    if (std::fabs(value) > kLargestMachineNumber) {
        const std::string most = std::to_string(static_cast<long long>(kLargestMachineNumber));
        // Real has already moved the cursor, so next_ - 1 is the word just read, quoted as it was
        // typed.
        throw LineError{"expected " + what + " from -" + most + " to " + most +
                        " (a move to a farther one takes longer than any session), got " +
                        Quote(words_[next_ - 1])};
    }
    return value;
}

int Words::Axis() {
    const std::string what = "an axis X, Y, Z, A, B or C";
    const std::string_view letter = Take(what);
    const auto axis = AxisOfLetter(letter);
    if (!axis) {
        throw LineError{"expected " + what + ", got " + Quote(letter)};
    }
    return *axis;
}

SlotDirection Words::Slot() {
    constexpr int kSlots = pendant::codes::kSlotCount;
    const std::string what = "a stick slot and direction (1+ to " + std::to_string(kSlots) + "-)";
    const std::string_view word = Take(what);
    // The length is tested first, so both characters exist when they are read. "3-" becomes slot
    // 3, backward; the slot number stays counted from 1.
    if (word.size() != 2 || word[0] < '1' || word[0] > '0' + kSlots ||
        (word[1] != '+' && word[1] != '-')) {
        throw LineError{"expected " + what + ", got " + Quote(word)};
    }
    return {word[0] - '0', word[1] == '-'};
}

std::string Words::Rest(const std::string& what) {
    if (Done()) {
        throw LineError{"expected " + what + " after " + Quote(SoFar())};
    }
    // The words are joined again with single blanks, so a run of blanks inside a name shrinks to
    // one.
    std::string rest = Join(words_, next_, words_.size());
    next_ = words_.size();
    return rest;
}

void Words::End() const {
    EndAt(words_.size());
}

void Words::EndAt(std::size_t end) const {
    // Words from end onwards are left for the caller; nothing is consumed here.
    if (next_ < end) {
        throw LineError{"unexpected " + Quote(words_[next_]) + " after " + Quote(SoFar())};
    }
}

}  // namespace pendant_sim
