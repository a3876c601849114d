// Reading a whole script: line by line, each line's time and command, every mistake collected,
// and the steps put in time order with the ends of holds merged in.
#include <algorithm>
#include <optional>
#include <string_view>

#include "tools/pendant-sim/script/commands.h"
#include "tools/pendant-sim/script/parser.h"
#include "tools/pendant-sim/script/script.h"

namespace pendant_sim {

std::string ScriptError::Text() const {
    return file + ":" + std::to_string(line) + ": " + message;
}

std::string SessionRange() {
    return "from 0s to " + std::to_string(kMaxSessionMs / 1000) + "s (" +
           std::to_string(kMaxSessionMs / 3600000) + " hours)";
}

// ---- the script as it is built ----------------------------------------------------------------

void ScriptBuilder::StartLine(int line, std::string text) {
    line_ = line;
    text_ = std::move(text);
}

void ScriptBuilder::Add(Action action) {
    steps_.push_back(Step{now_, line_, text_, std::move(action)});
}

void ScriptBuilder::PutCode(int code, std::string what, std::optional<std::uint64_t> hold) {
    Add(LinesAction{code, std::move(what)});
    Hold(hold, false);
}

void ScriptBuilder::Hold(std::optional<std::uint64_t> hold, bool stick) {
    stickHeld_ = stick;
    stickHeldUntil_.reset();
    if (!hold) {
        return;
    }
    if (now_ + *hold > kMaxSessionMs) {
        throw LineError{"the hold ends beyond the longest session: times run " + SessionRange()};
    }
    holds_.push_back(Step{now_ + *hold, line_, text_, ReleaseAction{line_}});
    if (stick) {
        stickHeldUntil_ = now_ + *hold;
    }
}

bool ScriptBuilder::StickHeld() const {
    return stickHeld_ && !(stickHeldUntil_ && now_ >= *stickHeldUntil_);
}

void ScriptBuilder::Pause(std::uint64_t ms) {
    if (now_ + ms > kMaxSessionMs) {
        throw LineError{"the pause ends beyond the longest session: times run " + SessionRange()};
    }
    Add(HostPauseAction{ms});
    lastPauseEnd_ = now_ + ms;
}

void ScriptBuilder::End() {
    Add(EndAction{});
    ended_ = true;
}

Script ScriptBuilder::Finish() {
    Script script;
    script.file = file_;
    std::uint64_t last = lastPauseEnd_;
    for (const auto& s : steps_) {
        last = std::max(last, s.timeMs);
    }
    for (const auto& h : holds_) {
        last = std::max(last, h.timeMs);
    }
    // The ends of holds go before the lines written for the same moment, so that a new press
    // at the moment a hold ends is not taken off again. Holds beyond "end" are dropped.
    std::vector<Step> merged;
    merged.reserve(steps_.size() + holds_.size());
    std::stable_sort(holds_.begin(), holds_.end(),
                     [](const Step& a, const Step& b) { return a.timeMs < b.timeMs; });
    std::size_t h = 0;
    for (auto& s : steps_) {
        while (h < holds_.size() && holds_[h].timeMs <= s.timeMs) {
            merged.push_back(std::move(holds_[h++]));
        }
        merged.push_back(std::move(s));
    }
    while (!ended_ && h < holds_.size()) {
        merged.push_back(std::move(holds_[h++]));
    }
    script.endMs = ended_ ? now_ : std::min(last + kTailMs, kMaxSessionMs + kTailMs);
    if (ended_) {
        std::erase_if(merged, [&](const Step& s) { return s.timeMs > script.endMs; });
    }
    script.steps = std::move(merged);
    // The lines' steps are all in the script now: their storage goes before the session starts.
    std::vector<Step>().swap(steps_);
    std::vector<Step>().swap(holds_);
    return script;
}

std::optional<std::uint64_t> TakeHold(const Words& words, std::size_t& end) {
    end = words.Count();
    const auto& all = words.All();
    if (end >= words.Position() + 2 && SameName(all[end - 2], "for")) {
        const auto ms = Milliseconds(all[end - 1], kLongestTimeRead);
        if (!ms || *ms == 0) {
            throw LineError{"expected a duration such as 200ms or 1.5s after 'for', got " +
                            Quote(all[end - 1])};
        }
        end -= 2;
        return ms;
    }
    if (end >= words.Position() + 1 && SameName(all[end - 1], "for")) {
        throw LineError{"expected a duration such as 200ms or 1.5s after 'for'"};
    }
    return std::nullopt;
}

// ---- the lines --------------------------------------------------------------------------------

namespace {

bool StartsWithTime(std::string_view word) {
    const char lead = word[0];
    return (lead >= '0' && lead <= '9') || lead == '+' || lead == '.';
}

// The moment a line's time word names, after the moment `now` of the line before.
std::uint64_t ReadTime(std::string_view word, std::uint64_t now) {
    const bool relative = word[0] == '+';
    const auto ms = Milliseconds(relative ? word.substr(1) : word, kLongestTimeRead);
    if (!ms) {
        throw LineError{"expected a time such as 1.5s, 1500ms or +200ms, got " + Quote(word)};
    }
    const std::uint64_t when = relative ? now + *ms : *ms;
    if (when < now) {
        throw LineError{"the time " + Cut(word) + " comes before the line before it"};
    }
    if (when > kMaxSessionMs) {
        throw LineError{"the time " + Cut(word) + " is beyond the longest session: times run " +
                        SessionRange()};
    }
    return when;
}

// The words of a line's text without its comment.
std::vector<std::string_view> LineWords(std::string_view raw) {
    return SplitWords(Trim(raw.substr(0, raw.find('#'))));
}

bool IsConfigLine(std::string_view raw) {
    const auto words = LineWords(raw);
    return std::any_of(words.begin(), words.end(),
                       [](std::string_view w) { return SameName(w, "config"); });
}

class Parser {
  public:
    Parser(const std::string& file, const ScriptContext& context)
        : file_(file), script_(file, context) {}

