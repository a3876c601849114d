// The steps that the operator and the host take in a session: the hand on the pendant, the
// host's engine, DROs, positions, step increment, soft limits, pauses and restarts, and the
// session's end,
// each told in the timeline with the line it comes from. A script's session and the live screen
// take them alike, so that a recording of the screen replays to its timeline.
#pragma once

#include <string>
#include <vector>

#include "tools/pendant-sim/host/sim_host.h"
#include "tools/pendant-sim/script/script.h"
#include "tools/pendant-sim/session/hand.h"

namespace pendant_sim {

class StepTaker {
  public:
    StepTaker(SimHost& host, PendantHand& hand, UpdatePause& pause)
        : host_(host), hand_(hand), pause_(pause) {}

    // Takes a step at the host's current moment; false for a step of another kind (a check, the
    // configuration), which is not taken.
    bool Take(const Step& step);

  private:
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
    void Do(const EndAction& a);
    template <typename A>
    bool Takes(const A& a) {
        if constexpr (requires { this->Do(a); }) {
            Do(a);
            return true;
        } else {
            return false;
        }
    }

    // An event of the step being taken, with its script line and text.
    void Note(const std::string& kind, const std::string& text, std::vector<EventField> fields);

    SimHost& host_;
    PendantHand& hand_;
    UpdatePause& pause_;
    const Step* step_ = nullptr;
};

}  // namespace pendant_sim
