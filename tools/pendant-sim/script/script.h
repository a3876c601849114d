// Session scripts: timed pendant events, one per line, read in full and checked before any of the
// session runs. ScriptSyntax() describes the syntax (the --help text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pendant/pendant_settings.h"
#include "tools/pendant-sim/script/expectation.h"
#include "tools/settings-file/settings_text.h"

namespace pendant_sim {

// Puts one pendant code on the six input lines; it stays there until another step changes it.
struct LinesAction {
    int code = 0;
    std::string what;  // for the timeline: "press Ref X (lower page)"
};

// The step that a code put on the lines by itself is read as, worded as the script's press, run,
// reset or code line that ScriptRecorder::PressCommand writes for it.
LinesAction CodeAction(int code);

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

// The host calls no Update for a while; the virtual clock and the jog timer run on.
struct HostPauseAction {
    std::uint64_t ms = 0;
};

// The host starts again without unloading the plug-in: StopPlug, then InitControl with the same
// records and SetProName on the same profile.
struct HostRestartAction {};

// Soft limits of an axis (or none any more).
struct LimitAction {
    int axis = 0;
    bool off = false;
    double low = 0;
    double high = 0;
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

// The host stops, a settings file goes into its profile as zdl-settings apply writes it, and the
// host starts again: what an integrator does to copy a pendant set-up to the machine.
struct ConfigLoadAction {
    std::string file;
    settings_file::SettingsChange settings;
};

// A check of the session at this moment (see expectation.h).
struct ExpectAction {
    Expectation expectation;
};

struct EndAction {};

using Action =
    std::variant<LinesAction, ReleaseAction, StickAction, DeflectAction, EngineAction, DroAction,
                 PositionAction, IncrementAction, HostPauseAction, HostRestartAction, LimitAction,
                 ConfigOpenAction, ConfigClickAction, ConfigPickAction, ConfigAxisAction,
                 ConfigCloseAction, ConfigLoadAction, ExpectAction, EndAction>;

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

// A mistake (or a warning) of a script, by file and line.
struct ScriptError {
    std::string file;
    int line = 0;
    std::string message;

    // "file:line: message"
    std::string Text() const;
};

// What the reader knows beyond the script itself.
struct ScriptContext {
    // The names of the plug-in's command catalogue, for "config pick" lines; empty: not checked.
    std::vector<std::string> commandNames;
};

// A whole script read: either the steps, or every mistake (up to kMaxReportedErrors of them).
struct ParsedScript {
    Script script;
    std::vector<ScriptError> errors;  // by line
    int moreErrors = 0;               // mistakes found beyond the ones kept
    bool picksCommands = false;       // the script has "config pick" lines

    bool Ok() const { return errors.empty(); }
};

inline constexpr std::size_t kMaxReportedErrors = 20;

// Reads a whole script; a UTF-8 byte-order mark at its start is skipped.
ParsedScript ParseScript(std::string_view text, const std::string& file,
                         const ScriptContext& context = {});

// The largest script read (a session script is a few hundred lines).
inline constexpr std::size_t kMaxScriptBytes = 1 << 20;

// Reads a script file ("-" is standard input) of at most kMaxScriptBytes; on failure says why.
bool ReadScriptText(const std::string& path, std::string& text, std::string& error);

// The longest session a script may describe: a week, room for a night's soak and more. Times
// beyond it are still read as times, so that a mistake can say what the range is.
inline constexpr std::uint64_t kMaxSessionMs = 7ULL * 24 * 3600 * 1000;
inline constexpr std::uint64_t kLongestTimeRead = kMaxSessionMs * 1000;
// "0s to 604800s (a week)", for a time out of range.
std::string SessionRange();
// How long a session runs on after its last line when it has no "end" line.
inline constexpr std::uint64_t kTailMs = 1000;

// The syntax, as --help and the simulator's manual show it: made from the table of commands.
std::string ScriptSyntax();

}  // namespace pendant_sim
