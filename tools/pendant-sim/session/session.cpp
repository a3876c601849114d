#include "tools/pendant-sim/session/session.h"

#include <deque>
#include <optional>
#include <string>

#include "tools/pendant-sim/axes.h"
#include "tools/pendant-sim/host/explain.h"
#include "tools/pendant-sim/names.h"
#include "tools/pendant-sim/session/checks.h"
#include "tools/pendant-sim/session/config_driver.h"

namespace pendant_sim {

// ---- presses shorter than the Update period -----------------------------------------------------

std::vector<ScriptError> ShortPressWarnings(const Script& script, const UpdateSchedule& schedule) {
    std::vector<ScriptError> warnings;
    const std::uint64_t period = 1000 / static_cast<std::uint64_t>(schedule.PerSecond());
    struct Press {
        int line;
        std::uint64_t from;
    };
    std::optional<Press> press;
    auto ends = [&](std::uint64_t at) {
        if (!press || at - press->from >= period) {
            return;
        }
        const std::uint64_t next = schedule.NextAtOrAfter(press->from);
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
            if (lines->code != 0) {
                press = Press{step.line, step.timeMs};
            }
        } else if (const auto* release = std::get_if<ReleaseAction>(&step.action)) {
            if (press && (release->ofLine == 0 || release->ofLine == press->line)) {
                ends(step.timeMs);
                press.reset();
            }
        } else if (std::holds_alternative<StickAction>(step.action)) {
            ends(step.timeMs);
            press.reset();
        }
    }
    ends(script.endMs);
    return warnings;
}

// ---- the steps ------------------------------------------------------------------------------

namespace {

bool IsDialogStep(const Action& a) {
    return std::holds_alternative<ConfigClickAction>(a) ||
           std::holds_alternative<ConfigPickAction>(a) ||
           std::holds_alternative<ConfigAxisAction>(a) ||
           std::holds_alternative<ConfigCloseAction>(a);
}

// A script line without its time: "expect jog X" of "2s expect jog X".
std::string WithoutTime(const std::string& text) {
    const char lead = text.empty() ? ' ' : text[0];
    if (!((lead >= '0' && lead <= '9') || lead == '+' || lead == '.')) {
        return text;
    }
    const auto blank = text.find_first_of(" \t");
    const auto rest = blank == std::string::npos ? blank : text.find_first_not_of(" \t", blank);
    return rest == std::string::npos ? text : text.substr(rest);
}

std::string SlotText(int slot, bool backward) {
    return std::to_string(slot) + (backward ? "-" : "+");
}

// The session, a millisecond at a time; each kind of step has its own function.
class StepRunner {
  public:
    StepRunner(SimHost& host, const Script& script, const UpdateSchedule& schedule)
        : host_(host), script_(script), schedule_(schedule), hand_(host, schedule) {}

    SessionResult Run();

  private:
    void Take(const Step& step);
    void Do(const LinesAction& a);
    void Do(const ReleaseAction& a);
    void Do(const StickAction& a);
    void Do(const DeflectAction& a);
    void Do(const EngineAction& a);
    void Do(const DroAction& a);
    void Do(const PositionAction& a);
    void Do(const IncrementAction& a);
    void Do(const HostPauseAction& a);
    void Do(const HostRestartAction& a);
    void Do(const LimitAction& a);
    void Do(const ConfigOpenAction& a);
    void Do(const ConfigLoadAction& a);
    void Do(const ExpectAction& a);
    void Do(const EndAction& a);
    // Dialog steps are taken by the Config call of their "config open".
    template <typename A>
    void Do(const A&) {}

    // An event of the step being taken, with its script line and text.
    void Note(const std::string& kind, const std::string& text, std::vector<EventField> fields);
    CheckResult Check(const Expectation& e) const;

