/*
 * Turns the text of a session script into a list of timed steps, or into a list of mistakes with
 * their line numbers. ParseScript gives the text to a Parser, which splits each line into words,
 * moves the script's clock and calls the handler of the command; the handler reads its arguments
 * through Words and adds actions. A mistake is thrown as a LineError and caught line by line, so
 * that one pass can tell several. A stack of dialogs follows what the configuration steps open and
 * close, which lets them be checked before anything runs. The ends of holds are gathered apart and
 * merged in by Finish once no line has failed.
 */
#include "tools/pendant-sim/script.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "pendant/code_space.h"
#include "tools/pendant-sim/keypad.h"
#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

// This text describes the language that Parser's handlers accept. A change to a command has to be
// made in both, and a new command also needs its entry in FindHandler and in the message for
// unknown commands.
const char* const kScriptSyntax = R"(Session script: one event per line; '#' starts a comment.

  [TIME] COMMAND ARGUMENTS [for DURATION]

TIME is when the event happens: 1.5s or 1500ms from the start of the session,
or +0.5s / +200ms after the line before. A line without a time happens at the
same moment as the line before it. Times never go backwards.
A code put on the pendant's lines stays there until another line changes it;
"for DURATION" takes it off again (back to 0) after that long.

Keypad and pendant codes
  press NAME [lower|upper]   a keypad button by name (Ref X, Zero Y, Load Material,
                             ...) on the pendant's lower page (default) or upper page
  press CODE                 a keypad button by its pendant code, 1 to 31
  release                    nothing pressed, stick centred (code 0); also: centre
  run                        the pendant's Run code (62)
  reset                      the pendant's reset code (63)
  flag on | flag off         the flag codes: 61 sets the pendant flag, 12 clears it
  step SLOT+ | SLOT-         one step of stick slot 1 to 4, forward or back (48 to 55)
  code N                     any pendant code 0 to 63
Jog stick
  stick SLOT+|SLOT- [slow] DEFLECTION
                             push the stick on slot 1 to 4, forward (+) or back (-),
                             at normal or slow speed, deflection 1 to 31 (31 = full);
                             the slot's selection code comes first, the deflection
                             once two Update calls and a jog tick have seen it
  deflect DEFLECTION         a new deflection of the stick that is held
  centre                     let the stick go (code 0)
Host
  engine busy | engine idle  the host engine is moving, or idle
  dro N VALUE                host DRO N takes VALUE
  position AXIS VALUE        axis X, Y, Z, A, B or C is at VALUE
  increment VALUE            the host's step increment
  host pause for DURATION    the host calls no Update for that long (a modal window,
                             a long load); the clock and the plug-in's jog timer run on
  host restart               the host starts again: StopPlug, then InitControl with
                             the same records and SetProName on the same profile
  limit AXIS MIN MAX         soft limits of an axis: a jog stops there, and the host
                             refuses a line that would cross one; limit AXIS off
Checks (a failed one names its line and what was seen; the exit status is then 1)
  expect [no] DoButton [CODE|NAME]   since the expect lines of an earlier moment
  expect [no] gcode [LINE]           (or the start): a call, a G-code line,
  expect [no] jog [AXIS [+|-]]       a jog start, a stop request ("stop all":
  expect [no] stop [AXIS|all]        every axis), a key posted to the host
  expect [no] key [LETTER]           window
  expect nothing                     the plug-in did nothing at all since then
  expect position AXIS VALUE [within TOLERANCE]   now (tolerance 0.0001)
  expect velocity AXIS N             the axis's jog velocity field now
  expect dro N VALUE [within TOLERANCE]
  expect flag 0|1                    the pendant flag byte now
  expect profile key KEY VALUE       the profile file now
  A check sees what happened before the host's Update of its millisecond.
Configuration (the lines after "config open" come without a time)
  config open                the host's Config call: the configuration dialog opens
  config click CONTROL       click a control of the dialog shown, by its text
                             (Run, Ref X, Reset Defaults, Connection..., Reverse dir 2,
                             Plasma Torch, RX4400 (A series only), ...) or number
  config pick NAME           in the picker: select the command of that catalogue name
  config axis SLOT AXIS      stick slot 1 to 4 drives axis X, Y, Z, A, B or C
  config ok | config cancel  close the dialog shown with OK or Cancel
Session
  end                        the session ends here (otherwise 1s after the last line)

Example
  0.5s  press Ref X for 200ms
  1s    stick 1+ 16 for 2s
  +3s   config open
        config click Ref X
        config pick Torch Up
        config ok
        config ok
)";

// Gives "file:line: message", the form many editors can jump to.
std::string ScriptError::Text() const {
    return file + ":" + std::to_string(line) + ": " + message;
}

// The limit counts bytes and leaves out the three dots, so the result can be up to three bytes
// longer than most. A text that fits is returned as it is.
std::string Cut(std::string_view text, std::size_t most) {
    if (text.size() <= most) {
        return std::string(text);
    }
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. If the first byte
    // to be dropped is one of these, the cut would split a character, so it moves back to that
    // character's first byte and the whole character is dropped.
    std::size_t end = most;
    // Not inside a character of several bytes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return std::string(text.substr(0, end)) + "...";
}

std::string Quote(std::string_view text) {
    return "'" + Cut(text) + "'";
}

namespace {

// The words are views into the text, so the text has to outlive them. A carriage return counts as
// a blank, and runs of blanks give no empty words.
std::vector<std::string_view> SplitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
            ++i;
        }
        if (i > start) {
            words.push_back(text.substr(start, i - start));
        }
    }
    return words;
}

// Joins the words from index from up to, but not including, to. One space goes between them
// whatever the script had, so a button name written with several blanks still matches its table
// entry.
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

