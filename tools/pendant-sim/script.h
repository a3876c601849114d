// Session scripts: timed pendant events, one per line, read in full and checked before any of the
// session runs. The syntax is described by kScriptSyntax (the --help text).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pendant_sim {

// Puts one pendant code on the six input lines; it stays there until another step changes it.
struct LinesAction {
    int code = 0;
    std::string what;  // for the timeline: "press Ref X (lower page)"
};

// The end of a hold written with "for": the lines go back to 0, unless another line has taken
// them over since.
struct ReleaseAction {
    int ofLine = 0;  // the line whose hold ends; 0 for an explicit release
};

// The stick pushed on a slot and direction: the selection code first, then the deflection.
struct StickAction {
    int slot = 1;  // 1 to 4
    bool backward = false;
    bool slow = false;
    int deflection = 31;  // 1 to 31
};

// A new deflection of the stick that is held.
struct DeflectAction {
    int deflection = 31;
};

struct EngineAction {
    bool busy = false;
};

struct DroAction {
    int dro = 0;
    double value = 0;
};

struct PositionAction {
    int axis = 0;
    double value = 0;
};

struct IncrementAction {
    double value = 0;
};

// Configuration steps: the host's Config call and what the operator does in the dialogs it shows.
struct ConfigOpenAction {};

struct ConfigClickAction {
    int control = 0;
    std::string name;
};

struct ConfigPickAction {
    std::string name;
};

struct ConfigAxisAction {
    int slot = 1;  // 1 to 4
    int axis = 0;  // 0 to 5
};

struct ConfigCloseAction {
    bool ok = false;
};

struct EndAction {};

using Action =
    std::variant<LinesAction, ReleaseAction, StickAction, DeflectAction, EngineAction, DroAction,
                 PositionAction, IncrementAction, ConfigOpenAction, ConfigClickAction,
                 ConfigPickAction, ConfigAxisAction, ConfigCloseAction, EndAction>;

struct Step {
    std::uint64_t timeMs = 0;
    int line = 0;      // the script line it comes from
    std::string text;  // that line as written, without comment and surrounding blanks
    Action action;
};

struct Script {
    std::string file;
    std::vector<Step> steps;  // in time order, the ends of holds merged in
    std::uint64_t endMs = 0;  // when the session ends
};

struct ScriptError {
    std::string file;
    int line = 0;
    std::string message;

    // "file:line: message"
    std::string Text() const;
};

// Answers whether a command name is one the catalogue offers (case as written); used to check
// "config pick" lines before the session runs. An empty function accepts every name.
using CommandNameCheck = std::function<bool(std::string_view)>;

// Reads a whole script. On any error nothing is returned but the first error.
std::variant<Script, ScriptError> ParseScript(std::string_view text, const std::string& file,
                                              const CommandNameCheck& knownCommand = {});

// The longest session a script may describe.
inline constexpr std::uint64_t kMaxSessionMs = 3600 * 1000;
// How long a session runs on after its last line when it has no "end" line.
inline constexpr std::uint64_t kTailMs = 1000;

// The syntax, as --help and the README show it.
extern const char* const kScriptSyntax;

}  // namespace pendant_sim
