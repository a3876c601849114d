// How the plug-in reads the pendant's six lines, as far as its host can tell: a model of its
// decoder and jog loop kept in step with each Update call and each tick of the jog timer. The
// simulator uses it to name what a code means now, and to say why a press, a step or a stick push
// did nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

// What one Update call or one jog tick makes of the code on the lines.
enum class Reading {
    kSetup,      // Update: the input lines are set up, no code is read
    kStickMode,  // Update: the jog loop owns the pendant; the code is only followed
    kHeld,       // Update: the same code as before, not taken up again
    kIdle,       // Update: code 0
    kTaken,      // Update: a new code, acted on by the code space
    kOffCentre,  // Update: a code after a stick selection without the stick centred: not taken up
    kUnseen,   // Update: a code other than 0 first read after nothing read the lines: not acted on
    kTickOff,  // tick outside stick mode: the lines watched for the stick, nothing taken up
    kTickPushed,  // tick outside stick mode: a selection no Update saw hands the pendant to the
                  // jog loop, which acts on it at once
    kTickSame,    // tick: the code has not changed
    kTickRelease,
    kTickReset,
    kTickBusy,    // tick: a new code, noted but not acted on (the engine is busy)
    kTickTaken,   // tick: a new code acted on (a deflection, a selection, or ignored)
    kTickUnseen,  // tick in stick mode: a code other than 0 after nothing read the lines
};

class DecoderModel {
  public:
    Reading OnUpdate(int code);
    Reading OnTick(int code, bool engineIdle);
    // After a configuration that ended with OK the next Update sets the lines up again.
    void OnConfigSaved() { inputSetupDone_ = false; }
    // The jog timer stopped: nothing reads the lines until the next Update, and no code but 0 is
    // acted on until the lines have shown 0.
    void OnTimerStopped() { linesUnseen_ = true; }
    bool LinesUnseen() const { return linesUnseen_; }

    bool StickMode() const { return stickMode_; }
    bool Slow() const { return slowStick_; }

  private:
    // Every read of the lines follows the stick: a selection pushes it, 0 centres it.
    void Follow(int code);
    bool Repeats(int code) const;
    Reading TakeUp(int code);
    Reading Sample(int code, bool engineIdle);

    bool inputSetupDone_ = false;
    bool stickMode_ = false;
    bool slowStick_ = false;
    bool stickPushed_ = false;
    bool linesUnseen_ = false;
    int currentCode_ = 0;
    int lastCode_ = 0;
    int repeatCount_ = 0;
};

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

// After an Update call that read `code` as `reading` and in which the plug-in did the kinds of
// things in `did` (event kinds of the timeline). repeated: the operator pressed the same code
// again without a release in between.
std::optional<Explanation> ExplainUpdate(Reading reading, int code, const HostFacts& facts,
                                         const std::set<std::string>& did, bool repeated);
// After a jog tick.
std::optional<Explanation> ExplainTick(Reading reading, int code, const HostFacts& facts,
                                       const std::set<std::string>& did);

}  // namespace pendant_sim