// Removing the carriage return as well lets files with Windows line ends read like others. A text
// of blanks alone gives an empty view.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The name of the list nearest to a misspelt one (a few letters off, case aside), if any.
std::optional<std::string> NearestName(std::string_view name,
                                       const std::vector<std::string>& names) {
    auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    std::optional<std::string> best;
    // A name may be off by a quarter of its length, and by two letters at least: 2 for a name of 8
    // letters, 4 for one of 16. The extra one goes with the strict comparison below.
    std::size_t bestDistance = std::max<std::size_t>(2, name.size() / 4) + 1;
    std::vector<std::size_t> row;
    for (const auto& known : names) {
        // Edit distance, one row at a time.
        row.resize(known.size() + 1);
        // Before any letter of the name is read, reaching the first j letters of the known name
        // takes j insertions.
        for (std::size_t j = 0; j <= known.size(); ++j) {
            row[j] = j;
        }
        for (std::size_t i = 1; i <= name.size(); ++i) {
            // Holds the value up and to the left of the current cell, which the single row has
            // already overwritten by the time it is needed.
            std::size_t diagonal = row[0];
            row[0] = i;
            for (std::size_t j = 1; j <= known.size(); ++j) {
                const std::size_t above = row[j];
                const std::size_t change = lower(name[i - 1]) == lower(known[j - 1]) ? 0 : 1;
                // The cheapest of dropping a letter, inserting one, and changing one, where the
                // change is free if the letters agree apart from case. "Trch Up" is 1 away from
                // "Torch Up".
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + change});
                diagonal = above;
            }
        }
        // Strictly smaller, so the earlier of two equally near names is kept.
        if (row[known.size()] < bestDistance) {
            bestDistance = row[known.size()];
            best = known;
        }
    }
    return best;
}

// A parse failure inside one line; the caller adds file and line.
struct LineError {
    std::string message;
};

