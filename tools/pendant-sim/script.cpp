#include "tools/pendant-sim/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tools/pendant-sim/keypad.h"

namespace pendant_sim {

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

std::string ScriptError::Text() const {
    return file + ":" + std::to_string(line) + ": " + message;
}

namespace {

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

// A parse failure inside one line; the caller adds file and line.
struct LineError {
    std::string message;
};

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
    if (ec != std::errc{} || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A time or duration: 1.5s, 1500ms. Whole milliseconds only.
std::optional<std::uint64_t> Milliseconds(std::string_view word) {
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
    if (word.empty() || word.front() == '-' || word.front() == '+') {
        return std::nullopt;
    }
    const auto number = RealNumber(word);
    if (!number) {
        return std::nullopt;
    }
    const double ms = *number * scale;
    if (ms < 0 || ms > static_cast<double>(kMaxSessionMs) || std::floor(ms) != ms) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(ms);
}

// Reads the words of one command, naming what it expected when a word is missing or wrong.
class Words {
  public:
    // command: the index of the command word; reading starts after it.
    Words(const std::vector<std::string_view>& words, std::size_t command)
        : words_(words), next_(command + 1), first_(command) {}

    bool Done() const { return next_ >= words_.size(); }
    std::size_t Position() const { return next_; }
    std::size_t Count() const { return words_.size(); }
    const std::vector<std::string_view>& All() const { return words_; }

    // The words read so far, for "after '...'" in a message.
    std::string SoFar() const { return Join(words_, first_, next_); }

    std::string_view Take(const std::string& what) {
        if (Done()) {
            throw LineError{"expected " + what + " after '" + SoFar() + "'"};
        }
        return words_[next_++];
    }

    long long Int(const std::string& what, long long low, long long high) {
        const std::string_view word = Take(what);
        const auto value = WholeNumber(word);
        if (!value || *value < low || *value > high) {
            throw LineError{"expected " + what + " (" + std::to_string(low) + " to " +
                            std::to_string(high) + "), got '" + std::string(word) + "'"};
        }
        return *value;
    }

    double Real(const std::string& what) {
        const std::string_view word = Take(what);
        const auto value = RealNumber(word);
        if (!value) {
            throw LineError{"expected a number for " + what + ", got '" + std::string(word) + "'"};
        }
        return *value;
    }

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
            list += (i == 0 ? "'" : (i + 1 == N ? " or '" : ", '"));
            list += choices[i];
            list += "'";
        }
        throw LineError{"expected " + list + " after '" + Join(words_, first_, next_ - 1) +
                        "', got '" + std::string(word) + "'"};
    }

    // The rest of the line as one name.
    std::string Rest(const std::string& what) {
        if (Done()) {
            throw LineError{"expected " + what + " after '" + SoFar() + "'"};
        }
        std::string rest = Join(words_, next_, words_.size());
        next_ = words_.size();
        return rest;
    }

    void End() const {
        if (!Done()) {
            throw LineError{"unexpected '" + std::string(words_[next_]) + "' after '" + SoFar() +
                            "'"};
        }
    }

  private:
    const std::vector<std::string_view>& words_;
    std::size_t next_;
    std::size_t first_;
};

// A stick slot and direction: 1+ ... 4-.
struct SlotDirection {
    int slot;
    bool backward;
};

SlotDirection TakeSlot(Words& words) {
    const std::string what = "a stick slot and direction (1+ to 4-)";
    const std::string_view word = words.Take(what);
    if (word.size() != 2 || word[0] < '1' || word[0] > '4' || (word[1] != '+' && word[1] != '-')) {
        throw LineError{"expected " + what + ", got '" + std::string(word) + "'"};
    }
    return {word[0] - '0', word[1] == '-'};
}

int StickCode(int block, SlotDirection sd) {
    return block + 2 * (sd.slot - 1) + (sd.backward ? 1 : 0);
}

constexpr int kRunCode = 62;
constexpr int kResetCode = 63;
constexpr int kFlagOnCode = 61;
constexpr int kFlagOffCode = 12;
constexpr int kStickBlock = 32;
constexpr int kSlowStickBlock = 40;
constexpr int kStepBlock = 48;

// What the parser knows of the dialogs the configuration steps walk through.
struct DialogFrame {
    int dialog;
    int openedOnLine;
    bool upperPage = false;  // configuration dialog only
};

class Parser {
  public:
    Parser(const std::string& file, const CommandNameCheck& knownCommand)
        : file_(file), knownCommand_(knownCommand) {}

