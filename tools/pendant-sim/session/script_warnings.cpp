/*
 * Looks through a script for presses too short for the host's Update rate and for checks placed
 * before the Update they depend on. Two independent passes walk the steps once, carrying a little
 * state along: the press still open, or the latest change in the current millisecond. Both need
 * the steps in order of time and ask the UpdateSchedule when the next Update falls. ScriptWarnings
 * joins their findings in script order.
 */
#include "tools/pendant-sim/session/script_warnings.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

std::vector<ScriptError> ShortPressWarnings(const Script& script, const UpdateSchedule& schedule) {
    std::vector<ScriptError> warnings;
    // Whole milliseconds, rounded down: 25 calls a second give 40, 30 give 33. The rate must not
    // be 0.
    const std::uint64_t period = 1000 / static_cast<std::uint64_t>(schedule.PerSecond());
    struct Press {
        int line;
        std::uint64_t from;
    };
    std::optional<Press> press;
    // Judges the open press as if it ended at `at`, which must not lie before its start. It leaves
    // the press open, so callers reset it.
    auto ends = [&](std::uint64_t at) {
        if (!press || at - press->from >= period) {
            return;
        }
        const std::uint64_t next = schedule.NextAtOrAfter(press->from);
        // Strictly before the end, since the session takes a millisecond's steps ahead of its
        // Update. With a period of 40, a press from 100 to 130 is seen by an Update at 120, but
        // not by one at 130.
        const bool seen = next < at;
        warnings.push_back(
            ScriptError{script.file, press->line,
                        "warning: the press lasts " + std::to_string(at - press->from) +
                            " ms, less than the host's Update period of " + std::to_string(period) +
                            " ms (--rate " + std::to_string(schedule.PerSecond()) +
                            "): the plug-in sees it only when an Update call falls inside it" +
                            (seen ? "" : ", and in this run none does")});
    };
    for (const auto& step : script.steps) {
        // A new code replaces the one before, so the open press ends here; code 0 opens no new
        // one.
        if (const auto* lines = std::get_if<LinesAction>(&step.action)) {
            ends(step.timeMs);
            press.reset();
            if (lines->code != 0) {
                press = Press{step.line, step.timeMs};
            }
        } else if (const auto* release = std::get_if<ReleaseAction>(&step.action)) {
            // A release with ofLine 0 ends whatever press is open. The end of a hold counts only
            // for the press of its own line, so a late one leaves a newer press alone.
            if (press && (release->ofLine == 0 || release->ofLine == press->line)) {
                ends(step.timeMs);
                press.reset();
            }
        } else if (std::holds_alternative<StickAction>(step.action)) {
            ends(step.timeMs);
            press.reset();
        }
    }
    // A press that is still open lasts until the script ends.
    ends(script.endMs);
    return warnings;
}

namespace {

// A check of what the plug-in did since the expect lines before (not of a value now).
bool AboutEvents(const Expectation& e) {
    using K = Expectation::Kind;
    // A kind not listed here counts as a check of a present value and gets no warning, so a new
    // kind about events needs its own case.
    switch (e.kind) {
        case K::kDoButton:
        case K::kGcode:
        case K::kJog:
        case K::kStop:
        case K::kKey:
        case K::kNothing:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::vector<ScriptError> SameMomentWarnings(const Script& script, const UpdateSchedule& schedule) {
    std::vector<ScriptError> warnings;
    // The last step of this millisecond that the plug-in acts on, if any: a press, the stick's
    // push, deflection or release. The end of a button's hold is none: the plug-in does nothing
    // when a button goes up.
    const Step* change = nullptr;
    // The lines of stick pushes so far: by them the end of a stick's hold, which is a change, is
    // told from the end of a button's hold.
    std::set<int> stickLines;
    for (const auto& step : script.steps) {
        if (change != nullptr && change->timeMs != step.timeMs) {
            change = nullptr;
        }
        const Action& a = step.action;
        const auto* lines = std::get_if<LinesAction>(&a);
        const auto* release = std::get_if<ReleaseAction>(&a);
        if (std::holds_alternative<StickAction>(a)) {
            stickLines.insert(step.line);
        }
        const auto* expect = std::get_if<ExpectAction>(&a);
        // Order within the millisecond matters: an expect line that stands before the change is
        // not warned about, one after it is.
        if ((lines != nullptr && lines->code != 0) || std::holds_alternative<StickAction>(a) ||
            std::holds_alternative<DeflectAction>(a) ||
            (release != nullptr &&
             (release->ofLine == 0 || stickLines.contains(release->ofLine)))) {
            change = &step;
        } else if (change != nullptr && expect != nullptr && AboutEvents(expect->expectation)) {
            // If the check stands at 2000 ms and an Update is due then, the advice is 2001 ms: the
            // first millisecond whose steps come after that Update.
            const std::uint64_t update = schedule.NextAtOrAfter(step.timeMs);
            warnings.push_back(ScriptError{
                script.file, step.line,
                "warning: this check runs at " + Timeline::Seconds(step.timeMs) +
                    " s, before the host's Update of that millisecond: it sees nothing yet of "
                    "what the plug-in does with line " +
                    std::to_string(change->line) + "; written for " +
                    Timeline::Seconds(update + 1) + " s or later (after the Update at " +
                    Timeline::Seconds(update) + " s) it can"});
        }
    }
    return warnings;
}

std::vector<ScriptError> ScriptWarnings(const Script& script, const UpdateSchedule& schedule) {
    std::vector<ScriptError> all = ShortPressWarnings(script, schedule);
    for (auto& w : SameMomentWarnings(script, schedule)) {
        all.push_back(std::move(w));
    }
    // Stable, so warnings of the same line keep the order in which they were found, short presses
    // first.
    std::stable_sort(all.begin(), all.end(),
                     [](const ScriptError& a, const ScriptError& b) { return a.line < b.line; });
    return all;
}

}  // namespace pendant_sim
