/*
 * Mirrors the plug-in's decoder one line read at a time and turns each outcome into a sentence for
 * the operator. OnUpdate and OnTick change the same state (current code, last code, repeat count,
 * stick flags) and return a Reading. That Reading then goes with the host's facts and the set of
 * things the plug-in did to ExplainUpdate or ExplainTick, which test the causes in order and
 * return the first that fits, or nothing. One Update has to pass for the line set-up before a tick
 * can enter stick mode, and the model stays true only if it gets the reads in the order they
 * happen.
 */
#include "tools/pendant-sim/host/explain.h"

#include "pendant/code_space.h"
#include "pendant/controller.h"
#include "pendant/own_functions.h"
#include "tools/pendant-sim/dialogs.h"
#include "tools/pendant-sim/names.h"
#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

namespace codes = pendant::codes;

namespace {

std::string Slot(int code) {
    const auto c = static_cast<codes::Code>(code);
    return "slot " + std::to_string(codes::SlotOf(c)) + (codes::IsBack(c) ? " back" : " forward");
}

// True as soon as one of the kinds is in the set; an empty list gives false.
bool InCode(const std::set<std::string>& did, std::initializer_list<const char*> kinds) {
    for (const char* k : kinds) {
        if (did.count(k) != 0) {
            return true;
        }
    }
    return false;
}

// "code 27 (Zero Z, upper page)"
std::string Named(int code, bool stickMode) {
    return "code " + std::to_string(code) + " (" + CodeName(code, stickMode) + ")";
}

Explanation Nothing(const std::string& why, int code, bool stickMode, const std::string& because) {
    return {why, "nothing done with " + Named(code, stickMode) + ": " + because};
}

// The axis and direction a selection code chooses, from the stick settings in the profile.
struct Selection {
    std::optional<int> axis;
    int direction = 0;
};

// An axis setting outside 0 to 5, or a missing one, leaves axis empty, so callers may index
// six-element arrays with it once they have checked that it is set. The direction is an exclusive
// or of the reverse setting and the back half of the slot: back with reverse 0 gives 1, back with
// reverse 1 gives 0, forward with reverse 1 gives 1. A missing reverse key counts as not reversed.
// An empty profileKey is tested first because calling an empty std::function throws.
Selection SelectionOf(int code, const HostFacts& facts) {
    const auto c = static_cast<codes::Code>(code);
    const int slot = codes::SlotOf(c);
    Selection s;
    const auto axis =
        facts.profileKey ? facts.profileKey(AxisKey(slot)) : std::optional<long long>{};
    const auto reversed =
        facts.profileKey ? facts.profileKey(ReverseKey(slot)) : std::optional<long long>{};
    if (axis && *axis >= 0 && *axis <= 5) {
        s.axis = static_cast<int>(*axis);
    }
    s.direction = ((reversed && *reversed != 0) != codes::IsBack(c)) ? 1 : 0;
    return s;
}

}  // namespace

// ---- the model --------------------------------------------------------------------------------

void DecoderModel::Follow(int code) {
    // Only 0 clears the two flags. A code that is neither 0 nor a selection leaves stickPushed_ as
    // it is, which is how TakeUp can later tell a deflection from a keypad button that shares its
    // number.
    if (code == 0) {
        stickPushed_ = false;
        linesUnseen_ = false;
    } else if (codes::IsSelection(static_cast<codes::Code>(code))) {
        stickPushed_ = true;
    }
}

bool DecoderModel::Repeats(int code) const {
    // The same code counts as a repeat only while the count is below the threshold; from there on
    // it is taken up as if it were new. A held reading does not raise the count, so holding a
    // button does not by itself bring the threshold nearer.
    return code == lastCode_ && repeatCount_ < pendant::decoder::kRepeatThreshold;
}

Reading DecoderModel::TakeUp(int code) {
    const auto c = static_cast<codes::Code>(code);
    // This test comes before lastCode_ is written, so a code turned away here is not remembered
    // and the next Update judges it afresh. Selections and Reset pass even with the stick pushed.
    if (stickPushed_ && !codes::IsSelection(c) && code != codes::kReset) {
        return Reading::kOffCentre;
    }
    lastCode_ = code;
    if (code == 0) {
        ++repeatCount_;
        return Reading::kIdle;
    }
    repeatCount_ = 0;
    if (codes::IsSelection(c)) {
        stickMode_ = true;
        slowStick_ = codes::kSlowJog.Holds(c);
        // Stick mode starts with 0 as the current code so that Sample sees the selection still on
        // the lines as a change and acts on it. Were the selection itself kept here, the first
        // tick would report kTickSame and no axis would be chosen.
        currentCode_ = 0;
    }
    ++repeatCount_;
    return Reading::kTaken;
}

