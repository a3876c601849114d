#include "tools/pendant-sim/session/session.h"

#include <deque>
#include <optional>
#include <string>

#include "tools/pendant-sim/axes.h"
#include "tools/pendant-sim/host/explain.h"
#include "tools/pendant-sim/names.h"
#include "tools/pendant-sim/session/checks.h"
#include "tools/pendant-sim/session/config_driver.h"
#include "tools/pendant-sim/session/steps.h"
#include "tools/pendant-sim/text.h"

namespace pendant_sim {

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
    // A digit, "+" or "." marks a leading time. An empty text gets a blank as its lead and so
    // comes back unchanged.
    if (!((lead >= '0' && lead <= '9') || lead == '+' || lead == '.')) {
        return text;
    }
    const auto blank = text.find_first_of(" \t");
    const auto rest = blank == std::string::npos ? blank : text.find_first_not_of(" \t", blank);
    // With nothing behind the time, the whole text is kept rather than an empty one.
    return rest == std::string::npos ? text : text.substr(rest);
}

// How long after a failed check the moment it would have held is looked for, and how often a run
// that keeps no timeline lets go of the events no check needs.
constexpr std::uint64_t kHintMs = 60 * 1000;
constexpr std::uint64_t kDropEveryMs = 1000;

// The session, a millisecond at a time; each kind of step has its own function.
class StepRunner {
  public:
    StepRunner(SimHost& host, const Script& script, const UpdateSchedule& schedule, bool keep)
        : host_(host),
          script_(script),
          schedule_(schedule),
          keep_(keep),
          hand_(host, schedule),
          taker_(host, hand_, pause_) {
        for (std::size_t i = 0; i < script.steps.size(); ++i) {
            if (std::holds_alternative<ExpectAction>(script.steps[i].action)) {
                lastExpect_ = i + 1;
            }
        }
    }

    SessionResult Run();

  private:
    void Take(const Step& step);
    // These overloads win over the empty template below. A new kind of step that neither they nor
    // the taker handle would be skipped without a word.
    void Do(const ConfigOpenAction& a);
    void Do(const ConfigLoadAction& a);
    void Do(const ExpectAction& a);
    // The others are the taker's; dialog steps are taken by the Config call of their "config
    // open".
    template <typename A>
    void Do(const A&) {}

    // An event of the step being taken, with its script line and text.
    void Note(const std::string& kind, const std::string& text, std::vector<EventField> fields);
    CheckView View() const;
    // Each failed check of what the plug-in did gets the moment from which it would have held,
    // when the session shows one within kHintMs; with `all`, every check still waiting gets what
    // there is (the session's end).
    void AddHints(bool all);
    // Lets go of the events that no check will look at again.
    void DropUnneeded();

    SimHost& host_;
    const Script& script_;
    const UpdateSchedule& schedule_;
    const bool keep_;
    std::size_t lastExpect_ = 0;  // the index after the script's last expect step; 0: none
    PendantHand hand_;
    UpdatePause pause_;
    StepTaker taker_;
    SessionResult result_;
    // A failed check, with its window and the events so far.
    struct Failed {
        std::size_t failure;
        const Expectation* expectation;
        CheckView view;
        std::size_t after;
        std::uint64_t atMs;
        bool done = false;
    };
    std::vector<Failed> failed_;
    std::uint64_t t_ = 0;
    std::size_t next_ = 0;
    const Step* step_ = nullptr;
    // The window of the expect lines: the events since the expect lines of an earlier moment.
    std::size_t windowFrom_ = 0;
    std::size_t windowNext_ = 0;
    std::uint64_t windowSince_ = 0;
    std::optional<std::uint64_t> windowAt_;
    bool windowFromStart_ = true;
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
        if (!keep_ && t_ % kDropEveryMs == 0) {
            DropUnneeded();
        }
    }
    AddHints(true);
    return std::move(result_);
}

void StepRunner::AddHints(bool all) {
    const auto& events = host_.Events();
    for (Failed& f : failed_) {
        if (f.done) {
            continue;
        }
        const std::uint64_t until = f.atMs + kHintMs;
        if (const auto at = WouldHoldAt(*f.expectation, f.view, f.after, until)) {
            const Event& e = events[*at];
            result_.failures[f.failure].message +=
                "; it would hold at " + Timeline::Seconds(e.timeMs + 1) + " s, after '" +
                Cut(e.text, 60) + "' at " + Timeline::Seconds(e.timeMs) + " s";
            f.done = true;
        }
        f.done = f.done || all || host_.Now() > until;
    }
}

