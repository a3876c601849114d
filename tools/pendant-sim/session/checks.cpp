/*
 * Judges one expectation against a view of the session and, when it fails, words what was there
 * instead. Evaluate answers position, velocity, DRO, flag and profile checks from the state in the
 * view, and the others by searching the window of events with Matches. For a failed event check,
 * Listed goes over the same window again with the expectation widened by AnyOfKind, so that the
 * message can show the near misses. WouldHoldAt repeats Evaluate on a window that grows event by
 * event, to find when a failed check would have come true.
 */
#include "tools/pendant-sim/session/checks.h"

#include <algorithm>
#include <cmath>

#include "tools/pendant-sim/dialogs.h"
#include "tools/pendant-sim/host/machine.h"
#include "tools/pendant-sim/script/words.h"

namespace pendant_sim {

namespace {

std::string Seconds(std::uint64_t ms) {
    return Timeline::Number(static_cast<double>(ms) / 1000.0) + " s";
}

// The end is exclusive and capped at the events that exist, so the default `to` of SIZE_MAX takes
// in all events so far.
std::size_t End(const CheckView& view) {
    return std::min(view.to, view.events->size());
}

// Whether an event is one the expectation is about.
bool Matches(const Expectation& e, const Event& ev) {
    using K = Expectation::Kind;
    // A detail the expectation leaves unset matches anything: a jog check with an axis but no
    // direction takes a start either way. Names are compared with SameName, G-code lines character
    // for character.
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
        // Key messages other than "down" do not count, so they neither satisfy the check nor
        // appear in its list.
        case K::kKey:
            return ev.kind == "key" && TextOf(ev, "message") == "down" &&
                   (e.text.empty() || SameName(TextOf(ev, "key"), e.text));
        // Events marked as the script's own and remarks are left out; otherwise the script's steps
        // would break a check that nothing happened.
        case K::kNothing:
            return !ev.fromScript && !IsRemark(ev);
        default:
            return false;
    }
}

// The expectation of any event of its kind.
Expectation AnyOfKind(const Expectation& e) {
    // Whatever matches e also matches this wider copy, so an event found by Evaluate is sure to be
    // counted by Listed.
    Expectation any = e;
    any.number.reset();
    any.text.clear();
    any.axis.reset();
    any.direction.reset();
    return any;
}

// The events of the same kind as the expectation, as the timeline words them: the first few cut
// short for a line of the terminal, or all of them in full; `n` counts them.
std::string Listed(const Expectation& e, const CheckView& view, bool whole, int& n) {
    const Expectation any = AnyOfKind(e);
    std::string list;
    n = 0;
    for (std::size_t i = view.from; i < End(view); ++i) {
        const Event& ev = (*view.events)[i];
        if (!Matches(any, ev)) {
            continue;
        }
        // n goes on counting after the fourth event because the tail needs the total: six matches
        // give four cut texts and then "; and 2 more".
        if (++n <= 4 || whole) {
            list += (list.empty() ? "" : "; ") + (whole ? ev.text : Cut(ev.text, 70));
        }
    }
    if (n > 4 && !whole) {
        list += "; and " + std::to_string(n - 4) + " more";
    }
    return list;
}

// The span a check of what the plug-in did looks at, in words: "from 0.5 s (the expect lines
// then) to 2 s".
std::string Span(const CheckView& view) {
    return "from " + Seconds(view.sinceMs) +
           (view.sinceStart ? " (the session's start)" : " (the expect lines then)") + " to " +
           Seconds(view.nowMs);
}

// The tolerance is inclusive: 2.0 and 2.5 are near with a tolerance of 0.5. A NaN on either side
// compares false, so the check fails.
bool Near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

}  // namespace