// The whole word has to be the number: "12a" and "+5" give nothing, and neither does a value too
// large for long long. A leading minus is accepted, so the range is left to the caller.
std::optional<long long> WholeNumber(std::string_view word) {
    long long value = 0;
    const auto* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> RealNumber(std::string_view word) {
    double value = 0;
    const auto* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // from_chars also reads "inf" and "nan", which are of no use as positions or times, so they
    // are refused along with trailing letters.
    if (ec != std::errc{} || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A time or duration: 1.5s, 1500ms. Whole milliseconds only.
std::optional<std::uint64_t> Milliseconds(std::string_view word) {
    // The "ms" ending has to be tested first, because it ends in 's' too: "1500ms" would otherwise
    // be taken as seconds with the number "1500m" and be refused.
    double scale = 0;
    if (word.size() > 2 && word.substr(word.size() - 2) == "ms") {
        word.remove_suffix(2);
        scale = 1;
    } else if (word.size() > 1 && word.back() == 's') {
        word.remove_suffix(1);
        scale = 1000;
    } else {
        return std::nullopt;
    }
    // The caller has already taken off the plus of a relative time, so a sign here is a second one
    // or a negative time.
    if (word.empty() || word.front() == '-' || word.front() == '+') {
        return std::nullopt;
    }
    const auto number = RealNumber(word);
    if (!number) {
        return std::nullopt;
    }
    // 2.03 s is 2030 ms, though 2.03 * 1000 is not quite a whole number in binary.
    const double ms = *number * scale;
    // 1.0005s is 1000.5 ms, which rounds to 1001 and lies 0.5 away, so it is refused. The small
    // error left by binary fractions stays far below the 1e-6 allowed.
    const double whole = std::round(ms);
    if (ms < 0 || whole > static_cast<double>(kMaxSessionMs) || std::fabs(ms - whole) > 1e-6) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(whole);
}

// Reads the words of one command, naming what it expected when a word is missing or wrong.
class Words {
  public:
    // command: the index of the command word; reading starts after it.
    Words(const std::vector<std::string_view>& words, std::size_t command)
        : words_(words), next_(command + 1), first_(command) {}

    // Counts the words of a trailing "for DURATION" as still to be read. Handlers that allow a
    // hold therefore compare Position with the end that TakeHold gave them.
    bool Done() const { return next_ >= words_.size(); }
    std::size_t Position() const { return next_; }
    std::size_t Count() const { return words_.size(); }
    const std::vector<std::string_view>& All() const { return words_; }

    // The words read so far, for "after '...'" in a message.
    std::string SoFar() const { return Join(words_, first_, next_); }

    // The other readers, apart from Rest, take their words through here, so a missing argument
    // gets the same kind of message throughout. The phrase in what has to fit after "expected".
    std::string_view Take(const std::string& what) {
        if (Done()) {
            throw LineError{"expected " + what + " after " + Quote(SoFar())};
        }
        return words_[next_++];
    }

    // Both limits are allowed values. Callers cast the result to int, so the limits they pass have
    // to lie within the range of int.
    long long Int(const std::string& what, long long low, long long high) {
        const std::string_view word = Take(what);
        const auto value = WholeNumber(word);
        if (!value || *value < low || *value > high) {
            throw LineError{"expected " + what + " (" + std::to_string(low) + " to " +
                            std::to_string(high) + "), got " + Quote(word)};
        }
        return *value;
    }

    double Real(const std::string& what) {
        const std::string_view word = Take(what);
        const auto value = RealNumber(word);
        if (!value) {
            throw LineError{"expected a number for " + what + ", got " + Quote(word)};
        }
        return *value;
    }

    // Returns the spelling from choices and not the script's, so callers can compare the result
    // with == whatever spelling SameName accepted.
    template <std::size_t N>
    std::string_view OneOf(const std::string& what,
                           const std::array<std::string_view, N>& choices) {
        const std::string_view word = Take(what);
        for (const auto choice : choices) {
            if (SameName(word, choice)) {
                return choice;
            }
        }
        std::string list;
        for (std::size_t i = 0; i < N; ++i) {
            // Builds "'on' or 'off'" for two choices and "'open', 'click', 'pick', 'axis', 'ok' or
            // 'cancel'" for six.
            list += (i == 0 ? "'" : (i + 1 == N ? " or '" : ", '"));
            list += choices[i];
            list += "'";
        }
        // Take has already moved past the wrong word, so the words before it end at next_ - 1.
        throw LineError{"expected " + list + " after " + Quote(Join(words_, first_, next_ - 1)) +
                        ", got " + Quote(word)};
    }

    // The rest of the line as one name.
    std::string Rest(const std::string& what) {
        if (Done()) {
            throw LineError{"expected " + what + " after " + Quote(SoFar())};
        }
        // Takes names of several words, such as "Torch Up". It runs to the end of the line, so
        // nothing can follow such a name.
        std::string rest = Join(words_, next_, words_.size());
        next_ = words_.size();
        return rest;
    }

    // Handlers without a hold call this after their last argument, so that surplus words are told
    // instead of being passed over.
    void End() const {
        if (!Done()) {
            throw LineError{"unexpected " + Quote(words_[next_]) + " after " + Quote(SoFar())};
        }
    }

  private:
    // A reference, so the vector has to live as long as this object; ParseLine keeps both on its
    // stack while the handler runs.
    const std::vector<std::string_view>& words_;
    std::size_t next_;
    std::size_t first_;
};

// A stick slot and direction: 1+ ... 4-.
struct SlotDirection {
    int slot;
    bool backward;
};

// The word has exactly two characters, so "3-" gives slot 3 backward, while "3" and "3 -" are
// refused.
SlotDirection TakeSlot(Words& words) {
    const std::string what = "a stick slot and direction (1+ to 4-)";
    const std::string_view word = words.Take(what);
    if (word.size() != 2 || word[0] < '1' || word[0] > '4' || (word[1] != '+' && word[1] != '-')) {
        throw LineError{"expected " + what + ", got " + Quote(word)};
    }
    return {word[0] - '0', word[1] == '-'};
}

// The step block, like other blocks of codes, finds a slot's code from the slot number and the
// direction.
int StickCode(const pendant::codes::Block& block, SlotDirection sd) {
    return block.Of(sd.slot, sd.backward);
}

constexpr int kRunCode = pendant::codes::kRun;
constexpr int kResetCode = pendant::codes::kReset;
constexpr int kFlagOnCode = pendant::codes::kFlagOn;
// The flag is cleared by a code that the plug-in's table names after something else; it is the 12
// of the syntax text.
constexpr int kFlagOffCode = pendant::codes::kSpindleLower;
constexpr const pendant::codes::Block& kStickBlock = pendant::codes::kJog;
constexpr const pendant::codes::Block& kSlowStickBlock = pendant::codes::kSlowJog;
constexpr const pendant::codes::Block& kStepBlock = pendant::codes::kStep;

// What the parser knows of the dialogs the configuration steps walk through.
struct DialogFrame {
    int dialog;
    // For the bottom frame this is the line of 'config open', which the messages about an unclosed
    // configuration point to.
    int openedOnLine;
    bool upperPage = false;  // configuration dialog only
};

// Holds the state of one parse. Run may be called once per object, since it moves the errors and
// steps out and leaves the clock and the flags as the script ended.
class Parser {
  public:
    Parser(const std::string& file, const ScriptContext& context)
        : file_(file), context_(context) {}

    ParsedScript Run(std::string_view text) {
        // Editors on Windows start a UTF-8 file with a byte-order mark.
        constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
        if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            text.remove_prefix(kByteOrderMark.size());
        }
        int lineNo = 0;
        std::size_t pos = 0;
        // Includes pos == text.size(), so that a last line without a newline is read, and an empty
        // text still counts as one empty line. After the last line pos is size + 1 and the loop
        // ends.
        while (pos <= text.size()) {
            const std::size_t eol = std::min(text.find('\n', pos), text.size());
            ++lineNo;
            line_ = lineNo;
            const std::string_view raw = text.substr(pos, eol - pos);
            // Steps added before the mistake stay in steps_. This does no harm, because a single
            // error keeps Finish from being called and the script from being returned.
            try {
                ParseLine(raw);
            } catch (const LineError& e) {
                Report(line_, e.message);
                // A mistake inside a configuration leaves the dialog shown unknown: the rest of
                // its steps are not checked against it, so that one mistake is told once.
                if (IsConfigLine(raw)) {
                    unsure_ = true;
                }
            }
            pos = eol + 1;
        }
        // Left out while unsure_ is set, since the mistake that set it has been told already and
        // the stack may no longer match the script.
        if (!dialogs_.empty() && !unsure_) {
            Report(dialogs_.front().openedOnLine,
                   "the configuration opened here is never closed: expected "
                   "'config ok' or 'config cancel' until every dialog is closed");
        }
        ParsedScript out;
        out.picksCommands = picks_;
        // The unclosed configuration is found last but belongs to an earlier line, so the errors
        // are put in line order. The stable sort keeps errors of one line in the order they were
        // found.
        std::stable_sort(
            errors_.begin(), errors_.end(),
            [](const ScriptError& x, const ScriptError& y) { return x.line < y.line; });
        if (errors_.size() > kMaxReportedErrors) {
            // Counted before the list is shortened, so that the caller can say how many more there
            // are.
            out.moreErrors = static_cast<int>(errors_.size() - kMaxReportedErrors);
            errors_.resize(kMaxReportedErrors);
        }
        out.errors = std::move(errors_);
        // A script comes with no errors or not at all, so what the caller receives has passed
        // every check here.
        if (out.errors.empty()) {
            out.script = Finish();
        }
        return out;
    }

  private:
    using Handler = void (Parser::*)(Words&, std::uint64_t);

    void ParseLine(std::string_view raw) {
        // Everything from the first '#' on is a comment, wherever it stands, so an argument cannot
        // contain that character.
        const std::string_view text = Trim(raw.substr(0, raw.find('#')));
        if (text.empty()) {
            return;
        }
        text_ = std::string(text);
        const auto words = SplitWords(text);
        std::size_t first = 0;
        std::optional<std::uint64_t> at;
        // The text is trimmed and not empty, and Trim and SplitWords agree on what a blank is, so
        // there is a first word with a first character.
        const char lead = words[0][0];
        // A leading dot admits times such as ".5s". A minus is not taken as a time, so "-1s" is
        // told as an unknown command.
        if ((lead >= '0' && lead <= '9') || lead == '+' || lead == '.') {
            const bool relative = lead == '+';
            const auto ms = Milliseconds(relative ? words[0].substr(1) : words[0]);
            if (!ms) {
                throw LineError{"expected a time such as 1.5s, 1500ms or +200ms, got " +
                                Quote(words[0])};
            }
            // After a line at 1.5s, "+200ms" gives 1700. Both parts are at most kMaxSessionMs, so
            // the sum cannot overflow. The clock itself moves further down, once the command is
            // known, so a line refused before that leaves it where it was.
            const std::uint64_t when = relative ? now_ + *ms : *ms;
            if (when < now_) {
                throw LineError{"the time " + Cut(words[0]) + " comes before the line before it"};
            }
            if (when > kMaxSessionMs) {
                throw LineError{"the time " + Cut(words[0]) +
                                " is beyond the longest session (3600s)"};
            }
            at = when;
            first = 1;
        }
        if (first >= words.size()) {
            throw LineError{"expected a command after the time " + Quote(words[0])};
        }
        if (ended_) {
            // Told once: every line after it would say the same.
            if (!afterEndTold_) {
                afterEndTold_ = true;
                throw LineError{"nothing may follow 'end'"};
            }
            return;
        }
        const std::string_view command = words[first];
        const bool isConfig = SameName(command, "config");
        // Noted before the remaining checks, so that the caller learns of a pick even when this or
        // another line turns out to be wrong.
        if (isConfig && words.size() > first + 1 && SameName(words[first + 1], "pick")) {
            picks_ = true;
        }
        if (unsure_) {
            // After a mistake inside a configuration: its steps end with the first other line.
            if (isConfig && !(words.size() > first + 1 && SameName(words[first + 1], "open"))) {
                return;
            }
            unsure_ = false;
            dialogs_.clear();
        }
        if (!dialogs_.empty() && !isConfig) {
            const int opened = dialogs_.front().openedOnLine;
            // Cleared so that the missing close is told once, and the lines after this one are
            // read as usual. The rest of this line is not looked at.
            dialogs_.clear();
            throw LineError{"the configuration opened on line " + std::to_string(opened) +
                            " is still open: expected 'config ok' or 'config cancel' first"};
        }
        const Handler handler = FindHandler(command);
        if (handler == nullptr) {
            throw LineError{"unknown command " + Quote(command) +
                            ": expected press, release, centre, run, reset, flag, step, code, "
                            "stick, deflect, engine, dro, position, increment, host, limit, "
                            "expect, config or end"};
        }
        // Steps of an open configuration all happen at one moment, the time of 'config open'. At
        // that line itself the stack is still empty, so its own time is accepted.
        if (isConfig && at && !dialogs_.empty()) {
            throw LineError{
                "steps inside an open configuration take the time of 'config open' "
                "on line " +
                std::to_string(dialogs_.front().openedOnLine) + ": write them without a time"};
        }
        // Set before the handler runs, so a mistake in the arguments still leaves the clock at
        // this line's time and later relative times do not bring up errors of their own.
        if (at) {
            now_ = *at;
        }
        Words rest(words, first);
        (this->*handler)(rest, now_);
    }

    Handler FindHandler(std::string_view command) const {
        struct Entry {
            std::string_view name;
            Handler handler;
        };
        // Several words may share a handler, as the ones that let go of the lines do. A handler
        // reads no command word, so it cannot tell which of them was written.
        static constexpr Entry kCommands[] = {
            {"press", &Parser::Press},
            {"release", &Parser::Release},
            {"centre", &Parser::Release},
            {"center", &Parser::Release},
            {"run", &Parser::Run_},
            {"reset", &Parser::Reset},
            {"flag", &Parser::Flag},
            {"step", &Parser::StepCmd},
            {"code", &Parser::Code},
            {"stick", &Parser::Stick},
            {"deflect", &Parser::Deflect},
            {"engine", &Parser::Engine},
            {"dro", &Parser::Dro},
            {"position", &Parser::Position},
            {"increment", &Parser::Increment},
            {"host", &Parser::Host},
            {"limit", &Parser::Limit},
            {"expect", &Parser::Expect},
            {"config", &Parser::Config},
            {"end", &Parser::End},
        };
        for (const auto& entry : kCommands) {
            if (SameName(entry.name, command)) {
                return entry.handler;
            }
        }
        return nullptr;
    }

    // Each step keeps its line number and its own copy of the line's text, so that it can still be
    // named after the script's text is gone. Steps arrive in order of time, because the clock does
    // not go back; Finish relies on this.
    void Add(std::uint64_t at, Action action) {
        steps_.push_back(Step{at, line_, text_, std::move(action)});
    }

    // "for DURATION" at the end of the words, if present; removes it from the words to read.
    std::optional<std::uint64_t> TakeHold(const Words& words, std::size_t& end) const {
        end = words.Count();
        const auto& all = words.All();
        // The 2 makes sure that both words lie after the command. In "press Ref X for 200ms" there
        // are 5 words, reading starts at 1, "for" is at 3, and end becomes 3, which leaves "Ref X"
        // for the name.
        if (end >= words.Position() + 2 && SameName(all[end - 2], "for")) {
            const auto ms = Milliseconds(all[end - 1]);
            // A hold of no length is refused as well as an unreadable one, since its release would
            // fall on the moment of the press.
            if (!ms || *ms == 0) {
                throw LineError{"expected a duration such as 200ms or 1.5s after 'for', got " +
                                Quote(all[end - 1])};
            }
            end -= 2;
            return ms;
        }
        // A line that ends in "for" gets its own message; otherwise the word would be read as part
        // of a button name.
        if (end >= words.Position() + 1 && SameName(all[end - 1], "for")) {
            throw LineError{"expected a duration such as 200ms or 1.5s after 'for'"};
        }
        return std::nullopt;
    }

    // A code on the lines, with an optional hold.
    void PutCode(std::uint64_t at, int code, std::string what, std::optional<std::uint64_t> hold,
                 bool stick = false) {
        // A code given directly counts as no stick by default, even one from the stick's own
        // block, so a 'deflect' after it is refused.
        Add(at, LinesAction{code, std::move(what)});
        NoteHold(at, hold, stick);
    }

    void NoteHold(std::uint64_t at, std::optional<std::uint64_t> hold, bool stick) {
        // Whatever goes on the lines replaces what was there, so each call sets the stick's state
        // anew and forgets an earlier hold's end.
        stickHeld_ = stick;
        stickHeldUntil_.reset();
        if (hold) {
            // The start is already within the session, but the end may not be: a press at 3599s
            // for 2s is refused here.
            if (at + *hold > kMaxSessionMs) {
                throw LineError{"the hold ends beyond the longest session (3600s)"};
            }
            // The end of a hold goes into its own list, because it may fall after lines that are
            // still to be read. It carries the line that began the hold, where a written release
            // carries 0.
            holds_.push_back(Step{at + *hold, line_, text_, ReleaseAction{line_}});
            if (stick) {
                stickHeldUntil_ = at + *hold;
            }
        }
    }

    void Press(Words& words, std::uint64_t at) {
        std::size_t end = 0;
        const auto hold = TakeHold(words, end);
        const auto& all = words.All();
        const std::string what = "a keypad button name or a pendant code 1 to 31";
        // Covers a bare 'press' and also "press for 200ms", where TakeHold has left nothing for
        // the name.
        if (words.Position() >= end) {
            throw LineError{"expected " + what + " after 'press'"};
        }
        // A number counts as a code when it is the single word left. Its range is checked by Int,
        // so "press 40" is told the limits instead of getting the list of buttons.
        if (end == words.Position() + 1 && WholeNumber(all[end - 1])) {
            const int code = static_cast<int>(words.Int("a pendant code", 1, 31));
            // The code is the button's index in kKeypad, with kUpperPageOffset added for the upper
            // page. The remainder undoes that addition to find the button's name.
            const int index = code % kUpperPageOffset;
            PutCode(at, code,
                    "press " + std::string(kKeypad[static_cast<std::size_t>(index)].name) + " (" +
                        (code >= kUpperPageOffset ? "upper" : "lower") + " page)",
                    hold);
            return;
        }
        bool upper = false;
        // The page is the last word before any hold, so it is taken off the end and the words left
        // over form the name. "press upper" then has an empty name and is refused.
        if (SameName(all[end - 1], "upper") || SameName(all[end - 1], "lower")) {
            upper = SameName(all[end - 1], "upper");
            --end;
        }
        const std::string name = Join(all, words.Position(), end);
        const auto index = FindKeypadButton(name);
        if (name.empty() || !index) {
            std::string names;
            for (const auto& b : kKeypad) {
                names += names.empty() ? "" : ", ";
                names += b.name;
            }
            throw LineError{"expected " + what + ", got " + Quote(name) + "; the buttons are " +
                            names};
        }
        const int code = *index + (upper ? kUpperPageOffset : 0);
        PutCode(at, code,
                "press " + std::string(kKeypad[static_cast<std::size_t>(*index)].name) + " (" +
                    (upper ? "upper" : "lower") + " page)",
                hold);
    }

    // Takes no hold, as there is nothing left to take off. Noting that the stick is no longer held
    // makes a later 'deflect' an error.
    void Release(Words& words, std::uint64_t at) {
        words.End();
        Add(at, ReleaseAction{0});
        NoteHold(at, std::nullopt, false);
    }

    // The underscore keeps this handler apart from Run, which reads the whole script.
    void Run_(Words& words, std::uint64_t at) {
        std::size_t end = 0;
        const auto hold = TakeHold(words, end);
        EndAt(words, end);
        PutCode(at, kRunCode, "run code", hold);
    }

    void Reset(Words& words, std::uint64_t at) {
        std::size_t end = 0;
        const auto hold = TakeHold(words, end);
        EndAt(words, end);
        PutCode(at, kResetCode, "reset code", hold);
    }

    void Flag(Words& words, std::uint64_t at) {
        std::size_t end = 0;
        const auto hold = TakeHold(words, end);
        const auto state =
            words.OneOf("'on' or 'off'", std::array<std::string_view, 2>{"on", "off"});
        // OneOf has moved past the state, so a word between it and "for" is found here.
        EndAt(words, end);
        const bool on = state == "on";
        PutCode(at, on ? kFlagOnCode : kFlagOffCode, on ? "flag on code" : "flag off code", hold);
    }

    // Not named after its command, because a member called Step would hide the type of the same
    // name that this class uses for its lists.
    void StepCmd(Words& words, std::uint64_t at) {
        std::size_t end = 0;
        const auto hold = TakeHold(words, end);
        const SlotDirection sd = TakeSlot(words);
        EndAt(words, end);
        PutCode(at, StickCode(kStepBlock, sd),
                "step slot " + std::to_string(sd.slot) + (sd.backward ? " back" : " forward"),
                hold);
    }

    void Code(Words& words, std::uint64_t at) {
        std::size_t end = 0;
        const auto hold = TakeHold(words, end);
        const int code = static_cast<int>(words.Int("a pendant code", 0, pendant::codes::kHighest));
        EndAt(words, end);
        PutCode(at, code, "code " + std::to_string(code), hold);
    }

    void Stick(Words& words, std::uint64_t at) {
        std::size_t end = 0;
        const auto hold = TakeHold(words, end);
        const SlotDirection sd = TakeSlot(words);
        bool slow = false;
        // The comparison with end keeps the word after the slot from being looked for inside the
        // hold.
        if (!words.Done() && words.Position() < end &&
            SameName(words.All()[words.Position()], "slow")) {
            slow = true;
            words.Take("slow");
        }
        const int deflection = static_cast<int>(words.Int("a deflection", 1, 31));
        EndAt(words, end);
        // The stick has an action of its own instead of a single code, because the slot's
        // selection code and the deflection go out one after the other.
        Add(at, StickAction{sd.slot, sd.backward, slow, deflection});
        NoteHold(at, hold, true);
    }

    void Deflect(Words& words, std::uint64_t at) {
        const int deflection = static_cast<int>(words.Int("a deflection", 1, 31));
        // A 'deflect' takes no duration, and it does not touch the stick's hold: the end set by
        // the 'stick' line stays in force.
        words.End();
        // The end itself is already too late, since Finish puts the release before a line of the
        // same moment. After "1s stick 1+ 16 for 2s" a deflect at 2999 ms is accepted and one at
        // 3000 ms is refused.
        if (!stickHeld_ || (stickHeldUntil_ && at >= *stickHeldUntil_)) {
            throw LineError{"'deflect' needs the stick held: expected a 'stick' line before it"};
        }
        Add(at, DeflectAction{deflection});
    }

    void Engine(Words& words, std::uint64_t at) {
        const auto state =
            words.OneOf("'busy' or 'idle'", std::array<std::string_view, 2>{"busy", "idle"});
        words.End();
        Add(at, EngineAction{state == "busy"});
    }

    void Dro(Words& words, std::uint64_t at) {
        const int dro = static_cast<int>(words.Int("a DRO number", 0, INT32_MAX));
        const double value = words.Real("the DRO value");
        words.End();
        Add(at, DroAction{dro, value});
    }

    void Position(Words& words, std::uint64_t at) {
        const std::string what = "an axis X, Y, Z, A, B or C";
        const std::string_view letter = words.Take(what);
        const auto axis = AxisOfLetter(letter);
        if (!axis) {
            throw LineError{"expected " + what + ", got " + Quote(letter)};
        }
        const double value = words.Real("the position");
        words.End();
        Add(at, PositionAction{*axis, value});
    }

    void Increment(Words& words, std::uint64_t at) {
        const double value = words.Real("the step increment");
        words.End();
        Add(at, IncrementAction{value});
    }

    void Host(Words& words, std::uint64_t at) {
        std::size_t end = 0;
        const auto hold = TakeHold(words, end);
        const auto what = words.OneOf("'pause' or 'restart'",
                                      std::array<std::string_view, 2>{"pause", "restart"});
        EndAt(words, end);
        if (what == "restart") {
            // The hold is read before the verb is known, so a duration written after 'restart' has
            // to be refused here.
            if (hold) {
                throw LineError{"'host restart' takes no duration"};
            }
            Add(at, HostRestartAction{});
            return;
        }
        if (!hold) {
            throw LineError{
                "expected 'for' and a duration after 'host pause', as in 'host pause "
                "for 1s'"};
        }
        if (at + *hold > kMaxSessionMs) {
            throw LineError{"the pause ends beyond the longest session (3600s)"};
        }
        Add(at, HostPauseAction{*hold});
        lastPauseEnd_ = at + *hold;
    }

    void Limit(Words& words, std::uint64_t at) {
        const std::string what = "an axis X, Y, Z, A, B or C";
        const std::string_view letter = words.Take(what);
        const auto axis = AxisOfLetter(letter);
        if (!axis) {
            throw LineError{"expected " + what + ", got " + Quote(letter)};
        }
        // Looked at before the numbers are read, because "off" would otherwise be told as a wrong
        // lower limit.
        if (!words.Done() && SameName(words.All()[words.Position()], "off")) {
            words.Take("off");
            words.End();
            Add(at, LimitAction{*axis, true, 0, 0});
            return;
        }
        const double low = words.Real("the lower limit");
        const double high = words.Real("the upper limit");
        words.End();
        // Equal limits are accepted and pin the axis to one value.
        if (low > high) {
            throw LineError{"the lower limit " + Timeline::Number(low) + " lies above the upper " +
                            Timeline::Number(high)};
        }
        Add(at, LimitAction{*axis, false, low, high});
    }

    // Reads the optional "no", then the kind, then the arguments of that kind. The arguments of a
    // call, a G-code line, a jog, a stop or a key may be left out; their fields in the Expectation
    // then keep the defaults, while the state checks need their values.
    void Expect(Words& words, std::uint64_t at) {
        using K = Expectation::Kind;
        struct Form {
            std::string_view word;
            K kind;
            // Marks the kinds that look for something that happened. The others compare a state or
            // already mean that nothing happened, so "no" before them is refused.
            bool mayBeNone;
        };
        static constexpr Form kForms[] = {
            {"DoButton", K::kDoButton, true},  {"gcode", K::kGcode, true},
            {"G-code", K::kGcode, true},       {"jog", K::kJog, true},
            {"stop", K::kStop, true},          {"key", K::kKey, true},
            {"nothing", K::kNothing, false},   {"position", K::kPosition, false},
            {"velocity", K::kVelocity, false}, {"dro", K::kDro, false},
            {"flag", K::kFlag, false},         {"profile", K::kProfileKey, false},
        };
        const std::string what =
            "what to expect: DoButton, gcode, jog, stop, key, nothing, position, velocity, dro, "
            "flag or profile key";
        Expectation e;
        std::string_view word = words.Take(what);
        if (SameName(word, "no")) {
            e.none = true;
            word = words.Take(what);
        }
        const Form* form = nullptr;
        for (const auto& f : kForms) {
            if (SameName(f.word, word)) {
                form = &f;
            }
        }
        if (form == nullptr || (e.none && !form->mayBeNone)) {
            throw LineError{"expected " + what +
                            (e.none ? " (after 'no': DoButton, gcode, jog, "
                                      "stop or key)"
                                    : "") +
                            ", got " + Quote(word)};
        }
        e.kind = form->kind;
        auto axis = [&] {
            const std::string axisWhat = "an axis X, Y, Z, A, B or C";
            const std::string_view letter = words.Take(axisWhat);
            const auto a = AxisOfLetter(letter);
            if (!a) {
                throw LineError{"expected " + axisWhat + ", got " + Quote(letter)};
            }
            return *a;
        };
        // The tolerance is optional; without it the default of the Expectation stays.
        auto within = [&] {
            if (!words.Done()) {
                words.OneOf("'within'", std::array<std::string_view, 1>{"within"});
                e.tolerance = words.Real("the tolerance");
                if (e.tolerance < 0) {
                    throw LineError{"expected a tolerance of 0 or more, got " +
                                    Timeline::Number(e.tolerance)};
                }
            }
        };
        switch (e.kind) {
            case K::kDoButton:
                if (!words.Done()) {
                    const std::string rest = words.Rest("a host button code or name");
                    // "expect DoButton 27" compares by number, while a name of one or more words
                    // goes into text.
                    if (const auto n = WholeNumber(rest)) {
                        e.number = *n;
                    } else {
                        e.text = rest;
                    }
                }
                break;
            case K::kGcode:
                if (!words.Done()) {
                    e.text = words.Rest("a G-code line");
                }
                break;
            case K::kJog:
                if (!words.Done()) {
                    e.axis = axis();
                    if (!words.Done()) {
                        const auto dir =
                            words.OneOf("'+' or '-'", std::array<std::string_view, 2>{"+", "-"});
                        // 1 stands for backward and 0 for forward; without a sign the field is
                        // left alone, so "jog X" stays distinct from "jog X +".
                        e.direction = dir == "-" ? 1 : 0;
                    }
                }
                break;
            case K::kStop:
                // "all" is tested before the axis, since it is not an axis letter and would be
                // refused as one.
                if (!words.Done() && SameName(words.All()[words.Position()], "all")) {
                    words.Take("all");
                    e.text = "all";
                } else if (!words.Done()) {
                    e.axis = axis();
                }
                break;
            case K::kKey:
                if (!words.Done()) {
                    e.text = std::string(words.Take("a key letter"));
                }
                break;
            case K::kNothing:
                break;
            case K::kPosition:
                e.axis = axis();
                e.value = words.Real("the position");
                within();
                break;
            case K::kVelocity:
                e.axis = axis();
                // A double holds each 32-bit whole number exactly, so the comparison loses
                // nothing.
                e.value = static_cast<double>(words.Int("the jog velocity", INT32_MIN, INT32_MAX));
                break;
            case K::kDro:
                e.number = words.Int("a DRO number", 0, INT32_MAX);
                e.value = words.Real("the DRO value");
                within();
                break;
            case K::kFlag:
                e.value = static_cast<double>(words.Int("the flag byte", 0, 255));
                break;
            case K::kProfileKey:
                // "profile" has to be followed by "key". The key's name then goes into text and
                // its value into number, not into value as with the states above.
                words.OneOf("'key'", std::array<std::string_view, 1>{"key"});
                e.text = std::string(words.Take("a profile key such as BUTTON27"));
                e.number = words.Int("the key's value", INT32_MIN, INT32_MAX);
                break;
        }
        // Covers all kinds at once, so "expect nothing more" is refused although its case reads no
        // words.
        words.End();
        Add(at, ExpectAction{std::move(e)});
    }

    void End(Words& words, std::uint64_t at) {
        words.End();
        Add(at, EndAction{});
        ended_ = true;
    }

    // The counterpart of Words::End for lines with a hold: it checks the words up to end and
    // leaves "for" and its duration alone.
    void EndAt(Words& words, std::size_t end) const {
        if (words.Position() < end) {
            throw LineError{"unexpected " + Quote(words.All()[words.Position()]) + " after " +
                            Quote(words.SoFar())};
        }
    }

    // Keeps the stack of dialogs in step with the script; its last frame is the dialog shown. In
    // the syntax text's example, 'config open' pushes the configuration, the click on Ref X pushes
    // the picker, the first 'config ok' returns to the configuration and the second leaves the
    // stack empty.
    void Config(Words& words, std::uint64_t at) {
        const auto verb = words.OneOf(
            "a configuration step",
            std::array<std::string_view, 6>{"open", "click", "pick", "axis", "ok", "cancel"});
        if (verb == "open") {
            words.End();
            if (!dialogs_.empty()) {
                throw LineError{"the configuration is already open"};
            }
            dialogs_.push_back(DialogFrame{kConfigDialog, line_});
            Add(at, ConfigOpenAction{});
            return;
        }
        if (dialogs_.empty()) {
            throw LineError{"'config " + std::string(verb) +
                            "' needs an open configuration: expected 'config open' before it"};
        }
        DialogFrame& top = dialogs_.back();
        if (verb == "ok" || verb == "cancel") {
            words.End();
            Add(at, ConfigCloseAction{verb == "ok"});
            // Closes one dialog, not the whole configuration, so each dialog opened by a click
            // needs its own 'ok' or 'cancel'.
            dialogs_.pop_back();
        } else if (verb == "pick") {
            const std::string name = words.Rest("a command name");
            if (top.dialog != kPickerDialog) {
                throw LineError{
                    "'config pick' needs the command picker open; the dialog shown is "
                    "'" +
                    std::string(DialogTitle(top.dialog)) + "'"};
            }
            CheckCommandName(name);
            Add(at, ConfigPickAction{name});
        } else if (verb == "axis") {
            const int slot = static_cast<int>(words.Int("a stick slot", 1, 4));
            const std::string what = "an axis X, Y, Z, A, B or C";
            const std::string_view letter = words.Take(what);
            const auto axis = AxisOfLetter(letter);
            if (!axis) {
                throw LineError{"expected " + what + ", got " + Quote(letter)};
            }
            words.End();
            if (top.dialog != kConfigDialog) {
                throw LineError{
                    "'config axis' needs the configuration dialog; the dialog shown "
                    "is '" +
                    std::string(DialogTitle(top.dialog)) + "'"};
            }
            Add(at, ConfigAxisAction{slot, *axis});
        } else {
            Click(words.Rest("a control's text or number"), at);
        }
    }

    // A "config pick" name against the catalogue's names, when they are known.
    void CheckCommandName(const std::string& name) const {
        const auto& names = context_.commandNames;
        // Without a list of names any name is accepted here, because there is nothing to compare
        // it with.
        if (names.empty()) {
            return;
        }
        for (const auto& known : names) {
            if (SameName(known, name)) {
                return;
            }
        }
        std::string message = "expected a command name of the catalogue, got " + Quote(name);
        if (const auto near = NearestName(name, names)) {
            message += "; did you mean '" + *near + "'?";
        }
        throw LineError{message};
    }

    // Finds the control in the dialog on top of the stack, by name or number, and works out what
    // the click does to the stack. A button that would be disabled is refused before the session
    // runs.
    void Click(const std::string& name, std::uint64_t at) {
        DialogFrame& top = dialogs_.back();
        const auto number = WholeNumber(name);
        int control = 0;
        // Replaced by the table's spelling once the control is found, so a click by number is
        // shown by name as well.
        std::string shown = name;
        ClickEffect effect = ClickEffect::kNothing;
        bool found = false;
        // These close whichever dialog is shown, by the same action as 'config ok' and 'config
        // cancel', so they are handled before the tables.
        if (SameName(name, "OK") || SameName(name, "Cancel") ||
            (number && (*number == kIdOk || *number == kIdCancel))) {
            const bool ok = SameName(name, "OK") || (number && *number == kIdOk);
            Add(at, ConfigCloseAction{ok});
            dialogs_.pop_back();
            return;
        }
        if (top.dialog == kConfigDialog) {
            for (std::size_t i = 0; i < kKeypad.size() && !found; ++i) {
                const KeypadButton& b = kKeypad[i];
                if (SameName(b.name, name) || (number && *number == b.control)) {
                    found = true;
                    control = b.control;
                    shown = std::string(b.name);
                    // The first button of the keypad switches between the pages instead of
                    // carrying a command, so it does not open the picker.
                    if (i == 0) {
                        // Which buttons can be edited depends on the page, so an earlier page
                        // switch in the script decides whether this click is allowed.
                        effect = ClickEffect::kSwitchPage;
                    } else if (top.upperPage ? b.editableUpper : b.editableLower) {
                        effect = ClickEffect::kOpensPicker;
                    } else {
                        effect = ClickEffect::kDisabled;
                    }
                }
            }
        }
        for (const auto& c : kDialogControls) {
            // A keypad button found above keeps its place: the other controls are compared while
            // nothing has matched.
            if (!found && c.dialog == top.dialog &&
                (SameName(c.name, name) || (number && *number == c.control))) {
                found = true;
                control = c.control;
                shown = std::string(c.name);
                effect = c.control == ZDL_IDC_RESET_DEFAULTS ? ClickEffect::kOpensLayout
                         : c.control == ZDL_IDC_CONNECTION   ? ClickEffect::kOpensConnection
                                                             : ClickEffect::kNothing;
            }
        }
        if (!found) {
            throw LineError{"expected a control of the dialog '" +
                            std::string(DialogTitle(top.dialog)) + "', got " + Quote(name)};
        }
        if (effect == ClickEffect::kDisabled) {
            throw LineError{"the button '" + shown + "' is disabled in the configuration dialog" +
                            (top.upperPage ? " on the upper page" : "")};
        }
        Add(at, ConfigClickAction{control, shown});
        // top refers into the vector, and push_back may move its elements, so top must not be used
        // after one of the pushes below.
        switch (effect) {
            case ClickEffect::kSwitchPage:
                top.upperPage = !top.upperPage;
                break;
            case ClickEffect::kOpensPicker:
                dialogs_.push_back(DialogFrame{kPickerDialog, line_});
                break;
            case ClickEffect::kOpensConnection:
                dialogs_.push_back(DialogFrame{kConnectionDialog, line_});
                break;
            case ClickEffect::kOpensLayout:
                dialogs_.push_back(DialogFrame{kLayoutDialog, line_});
                break;
            default:
                break;
        }
    }

    // Called once and after an error-free parse, since it moves the steps and the holds out of the
    // parser.
    Script Finish() {
        Script script;
        script.file = file_;
        std::uint64_t last = 0;
        for (const auto& s : steps_) {
            last = std::max(last, s.timeMs);
        }
        for (const auto& h : holds_) {
            last = std::max(last, h.timeMs);
        }
        last = std::max(last, lastPauseEnd_);
        const bool hasEnd = ended_;
        // The ends of holds go before the lines written for the same moment, so that a new press
        // at the moment a hold ends is not taken off again. Holds beyond "end" are dropped.
        std::vector<Step> merged;
        merged.reserve(steps_.size() + holds_.size());
        // Holds were noted in the order of their lines, not of their ends: a press at 1s for 5s
        // ends at 6000 ms, after one at 2s for 1s, which ends at 3000 ms. The merge below needs
        // them in order of time.
        std::stable_sort(holds_.begin(), holds_.end(),
                         [](const Step& a, const Step& b) { return a.timeMs < b.timeMs; });
        std::size_t h = 0;
        for (auto& s : steps_) {
            // With "0.5s press Ref X for 200ms" and another press at 0.7s, both fall on 700 ms,
            // and <= puts the release first. With < it would follow the new press.
            while (h < holds_.size() && holds_[h].timeMs <= s.timeMs) {
                merged.push_back(std::move(holds_[h++]));
            }
            merged.push_back(std::move(s));
        }
        if (!hasEnd) {
            // Releases later than the last line still belong to the session when no 'end' cuts it
            // short.
            while (h < holds_.size()) {
                merged.push_back(std::move(holds_[h++]));
            }
        }
        // The clock still stands at the time of 'end', as no line after it can move it. Without an
        // 'end' the session runs on for kTailMs after the last step or release.
        script.endMs = hasEnd ? now_ : std::min(last + kTailMs, kMaxSessionMs + kTailMs);
        if (hasEnd) {
            std::erase_if(merged, [&](const Step& s) { return s.timeMs > script.endMs; });
        }
        script.steps = std::move(merged);
        return script;
    }

    void Report(int line, std::string message) {
        errors_.push_back(ScriptError{file_, line, std::move(message)});
    }

    static bool IsConfigLine(std::string_view raw) {
        const auto words = SplitWords(Trim(raw.substr(0, raw.find('#'))));
        // Looks through all the words, because a time may stand before the command and may itself
        // be the mistake.
        for (const auto word : words) {
            if (SameName(word, "config")) {
                return true;
            }
        }
        return false;
    }

    // This and the context belong to the caller and have to outlive the parser.
    const std::string& file_;
    const ScriptContext& context_;
    std::vector<ScriptError> errors_;
    // Set after a mistake in a configuration line, when the dialog shown is no longer known;
    // cleared by the first line that is not a step inside a configuration.
    bool unsure_ = false;
    bool picks_ = false;
    bool afterEndTold_ = false;
    std::uint64_t lastPauseEnd_ = 0;
    int line_ = 0;
    std::string text_;
    // The time in milliseconds of the latest line accepted so far, which a line without a time
    // shares and a relative time is added to.
    std::uint64_t now_ = 0;
    bool ended_ = false;
    bool stickHeld_ = false;
    // Empty while the stick is held without an end, or is not held at all; stickHeld_ tells the
    // two apart.
    std::optional<std::uint64_t> stickHeldUntil_;
    // The open dialogs from the configuration at the front to the one shown at the back; empty
    // when no configuration is open.
    std::vector<DialogFrame> dialogs_;
    std::vector<Step> steps_;
    std::vector<Step> holds_;
};

}  // namespace

ParsedScript ParseScript(std::string_view text, const std::string& file,
                         const ScriptContext& context) {
    Parser parser(file, context);
    return parser.Run(text);
}

// Reads the whole script into text, from standard input when the path is "-". On failure it
// returns false with the reason in error, and text may then hold the part read so far.
bool ReadScriptText(const std::string& path, std::string& text, std::string& error) {
    const bool stdinput = path == "-";
    const int fd = stdinput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read the session script " + path + ": " + std::strerror(errno);
        return false;
    }
    text.clear();
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        // A signal can interrupt the read before any byte has arrived; that is no failure, so the
        // read is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // The message is made before the file is closed, since close may change errno.
            error = "cannot read the session script " + path + ": " + std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        // Checked before the bytes are added, so text does not grow past the limit even when the
        // input has no end, such as a pipe. A script of exactly kMaxScriptBytes is accepted.
        if (text.size() + static_cast<std::size_t>(n) > kMaxScriptBytes) {
            error = "the session script " + path + " is larger than " +
                    std::to_string(kMaxScriptBytes / 1024) +
                    " KiB: a session script is at most that long";
            ok = false;
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    // Standard input was not opened here, so it is left open.
    if (!stdinput) {
        close(fd);
    }
    return ok;
}

}  // namespace pendant_sim
