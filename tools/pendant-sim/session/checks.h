// Checks of a session: the "expect" lines of a script, judged against what the host received
// and the state it is in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/pendant-sim/script/expectation.h"
#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

// What a check looks at.
struct CheckView {
    const std::vector<Event>* events = nullptr;
    std::size_t from = 0;       // the first event of the window
    std::size_t to = SIZE_MAX;  // the end of the window (all events so far unless less)
    std::uint64_t sinceMs = 0;  // the window's start, for the message
    bool sinceStart = true;     // the window starts at the session's start, not at expect lines
    std::uint64_t nowMs = 0;    // the moment of the check
    std::array<double, 6> position{};
    std::array<std::int32_t, 6> jogVelocity{};
    int flag = 0;
    std::function<double(int dro)> dro;
    std::function<std::optional<long long>(const std::string& key)> profileKey;
};

struct CheckResult {
    CheckResult(bool holds, std::string what, std::string all = {})
        : ok(holds), seen(std::move(what)), whole(std::move(all)) {}

    bool ok = false;
    std::string seen;   // what was there instead, when it failed: a few events, each cut short
    std::string whole;  // the same with every event in full; empty where seen is whole already

    const std::string& Whole() const { return whole.empty() ? seen : whole; }
};

CheckResult Evaluate(const Expectation& e, const CheckView& view);

// For a check of what the plug-in did that failed: the first event after the check's own (at
// `after`) with which it would have held, if any, up to the moment untilMs.
std::optional<std::size_t> WouldHoldAt(const Expectation& e, CheckView view, std::size_t after,
                                       std::uint64_t untilMs);

}  // namespace pendant_sim
