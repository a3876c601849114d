// The commands that set the host's side of a session: its engine, DROs, positions, step
// increment, soft limits and pauses, and the session's end.
#include <array>
#include <climits>
#include <cstdint>
#include <string>

#include "tools/pendant-sim/script/commands.h"
#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

// These commands describe what the host does rather than the pendant. Each parser reads its
// operands from Words in order, checks that the line has no words left over, and only then adds
// one step to the ScriptBuilder, stamped with the builder's current moment and line. A mistake is
// thrown as a LineError, which the parser collects while it goes on to the next line. A pause and
// the session's end go through builder calls of their own, because they also change how long the
// session lasts.
void ParseEngine(Words& words, ScriptBuilder& script) {
    const auto state =
        words.OneOf("'busy' or 'idle'", std::array<std::string_view, 2>{"busy", "idle"});
    words.End();
    script.Add(EngineAction{state == "busy"});
}

void ParseDro(Words& words, ScriptBuilder& script) {
    const int dro = static_cast<int>(words.Int("a DRO number", 0, INT32_MAX));
    const double value = words.MachineNumber("the DRO value");
    words.End();
    script.Add(DroAction{dro, value});
}

void ParsePosition(Words& words, ScriptBuilder& script) {
    const int axis = words.Axis();
    const double value = words.MachineNumber("the position");
    words.End();
    script.Add(PositionAction{axis, value});
}

void ParseIncrement(Words& words, ScriptBuilder& script) {
    const double value = words.MachineNumber("the step increment");
    words.End();
    script.Add(IncrementAction{value});
}

void ParseHost(Words& words, ScriptBuilder& script) {
    std::size_t end = 0;
    // The hold is cut off before the verb is read: 'host pause for 1s' gives 1000 ms and an end
    // that excludes the last two words, so EndAt below accepts the line.
    const auto hold = TakeHold(words, end);
    const auto what =
        words.OneOf("'pause' or 'restart'", std::array<std::string_view, 2>{"pause", "restart"});
    words.EndAt(end);
    if (what == "restart") {
        if (hold) {
            throw LineError{"'host restart' takes no duration"};
        }
        script.Add(HostRestartAction{});
        return;
    }
    if (!hold) {
        throw LineError{
            "expected 'for' and a duration after 'host pause', as in 'host pause for 1s'"};
    }
    // Pause rather than Add: it refuses a pause running past the longest session and keeps its
    // end, so a script without 'end' outlasts the pause.
    script.Pause(*hold);
}

void ParseLimit(Words& words, ScriptBuilder& script) {
    const int axis = words.Axis();
    if (words.NextIs("off")) {
        words.Take("off");
        words.End();
        script.Add(LimitAction{axis, true, 0, 0});
        return;
    }
    const double low = words.MachineNumber("the lower limit");
    const double high = words.MachineNumber("the upper limit");
    words.End();
    // Equal limits pass, which leaves the axis a single allowed position.
    if (low > high) {
        throw LineError{"the lower limit " + Timeline::Number(low) + " lies above the upper " +
                        Timeline::Number(high)};
    }
    script.Add(LimitAction{axis, false, low, high});
}

void ParseEnd(Words& words, ScriptBuilder& script) {
    words.End();
    script.End();
}

}  // namespace pendant_sim
