// The diagnostics file that an operator saves from the pendant test and mails: the plug-in's
// version, the settings in use (in the settings file's sections and words), the connection's
// lines, and the history of what the plug-in read and did, one event a line with the time as a
// session script of the simulator writes it.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/command_catalog.h"
#include "pendant/history.h"
#include "pendant/pendant_settings.h"

namespace dialogs {

struct DiagnosticsInput {
    std::string version;
    const pendant::Settings& settings;
    const pendant::History& history;
    const CommandCatalog& catalog;
};

// The file's text.
std::string DiagnosticsText(const DiagnosticsInput& input);

// One event of the history as its line: the time since first (seconds, to the millisecond),
// the code on the lines, and after '#' what came of it.
std::string HistoryLine(const pendant::HistoryEvent& event, std::uint64_t firstMs,
                        const CommandCatalog& catalog);

// The file name the save dialog offers.
inline constexpr const char* kDiagnosticsFileName = "zdl_pendant-diagnostics.txt";

}  // namespace dialogs