Reading DecoderModel::OnUpdate(int code) {
    // Idle Updates and those in stick mode each add one, so the count is wound back before it can
    // grow without bound.
    if (repeatCount_ > pendant::decoder::kRepeatCountLimit) {
        repeatCount_ = pendant::decoder::kRepeatCountRestart;
    }
    // The set-up call drops its code without even following the stick. Neither currentCode_ nor
    // lastCode_ changes, so the next Update still sees whatever is on the lines.
    if (!inputSetupDone_) {
        inputSetupDone_ = true;
        ++repeatCount_;
        return Reading::kSetup;
    }
    Follow(code);
    if (stickMode_) {
        ++repeatCount_;
        return Reading::kStickMode;
    }
    // Follow has already cleared the flag if the code is 0, so this return is reached with other
    // codes only. It leaves currentCode_ and lastCode_ alone.
    if (linesUnseen_) {
        return Reading::kUnseen;
    }
    currentCode_ = code;
    if (Repeats(code)) {
        return Reading::kHeld;
    }
    return TakeUp(code);
}

Reading DecoderModel::OnTick(int code, bool engineIdle) {
    Follow(code);
    if (stickMode_) {
        return linesUnseen_ ? Reading::kTickUnseen : Sample(code, engineIdle);
    }
    // Outside stick mode a tick looks for a fresh selection and nothing else. Keypad buttons,
    // steps and Reset give kTickOff here and are left for the next Update.
    if (!inputSetupDone_ || linesUnseen_ || !codes::IsSelection(static_cast<codes::Code>(code)) ||
        Repeats(code)) {
        return Reading::kTickOff;
    }
    currentCode_ = code;
    // TakeUp cannot answer kOffCentre for a selection, so it always enters stick mode here and
    // sets the current code to 0. Sample then finds a change and gives kTickTaken, renamed to
    // kTickPushed, or kTickBusy, which passes through unchanged.
    TakeUp(code);
    const Reading sample = Sample(code, engineIdle);
    return sample == Reading::kTickTaken ? Reading::kTickPushed : sample;
}

Reading DecoderModel::Sample(int code, bool engineIdle) {
    const int prev = currentCode_;
    // Stick mode ends on the second 0 in a row. With codes 9, 0, 0 on three ticks, the first 0
    // differs from 9 and is noted as a change, and the next one finds prev already 0 and releases.
    // A selection gone from the lines before its first tick releases at once, because TakeUp left
    // 0 as the current code.
    if (prev == 0 && code == 0) {
        stickMode_ = slowStick_ = false;
        return Reading::kTickRelease;
    }
    if (code == codes::kReset) {
        // Reset is stored as the last code with a fresh count, so an Update that finds it still on
        // the lines can treat it as a repeat and not as a second press.
        lastCode_ = codes::kReset;
        repeatCount_ = 0;
        stickMode_ = slowStick_ = false;
        return Reading::kTickReset;
    }
    if (code == prev) {
        return Reading::kTickSame;
    }
    lastCode_ = prev;
    // The new code is stored even when the engine is busy. If it stays on the lines, the next tick
    // gives kTickSame, so it is not acted on late when the engine becomes idle.
    currentCode_ = code;
    return engineIdle ? Reading::kTickTaken : Reading::kTickBusy;
}

// ---- names ------------------------------------------------------------------------------------

std::string CodeName(int code, bool stickMode) {
    const auto c = static_cast<codes::Code>(code);
    if (code == 0) {
        return stickMode ? "stick centred" : "nothing pressed";
    }
    if (code >= codes::kFirstKey && code <= codes::kLastKey) {
        if (stickMode) {
            return "deflection " + std::to_string(code) + " of 31";
        }
        // Both pages share one row of names: the remainder picks the key and the quotient only
        // decides which page is shown.
        const auto index = static_cast<std::size_t>(code % codes::kPageSize);
        return std::string(kKeypad[index].name) +
               (code >= codes::kPageSize ? ", upper page" : ", lower page");
    }
    if (codes::kJog.Holds(c)) {
        return "stick " + Slot(code);
    }
    if (codes::kSlowJog.Holds(c)) {
        return "stick " + Slot(code) + ", slow";
    }
    if (codes::kStep.Holds(c)) {
        return "step " + Slot(code);
    }
    switch (code) {
        case codes::kFlagOn:
            return "flag on";
        case codes::kRun:
            return "Run";
        case codes::kReset:
            return "Reset";
        default:
            return "no meaning";
    }
}

