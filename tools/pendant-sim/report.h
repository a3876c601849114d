// The session report: one self-contained HTML file (no script, nothing fetched) with the keypad
// of both pages as a picture, plots over time of the code on the input lines and of each axis's
// position and velocity, the checks, and the timeline as a table. The pictures are SVG drawn here.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/pendant-sim/host/machine.h"
#include "tools/pendant-sim/host/sim_host.h"
#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

struct ReportInput {
    std::string session;  // the script's name
    std::string host;     // the plug-in's display name
    int rate = 10;
    std::uint64_t durationMs = 0;
    long long updates = 0;
    const KeypadCaptions* keypad = nullptr;  // the keypad as the dialog captioned it at the start
    const std::vector<Event>* events = nullptr;
    const std::vector<std::pair<std::uint64_t, int>>* codes = nullptr;  // (time, code) changes
    const std::vector<MotionSample>* motion = nullptr;
    // The settings at the end (and at the start where they differ), the profile, the plug-in's
    // version and the date, as (label, value) rows.
    std::vector<std::pair<std::string, std::string>> settings;
};

std::string ReportHtml(const ReportInput& input);

// Writes the report to path; on failure says why.
bool WriteReport(const std::string& path, const ReportInput& input, std::string& error);

}  // namespace pendant_sim
