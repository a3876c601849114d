// The commands of a session script, registered in one table: each with its name, the function
// that reads its words into steps, and its rows of the syntax. The syntax that --help and the
// simulator's manual show, and the list of commands an unknown one is told, come from the table.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pendant-sim/script/parser.h"
#include "tools/pendant-sim/script/words.h"

namespace pendant_sim {

// Reads the words after the command word into steps at the builder's moment; a mistake is a
// LineError.
using ParseCommand = void (*)(Words& words, ScriptBuilder& script);

// The parts of the syntax, in the order it shows them.
enum class SyntaxPart { kPendant, kStick, kHost, kChecks, kConfiguration, kSession };

struct Command {
    std::string_view name;
    ParseCommand parse;
    SyntaxPart part;
    // The command's rows of the syntax as shown; none for a second spelling of a command, which
    // the list of commands leaves out too.
    std::string_view syntax;
};

std::span<const Command> Commands();
// The command of that name (case-insensitive), or nullptr.
const Command* FindCommand(std::string_view name);
// "press, release, ... or end": the commands with rows of their own, in the table's order.
std::string CommandNames();
// The same as a list, for the nearest name to a misspelt one.
std::vector<std::string> CommandList();

// The families of commands, each in a file of its own.
// The pendant's lines (pendant_commands.cpp).
void ParsePress(Words& words, ScriptBuilder& script);
void ParseRelease(Words& words, ScriptBuilder& script);
void ParseRun(Words& words, ScriptBuilder& script);
void ParseReset(Words& words, ScriptBuilder& script);
void ParseFlag(Words& words, ScriptBuilder& script);
void ParseStep(Words& words, ScriptBuilder& script);
void ParseCode(Words& words, ScriptBuilder& script);
void ParseStick(Words& words, ScriptBuilder& script);
void ParseDeflect(Words& words, ScriptBuilder& script);
// The host's side (host_commands.cpp).
void ParseEngine(Words& words, ScriptBuilder& script);
void ParseDro(Words& words, ScriptBuilder& script);
void ParsePosition(Words& words, ScriptBuilder& script);
void ParseIncrement(Words& words, ScriptBuilder& script);
void ParseHost(Words& words, ScriptBuilder& script);
void ParseLimit(Words& words, ScriptBuilder& script);
void ParseEnd(Words& words, ScriptBuilder& script);
// Checks (expect_command.cpp).
void ParseExpect(Words& words, ScriptBuilder& script);
// Configuration (config_commands.cpp).
void ParseConfig(Words& words, ScriptBuilder& script);

}  // namespace pendant_sim