    ParsedScript Run(std::string_view text);

  private:
    void ParseLine(std::string_view raw);
    // Whether a line is left out after an earlier mistake; throws for a line that cannot come
    // while the configuration is open.
    bool Skipped(const std::vector<std::string_view>& words, std::size_t first);
    void CheckConfiguration(bool isConfig, bool timed) const;
    void Report(int line, std::string message) {
        errors_.push_back(ScriptError{file_, line, std::move(message)});
    }

    const std::string& file_;
    ScriptBuilder script_;
    std::vector<ScriptError> errors_;
    int line_ = 0;
    // After a mistake inside a configuration the dialog shown is unknown: the rest of its steps
    // are not checked against it, so that one mistake is told once.
    bool unsure_ = false;
    bool picks_ = false;
    bool afterEndTold_ = false;
};

// Whether a text is UTF-16, as some Windows shells write a redirected output: a byte-order mark
// of either order, or a NUL byte in the first character's two bytes.
bool IsUtf16(std::string_view text) {
    return text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
           (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0'));
}

ParsedScript Parser::Run(std::string_view text) {
    if (IsUtf16(text)) {
        Report(1, "the script is UTF-16 text (as some Windows shells write it): save it as UTF-8");
        ParsedScript out;
        out.errors = std::move(errors_);
        return out;
    }
    // Editors on Windows start a UTF-8 file with a byte-order mark.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    for (std::size_t pos = 0; pos <= text.size();) {
        const std::size_t eol = std::min(text.find('\n', pos), text.size());
        ++line_;
        const std::string_view raw = text.substr(pos, eol - pos);
        try {
            ParseLine(raw);
        } catch (const LineError& e) {
            Report(line_, e.message);
            unsure_ = unsure_ || IsConfigLine(raw);
        }
        pos = eol + 1;
    }
    if (!script_.Dialogs().empty() && !unsure_) {
        Report(script_.Dialogs().front().openedOnLine,
               "the configuration opened here is never closed: expected "
               "'config ok' or 'config cancel' until every dialog is closed");
    }
    ParsedScript out;
    out.picksCommands = picks_;
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const ScriptError& x, const ScriptError& y) { return x.line < y.line; });
    if (errors_.size() > kMaxReportedErrors) {
        out.moreErrors = static_cast<int>(errors_.size() - kMaxReportedErrors);
        errors_.resize(kMaxReportedErrors);
    }
    out.errors = std::move(errors_);
    if (out.errors.empty()) {
        out.script = script_.Finish();
    }
    return out;
}

void Parser::ParseLine(std::string_view raw) {
    const std::string_view text = Trim(raw.substr(0, raw.find('#')));
    if (text.empty()) {
        return;
    }
    script_.StartLine(line_, std::string(text));
    const auto words = SplitWords(text);
    std::optional<std::uint64_t> at;
    if (StartsWithTime(words[0])) {
        at = ReadTime(words[0], script_.Now());
    }
    const std::size_t first = at ? 1 : 0;
    if (first >= words.size()) {
        throw LineError{"expected a command after the time " + Quote(words[0])};
    }
    if (Skipped(words, first)) {
        return;
    }
    const std::string_view name = words[first];
    const Command* command = FindCommand(name);
    if (command == nullptr) {
        const auto near = NearestName(name, CommandList());
        throw LineError{"unknown command " + Quote(name) + ": " +
                        (near ? "did you mean '" + *near + "'? " : "") + "expected " +
                        CommandNames()};
    }
    CheckConfiguration(SameName(name, "config"), at.has_value());
    if (at) {
        script_.MoveTo(*at);
    }
    Words rest(words, first);
    command->parse(rest, script_);
}

bool Parser::Skipped(const std::vector<std::string_view>& words, std::size_t first) {
    if (script_.Ended()) {
        // Told once: every line after it would say the same.
        if (!afterEndTold_) {
            afterEndTold_ = true;
            throw LineError{"nothing may follow 'end'"};
        }
        return true;
    }
    const bool isConfig = SameName(words[first], "config");
    auto verbIs = [&](std::string_view verb) {
        return words.size() > first + 1 && SameName(words[first + 1], verb);
    };
    picks_ = picks_ || (isConfig && verbIs("pick"));
    if (unsure_) {
        // After a mistake inside a configuration: its steps end with the first other line.
        if (isConfig && !verbIs("open")) {
            return true;
        }
        unsure_ = false;
        script_.Dialogs().clear();
    }
    if (!script_.Dialogs().empty() && !isConfig) {
        const int opened = script_.Dialogs().front().openedOnLine;
        script_.Dialogs().clear();
        throw LineError{"the configuration opened on line " + std::to_string(opened) +
                        " is still open: expected 'config ok' or 'config cancel' first"};
    }
    return false;
}

void Parser::CheckConfiguration(bool isConfig, bool timed) const {
    if (isConfig && timed && !script_.Dialogs().empty()) {
        throw LineError{
            "steps inside an open configuration take the time of 'config open' on line " +
            std::to_string(script_.Dialogs().front().openedOnLine) + ": write them without a time"};
    }
}

}  // namespace

ParsedScript ParseScript(std::string_view text, const std::string& file,
                         const ScriptContext& context) {
    Parser parser(file, context);
    return parser.Run(text);
}

}  // namespace pendant_sim