    SimHost& host_;
    const Script& script_;
    const UpdateSchedule& schedule_;
    PendantHand hand_;
    UpdatePause pause_;
    SessionResult result_;
    std::uint64_t t_ = 0;
    std::size_t next_ = 0;
    const Step* step_ = nullptr;
    // The window of the expect lines: the events since the expect lines of an earlier moment.
    std::size_t windowFrom_ = 0;
    std::size_t windowNext_ = 0;
    std::uint64_t windowSince_ = 0;
    std::optional<std::uint64_t> windowAt_;
};

SessionResult StepRunner::Run() {
    host_.SetUpdateRate(schedule_.PerSecond());
    windowFrom_ = windowNext_ = host_.Events().size();
    windowSince_ = host_.Now();
    const auto& steps = script_.steps;
    for (t_ = host_.Now();; ++t_) {
        while (next_ < steps.size() && steps[next_].timeMs <= t_) {
            Take(steps[next_++]);
        }
        hand_.Tick(t_);
        const bool updates = pause_.Allows(host_, t_);
        if (t_ >= script_.endMs) {
            break;
        }
        if (schedule_.IsDue(t_) && updates) {
            host_.Update();
        }
        host_.AdvanceClock(1);
    }
    return std::move(result_);
}

void StepRunner::Take(const Step& step) {
    step_ = &step;
    std::visit([this](const auto& a) { Do(a); }, step.action);
}

void StepRunner::Note(const std::string& kind, const std::string& text,
                      std::vector<EventField> fields) {
    fields.push_back({"line", static_cast<long long>(step_->line)});
    fields.push_back({"source", step_->text});
    host_.Note(kind, "line " + std::to_string(step_->line) + ": " + text, std::move(fields));
}

void StepRunner::Do(const LinesAction& a) {
    hand_.Present(a.code, step_->line);
    auto parts = CodeFields(a.code);
    parts.push_back({"text", a.what});
    parts.push_back({"code", static_cast<long long>(a.code)});
    Note("pendant", a.what + " -> code " + std::to_string(a.code), std::move(parts));
}

void StepRunner::Do(const ReleaseAction& a) {
    if (hand_.Release(a.ofLine)) {
        const bool release = a.ofLine == 0;
        Note("pendant", release ? "release -> code 0" : "hold ends -> code 0",
             {{"action", std::string(release ? "release" : "hold-end")}, {"code", 0LL}});
    }
}

void StepRunner::Do(const StickAction& a) {
    hand_.PushStick(a.slot, a.backward, a.slow, a.deflection, step_->line);
    Note("pendant",
         "stick " + SlotText(a.slot, a.backward) + (a.slow ? " slow" : "") + ", deflection " +
             std::to_string(a.deflection) + " -> code " + std::to_string(host_.Lines()),
         {{"action", std::string("stick")},
          {"slot", static_cast<long long>(a.slot)},
          {"direction", std::string(a.backward ? "-" : "+")},
          {"slow", a.slow},
          {"deflection", static_cast<long long>(a.deflection)},
          {"code", static_cast<long long>(host_.Lines())}});
}

void StepRunner::Do(const DeflectAction& a) {
    hand_.Deflect(a.deflection);
    Note(
        "pendant", "deflection " + std::to_string(a.deflection),
        {{"action", std::string("deflect")}, {"deflection", static_cast<long long>(a.deflection)}});
}

void StepRunner::Do(const EngineAction& a) {
    host_.SetEngineBusy(a.busy);
    Note("host", a.busy ? "engine busy" : "engine idle",
         {{"engine", std::string(a.busy ? "busy" : "idle")}});
}

void StepRunner::Do(const DroAction& a) {
    host_.SetDro(a.dro, a.value);
    const std::string name = DroName(a.dro);
    Note("host",
         "DRO " + std::to_string(a.dro) + (name.empty() ? "" : " (" + name + ")") + " = " +
             Timeline::Number(a.value),
         {{"dro", static_cast<long long>(a.dro)}, {"value", a.value}});
}

void StepRunner::Do(const PositionAction& a) {
    host_.SetPosition(a.axis, a.value);
    Note("host", AxisLetter(a.axis) + " position " + Timeline::Number(a.value),
         {{"axis_position", AxisLetter(a.axis)}, {"value", a.value}});
}

void StepRunner::Do(const IncrementAction& a) {
    host_.SetStepIncrement(a.value);
    Note("host", "step increment " + Timeline::Number(a.value), {{"increment", a.value}});
}

void StepRunner::Do(const HostPauseAction& a) {
    pause_.Start(t_, a.ms);
    Note("host", "the host calls no Update for " + std::to_string(a.ms) + " ms",
         {{"pause_ms", static_cast<long long>(a.ms)}});
}

void StepRunner::Do(const HostRestartAction&) {
    Note("host", "the host starts again", {{"restart", true}});
    host_.Restart();
}

void StepRunner::Do(const LimitAction& a) {
    const std::string letter = AxisLetter(a.axis);
    if (a.off) {
        host_.ClearLimits(a.axis);
        Note("host", letter + " has no soft limits", {{"limit_axis", letter}});
        return;
    }
    host_.SetLimits(a.axis, a.low, a.high);
    Note("host",
         letter + " soft limits " + Timeline::Number(a.low) + " to " + Timeline::Number(a.high),
         {{"limit_axis", letter}, {"low", a.low}, {"high", a.high}});
}

void StepRunner::Do(const ConfigOpenAction&) {
    const auto& steps = script_.steps;
    std::deque<Step> block;
    while (next_ < steps.size() && IsDialogStep(steps[next_].action)) {
        block.push_back(steps[next_++]);
    }
    Note("call", "Config()", {{"name", std::string("Config")}});
    ConfigDriver driver(host_, std::move(block));
    host_.Config([&driver](sim::OpenDialog& d) { driver(d); });
}

void StepRunner::Do(const ConfigLoadAction& a) {
    Note("host",
         "the host stops, the settings of " + a.file + " go into its profile, and it starts again",
         {{"settings_file", a.file}});
    host_.RestartWithSettings(a.settings);
}

CheckResult StepRunner::Check(const Expectation& e) const {
    CheckView view;
    view.events = &host_.Events();
    view.from = windowFrom_;
    view.sinceMs = windowSince_;
    for (std::size_t a = 0; a < view.position.size(); ++a) {
        view.position[a] = host_.MachineState().Position(a);
        view.jogVelocity[a] = host_.Records().axes[a].velocity;
    }
    view.flag = host_.Records().flag;
    view.dro = [this](int dro) { return host_.Dro(dro); };
    view.profileKey = [this](const std::string& key) { return host_.ProfileKey(key); };
    return Evaluate(e, view);
}

void StepRunner::Do(const ExpectAction& a) {
    // The expect lines of one moment share one window.
    if (windowAt_ != t_) {
        if (windowAt_) {
            windowFrom_ = windowNext_;
            windowSince_ = *windowAt_;
        }
        windowAt_ = t_;
    }
    const CheckResult r = Check(a.expectation);
    ++result_.checks;
    const std::string check = WithoutTime(step_->text);
    Note(r.ok ? "check" : "check-failed", check + (r.ok ? ": ok" : ": FAILED, " + r.seen),
         {{"ok", r.ok}, {"check", check}, {"seen", r.Whole()}});
    if (!r.ok) {
        result_.failures.push_back(
            ScriptError{script_.file, step_->line, check + ": failed, " + r.seen});
    }
    windowNext_ = host_.Events().size();
}

void StepRunner::Do(const EndAction&) {
    Note("session", "end", {});
}

}  // namespace

SessionResult RunSession(SimHost& host, const Script& script, const UpdateSchedule& schedule) {
    StepRunner runner(host, script, schedule);
    return runner.Run();
}

}  // namespace pendant_sim
