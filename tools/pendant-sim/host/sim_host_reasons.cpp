// The simulated host's machine and its reasons: the machine's part of each millisecond, and why
// the plug-in did nothing with a code, as far as the host can tell.
#include <algorithm>
#include <string>

#include "platform/sim/sim_control.h"
#include "tools/pendant-sim/host/sim_host.h"

namespace pendant_sim {

namespace rec = host::records;

// The jog fields come from last_, the snapshot Observe took, and not from the live records: what
// the plug-in has written since then reaches the machine only after the next Observe.
void SimHost::MachineStep() {
    std::array<JogFields, kMachineAxes> jogs{};
    for (std::size_t a = 0; a < kMachineAxes; ++a) {
        const auto& ax = last_.axes[a];
        jogs[a] = JogFields{ax.jogging != 0, ax.stopRequest != 0, ax.velocity, ax.direction};
    }
    std::vector<MachineNote> notes;
    machine_.Advance(Now(), jogs, notes);
    NoteMachine(notes);
    // The plug-in reads the positions from the planner: they follow the machine.
    for (std::size_t a = 0; a < kMachineAxes; ++a) {
        rec::Store(planner_.data(), rec::planner::AxisPosition(a), machine_.Position(a));
    }
}

void SimHost::NoteMachine(std::vector<MachineNote>& notes) {
    // Marked as script events, so that PluginKindsSince does not count the machine's doings as
    // something the plug-in did.
    Note(std::move(notes), true);
    notes.clear();
    // machineBusy_ holds the state last told, so only a change gets through. While the session
    // itself holds the engine busy (busy_), the end of a G-code move adds no event: EngineBusy()
    // is still true, and "idle again" would be wrong.
    if (machine_.Busy() != machineBusy_) {
        machineBusy_ = machine_.Busy();
        SyncEngineIdle();
        if (!busy_) {
            Note("engine",
                 machineBusy_ ? "the engine is busy with the G-code" : "the engine is idle again",
                 {{"busy", machineBusy_}});
        }
    }
}

// The three functions capture this and look things up when called, so the result must not outlive
// the host; the other fields are copies taken now.
HostFacts SimHost::Facts() const {
    HostFacts f;
    f.profileKey = [this](const std::string& key) { return ProfileKey(key); };
    f.valueName = [this](long long value) { return ButtonName(static_cast<int>(value)); };
    f.dro = [this](int dro) { return Dro(dro); };
    f.flag = last_.flag;
    f.engineBusy = EngineBusy();
    f.stickMode = decoder_.StickMode();
    f.slow = decoder_.Slow();
    f.heldSinceTimerEnd = heldSinceTimerEnd_;
    if (decoder_.LinesUnseen()) {
        f.unseenSinceTimerEnd = timerEnd_;
    }
    for (std::size_t a = 0; a < last_.axes.size(); ++a) {
        f.jogging[a] = last_.axes[a].jogging != 0;
        f.stopRequest[a] = last_.axes[a].stopRequest != 0;
        f.direction[a] = last_.axes[a].direction;
    }
    return f;
}

// The argument is an index into the events still held, so one taken before DropEvents no longer
// fits. An index at or past the end gives an empty set.
std::set<std::string> SimHost::PluginKindsSince(std::size_t event) const {
    std::set<std::string> kinds;
    const auto& events = timeline_.Events();
    for (std::size_t i = event; i < events.size(); ++i) {
        if (!events[i].fromScript && !IsRemark(events[i])) {
            kinds.insert(events[i].kind);
        }
    }
    return kinds;
}

void SimHost::NoteExplanation(const std::optional<Explanation>& e, int code) {
    if (!e) {
        return;
    }
    Note("ignored", e->text,
         {{"code", static_cast<long long>(code)}, {"why", e->why}, {"text", e->text}}, false);
}

// Must run while lines_ and pressSince_ still describe the press that is ending. Code 0 is no
// press, and a press the plug-in read needs no reason.
void SimHost::EndPress() {
    if (lines_ == 0 || pressRead_) {
        return;
    }
    const std::uint64_t held = Now() - pressSince_;
    std::string because = "it was on the lines for " + std::to_string(held) + " ms and ";
    if (decoder_.StickMode()) {
        because += sim::RunningTimerCount() > 0
                       ? "came and went between two ticks of the jog timer (every " +
                             std::to_string(kJogPeriodMs) + " ms)"
                       : "the jog timer was not running to read it";
    } else if (pressUpdates_ == 0) {
        // The max keeps a rate of 0 from dividing by zero. The division drops the remainder: 10
        // calls a second give 100 ms, 30 give 33 ms.
        because += "no Update call came in that time (the host calls Update every " +
                   std::to_string(1000 / std::max(1, updatesPerSecond_)) + " ms)";
    } else {
        because += "the only Update call then set the input lines up and read no code";
    }
    const std::string text = "nothing done with code " + std::to_string(lines_) + " (" +
                             CodeName(lines_, decoder_.StickMode()) + "): " + because;
    Note("ignored", text,
         {{"code", static_cast<long long>(lines_)},
          {"why", std::string("not-seen")},
          {"text", text}},
         false);
    // Counts the press as dealt with, so a second call for it, such as the one from EndSession,
    // adds no second event.
    pressRead_ = true;
}

void SimHost::EndSession() {
    EndPress();
    machine_.CloseHistory(Now());
}

// Reads the file afresh at each call and leaves profile_ alone, which ObserveProfile needs as its
// earlier state.
std::optional<long long> SimHost::ProfileKey(const std::string& key) const {
    return KeyValue(ReadProfileSection(profilePath_), key);
}

}  // namespace pendant_sim
