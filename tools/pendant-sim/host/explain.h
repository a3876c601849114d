// Why the plug-in did nothing with a code, in the words of the plug-in's own outcomes
// (pendant/outcome_words.h), with the names and the facts only the host knows: the simulator
// names what a code means now, and says why a press, a step or a stick push did nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pendant/decoder_state.h"
#include "pendant/outcome.h"
#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

// The plug-in's reading of the pendant as the plug-in keeps it: its run-time state, with what its
// latest Update and jog tick read and did (pendant/outcome.h). The plug-in publishes it on the
// simulated platform when its controller is made; before that, the state at load.
const pendant::DecoderState& PluginReading();

// Whether an Update with this outcome read the code on the lines as a press (the routing Update
// and the Updates of stick mode do not).
bool UpdateReadThePress(const pendant::Outcome& o);
// Whether a jog tick with this outcome read the code (a tick outside stick mode only watches for
// the stick).
bool TickReadTheCode(const pendant::Outcome& o, bool stickModeBefore);

// A code as the operator knows it: "Ref X, lower page", "stick slot 2 back, slow", "Run".
// In stick mode codes 1 to 31 are the stick's deflection.
std::string CodeName(int code, bool stickMode = false);

// A code as the operator's hand puts it on the lines, as fields of the timeline's "pendant"
// event: "action" press with "button" and "page" (lower, upper); stick with "slot", "direction"
// (+, -) and "slow"; step with "slot" and "direction"; flag, run or reset; code for a code with no
// meaning.
std::vector<EventField> CodeFields(int code);

// What the host knows that bears on why the plug-in did nothing.
struct HostFacts {
    // A key of the plug-in's section in the profile, as the file holds it now.
    std::function<std::optional<long long>(const std::string& key)> profileKey;
    // The catalogue name of a button-map value ("" when not known).
    std::function<std::string(long long value)> valueName;
    std::function<double(int dro)> dro;
    int flag = 0;
    bool engineBusy = false;
    bool stickMode = false;  // before the reading
    bool slow = false;
    std::array<bool, 6> jogging{};
    std::array<bool, 6> stopRequest{};
    std::array<int, 6> direction{};
    // How the jog timer ended in this stick mode ("the jog timer stopped for want of Update
    // calls"), when every axis was asked to stop and the code on the lines has not changed since;
    // empty otherwise.
    std::string heldSinceTimerEnd;
    // How the jog timer ended ("the jog timer stopped for want of Update calls") while the lines
    // count as unseen: from then until they show 0; empty otherwise.
    std::string unseenSinceTimerEnd;
};

// Why the plug-in did nothing with a code: a short key for tools and the operator's sentence.
struct Explanation {
    std::string why;
    std::string text;
};

// After an Update call with the plug-in's outcome o, in which the plug-in did the kinds of things
// in `did` (event kinds of the timeline). repeated: the operator pressed the same code again
// without a release in between.
std::optional<Explanation> ExplainUpdate(const pendant::Outcome& o, const HostFacts& facts,
                                         const std::set<std::string>& did, bool repeated);
// After a jog tick.
std::optional<Explanation> ExplainTick(const pendant::Outcome& o, const HostFacts& facts,
                                       const std::set<std::string>& did);

}  // namespace pendant_sim
