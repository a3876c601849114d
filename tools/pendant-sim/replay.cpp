#include "tools/pendant-sim/replay.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>

#include "dialogs/command_catalog.h"
#include "dialogs/diagnostics_file.h"
#include "pendant/decoder_state.h"
#include "pendant/history.h"
#include "pendant/outcome.h"
#include "platform/sim/sim_control.h"
#include "tools/settings-file/settings_text.h"

namespace pendant_sim {

namespace {

using dialogs::settings_text::kSections;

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
    // The settings' sections, for the settings file's reader: every other line left empty, so
    // that its findings name the file's own lines.
    std::string settingsText;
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
            settingsText += "\n";
            continue;
        }
        if (!line.empty() && line.front() == '[') {
            section = line.substr(0, line.find(']') + 1);
        }
        const bool ofSettings = std::any_of(
            kSections.begin(), kSections.end(),
            [&section](std::string_view name) { return section == "[" + std::string(name) + "]"; });
        settingsText += (ofSettings ? line : std::string()) + "\n";
        std::smatch m;
        if (section == "[settings]") {
            error = "its settings are profile keys and numbers ([settings], line " +
                    std::to_string(number) +
                    "), as development builds wrote them before the settings file's form; save the "
                    "diagnostics file again with this build";
            return std::nullopt;
        }
        if (section.empty() && line.rfind("version = ", 0) == 0) {
            d.version = line.substr(10);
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
    // The settings in use: every one there, and any number the profile held kept as it was.
    const settings_file::SettingsRead read = settings_file::ParseSettingsText(
        settingsText, path, settings_file::Completeness::kWhole, settings_file::Values::kAnyNumber);
    if (!read.Ok()) {
        error = "its settings are not as the settings file writes them";
        for (const settings_file::Finding& finding : read.findings) {
            error += "\n  " + finding.Text();
        }
        return std::nullopt;
    }
    d.settings = read.Over(pendant::Settings{});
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
