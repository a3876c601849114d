#include "tools/pendant-sim/host/explain.h"

#include "pendant/code_space.h"
#include "pendant/controller.h"
#include "pendant/outcome_words.h"
#include "pendant/own_functions.h"
#include "platform/sim/sim_control.h"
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

// A reason's words with the marks filled from the outcome, the host's names and its facts.
std::string Fill(const char* text, const pendant::Outcome& o, const std::string& pause) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '{') {
            out += *p;
            continue;
        }
        const char* end = p;
        while (*end != '\0' && *end != '}') {
            ++end;
        }
        const std::string mark(p + 1, end);
        const codes::Block& block = o.slow ? codes::kSlowJog : codes::kJog;
        if (mark == "key") {
            out += ButtonKey(o.code);
        } else if (mark == "axis") {
            out += AxisLetter(o.axis);
        } else if (mark == "speed") {
            out += o.slow ? "slow" : "normal";
        } else if (mark == "first") {
            out += std::to_string(block.first);
        } else if (mark == "last") {
            out += std::to_string(block.last);
        } else if (mark == "pause") {
            out += pause;
        }
        p = *end == '\0' ? end - 1 : end;
    }
    return out;
}

// The explanation of the outcome's reason, at an Update or at a tick.
std::optional<Explanation> Explain(const pendant::Outcome& o, bool atTick,
                                   const std::string& pause = {}) {
    const pendant::ReasonWords& w = pendant::WordsOf(o.why);
    const char* text = atTick ? w.atTick : w.atUpdate;
    if (w.keyword == nullptr || text == nullptr) {
        return std::nullopt;
    }
    if (w.whole) {
        return Explanation{w.keyword, Fill(text, o, pause)};
    }
    return Nothing(w.keyword, o.code, atTick, Fill(text, o, pause));
}

}  // namespace

// ---- the plug-in's reading ------------------------------------------------------------------

const pendant::DecoderState& PluginReading() {
    static const pendant::DecoderState atLoad{};
    const void* published = sim::PublishedPendantState();
    return published != nullptr ? *static_cast<const pendant::DecoderState*>(published) : atLoad;
}

bool UpdateReadThePress(const pendant::Outcome& o) {
    return o.did != pendant::Did::kRoutedLines && o.why != pendant::Reason::kStickOwned;
}

bool TickReadTheCode(const pendant::Outcome& o, bool stickModeBefore) {
    using pendant::Reason;
    if (stickModeBefore) {
        return true;
    }
    return o.why != Reason::kWatching && o.why != Reason::kNotRouted &&
           o.why != Reason::kHeldAfterPause && o.why != Reason::kHeld;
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

std::optional<Explanation> ExplainUpdate(const pendant::Outcome& o, const HostFacts& facts,
                                         const std::set<std::string>& did, bool repeated) {
    using pendant::Did;
    using pendant::Reason;
    const int code = o.code;
    switch (o.why) {
        case Reason::kHeld:
            return repeated && code != 0 && did.empty() ? Explain(o, false) : std::nullopt;
        case Reason::kOffCentre:
        case Reason::kMapNone:
            return did.empty() ? Explain(o, false) : std::nullopt;
        case Reason::kHeldAfterPause:
            return did.empty() ? Explain(o, false, facts.unseenSinceTimerEnd) : std::nullopt;
        case Reason::kEngineBusy:  // a step
        case Reason::kNoAxis:
        case Reason::kNoNumber:
            return !InCode(did, {"gcode"}) ? Explain(o, false) : std::nullopt;
        case Reason::kNoMeaning:
            return Explain(o, false);
        case Reason::kActed:
            break;
        default:
            return std::nullopt;
    }
    // What the plug-in did, as far as the host's records show a change.
    if (o.did == Did::kFlag && did.count("flag") == 0) {
        if (o.value == 0) {
            return Nothing("flag-button", code, false,
                           "the Spindle button clears the pendant flag byte, which is 0 already; "
                           "its button-map entry is not used");
        }
        return Nothing("flag-button", code, false,
                       "it sets the pendant flag byte, which is 1 already");
    }
    if (o.did == Did::kOwnFunction && o.value == pendant::kLoadMaterial &&
        !InCode(did, {"gcode"})) {
        std::string low;
        for (const int dro : pendant::kDroLoadPosition) {
            const double v = facts.dro ? facts.dro(dro) : 0.0;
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
    return std::nullopt;
}

std::optional<Explanation> ExplainTick(const pendant::Outcome& o, const HostFacts& facts,
                                       const std::set<std::string>& did) {
    using pendant::Reason;
    const int code = o.code;
    switch (o.why) {
        case Reason::kStopOwed: {
            bool jogging = false;
            for (const bool j : facts.jogging) {
                jogging = jogging || j;
            }
            return jogging && did.count("stop-request") == 0 ? Explain(o, true) : std::nullopt;
        }
        case Reason::kEngineBusy:
            return code != 0 && did.empty() ? Explain(o, true) : std::nullopt;
        case Reason::kHeldAfterPause:
            return !facts.heldSinceTimerEnd.empty() && code != 0 && did.empty()
                       ? Explain(o, true, facts.heldSinceTimerEnd)
                       : std::nullopt;
        case Reason::kOtherBlock:
            return did.empty() ? Explain(o, true) : std::nullopt;
        case Reason::kNoAxis:  // a selection; a deflection with no axis is the selection's
            return codes::IsSelection(static_cast<codes::Code>(code)) ? Explain(o, true)
                                                                      : std::nullopt;
        case Reason::kReverse:
        case Reason::kStopPending:
            return Explain(o, true);
        default:
            return std::nullopt;
    }
}

}  // namespace pendant_sim