std::vector<EventField> CodeFields(int code) {
    const auto c = static_cast<codes::Code>(code);
    if (code >= codes::kFirstKey && code <= codes::kLastKey) {
        const auto index = static_cast<std::size_t>(code % codes::kPageSize);
        return {{"action", std::string("press")},
                {"button", std::string(kKeypad[index].name)},
                {"page", std::string(code >= codes::kPageSize ? "upper" : "lower")}};
    }
    if (codes::IsStickCode(c)) {
        const bool step = codes::kStep.Holds(c);
        std::vector<EventField> fields = {{"action", std::string(step ? "step" : "stick")},
                                          {"slot", static_cast<long long>(codes::SlotOf(c))},
                                          {"direction", std::string(codes::IsBack(c) ? "-" : "+")}};
        if (!step) {
            fields.push_back({"slow", codes::kSlowJog.Holds(c)});
        }
        return fields;
    }
    switch (code) {
        case codes::kFlagOn:
            return {{"action", std::string("flag")}};
        case codes::kRun:
            return {{"action", std::string("run")}};
        case codes::kReset:
            return {{"action", std::string("reset")}};
        default:
            return {{"action", std::string("code")}};
    }
}

// ---- why nothing happened ---------------------------------------------------------------------

std::optional<Explanation> ExplainUpdate(Reading reading, int code, const HostFacts& facts,
                                         const std::set<std::string>& did, bool repeated) {
    const auto c = static_cast<codes::Code>(code);
    // Held readings come with every Update while a button is down, so an explanation is given only
    // when the operator pressed again. Without that test one long press would repeat the sentence.
    if (reading == Reading::kHeld && repeated && code != 0 && did.empty()) {
        return Nothing("held", code, false,
                       "the same code is still on the lines from before; a button acts once "
                       "until the lines change");
    }
    if (reading == Reading::kUnseen && did.empty()) {
        return Nothing("held-after-pause", code, false,
                       "nothing read the lines while " + facts.unseenSinceTimerEnd +
                           ", so the code may be the stick's deflection and not a keypad button; "
                           "the plug-in acts on no code but 0 until the lines have shown 0: let "
                           "go, or centre the stick, then press");
    }
    if (reading == Reading::kOffCentre && did.empty()) {
        return Nothing("off-centre", code, false,
                       "it came after the stick's selection without the stick centred in "
                       "between, so the plug-in takes it for the stick's deflection, never for a "
                       "keypad button; centre the stick, then press");
    }
    if (reading != Reading::kTaken) {
        return std::nullopt;
    }
    // The Spindle codes return here in either case, so they never reach the button-map lookup
    // below, whose answer would not apply to them.
    if (code == codes::kSpindleLower || code == codes::kSpindleUpper) {
        if (did.count("flag") == 0) {
            return Nothing("flag-button", code, false,
                           "the Spindle button clears the pendant flag byte, which is 0 already; "
                           "its button-map entry is not used");
        }
        return std::nullopt;
    }
    if (code == codes::kFlagOn && did.count("flag") == 0) {
        return Nothing("flag-button", code, false,
                       "it sets the pendant flag byte, which is 1 already");
    }
    // Other event kinds do not count as a step: without "gcode" it is explained. A busy engine is
    // named first, since it stops a step whatever the axis setting.
    if (codes::kStep.Holds(c) && !InCode(did, {"gcode"})) {
        if (facts.engineBusy) {
            return Nothing("engine-busy", code, false,
                           "the engine is busy, and the plug-in sends a step only while it is "
                           "idle; the step is dropped, not kept");
        }
        return Nothing("no-axis", code, false, "its stick slot drives no axis (AXIS setting)");
    }
    if (code > codes::kStep.last && code < codes::kFlagOn) {
        return Nothing("no-meaning", code, false, "the code means nothing to the plug-in");
    }
    if (code < codes::kFirstKey || code > codes::kLastKey) {
        return std::nullopt;
    }
    // A keypad button: its map entry decides.
    const std::string key = ButtonKey(code);
    const auto value = facts.profileKey ? facts.profileKey(key) : std::optional<long long>{};
    // Asked before the did.empty() test below, so the missing G-code is explained even if the
    // button caused some other event.
    if (value && *value == pendant::kLoadMaterial && !InCode(did, {"gcode"})) {
        std::string low;
        for (const int dro : pendant::kDroLoadPosition) {
            const double v = facts.dro ? facts.dro(dro) : 0.0;
            // Written as a negation so that a NaN counts as not above zero too. The loop stops at
            // the first such DRO: with readings 5, 0 and 0 the second is named and the third is
            // not mentioned.
            if (!(v > 0)) {
                low = "DRO " + std::to_string(dro) + " is " + Timeline::Number(v);
                break;
            }
        }
        return Nothing("load-position", code, false,
                       CatalogueName(pendant::kLoadMaterial) +
                           " sends nothing unless the load position (DROs " +
                           std::to_string(pendant::kDroLoadPosition[0]) + ", " +
                           std::to_string(pendant::kDroLoadPosition[1]) + " and " +
                           std::to_string(pendant::kDroLoadPosition[2]) +
                           ") is above zero on all three axes" +
                           (low.empty() ? std::string() : "; " + low));
    }
    if (!did.empty()) {
        return std::nullopt;
    }
    // A stored 0 and a missing key are different answers: the first is known to be None, the
    // second says only that the profile has no entry. An entry with another value gets no
    // explanation.
    if (value && *value == 0) {
        return Nothing("map-none", code, false, "its map entry " + key + " is 0, None");
    }
    if (!value) {
        return Nothing("map-unknown", code, false,
                       "the profile holds no " + key + "; the plug-in's map entry is not known");
    }
    return std::nullopt;
}