CheckResult Evaluate(const Expectation& e, const CheckView& view) {
    using K = Expectation::Kind;
    switch (e.kind) {
        case K::kPosition: {
            // Position and velocity checks must come with their axis set, and a DRO check with its
            // number, since these are dereferenced directly.
            const double at = view.position[static_cast<std::size_t>(*e.axis)];
            return {Near(at, e.value, e.tolerance),
                    AxisLetter(*e.axis) + " is at " + PositionText(at)};
        }
        case K::kVelocity: {
            // Velocity is compared exactly, without the tolerance that positions and DROs get.
            const auto v = view.jogVelocity[static_cast<std::size_t>(*e.axis)];
            return {v == e.value, AxisLetter(*e.axis) + "'s jog velocity is " + std::to_string(v)};
        }
        case K::kDro: {
            // A view without a DRO reader counts as reading 0.
            const double v = view.dro ? view.dro(static_cast<int>(*e.number)) : 0.0;
            return {Near(v, e.value, e.tolerance),
                    "DRO " + std::to_string(*e.number) + " is " + Timeline::Number(v)};
        }
        case K::kFlag:
            return {view.flag == e.value, "the flag byte is " + std::to_string(view.flag)};
        case K::kProfileKey: {
            // A view without a profile reader counts as a missing key, and a missing key fails
            // whatever number was expected.
            const auto v = view.profileKey ? view.profileKey(e.text) : std::nullopt;
            return {v && *v == *e.number, v ? "the profile has " + e.text + " " + std::to_string(*v)
                                            : "the profile has no " + e.text};
        }
        default:
            break;
    }
    // Matches ignores the text of a stop check, so one stop of any axis would satisfy "all". Here
    // each of the six axes needs a stop request of its own in the window, in any order.
    if (e.kind == K::kStop && e.text == "all") {
        std::string missing;
        for (int a = 0; a < 6; ++a) {
            Expectation one = e;
            one.text.clear();
            one.axis = a;
            bool found = false;
            for (std::size_t i = view.from; i < End(view) && !found; ++i) {
                found = Matches(one, (*view.events)[i]);
            }
            if (!found) {
                missing += AxisLetter(a);
            }
        }
        std::string axes;
        // Turns the letters into a phrase: "BC" becomes "B and C", "ABC" becomes "A, B and C".
        // This relies on one character per axis.
        for (std::size_t i = 0; i < missing.size(); ++i) {
            axes += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing.substr(i, 1);
        }
        if (missing.empty()) {
            return {true, {}};
        }
        return {false, "no stop request came for " + axes + " " + Span(view)};
    }
    bool found = false;
    for (std::size_t i = view.from; i < End(view) && !found; ++i) {
        found = Matches(e, (*view.events)[i]);
    }
    const bool wantNone = e.none || e.kind == K::kNothing;
    // Holds when an event was wanted and found, or unwanted and absent. The search can stop at the
    // first match, since one decides either case.
    if (found == !wantNone) {
        return {true, {}};
    }
    struct Noun {
        const char* one;
        const char* many;
    };
    // Indexed by the value of the kind, so the rows must keep the order of the enumerators; a kind
    // beyond the table is called an "event".
    static constexpr std::array<Noun, 5> kNouns = {{{"DoButton call", "DoButton calls"},
                                                    {"G-code line", "G-code lines"},
                                                    {"jog start", "jog starts"},
                                                    {"stop request", "stop requests"},
                                                    {"key posted", "keys posted"}}};
    const auto kind = static_cast<std::size_t>(e.kind);
    const Noun noun = kind < kNouns.size() ? kNouns[kind] : Noun{"event", "events"};
    // Words the failure, once cut short and once in full. The list holds all events of the kind,
    // not just the offending ones: if one G-code line was forbidden and two came, both are shown.
    const auto say = [&](bool whole) {
        int n = 0;
        const std::string list = Listed(e, view, whole, n);
        const std::string counted = n == 1 ? std::string("there was one ") + noun.one
                                           : "there were " + std::to_string(n) + " " + noun.many;
        if (wantNone) {
            return Span(view) + ", " + counted + ": " + list;
        }
        if (n == 0) {
            return std::string("no ") + noun.one + " came " + Span(view);
        }
        const std::string others =
            n == 1 ? std::string("the only ") + noun.one + " was another one"
                   : "the " + std::to_string(n) + " " + noun.many + " were other ones";
        return Span(view) + ", " + others + ": " + list;
    };
    return {false, say(false), say(true)};
}

std::optional<std::size_t> WouldHoldAt(const Expectation& e, CheckView view, std::size_t after,
                                       std::uint64_t untilMs) {
    using K = Expectation::Kind;
    const bool ofEvents = e.kind == K::kDoButton || e.kind == K::kGcode || e.kind == K::kJog ||
                          e.kind == K::kStop || e.kind == K::kKey;
    // More events can only break a check for absence, and state checks do not depend on events, so
    // neither gets an answer.
    if (!ofEvents || e.none) {
        return std::nullopt;
    }
    // The check changes only with an event of its kind: a few of them are looked at.
    constexpr int kLookAhead = 64;
    const Expectation any = AnyOfKind(e);
    int looked = 0;
    // Event `after` is the first one tried. Stopping at the first event later than untilMs relies
    // on the events being in time order.
    for (std::size_t j = after;
         j < view.events->size() && looked < kLookAhead && (*view.events)[j].timeMs <= untilMs;
         ++j) {
        if (!Matches(any, (*view.events)[j])) {
            continue;
        }
        ++looked;
        // The view is a copy, so the caller's window stays as it was. Its start is kept and its
        // end moves just past event j, so "all" can hold once the last missing axis stops.
        view.to = j + 1;
        if (Evaluate(e, view).ok) {
            return j;
        }
    }
    return std::nullopt;
}

}  // namespace pendant_sim