    std::variant<Script, ScriptError> Run(std::string_view text) {
        int lineNo = 0;
        std::size_t pos = 0;
        try {
            while (pos <= text.size()) {
                const std::size_t eol = std::min(text.find('\n', pos), text.size());
                ++lineNo;
                line_ = lineNo;
                ParseLine(text.substr(pos, eol - pos));
                pos = eol + 1;
            }
            if (!dialogs_.empty()) {
                line_ = dialogs_.front().openedOnLine;
                throw LineError{
                    "the configuration opened here is never closed: expected "
                    "'config ok' or 'config cancel' until every dialog is closed"};
            }
        } catch (const LineError& e) {
            return ScriptError{file_, line_, e.message};
        }
        return Finish();
    }

  private:
    using Handler = void (Parser::*)(Words&, std::uint64_t);

    void ParseLine(std::string_view raw) {
        const std::string_view text = Trim(raw.substr(0, raw.find('#')));
        if (text.empty()) {
            return;
        }
        text_ = std::string(text);
        const auto words = SplitWords(text);
        std::size_t first = 0;
        std::optional<std::uint64_t> at;
        const char lead = words[0][0];
        if ((lead >= '0' && lead <= '9') || lead == '+' || lead == '.') {
            const bool relative = lead == '+';
            const auto ms = Milliseconds(relative ? words[0].substr(1) : words[0]);
            if (!ms) {
                throw LineError{"expected a time such as 1.5s, 1500ms or +200ms, got '" +
                                std::string(words[0]) + "'"};
            }
            const std::uint64_t when = relative ? now_ + *ms : *ms;
            if (when < now_) {
                throw LineError{"the time " + std::string(words[0]) +
                                " comes before the line before it"};
            }
            if (when > kMaxSessionMs) {
                throw LineError{"the time " + std::string(words[0]) +
                                " is beyond the longest session (3600s)"};
            }
            at = when;
            first = 1;
        }
        if (first >= words.size()) {
            throw LineError{"expected a command after the time '" + std::string(words[0]) + "'"};
        }
        if (ended_) {
            throw LineError{"nothing may follow 'end'"};
        }
        const std::string_view command = words[first];
        const bool isConfig = SameName(command, "config");
        if (!dialogs_.empty() && !isConfig) {
            throw LineError{"the configuration opened on line " +
                            std::to_string(dialogs_.front().openedOnLine) +
                            " is still open: expected 'config ok' or 'config cancel' first"};
        }
        const Handler handler = FindHandler(command);
        if (handler == nullptr) {
            throw LineError{"unknown command '" + std::string(command) +
                            "': expected press, release, centre, run, reset, flag, step, code, "
                            "stick, deflect, engine, dro, position, increment, config or end"};
        }
        if (isConfig && at && !dialogs_.empty()) {
            throw LineError{
                "steps inside an open configuration take the time of 'config open' "
                "on line " +
                std::to_string(dialogs_.front().openedOnLine) + ": write them without a time"};
        }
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

    void Add(std::uint64_t at, Action action) {
        steps_.push_back(Step{at, line_, text_, std::move(action)});
    }

    // "for DURATION" at the end of the words, if present; removes it from the words to read.
    std::optional<std::uint64_t> TakeHold(const Words& words, std::size_t& end) const {
        end = words.Count();
        const auto& all = words.All();
        if (end >= words.Position() + 2 && SameName(all[end - 2], "for")) {
            const auto ms = Milliseconds(all[end - 1]);
            if (!ms || *ms == 0) {
                throw LineError{"expected a duration such as 200ms or 1.5s after 'for', got '" +
                                std::string(all[end - 1]) + "'"};
            }
            end -= 2;
            return ms;
        }
        if (end >= words.Position() + 1 && SameName(all[end - 1], "for")) {
            throw LineError{"expected a duration such as 200ms or 1.5s after 'for'"};
        }
        return std::nullopt;
    }

    // A code on the lines, with an optional hold.
    void PutCode(std::uint64_t at, int code, std::string what, std::optional<std::uint64_t> hold,
                 bool stick = false) {
        Add(at, LinesAction{code, std::move(what)});
        NoteHold(at, hold, stick);
    }

    void NoteHold(std::uint64_t at, std::optional<std::uint64_t> hold, bool stick) {
        stickHeld_ = stick;
        stickHeldUntil_.reset();
        if (hold) {
            if (at + *hold > kMaxSessionMs) {
                throw LineError{"the hold ends beyond the longest session (3600s)"};
            }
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
        if (words.Position() >= end) {
            throw LineError{"expected " + what + " after 'press'"};
        }
        if (end == words.Position() + 1 && WholeNumber(all[end - 1])) {
            const int code = static_cast<int>(words.Int("a pendant code", 1, 31));
            const int index = code % kUpperPageOffset;
            PutCode(at, code,
                    "press " + std::string(kKeypad[static_cast<std::size_t>(index)].name) + " (" +
                        (code >= kUpperPageOffset ? "upper" : "lower") + " page)",
                    hold);
            return;
        }
        bool upper = false;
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
            throw LineError{"expected " + what + ", got '" + name + "'; the buttons are " + names};
        }
        const int code = *index + (upper ? kUpperPageOffset : 0);
        PutCode(at, code,
                "press " + std::string(kKeypad[static_cast<std::size_t>(*index)].name) + " (" +
                    (upper ? "upper" : "lower") + " page)",
                hold);
    }

    void Release(Words& words, std::uint64_t at) {
        words.End();
        Add(at, ReleaseAction{0});
        NoteHold(at, std::nullopt, false);
    }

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
        EndAt(words, end);
        const bool on = state == "on";
        PutCode(at, on ? kFlagOnCode : kFlagOffCode, on ? "flag on code" : "flag off code", hold);
    }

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
        const int code = static_cast<int>(words.Int("a pendant code", 0, 63));
        EndAt(words, end);
        PutCode(at, code, "code " + std::to_string(code), hold);
    }

