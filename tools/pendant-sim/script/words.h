// The words and numbers of a script line: split, quoted for a message, read as numbers, times
// and names, each read saying what it expected when the word is missing or wrong.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/messages.h"
#include "tools/pendant-sim/text.h"

namespace pendant_sim {

// The words of a text, split at blanks (spaces, tabs, carriage returns).
std::vector<std::string_view> SplitWords(std::string_view text);
// Words from..to-1, one blank between them.
std::string Join(const std::vector<std::string_view>& words, std::size_t from, std::size_t to);
// The text without blanks around it.
std::string_view Trim(std::string_view text);
// "a, b or c", each item between quote marks when quote is given.
std::string ListOf(std::span<const std::string_view> items, std::string_view quote = "");

// The name of the list nearest to a misspelt one (a few letters off, case aside), if any.
using tools_common::NearestName;
// "; did you mean 'Ref X'?" for the nearest name, or "" when none is near.
std::string DidYouMean(std::string_view name, const std::vector<std::string>& names);

// A decimal whole number, the whole word.
std::optional<long long> WholeNumber(std::string_view word);
// A finite decimal number, the whole word.
std::optional<double> RealNumber(std::string_view word);
// A time or duration, 1.5s or 1500ms, of whole milliseconds up to `most`.
std::optional<std::uint64_t> Milliseconds(std::string_view word, std::uint64_t most);

inline constexpr double kLargestMachineNumber = 1e9;

// A mistake inside one line; the parser adds file and line.
struct LineError {
    std::string message;
};

// A stick slot and direction: 1+ ... 4-.
struct SlotDirection {
    int slot;
    bool backward;
};

// Reads the words of one command, naming what it expected when a word is missing or wrong (a
// LineError).
class Words {
  public:
    // command: the index of the command word; reading starts after it.
    Words(const std::vector<std::string_view>& words, std::size_t command)
        : words_(words), next_(command + 1), first_(command) {}

    bool Done() const { return next_ >= words_.size(); }
    std::size_t Position() const { return next_; }
    std::size_t Count() const { return words_.size(); }
    const std::vector<std::string_view>& All() const { return words_; }
    // The next word, if there is one, read or not.
    bool NextIs(std::string_view word) const { return !Done() && SameName(words_[next_], word); }

    // The words read so far, for "after '...'" in a message.
    std::string SoFar() const { return Join(words_, first_, next_); }

    std::string_view Take(const std::string& what);
    long long Int(const std::string& what, long long low, long long high);
    double Real(const std::string& what);
    // A number the machine moves by (a position, an increment, a DRO, a limit): at most
    // kLargestMachineNumber either way, so that every move between such numbers has a duration
    // the session can count.
    double MachineNumber(const std::string& what);
    // An axis letter X, Y, Z, A, B or C.
    int Axis();
    // A stick slot and direction, 1+ to 4-.
    SlotDirection Slot();

    template <std::size_t N>
    std::string_view OneOf(const std::string& what,
                           const std::array<std::string_view, N>& choices) {
        const std::string_view word = Take(what);
        for (const auto choice : choices) {
            if (SameName(word, choice)) {
                return choice;
            }
        }
        throw LineError{"expected " + ListOf(choices, "'") + " after " +
                        Quote(Join(words_, first_, next_ - 1)) + ", got " + Quote(word) +
                        DidYouMean(word, std::vector<std::string>(choices.begin(), choices.end()))};
    }

    // The rest of the line as one name.
    std::string Rest(const std::string& what);
    // No words left.
    void End() const;
    // No words left before `end` (where a "for DURATION" starts).
    void EndAt(std::size_t end) const;

  private:
    const std::vector<std::string_view>& words_;
    std::size_t next_;
    std::size_t first_;
};

}  // namespace pendant_sim
