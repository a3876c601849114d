#include "tools/pendant-sim/replay.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

#include "dialogs/command_catalog.h"
#include "dialogs/diagnostics_file.h"
#include "pendant/decoder_state.h"
#include "pendant/history.h"
#include "pendant/outcome.h"
#include "platform/sim/sim_control.h"

namespace pendant_sim {

namespace {

// The part of a history line after '#' that says what came of the read, without the count of
// the reads before it.
std::string OutcomePart(const std::string& text) {
    const auto before = text.find("; before it ");
    return before == std::string::npos ? text : text.substr(0, before);
}

}  // namespace

std::optional<Diagnostics> ReadDiagnostics(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read it";
        return std::nullopt;
    }
    Diagnostics d;
    d.file = path;
    std::vector<bool> given(std::size(pendant::kSettingKeys));
    const std::regex setting(R"(^([A-Z_0-9]+) = (-?[0-9]+)\r?$)");
    const std::regex event(
        R"(^([0-9]+)\.([0-9]{3})s +code ([0-9]+) +# (update|tick): (.*?)(; before it ([0-9]+) updates and ([0-9]+) ticks read the same code)?\r?$)");
    std::string section;
    std::string line;
    int number = 0;
    bool any = false;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1) {
            if (line.rfind("# zdl_pendant diagnostics", 0) != 0) {
                error = "it is no diagnostics file of the plug-in (its first line)";
                return std::nullopt;
            }
            continue;
        }
        if (!line.empty() && line.front() == '[') {
            section = line.substr(0, line.find(']') + 1);
            continue;
        }
        std::smatch m;
        if (section.empty() && line.rfind("version = ", 0) == 0) {
            d.version = line.substr(10);
        } else if (section == "[settings]" && std::regex_match(line, m, setting)) {
            for (std::size_t k = 0; k < std::size(pendant::kSettingKeys); ++k) {
                if (m[1] == pendant::kSettingKeys[k].name) {
                    pendant::kSettingKeys[k].Value(d.settings) =
                        static_cast<std::int32_t>(std::strtol(m[2].str().c_str(), nullptr, 10));
                    given[k] = true;
                }
            }
        } else if (section == "[history]" && std::regex_match(line, m, event)) {
            RecordedEvent e;
            e.line = number;
            e.atMs = std::stoull(m[1]) * 1000 + std::stoull(m[2]);
            e.code = std::stoi(m[3]);
            e.tick = m[4] == "tick";
            e.outcome = m[5];
            if (m[6].matched) {
                e.updatesBefore = std::stoi(m[7]);
                e.ticksBefore = std::stoi(m[8]);
            }
            d.events.push_back(std::move(e));
            any = true;
        }
    }
    for (std::size_t k = 0; k < given.size(); ++k) {
        if (!given[k]) {
            error = std::string("its [settings] lack ") + pendant::kSettingKeys[k].name;
            return std::nullopt;
        }
    }
    if (!any) {
        error = "its [history] holds no event";
        return std::nullopt;
    }
    return d;
}

std::vector<ReplayDifference> PlayDiagnostics(SimHost& host, const Diagnostics& d) {
    const dialogs::CommandCatalog catalog;
    std::vector<ReplayDifference> differences;
    const std::uint64_t base = host.Now();
    std::uint64_t previousMs = 0;
    int previousCode = 0;
    // When the jog timer last started (at an Update): it ticks every period from then on.
    std::optional<std::uint64_t> timerStart;
    const auto until = [&host](std::uint64_t at) {
        if (at > host.Now()) {
            host.AdvanceClock(at - host.Now());
        }
    };
    const auto update = [&host, &timerStart] {
        const bool running = sim::RunningTimerCount() > 0;
        host.Update();
        if (!running && sim::RunningTimerCount() > 0) {
            timerStart = host.Now();
        }
    };
    for (const RecordedEvent& e : d.events) {
        // The Updates that read the code before and did nothing, spread evenly.
        host.SetLines(previousCode);
        for (int i = 1; i <= e.updatesBefore; ++i) {
            until(base + previousMs +
                  (e.atMs - previousMs) * static_cast<std::uint64_t>(i) /
                      static_cast<std::uint64_t>(e.updatesBefore + 1));
            update();
        }
        // When the event comes: an Update at its time; a tick at the first tick of the virtual
        // timer at or after its time (a machine's timer keeps its own times).
        std::uint64_t at = base + e.atMs;
        if (e.tick && timerStart && sim::RunningTimerCount() > 0 && at > *timerStart) {
            const std::uint64_t period = SimHost::kJogPeriodMs;
            at = *timerStart + (at - *timerStart + period - 1) / period * period;
        }
        // The code comes on the lines just before its first reader, this one.
        if (at > host.Now() + 1) {
            until(at - 1);
        }
        host.SetLines(e.code);
        until(at);
        if (!e.tick) {
            update();
        }
        const auto* state = static_cast<const pendant::DecoderState*>(sim::PublishedPendantState());
        if (state != nullptr) {
            const pendant::Outcomes* published = &state->outcomes;
            pendant::HistoryEvent replayed;
            replayed.atMs = e.atMs;
            replayed.outcome = e.tick ? published->tick : published->update;
            const std::string line = dialogs::HistoryLine(replayed, 0, catalog);
            const std::string got = OutcomePart(line.substr(line.find("# ") + 2));
            const std::string want = std::string(e.tick ? "tick: " : "update: ") + e.outcome;
            if (got != want) {
                differences.push_back({d.file + ":" + std::to_string(e.line) + ": recorded '" +
                                       want + "', the replay gave '" + got + "'"});
            }
        }
        previousMs = std::max(e.atMs, host.Now() - base);
        previousCode = e.code;
    }
    return differences;
}

}  // namespace pendant_sim
