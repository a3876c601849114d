/*
 * Plays a parsed script against a simulated host, one millisecond at a time. RunSession applies
 * the steps that are due, lets PendantHand send a delayed stick deflection, and then calls the
 * host's Update if the schedule and UpdatePause allow it. A step that opens the configuration
 * hands the dialog steps after it to a ConfigDriver, which works through them while dialogs are
 * open. What happens is noted in the host's event list, and the expect steps are judged on that
 * list and on the host's state. Beside the run, ShortPressWarnings inspects a script without
 * playing it, and ScriptRecorder writes recorded commands out as script text.
 */
#include "tools/pendant-sim/session.h"

#include <array>

#include "pendant/code_space.h"
#include "platform/sim/sim_dialogs.h"
#include "tools/pendant-sim/checks.h"
#include "tools/pendant-sim/keypad.h"
#include "tools/pendant-sim/names.h"

namespace pendant_sim {

// ---- the host's Update rate -----------------------------------------------------------------

std::uint64_t UpdateSchedule::NextAtOrAfter(std::uint64_t t) const {
    const auto n = static_cast<std::uint64_t>(perSecond_);
    // The division only gives a first guess at the call's number: at 50 calls a second, t = 70
    // gives 70 * 50 / 1000 = 3. The loops then move k until At(k) is not before t and At(k - 1)
    // is, which relies on At never decreasing. The test k > 0 keeps the unsigned k from wrapping
    // below zero.
    std::uint64_t k = (t * n) / 1000;
    while (At(k) < t) {
        ++k;
    }
    while (k > 0 && At(k - 1) >= t) {
        --k;
    }
    return At(k);
}

// ---- the hand on the pendant ----------------------------------------------------------------

void PendantHand::Present(int code, int ownerLine) {
    // Dropping the stick also cancels a deflection still waiting; otherwise Tick would later
    // overwrite this code.
    stick_.reset();
    owner_ = ownerLine;
    host_.SetLines(code);
}

bool PendantHand::Release(int ofLine) {
    if (ofLine != 0 && ofLine != owner_) {
        return false;
    }
    stick_.reset();
    owner_ = 0;
    host_.SetLines(0);
    return true;
}

void PendantHand::PushStick(int slot, bool backward, bool slow, int deflection, int ownerLine) {
    // The selection code stays for two of the host's Update calls and the jog tick after them
    // (ticks come every 20 ms); then the deflection follows. Two, because the first Update after
    // the start or after a configuration's OK only sets the input lines up and reads no code.
    const std::uint64_t now = host_.Now();
    // The + 1 steps past the first call found; without it the outer search would return that same
    // call. Were calls to fall every 20 ms from 0, a push at 105 would find 120 and then 140, and
    // the deflection would follow at 160. A call due at the very moment of the push counts as the
    // first, because RunSession applies steps before it calls Update.
    const std::uint64_t second = schedule_.NextAtOrAfter(schedule_.NextAtOrAfter(now) + 1);
    stick_ = Stick{slot, backward, slow, deflection, second + 20};
    owner_ = ownerLine;
    host_.SetLines(SelectionCode(slot, backward, slow));
}

void PendantHand::Deflect(int deflection) {
    if (!stick_) {
        return;
    }
    stick_->deflection = deflection;
    // While deflectAt is set the lines still carry the selection code, so just the stored value
    // changes and Tick sends it when the time comes. Afterwards a new deflection goes straight to
    // the lines.
    if (!stick_->deflectAt) {
        host_.SetLines(deflection);
    }
}

void PendantHand::Tick(std::uint64_t now) {
    if (stick_ && stick_->deflectAt && now >= *stick_->deflectAt) {
        // An empty deflectAt marks the stick as deflected: Tick acts once for each push, and
        // Deflect starts writing directly.
        stick_->deflectAt.reset();
        host_.SetLines(stick_->deflection);
        host_.Note("pendant", "stick deflected -> code " + std::to_string(stick_->deflection),
                   {{"action", std::string("deflected")},
                    {"code", static_cast<long long>(stick_->deflection)}});
    }
}

// ---- the host's pauses and the recording of a session -----------------------------------------

bool UpdatePause::Allows(SimHost& host, std::uint64_t t) {
    // The pause is over at until_ itself, not one millisecond later. Clearing until_ makes the
    // note appear once and leaves later calls allowed until another pause starts.
    if (until_ && t >= *until_) {
        until_.reset();
        host.Note("host", "the host calls Update again", {{"pause_ms", 0LL}});
    }
    return !until_;
}

void ScriptRecorder::Add(std::uint64_t timeMs, std::string command) {
    lines_.emplace_back(timeMs, std::move(command));
}

std::string ScriptRecorder::PressCommand(int code) {
    if (code >= pendant::codes::kFirstKey && code <= pendant::codes::kLastKey) {
        // Codes on the upper page share the keypad entries of the lower one, so the remainder
        // picks the button and the comparison adds the word "upper".
        const auto& button = kKeypad[static_cast<std::size_t>(code % kUpperPageOffset)];
        return "press " + std::string(button.name) + (code >= kUpperPageOffset ? " upper" : "");
    }
    if (code == pendant::codes::kRun) {
        return "run";
    }
    if (code == pendant::codes::kReset) {
        return "reset";
    }
    // A code with no command of its own is still recorded, as a raw number, so the replay presents
    // the same lines.
    return "code " + std::to_string(code);
}

std::string ScriptRecorder::Text(std::uint64_t endMs) const {
    std::string out = "# Recorded by pendant-sim --interactive at " + std::to_string(rate_) +
                      " Update calls a second.\n"
                      "# Replay: pendant-sim --keypad --rate " +
                      std::to_string(rate_) +
                      " THIS-FILE (the screen read the keypad at its start)\n";
    // Lines come out in the order Add received them; nothing here sorts them by time.
    for (const auto& [ms, command] : lines_) {
        out += std::to_string(ms) + "ms " + command + "\n";
    }
    // The closing line gives the replay its length, including any quiet time after the last
    // command.
    out += std::to_string(endMs) + "ms end\n";
    return out;
}

// ---- the configuration dialogs ----------------------------------------------------------------

namespace {

std::array<std::string, 16> KeypadTexts(sim::OpenDialog& d) {
    std::array<std::string, 16> texts;
    // The loop runs over kKeypad but writes into 16 places, so the keypad table must not grow
    // beyond 16 entries without this array, and the empty one in ConfigDriver, growing too.
    for (std::size_t i = 0; i < kKeypad.size(); ++i) {
        texts[i] = d.Text(kKeypad[i].control);
    }
    return texts;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

// Works through the script's steps on one open dialog until it ends or the steps run out. The
// queue steps_ belongs to the driver, not to the dialog, so a call for another dialog goes on with
// whatever step is then at the front. A refused step is noted and the next one is tried; it does
// not stop the session.
void ConfigDriver::operator()(sim::OpenDialog& d) {
    const int dialog = d.TemplateId();
    const std::string title = d.Title();
    host_.Note("dialog", "dialog " + Quoted(title) + " opens",
               {{"dialog", static_cast<long long>(dialog)}, {"title", title}}, false);
    if (dialog == kPickerDialog) {
        // The picker lists the whole catalogue: from now on the timeline names every code.
        const auto items = d.ListItems(kPickerList);
        for (std::size_t i = 0; i < items.size(); ++i) {
            host_.LearnButtonName(
                static_cast<int>(d.ListItemData(kPickerList, static_cast<int>(i))), items[i]);
        }
    }
    while (!d.Ended()) {
        if (steps_.empty()) {
            // Returning with the dialog still open is how a shortage of steps is handled. It also
            // skips the closing note at the end of this function.
            host_.Note("dialog-step", "no more configuration steps: the dialog closes as Cancel",
                       {{"step", std::string("none")}});
            return;
        }
        // The step is moved out before the pop destroys its place in the queue, and it is popped
        // before it acts. If a click brings up another dialog and the driver is called for it
        // before Click returns, that call starts with the following step.
        const Step step = std::move(steps_.front());
        steps_.pop_front();
        // The captions before the step, to be compared with those after it. For other dialogs the
        // array stays empty and is not compared.
        const auto before =
            dialog == kConfigDialog ? KeypadTexts(d) : std::array<std::string, 16>{};
        // The operator's step, by its script line.
        auto say = [&](const std::string& text, std::vector<EventField> fields) {
            fields.push_back({"line", static_cast<long long>(step.line)});
            host_.Note("dialog-step", "line " + std::to_string(step.line) + ": " + text,
                       std::move(fields));
        };
        auto refused = [&](const std::string& why) {
            host_.Note("dialog-refused",
                       "line " + std::to_string(step.line) + " (" + step.text + "): " + why,
                       {{"line", static_cast<long long>(step.line)}, {"why", why}}, false);
        };
        if (const auto* click = std::get_if<ConfigClickAction>(&step.action)) {
            // Each step is noted before it is carried out, so events it causes come after it in
            // the timeline.
            say("click " + Quoted(click->name),
                {{"step", std::string("click")},
                 {"control", static_cast<long long>(click->control)},
                 {"name", click->name}});
            if (!d.Click(click->control)) {
                refused("the dialog refuses the click");
            }
        } else if (const auto* pick = std::get_if<ConfigPickAction>(&step.action)) {
            const auto items = d.ListItems(kPickerList);
            int found = -1;
            // An exact spelling is looked for through the whole list first. Only if there is none
            // does the second loop accept a SameName match, so a looser match near the top cannot
            // win over the exact entry further down.
            for (std::size_t i = 0; i < items.size() && found < 0; ++i) {
                if (items[i] == pick->name) {
                    found = static_cast<int>(i);
                }
            }
            for (std::size_t i = 0; i < items.size() && found < 0; ++i) {
                if (SameName(items[i], pick->name)) {
                    found = static_cast<int>(i);
                }
            }
            if (dialog != kPickerDialog || found < 0) {
                refused(dialog != kPickerDialog ? "no command picker is open"
                                                : "the picker lists no command of that name");
                // Nothing was selected, so the caption comparison below has nothing to find and is
                // skipped.
                continue;
            }
            const auto code = static_cast<long long>(d.ListItemData(kPickerList, found));
            say("select " + Quoted(items[static_cast<std::size_t>(found)]) + " (code " +
                    std::to_string(code) + ")",
                {{"step", std::string("pick")},
                 {"name", items[static_cast<std::size_t>(found)]},
                 {"code", code}});
            if (!d.SelectList(kPickerList, found)) {
                refused("the list refuses the selection");
            }
        } else if (const auto* axis = std::get_if<ConfigAxisAction>(&step.action)) {
            const std::string letter(1, kAxisLetters[static_cast<std::size_t>(axis->axis)]);
            say("stick slot " + std::to_string(axis->slot) + " drives " + letter,
                {{"step", std::string("axis")},
                 {"slot", static_cast<long long>(axis->slot)},
                 {"drives", letter}});
            // The dialog is tested first, so the combo box is not touched in a dialog of another
            // kind. Slots count from 1 and the table from 0, hence slot - 1.
            if (dialog != kConfigDialog ||
                !d.SelectCombo(kAxisCombos[static_cast<std::size_t>(axis->slot - 1)], axis->axis)) {
                refused("the axis cannot be chosen here");
            }
        } else if (const auto* close = std::get_if<ConfigCloseAction>(&step.action)) {
            say(close->ok ? "OK" : "Cancel", {{"step", std::string(close->ok ? "ok" : "cancel")}});
            if (!(close->ok ? d.PressOk() : d.PressCancel())) {
                refused("the dialog refuses to close");
            }
        } else {
            refused("not a step inside a dialog");
        }
        const auto* clicked = std::get_if<ConfigClickAction>(&step.action);
        // A click on the first keypad button gets one note for the page instead of up to 16
        // caption notes.
        if (dialog == kConfigDialog && !d.Ended() && clicked != nullptr &&
            clicked->control == kKeypad[0].control) {
            // Run switches the page: the captions are those of the keypad shown before.
            const bool lower = d.Checked(kShiftModeBox);
            host_.Note("page",
                       std::string("the dialog shows the ") + (lower ? "lower" : "upper") +
                           " page (Shift Mode " + (lower ? "ticked" : "clear") + ")",
                       {{"page", std::string(lower ? "lower" : "upper")}}, false);
        } else if (dialog == kConfigDialog && !d.Ended()) {
            const auto after = KeypadTexts(d);
            for (std::size_t i = 0; i < after.size(); ++i) {
                // Only captions that this step changed are noted; a step that leaves the keypad
                // alone adds nothing.
                if (after[i] != before[i]) {
                    host_.Note("caption",
                               "button " + Quoted(std::string(kKeypad[i].name)) + " reads " +
                                   Quoted(after[i]),
                               {{"button", std::string(kKeypad[i].name)}, {"caption", after[i]}},
                               false);
                }
            }
        }
    }
    // Reached when the dialog has really ended. A result other than kIdOk is reported as Cancel.
    host_.Note(
        "dialog",
        "dialog " + Quoted(title) + " closes with " + (d.Result() == kIdOk ? "OK" : "Cancel"),
        {{"dialog", static_cast<long long>(dialog)},
         {"result", std::string(d.Result() == kIdOk ? "ok" : "cancel")}},
        false);
}

// ---- the session ----------------------------------------------------------------------------

std::vector<ScriptError> ShortPressWarnings(const Script& script, const UpdateSchedule& schedule) {
    std::vector<ScriptError> warnings;
    // Whole division: 60 calls a second give 1000 / 60 = 16 ms, and a rate above 1000 would give
    // 0, so that no press counts as short. The rate must not be zero.
    const std::uint64_t period = 1000 / static_cast<std::uint64_t>(schedule.PerSecond());
    struct Press {
        int line;
        std::uint64_t from;
    };
    // The one press open at this point of the script, if any. The loop below follows the same
    // rules as PendantHand: a new code or a stick takes the lines over, and the end of a hold
    // counts only for the line that owns them.
    std::optional<Press> press;
    auto ends = [&](std::uint64_t at) {
        // The subtraction is unsigned, so the steps must be in time order; a press as long as the
        // period or longer gets no warning.
        if (!press || at - press->from >= period) {
            return;
        }
        const std::uint64_t next = schedule.NextAtOrAfter(press->from);
        // Strictly before the end, because RunSession applies the releasing step ahead of an
        // Update due in the same millisecond. With a period of 20 ms, a press from 105 to 115
        // lasts 10 ms and is warned about; if the next call is at 120, the message adds that none
        // sees it.
        const bool seen = next < at;
        warnings.push_back(
            ScriptError{script.file, press->line,
                        "warning: the press lasts " + std::to_string(at - press->from) +
                            " ms, less than the host's Update period of " + std::to_string(period) +
                            " ms (--rate " + std::to_string(schedule.PerSecond()) +
                            "): the plug-in sees it only when an Update call falls inside it" +
                            (seen ? "" : ", and in this run none does")});
    };
    for (const auto& step : script.steps) {
        if (const auto* lines = std::get_if<LinesAction>(&step.action)) {
            ends(step.timeMs);
            press.reset();
            // Code 0 means that nothing is pressed, so it ends a press without starting one.
            if (lines->code != 0) {
                press = Press{step.line, step.timeMs};
            }
        } else if (const auto* release = std::get_if<ReleaseAction>(&step.action)) {
            if (press && (release->ofLine == 0 || release->ofLine == press->line)) {
                ends(step.timeMs);
                press.reset();
            }
        } else if (std::holds_alternative<StickAction>(step.action)) {
            // The stick takes the lines over and so ends a press, but is not timed as one itself:
            // PushStick keeps its selection code up for two Update calls.
            ends(step.timeMs);
            press.reset();
        }
    }
    // A press that is never released is measured up to the end of the session.
    ends(script.endMs);
    return warnings;
}

namespace {

// Decides which steps RunSession gathers for a ConfigDriver. A new kind of dialog step has to be
// added here too, or it will not reach the driver and will be passed over in the main loop.
bool IsDialogStep(const Action& a) {
    return std::holds_alternative<ConfigClickAction>(a) ||
           std::holds_alternative<ConfigPickAction>(a) ||
           std::holds_alternative<ConfigAxisAction>(a) ||
           std::holds_alternative<ConfigCloseAction>(a);
}

// A script line without its time: "expect jog X" of "2s expect jog X".
std::string WithoutTime(const std::string& text) {
    // The blank stands for an empty text, which has no first character to read; it then counts as
    // having no time.
    const char lead = text.empty() ? ' ' : text[0];
    // A time is recognised by its first character alone: a digit, a plus or a point.
    if (!((lead >= '0' && lead <= '9') || lead == '+' || lead == '.')) {
        return text;
    }
    const auto blank = text.find_first_of(" \t");
    const auto rest = blank == std::string::npos ? blank : text.find_first_not_of(" \t", blank);
    // A line holding a time and nothing else comes back whole, so the check's message is not left
    // empty.
    return rest == std::string::npos ? text : text.substr(rest);
}

// Collects what an expectation may look at and has it judged at once. The view keeps a pointer and
// references to the host, so it must not be kept beyond this call.
CheckResult Check(const SimHost& host, const Expectation& e, std::size_t from,
                  std::uint64_t since) {
    CheckView view;
    view.events = &host.Events();
    view.from = from;
    view.sinceMs = since;
    // The position array sets the number of axes; the host's records must have at least as many.
    for (std::size_t a = 0; a < view.position.size(); ++a) {
        view.position[a] = host.MachineState().Position(a);
        view.jogVelocity[a] = host.Records().axes[a].velocity;
    }
    view.flag = host.Records().flag;
    view.dro = [&host](int dro) { return host.Dro(dro); };
    view.profileKey = [&host](const std::string& key) { return host.ProfileKey(key); };
    return Evaluate(e, view);
}

std::string SlotText(int slot, bool backward) {
    return std::to_string(slot) + (backward ? "-" : "+");
}

}  // namespace

SessionResult RunSession(SimHost& host, const Script& script, const UpdateSchedule& schedule) {
    PendantHand hand(host, schedule);
    host.SetUpdateRate(schedule.PerSecond());
    SessionResult result;
    // The window of the expect lines: the events since the expect lines of an earlier moment.
    std::size_t windowFrom = host.Events().size();
    std::size_t windowNext = windowFrom;
    std::uint64_t windowSince = host.Now();
    std::optional<std::uint64_t> windowAt;
    std::size_t next = 0;
    const auto& steps = script.steps;
    UpdatePause pause;
    for (std::uint64_t t = host.Now();;) {
        // Steps are taken in script order, so they must be sorted by time: one that is not yet due
        // holds back those after it. Steps of the same millisecond all run in one pass, and any
        // earlier than the host's starting time run in the first.
        while (next < steps.size() && steps[next].timeMs <= t) {
            // next moves on before the step acts, so a configuration step finds its dialog steps
            // starting at next.
            const Step& step = steps[next++];
            const std::string line = "line " + std::to_string(step.line) + ": ";
            const std::vector<EventField> source = {{"line", static_cast<long long>(step.line)},
                                                    {"source", step.text}};
            // Puts the line number and the source text of the step behind the event's own fields,
            // so an event can be traced back to the script.
            auto fields = [&](std::vector<EventField> extra) {
                extra.insert(extra.end(), source.begin(), source.end());
                return extra;
            };
            std::visit(
                [&](const auto& a) {
                    using A = std::decay_t<decltype(a)>;
                    // The action's type picks its branch at compile time. A new type without a
                    // branch still compiles and falls into the last else, where it does nothing.
                    if constexpr (std::is_same_v<A, LinesAction>) {
                        hand.Present(a.code, step.line);
                        host.Note(
                            "pendant", line + a.what + " -> code " + std::to_string(a.code),
                            fields({{"action", a.what}, {"code", static_cast<long long>(a.code)}}));
                    } else if constexpr (std::is_same_v<A, ReleaseAction>) {
                        // A hold whose lines were taken over by a later step releases nothing, so
                        // nothing is noted either.
                        if (hand.Release(a.ofLine)) {
                            host.Note("pendant",
                                      a.ofLine == 0 ? line + "release -> code 0"
                                                    : line + "hold ends -> code 0",
                                      fields({{"action",
                                               std::string(a.ofLine == 0 ? "release" : "hold-end")},
                                              {"code", 0LL}}));
                        }
                    } else if constexpr (std::is_same_v<A, StickAction>) {
                        // The push comes before the note, because the note reads the resulting
                        // selection code back from the host's lines.
                        hand.PushStick(a.slot, a.backward, a.slow, a.deflection, step.line);
                        host.Note("pendant",
                                  line + "stick " + SlotText(a.slot, a.backward) +
                                      (a.slow ? " slow" : "") + ", deflection " +
                                      std::to_string(a.deflection) + " -> code " +
                                      std::to_string(host.Lines()),
                                  fields({{"action", std::string("stick")},
                                          {"slot", static_cast<long long>(a.slot)},
                                          {"direction", std::string(a.backward ? "-" : "+")},
                                          {"slow", a.slow},
                                          {"deflection", static_cast<long long>(a.deflection)},
                                          {"code", static_cast<long long>(host.Lines())}}));
                    } else if constexpr (std::is_same_v<A, DeflectAction>) {
                        hand.Deflect(a.deflection);
                        host.Note("pendant", line + "deflection " + std::to_string(a.deflection),
                                  fields({{"action", std::string("deflect")},
                                          {"deflection", static_cast<long long>(a.deflection)}}));
                    } else if constexpr (std::is_same_v<A, EngineAction>) {
                        host.SetEngineBusy(a.busy);
                        host.Note("host", line + (a.busy ? "engine busy" : "engine idle"),
                                  fields({{"engine", std::string(a.busy ? "busy" : "idle")}}));
                    } else if constexpr (std::is_same_v<A, DroAction>) {
                        host.SetDro(a.dro, a.value);
                        const std::string name = DroName(a.dro);
                        host.Note(
                            "host",
                            line + "DRO " + std::to_string(a.dro) +
                                (name.empty() ? "" : " (" + name + ")") + " = " +
                                Timeline::Number(a.value),
                            fields({{"dro", static_cast<long long>(a.dro)}, {"value", a.value}}));
                    } else if constexpr (std::is_same_v<A, PositionAction>) {
                        host.SetPosition(a.axis, a.value);
                        const std::string letter(1, kAxisLetters[static_cast<std::size_t>(a.axis)]);
                        host.Note("host", line + letter + " position " + Timeline::Number(a.value),
                                  fields({{"axis_position", letter}, {"value", a.value}}));
                    } else if constexpr (std::is_same_v<A, IncrementAction>) {
                        host.SetStepIncrement(a.value);
                        host.Note("host", line + "step increment " + Timeline::Number(a.value),
                                  fields({{"increment", a.value}}));
                    } else if constexpr (std::is_same_v<A, HostPauseAction>) {
                        // Started before the loop asks Allows about this same t, since steps are
                        // applied first.
                        pause.Start(t, a.ms);
                        host.Note(
                            "host",
                            line + "the host calls no Update for " + std::to_string(a.ms) + " ms",
                            fields({{"pause_ms", static_cast<long long>(a.ms)}}));
                    } else if constexpr (std::is_same_v<A, LimitAction>) {
                        const std::string letter(1, kAxisLetters[static_cast<std::size_t>(a.axis)]);
                        if (a.off) {
                            host.ClearLimits(a.axis);
                            host.Note("host", line + letter + " has no soft limits",
                                      fields({{"limit_axis", letter}}));
                        } else {
                            host.SetLimits(a.axis, a.low, a.high);
                            host.Note(
                                "host",
                                line + letter + " soft limits " + Timeline::Number(a.low) + " to " +
                                    Timeline::Number(a.high),
                                fields({{"limit_axis", letter}, {"low", a.low}, {"high", a.high}}));
                        }
                    } else if constexpr (std::is_same_v<A, ConfigOpenAction>) {
                        std::deque<Step> block;
                        // All dialog steps that directly follow are taken now, whatever their own
                        // times say, and next passes over them. The first step of another kind
                        // ends the block.
                        while (next < steps.size() && IsDialogStep(steps[next].action)) {
                            block.push_back(steps[next++]);
                        }
                        host.Note("call", line + "Config()",
                                  fields({{"name", std::string("Config")}}));
                        ConfigDriver driver(host, std::move(block));
                        // The callback refers to a driver that lives in this branch, so it must
                        // not be called once Config has returned.
                        host.Config([&driver](sim::OpenDialog& d) { driver(d); });
                    } else if constexpr (std::is_same_v<A, ExpectAction>) {
                        // Expect lines of one moment share a window. With expect lines at 100 and
                        // 300, the first at 300 moves the window to begin after the last check
                        // made at 100, with windowSince at 100. Events noted at 100 after that
                        // check, by later steps or by Update, therefore belong to the second
                        // window. An empty windowAt differs from every t, so the very first expect
                        // line keeps the window from the start of the run.
                        if (windowAt != t) {
                            if (windowAt) {
                                windowFrom = windowNext;
                                windowSince = *windowAt;
                            }
                            windowAt = t;
                        }
                        const CheckResult r = Check(host, a.expectation, windowFrom, windowSince);
                        ++result.checks;
                        const std::string check = WithoutTime(step.text);
                        host.Note(r.ok ? "check" : "check-failed",
                                  line + check + (r.ok ? ": ok" : ": FAILED, " + r.seen),
                                  fields({{"ok", r.ok}, {"seen", r.seen}}));
                        // A failed check is collected and the session goes on, so one run can
                        // report several failures.
                        if (!r.ok) {
                            result.failures.push_back(
                                ScriptError{script.file, step.line, check + ": failed, " + r.seen});
                        }
                        // Taken after the check's own note, which keeps that note out of the next
                        // window.
                        windowNext = host.Events().size();
                    } else if constexpr (std::is_same_v<A, EndAction>) {
                        host.Note("session", line + "end", fields({}));
                    } else {
                        // Dialog steps are taken by their Config call above.
                    }
                },
                step.action);
        }
        // After the steps, so a deflection changed in this millisecond is the one sent, and before
        // Update, so that call already finds it on the lines.
        hand.Tick(t);
        // Asked in every pass, not just when an Update is due, because Allows also ends the pause
        // and notes it at the right millisecond. Inside the condition below, the note would wait
        // for the next due call.
        const bool updates = pause.Allows(host, t);
        // Steps at endMs have been applied by now, expect lines included, but no Update is made at
        // that moment.
        if (t >= script.endMs) {
            break;
        }
        if (schedule.IsDue(t) && updates) {
            host.Update();
        }
        // t is counted apart from the host's clock. Both move on by one millisecond, which keeps
        // them equal as long as nothing else in the pass moves the clock.
        host.AdvanceClock(1);
        ++t;
    }
    return result;
}

}  // namespace pendant_sim