    void Stick(Words& words, std::uint64_t at) {
        std::size_t end = 0;
        const auto hold = TakeHold(words, end);
        const SlotDirection sd = TakeSlot(words);
        bool slow = false;
        if (!words.Done() && words.Position() < end &&
            SameName(words.All()[words.Position()], "slow")) {
            slow = true;
            words.Take("slow");
        }
        const int deflection = static_cast<int>(words.Int("a deflection", 1, 31));
        EndAt(words, end);
        Add(at, StickAction{sd.slot, sd.backward, slow, deflection});
        NoteHold(at, hold, true);
    }

    void Deflect(Words& words, std::uint64_t at) {
        const int deflection = static_cast<int>(words.Int("a deflection", 1, 31));
        words.End();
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
            throw LineError{"expected " + what + ", got '" + std::string(letter) + "'"};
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

    void End(Words& words, std::uint64_t at) {
        words.End();
        Add(at, EndAction{});
        ended_ = true;
    }

    void EndAt(Words& words, std::size_t end) const {
        if (words.Position() < end) {
            throw LineError{"unexpected '" + std::string(words.All()[words.Position()]) +
                            "' after '" + words.SoFar() + "'"};
        }
    }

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
            dialogs_.pop_back();
        } else if (verb == "pick") {
            const std::string name = words.Rest("a command name");
            if (top.dialog != kPickerDialog) {
                throw LineError{
                    "'config pick' needs the command picker open; the dialog shown is "
                    "'" +
                    std::string(DialogTitle(top.dialog)) + "'"};
            }
            if (knownCommand_ && !knownCommand_(name)) {
                throw LineError{"expected a command name of the catalogue, got '" + name + "'"};
            }
            Add(at, ConfigPickAction{name});
        } else if (verb == "axis") {
            const int slot = static_cast<int>(words.Int("a stick slot", 1, 4));
            const std::string what = "an axis X, Y, Z, A, B or C";
            const std::string_view letter = words.Take(what);
            const auto axis = AxisOfLetter(letter);
            if (!axis) {
                throw LineError{"expected " + what + ", got '" + std::string(letter) + "'"};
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

    void Click(const std::string& name, std::uint64_t at) {
        DialogFrame& top = dialogs_.back();
        const auto number = WholeNumber(name);
        int control = 0;
        std::string shown = name;
        ClickEffect effect = ClickEffect::kNothing;
        bool found = false;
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
                    if (i == 0) {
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
                            std::string(DialogTitle(top.dialog)) + "', got '" + name + "'"};
        }
        if (effect == ClickEffect::kDisabled) {
            throw LineError{"the button '" + shown + "' is disabled in the configuration dialog" +
                            (top.upperPage ? " on the upper page" : "")};
        }
        Add(at, ConfigClickAction{control, shown});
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
        const bool hasEnd = ended_;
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
        if (!hasEnd) {
            while (h < holds_.size()) {
                merged.push_back(std::move(holds_[h++]));
            }
        }
        script.endMs = hasEnd ? now_ : std::min(last + kTailMs, kMaxSessionMs + kTailMs);
        if (hasEnd) {
            std::erase_if(merged, [&](const Step& s) { return s.timeMs > script.endMs; });
        }
        script.steps = std::move(merged);
        return script;
    }

    const std::string& file_;
    const CommandNameCheck& knownCommand_;
    int line_ = 0;
    std::string text_;
    std::uint64_t now_ = 0;
    bool ended_ = false;
    bool stickHeld_ = false;
    std::optional<std::uint64_t> stickHeldUntil_;
    std::vector<DialogFrame> dialogs_;
    std::vector<Step> steps_;
    std::vector<Step> holds_;
};

}  // namespace

std::variant<Script, ScriptError> ParseScript(std::string_view text, const std::string& file,
                                              const CommandNameCheck& knownCommand) {
    Parser parser(file, knownCommand);
    return parser.Run(text);
}

}  // namespace pendant_sim
