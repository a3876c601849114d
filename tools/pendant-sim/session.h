// Running a pendant session on the simulated host: the host's Update calls at their rate, the jog
// timer on the virtual clock, and the operator's hand on the pendant.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pendant/code_space.h"
#include "tools/pendant-sim/host.h"
#include "tools/pendant-sim/script/script.h"

namespace sim {
class OpenDialog;
}

namespace pendant_sim {

// When the host calls Update: n times a second, the k-th call at k * 1000 / n ms.
class UpdateSchedule {
  public:
    explicit UpdateSchedule(int perSecond) : perSecond_(perSecond) {}
    // The time of the first call at or after t.
    std::uint64_t NextAtOrAfter(std::uint64_t t) const;
    bool IsDue(std::uint64_t t) const { return NextAtOrAfter(t) == t; }
    int PerSecond() const { return perSecond_; }

  private:
    std::uint64_t At(std::uint64_t k) const {
        return k * 1000 / static_cast<std::uint64_t>(perSecond_);
    }
    int perSecond_;
};

// The operator's hand on the pendant: which code it presents on the six lines, and the stick's
// push from its selection code to its deflection.
class PendantHand {
  public:
    PendantHand(SimHost& host, const UpdateSchedule& schedule) : host_(host), schedule_(schedule) {}

    // A code on the lines, held for the given script line (0: from the keyboard).
    void Present(int code, int ownerLine);
    // The lines back to 0; ofLine 0 always, otherwise only if that line still holds them.
    // Returns whether the lines changed hands.
    bool Release(int ofLine);
    // The stick pushed: its selection code goes on the lines, and once two of the host's Update
    // calls and a jog tick have seen it, the deflection code follows.
    void PushStick(int slot, bool backward, bool slow, int deflection, int ownerLine);
    void Deflect(int deflection);
    // Moves the stick from selection to deflection when due.
    void Tick(std::uint64_t now);

    bool StickHeld() const { return stick_.has_value(); }
    int Slot() const { return stick_ ? stick_->slot : 0; }
    bool Backward() const { return stick_ && stick_->backward; }
    bool Slow() const { return stick_ && stick_->slow; }
    int Deflection() const { return stick_ ? stick_->deflection : 0; }

    // The selection code of a slot and direction at normal or slow speed.
    static int SelectionCode(int slot, bool backward, bool slow) {
        return (slow ? pendant::codes::kSlowJog : pendant::codes::kJog).Of(slot, backward);
    }

  private:
    struct Stick {
        int slot;
        bool backward;
        bool slow;
        int deflection;
        std::optional<std::uint64_t> deflectAt;  // while the selection code is shown
    };
    SimHost& host_;
    const UpdateSchedule& schedule_;
    int owner_ = 0;
    std::optional<Stick> stick_;
};

// A pause of the host's Update calls (a modal window of its own, a long load): the clock and the
// plug-in's jog timer run on.
class UpdatePause {
  public:
    void Start(std::uint64_t now, std::uint64_t ms) { until_ = now + ms; }
    // At moment t, before the host's Update: whether the host calls Update (when one is due).
    // The pause's end goes to the timeline.
    bool Allows(SimHost& host, std::uint64_t t);
    bool Paused() const { return until_.has_value(); }

  private:
    std::optional<std::uint64_t> until_;
};

// Writes what an operator does on the interactive screen as a session script that replays it:
// each action at its millisecond, in the order it happened.
class ScriptRecorder {
  public:
    explicit ScriptRecorder(int updatesPerSecond) : rate_(updatesPerSecond) {}
    void Add(std::uint64_t timeMs, std::string command);
    // The script, ending at endMs.
    std::string Text(std::uint64_t endMs) const;
    // The script line that presents a code: "press Ref X upper", "run", "code 0".
    static std::string PressCommand(int code);

  private:
    int rate_;
    std::vector<std::pair<std::uint64_t, std::string>> lines_;
};

// Drives the dialogs of one Config call from the configuration steps of a script.
class ConfigDriver {
  public:
    ConfigDriver(SimHost& host, std::deque<Step> steps) : host_(host), steps_(std::move(steps)) {}
    void operator()(sim::OpenDialog& dialog);

  private:
    SimHost& host_;
    std::deque<Step> steps_;
};

// A press that is gone again before the host's next Update may never reach the plug-in: each
// press shorter than the Update period, with whether an Update call falls inside it in this run.
std::vector<ScriptError> ShortPressWarnings(const Script& script, const UpdateSchedule& schedule);

// What the checks of a session found.
struct SessionResult {
    int checks = 0;
    std::vector<ScriptError> failures;  // each failed "expect" line, with what was seen
};

// Runs the script from the current virtual time to its end: per millisecond the jog timer's due
// tick comes first, then the session's events of that millisecond, then the host's Update if one
// is due.
SessionResult RunSession(SimHost& host, const Script& script, const UpdateSchedule& schedule);

}  // namespace pendant_sim