std::optional<Explanation> ExplainTick(Reading reading, int code, const HostFacts& facts,
                                       const std::set<std::string>& did) {
    const auto c = static_cast<codes::Code>(code);
    // A release while the engine is busy matters only if some axis is still jogging; with none in
    // motion there is no stop to wait for.
    if (reading == Reading::kTickRelease && facts.engineBusy && did.count("stop-request") == 0) {
        bool jogging = false;
        for (const bool j : facts.jogging) {
            jogging = jogging || j;
        }
        if (jogging) {
            return Explanation{"engine-busy",
                               "no stop requests yet: the stick is centred while the engine is "
                               "busy; the plug-in ends stick mode and asks every axis to stop as "
                               "soon as the engine is idle"};
        }
        return std::nullopt;
    }
    if (reading == Reading::kTickBusy && code != 0 && did.empty()) {
        return Nothing("engine-busy", code, true,
                       "the engine is busy; the plug-in notes the code and changes no jog");
    }
    if (reading == Reading::kTickUnseen && !facts.heldSinceTimerEnd.empty() && code != 0 &&
        did.empty()) {
        return Nothing("held-after-pause", code, true,
                       "the stick is held as it was when " + facts.heldSinceTimerEnd +
                           "; the plug-in then asked every axis to stop and kept stick mode, and "
                           "a held stick starts no jog: centre the stick and push it again");
    }
    const bool pushed = reading == Reading::kTickPushed;
    // Code 0 can arrive as kTickTaken, on the first tick after the stick is let go, and needs no
    // sentence.
    if ((reading != Reading::kTickTaken && !pushed) || code == 0) {
        return std::nullopt;
    }
    if (code >= codes::kFirstDeflection && code <= codes::kFullDeflection) {
        return std::nullopt;
    }
    // A push that no Update saw enters stick mode at its own speed.
    const bool slow = pushed ? codes::kSlowJog.Holds(c) : facts.slow;
    const codes::Block& block = slow ? codes::kSlowJog : codes::kJog;
    // The speed chosen on entry fixes which block can select an axis. In normal stick mode a code
    // from the slow block fails this test and is reported as ignored.
    if (!block.Holds(c)) {
        if (!did.empty()) {
            return std::nullopt;
        }
        return Nothing("other-block", code, true,
                       std::string("in stick mode at ") + (slow ? "slow" : "normal") +
                           " speed only codes " + std::to_string(block.first) + " to " +
                           std::to_string(block.last) + " choose an axis; the plug-in ignores it");
    }
    if (did.count("jog-start") != 0) {
        return std::nullopt;
    }
    const Selection s = SelectionOf(code, facts);
    if (!s.axis) {
        return Nothing("no-axis", code, true, "its stick slot drives no axis (AXIS setting)");
    }
    const auto a = static_cast<std::size_t>(*s.axis);
    const std::string letter = AxisLetter(*s.axis);
    // Tested before the pending stop request, so a push against a running jog is explained as a
    // reversal even when that axis also has a stop request.
    if (facts.jogging[a] && facts.direction[a] != s.direction) {
        return Explanation{
            "reverse", "the stick asks " + letter +
                           " to go the other way while it jogs: " + "the plug-in stops " + letter +
                           " and does not reverse it; push again to jog back"};
    }
    if (facts.stopRequest[a]) {
        return Nothing("stop-pending", code, true,
                       letter +
                           " still has a stop request that the host has not cleared, so "
                           "the plug-in does not start it");
    }
    return std::nullopt;
}

}  // namespace pendant_sim