void StepRunner::DropUnneeded() {
    AddHints(false);
    // What the next expect lines will look at: the events since the expect lines of the last
    // moment (or the start), and the window of each failed check still waiting for its hint.
    std::size_t keep = host_.Events().size();
    if (next_ < lastExpect_) {
        keep = std::min(keep, windowAt_ ? windowNext_ : windowFrom_);
    }
    for (const Failed& f : failed_) {
        if (!f.done) {
            keep = std::min(keep, f.view.from);
        }
    }
    if (keep == 0) {
        return;
    }
    host_.DropEvents(keep);
    windowFrom_ = windowFrom_ > keep ? windowFrom_ - keep : 0;
    windowNext_ = windowNext_ > keep ? windowNext_ - keep : 0;
    for (Failed& f : failed_) {
        if (!f.done) {
            f.view.from -= keep;
            f.after -= keep;
        }
    }
}

void StepRunner::Take(const Step& step) {
    step_ = &step;
    if (!taker_.Take(step)) {
        std::visit([this](const auto& a) { Do(a); }, step.action);
    }
}

void StepRunner::Note(const std::string& kind, const std::string& text,
                      std::vector<EventField> fields) {
    // ReviewedForm strips this numeric "line" field, while "source" stays, so a changed script
    // text shows as a difference but a moved line does not.
    fields.push_back({"line", static_cast<long long>(step_->line)});
    fields.push_back({"source", step_->text});
    host_.Note(kind, "line " + std::to_string(step_->line) + ": " + text, std::move(fields));
}

void StepRunner::Do(const ConfigOpenAction&) {
    const auto& steps = script_.steps;
    std::deque<Step> block;
    // Takes the unbroken row of dialog steps that follows, whatever their times; the first step of
    // another kind ends it.
    while (next_ < steps.size() && IsDialogStep(steps[next_].action)) {
        block.push_back(steps[next_++]);
    }
    Note("call", "Config()", {{"name", std::string("Config")}});
    ConfigDriver driver(host_, std::move(block));
    // The callback refers to the local driver and is valid only during this call.
    host_.Config([&driver](sim::OpenDialog& d) { driver(d); });
}

void StepRunner::Do(const ConfigLoadAction& a) {
    // Noted before the restart, so that the events of the restart follow their cause.
    Note("host",
         "the host stops, the settings of " + a.file + " go into its profile, and it starts again",
         {{"settings_file", a.file}});
    host_.RestartWithSettings(a.settings);
}

CheckView StepRunner::View() const {
    CheckView view;
    view.events = &host_.Events();
    view.from = windowFrom_;
    view.sinceMs = windowSince_;
    view.sinceStart = windowFromStart_;
    view.nowMs = t_;
    for (std::size_t a = 0; a < view.position.size(); ++a) {
        view.position[a] = host_.MachineState().Position(a);
        view.jogVelocity[a] = host_.Records().axes[a].velocity;
    }
    view.flag = host_.Records().flag;
    view.dro = [this](int dro) { return host_.Dro(dro); };
    view.profileKey = [this](const std::string& key) { return host_.ProfileKey(key); };
    return view;
}

void StepRunner::Do(const ExpectAction& a) {
    // The expect lines of one moment share one window.
    if (windowAt_ != t_) {
        if (windowAt_) {
            windowFrom_ = windowNext_;
            windowSince_ = *windowAt_;
            windowFromStart_ = false;
        }
        windowAt_ = t_;
    }
    const CheckView view = View();
    const CheckResult r = Evaluate(a.expectation, view);
    ++result_.checks;
    const std::string check = WithoutTime(step_->text);
    Note(r.ok ? "check" : "check-failed", check + (r.ok ? ": ok" : ": FAILED: " + r.seen),
         {{"ok", r.ok}, {"check", check}, {"seen", r.Whole()}});
    if (!r.ok) {
        result_.failures.push_back(
            ScriptError{script_.file, step_->line, check + ": failed: " + r.seen});
        failed_.push_back(
            {result_.failures.size() - 1, &a.expectation, view, host_.Events().size(), t_});
    }
    windowNext_ = host_.Events().size();
}

}  // namespace

SessionResult RunSession(SimHost& host, const Script& script, const UpdateSchedule& schedule,
                         bool keepTimeline) {
    StepRunner runner(host, script, schedule, keepTimeline);
    return runner.Run();
}

}  // namespace pendant_sim
