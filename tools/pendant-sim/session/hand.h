// The rhythm of the host and the operator's hand on the pendant: when the host calls Update, a
// pause of those calls, and the code the hand presents on the six lines.
#pragma once

#include <cstdint>
#include <optional>

#include "pendant/code_space.h"
#include "tools/pendant-sim/host/sim_host.h"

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

}  // namespace pendant_sim
