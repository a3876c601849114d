/*
 * Collects timed commands in memory and renders them as script text, with a comment header first
 * and an "end" line last.
 */
#include "tools/pendant-sim/session/recorder.h"

#include "pendant/code_space.h"
#include "tools/pendant-sim/dialogs.h"

namespace pendant_sim {

void ScriptRecorder::Add(std::uint64_t timeMs, std::string command) {
    // Appended without sorting, so callers must add commands in time order.
    lines_.emplace_back(timeMs, std::move(command));
}

std::string ScriptRecorder::PressCommand(int code) {
    if (code >= pendant::codes::kFirstKey && code <= pendant::codes::kLastKey) {
        // Both pages share one table: kUpperPageOffset + 2 gives button 2 with " upper", plain 2
        // the same button without it.
        const auto& button = kKeypad[static_cast<std::size_t>(code % kUpperPageOffset)];
        return "press " + std::string(button.name) + (code >= kUpperPageOffset ? " upper" : "");
    }
    if (code == pendant::codes::kRun) {
        return "run";
    }
    if (code == pendant::codes::kReset) {
        return "reset";
    }
    // Codes without a name of their own, 0 included, are written as numbers.
    return "code " + std::to_string(code);
}

// For example, 1500 and "run" give "1500ms run".
std::string ScriptRecorder::Line(std::uint64_t timeMs, const std::string& command) {
    return std::to_string(timeMs) + "ms " + command;
}

std::string ScriptRecorder::Text(std::uint64_t endMs) const {
    std::string out = "# Recorded by pendant-sim --interactive at " + std::to_string(rate_) +
                      " Update calls a second.\n";
    // A replay text passed in must bring its own "#" and line break, as it is inserted unchanged.
    out += !replay_.empty() ? replay_
                            : "# Replay: pendant-sim --keypad --rate " + std::to_string(rate_) +
                                  " THIS-FILE (the screen read the keypad at its start)\n";
    for (const auto& [ms, command] : lines_) {
        out += Line(ms, command) + "\n";
    }
    out += Line(endMs, "end") + "\n";
    return out;
}

}  // namespace pendant_sim
