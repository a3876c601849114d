#include "tools/pendant-sim/session/checks.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "tools/pendant-sim/dialogs.h"
#include "tools/pendant-sim/host/machine.h"
#include "tools/pendant-sim/script/words.h"

namespace pendant_sim {

namespace {

std::string Seconds(std::uint64_t ms) {
    return Timeline::Number(static_cast<double>(ms) / 1000.0) + " s";
}

// Whether an event is one the expectation is about.
bool Matches(const Expectation& e, const Event& ev) {
    using K = Expectation::Kind;
    switch (e.kind) {
        case K::kDoButton:
            return ev.kind == "do-button" && (!e.number || IntOf(ev, "code") == e.number) &&
                   (e.text.empty() || SameName(TextOf(ev, "name"), e.text));
        case K::kGcode:
            return ev.kind == "gcode" && (e.text.empty() || TextOf(ev, "line") == e.text);
        case K::kJog:
            return ev.kind == "jog-start" &&
                   (!e.axis || TextOf(ev, "axis") == AxisLetter(*e.axis)) &&
                   (!e.direction || TextOf(ev, "direction") == (*e.direction == 0 ? "+" : "-"));
        case K::kStop:
            return ev.kind == "stop-request" &&
                   (!e.axis || TextOf(ev, "axis") == AxisLetter(*e.axis));
        case K::kKey:
            return ev.kind == "key" && TextOf(ev, "message") == "down" &&
                   (e.text.empty() || SameName(TextOf(ev, "key"), e.text));
        case K::kNothing:
            return !ev.fromScript && !IsRemark(ev);
        default:
            return false;
    }
}

// The events of the same kind as the expectation, as the timeline words them: the first few cut
// short for a line of the terminal, or all of them in full.
std::string Listed(const Expectation& e, const CheckView& view, bool whole) {
    Expectation any = e;
    any.number.reset();
    any.text.clear();
    any.axis.reset();
    any.direction.reset();
    std::string list;
    int n = 0;
    for (std::size_t i = view.from; i < view.events->size(); ++i) {
        const Event& ev = (*view.events)[i];
        if (!Matches(any, ev)) {
            continue;
        }
        if (whole || ++n <= 4) {
            list += (list.empty() ? "" : "; ") + (whole ? ev.text : Cut(ev.text, 70));
        }
    }
    if (n > 4) {
        list += "; and " + std::to_string(n - 4) + " more";
    }
    return list;
}

bool Near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

}  // namespace

CheckResult Evaluate(const Expectation& e, const CheckView& view) {
    using K = Expectation::Kind;
    const std::string since = "since " + Seconds(view.sinceMs);
    switch (e.kind) {
        case K::kPosition: {
            const double at = view.position[static_cast<std::size_t>(*e.axis)];
            return {Near(at, e.value, e.tolerance),
                    AxisLetter(*e.axis) + " is at " + PositionText(at)};
        }
        case K::kVelocity: {
            const auto v = view.jogVelocity[static_cast<std::size_t>(*e.axis)];
            return {v == e.value, AxisLetter(*e.axis) + "'s jog velocity is " + std::to_string(v)};
        }
        case K::kDro: {
            const double v = view.dro ? view.dro(static_cast<int>(*e.number)) : 0.0;
            return {Near(v, e.value, e.tolerance),
                    "DRO " + std::to_string(*e.number) + " is " + Timeline::Number(v)};
        }
        case K::kFlag:
            return {view.flag == e.value, "the flag byte is " + std::to_string(view.flag)};
        case K::kProfileKey: {
            const auto v = view.profileKey ? view.profileKey(e.text) : std::nullopt;
            return {v && *v == *e.number, v ? "the profile has " + e.text + " " + std::to_string(*v)
                                            : "the profile has no " + e.text};
        }
        default:
            break;
    }
    if (e.kind == K::kStop && e.text == "all") {
        std::string missing;
        for (int a = 0; a < 6; ++a) {
            Expectation one = e;
            one.text.clear();
            one.axis = a;
            bool found = false;
            for (std::size_t i = view.from; i < view.events->size() && !found; ++i) {
                found = Matches(one, (*view.events)[i]);
            }
            if (!found) {
                missing += AxisLetter(a);
            }
        }
        return {missing.empty(), "no stop request for " + missing + " " + since};
    }
    bool found = false;
    for (std::size_t i = view.from; i < view.events->size() && !found; ++i) {
        found = Matches(e, (*view.events)[i]);
    }
    const bool wantNone = e.none || e.kind == K::kNothing;
    if (found == !wantNone) {
        return {true, {}};
    }
    static constexpr std::array<const char*, 5> kNouns = {
        "DoButton call", "G-code line", "jog start", "stop request", "key posted"};
    const auto kind = static_cast<std::size_t>(e.kind);
    const std::string noun = kind < kNouns.size() ? kNouns[kind] : "such event";
    const auto say = [&](bool whole) {
        const std::string list = Listed(e, view, whole);
        if (wantNone) {
            return since + ": " + list;
        }
        return list.empty() ? "no " + noun + " " + since : since + " only: " + list;
    };
    return {false, say(false), say(true)};
}

bool CompareWithGolden(const std::string& goldenPath, const std::string& run, std::string& report) {
    std::ifstream in(goldenPath, std::ios::binary);
    if (!in) {
        report = goldenPath + ": cannot read the reviewed timeline";
        return false;
    }
    std::istringstream seen(run);
    std::string want;
    std::string got;
    for (int line = 1;; ++line) {
        const bool haveWant = static_cast<bool>(std::getline(in, want));
        const bool haveGot = static_cast<bool>(std::getline(seen, got));
        if (!haveWant && !haveGot) {
            report = goldenPath + ": " + std::to_string(line - 1) + " events as reviewed";
            return true;
        }
        if (haveWant && haveGot && want == got) {
            continue;
        }
        report = goldenPath + ":" + std::to_string(line) + ": the run differs from the reviewed " +
                 "timeline\n  expected: " + (haveWant ? want : "(the end of the timeline)") +
                 "\n  seen:     " + (haveGot ? got : "(the end of the run)");
        return false;
    }
}

}  // namespace pendant_sim
