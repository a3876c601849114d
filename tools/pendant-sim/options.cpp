/*
 * Fills an Options record from the command line and builds the --help text. ParseOptions walks the
 * arguments once: Find looks each up in kOptions, the row's apply function checks and stores the
 * value, and an argument that is no option becomes the script. The first mistake ends the walk
 * with a message in the caller's error string, which UnknownOption words when no row matches.
 * UsageText lays out the same rows through Row and joins them with the fixed texts. Nothing here
 * keeps state between calls, so a new option needs a row in the table and a field in Options.
 */
#include "tools/pendant-sim/options.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "plugin/lifecycle.h"
#include "tools/common/messages.h"
#include "tools/pendant-sim/host/setup_text.h"
#include "tools/pendant-sim/script/script.h"
#include "tools/pendant-sim/text.h"

namespace pendant_sim {

namespace {

// One option: its name (and a short one), the word its value stands for in the usage ("" for an
// option without a value), what a missing value is called in a message, its lines in the usage,
// and what it sets.
struct OptionSpec {
    // Long name with its two dashes. UnknownOption compares the character at index 2 with a lone
    // letter, so the first letter of the name has to stand there.
    std::string_view name;
    // Empty when there is no short name; code that compares or lists aliases has to allow for
    // that.
    std::string_view alias;
    // Also decides the parsing: a non-empty word makes ParseOptions consume the next argument, an
    // empty one leaves that argument to be read on its own.
    std::string_view value;
    // Completes the message "expected ... after --name", so it is worded as a noun phrase.
    std::string_view valueWhat;
    // Row splits this at each line break and indents the parts. A break at the very end would add
    // a line of spaces to the usage.
    std::string_view help;
    // Returns false only with error filled, because ParseOptions passes the failure on without
    // adding a message. An option without a value gets an empty string here.
    bool (*apply)(Options& o, const std::string& value, std::string& error);
};

// Takes a whole decimal number only: "20" passes, while "20x" stops strtol at the x and "" leaves
// end at the start, so both are refused.
bool SetRate(Options& o, const std::string& v, std::string& error) {
    char* end = nullptr;
    const long rate = std::strtol(v.c_str(), &end, 10);
    // A number too big for long comes back from strtol as the largest or smallest long, so the
    // range test refuses it too and errno need not be read. The upper bound also keeps the cast to
    // int below exact.
    if (end == v.c_str() || *end != '\0' || rate < 1 || rate > 1000) {
        error = "expected the number of Update calls per second (1 to 1000) after --rate, got '" +
                v + "'";
        return false;
    }
    o.rate = static_cast<int>(rate);
    return true;
}

// The word must match exactly, case included. The value is kept as a flag, so a second word for
// --only would need its own field or a change of type in Options.
bool SetOnly(Options& o, const std::string& v, std::string& error) {
    if (v != "host") {
        error = "expected 'host' after --only, got '" + v + "'";
        return false;
    }
    o.onlyHost = true;
    return true;
}

// clang-format off
constexpr OptionSpec kOptions[] = {
    {"--profile", "", "FILE", "a profile file",
     "the host profile to name in SetProName; the plug-in\n"
     "rewrites it as it would the host's (default: a temporary\n"
     "copy of the built-in profile)",
     [](Options& o, const std::string& v, std::string&) { o.profile = v; return true; }},
    {"--settings", "", "FILE", "a settings file",
     "start from a settings file (as zdl-settings export writes\n"
     "one): it goes into the profile before the host starts, as\n"
     "zdl-settings apply writes it",
     [](Options& o, const std::string& v, std::string&) { o.settings = v; return true; }},
    {"--plugin", "", "PATH", "the plug-in library's path",
     "the plug-in library (default: the one built with this\n"
     "program: @PLUGIN@)",
     [](Options& o, const std::string& v, std::string&) { o.plugin = v; return true; }},
    {"--rate", "", "N", "the number of Update calls per second",
     "Update calls per second, 1 to 1000 (default 10)", SetRate},
    {"--json", "", "", "",
     "the timeline as JSON lines, one event per line",
     [](Options& o, const std::string&, std::string&) { o.json = true; return true; }},
    {"--check", "", "FILE", "a reviewed timeline",
     "run the session on a copy of the profile and compare its\n"
     "timeline with the reviewed one (as --update wrote it); a\n"
     "difference shows the first differing events as a diff and\n"
     "the script line, and the exit status is 1; no FILE: 2",
     [](Options& o, const std::string& v, std::string&) { o.check = v; return true; }},
    {"--update", "", "FILE", "a file name",
     "run the session on a copy of the profile and write its\n"
     "timeline as the reviewed one, to review once and keep\n"
     "(no script line numbers, no folders: it holds wherever the\n"
     "files are and whatever comments the script gains)",
     [](Options& o, const std::string& v, std::string&) { o.update = v; return true; }},
    {"--strict", "", "", "",
     "every warning fails the run (exit status 1): a short press,\n"
     "a check before its Update, a profile that is missing, has\n"
     "findings or could not be saved",
     [](Options& o, const std::string&, std::string&) { o.strict = true; return true; }},
    {"--check-profile", "", "FILE", "a profile file",
     "list what the plug-in cannot use in a profile's settings\n"
     "(keys out of range or unreadable, a key or the section\n"
     "twice) and exit: 0 none, 1 some",
     [](Options& o, const std::string& v, std::string&) { o.checkProfile = v; return true; }},
    {"--only", "", "WHAT", "what to show ('host')",
     "--only host: the timeline shows only what the host\n"
     "received from the plug-in",
     SetOnly},
    {"--quiet", "-q", "", "",
     "no keypad and no timeline: the warnings, the failed checks\n"
     "and the summary only",
     [](Options& o, const std::string&, std::string&) { o.quiet = true; return true; }},
    {"--replay", "", "FILE", "a diagnostics file",
     "replay a diagnostics file saved by the plug-in's pendant\n"
     "test: its codes at their times against its settings, the\n"
     "timeline printed, each outcome checked against the one\n"
     "recorded; a difference is told and the exit status is 1",
     [](Options& o, const std::string& v, std::string&) { o.replay = v; return true; }},
    {"--report", "", "FILE", "a file name",
     "write a session report: one HTML file with the keypad of\n"
     "both pages, plots over time of the code on the lines and of\n"
     "each axis's position and velocity, the checks and the\n"
     "timeline (it reads the keypad as --keypad does)",
     [](Options& o, const std::string& v, std::string&) { o.report = v; return true; }},
    {"--keypad", "", "", "",
     "print the keypad of both pages before a SCRIPT's session\n"
     "(read from the configuration dialog: the host calls Config\n"
     "once and cancels it, as the demo does)",
     [](Options& o, const std::string&, std::string&) { o.keypad = true; return true; }},
    {"--json-file", "", "FILE", "a file name",
     "write the JSON timeline (as --json) to FILE as well; with\n"
     "--interactive too",
     [](Options& o, const std::string& v, std::string&) { o.jsonFile = v; return true; }},
    {"--interactive", "", "", "",
     "a live pendant on the terminal, a diagnostics screen (see\n"
     "below); it takes --report, --json-file and --record",
     [](Options& o, const std::string&, std::string&) { o.interactive = true; return true; }},
    {"--record", "", "FILE", "a file name",
     "with --interactive: write what you do as a session script\n"
     "that replays it (pendant-sim --keypad FILE)",
     [](Options& o, const std::string& v, std::string&) { o.record = v; return true; }},
    {"--print-demo", "", "", "",
     "print the built-in demo session and exit",
     [](Options& o, const std::string&, std::string&) { o.printDemo = true; return true; }},
    {"--print-profile", "", "", "",
     "print the built-in profile and exit",
     [](Options& o, const std::string&, std::string&) { o.printProfile = true; return true; }},
    {"--version", "", "", "",
     "the program's version (the plug-in's release) and exit",
     [](Options& o, const std::string&, std::string&) { o.version = true; return true; }},
    {"--help", "-h", "", "",
     "this text",
     [](Options& o, const std::string&, std::string&) { o.help = true; return true; }},
};
// clang-format on

constexpr std::string_view kAbout = R"(Usage: pendant-sim [OPTIONS] [SCRIPT]

A host of our own for the pendant plug-in: it loads the plug-in library, calls
its exports in the host's order (callbacks, InitControl, SetProName, then
Update at a steady rate while the @JOG@ ms jog timer runs on a virtual clock) and
prints what the host receives: DoButton calls, G-code lines, DRO reads and
writes, posted keys, jog starts, velocities and stop requests per axis, the
input-line set-up, the flag byte, message boxes and profile writes. A
simulated machine follows the jogs and the G-code lines, and the timeline says
why when the plug-in does nothing with a press, a step or a stick push.

With no SCRIPT it runs the built-in demo session on a temporary copy of the
built-in profile (factory plasma layout) and first prints the keypad of both
pages as the configuration dialog captions it. Exit status: 0 done, 1 the
plug-in or the profile could not be set up, a check failed (an "expect" line,
--check), a file could not be written or, with --strict, a warning was told;
2 a mistake in the command line or the script, or no reviewed timeline for
--check (nothing of the session runs then).

)";

// Goes into the usage as it stands, without Row's indenting. The line break right after the
// opening parenthesis gives the blank line that parts it from the options.
constexpr std::string_view kKeys = R"(
Interactive keys
  1 2 3 4 / q w e r / a s d f / z x c v   the sixteen keypad buttons, by row
  Tab           the pendant's shift: lower or upper page
  5 6 7 8       push the stick forward on slot 1, 2, 3, 4
  t y u i       push the stick back on slot 1, 2, 3, 4
  - +           less or more deflection (1 to 31)      g   slow speed on/off
  Space         release: button up, stick centred      Backspace   reset code
  Enter         the Run code                           Esc, Ctrl-C quit
  p             the host pauses its Update calls for 1 s

)";

// The left column of the options' rows.
constexpr std::size_t kOptionColumn = 19;

// One row of the options: the left column, then the help's lines under one another.
std::string Row(const std::string& left, std::string_view help) {
    // A left column too wide for its place has the help on the lines below it.
    std::string row = "  " + left +
                      (left.size() < kOptionColumn ? std::string(kOptionColumn - left.size(), ' ')
                                                   : "\n" + std::string(2 + kOptionColumn, ' '));
    // "--profile FILE" has 14 characters and gets 5 spaces, so its help starts at column 21
    // counting the two in front. "--check-profile FILE" has 20 and sends its help to the next
    // line, at that same column.
    for (std::size_t from = 0;;) {
        const std::size_t eol = help.find('\n', from);
        // For the last line eol is npos, and the huge length that results is cut by substr to what
        // is left.
        row += std::string(help.substr(from, eol - from)) + "\n";
        if (eol == std::string_view::npos) {
            return row;
        }
        row += std::string(2 + kOptionColumn, ' ');
        from = eol + 1;
    }
}

// Replaces the first occurrence only and leaves the text alone when the mark is absent. A mark
// used twice would need two calls.
void Replace(std::string& text, std::string_view mark, const std::string& by) {
    const auto at = text.find(mark);
    if (at != std::string::npos) {
        text.replace(at, mark.size(), by);
    }
}

// Compares the whole argument, case included, so "--rate=5" finds nothing. The pointer leads into
// the constant table and stays valid throughout; null means no such option.
const OptionSpec* Find(const std::string& arg) {
    for (const OptionSpec& option : kOptions) {
        // Without the test for an empty alias, an empty argument would match the first row that
        // has no short name.
        if (arg == option.name || (!option.alias.empty() && arg == option.alias)) {
            return &option;
        }
    }
    return nullptr;
}

constexpr std::string_view kUsageLine =
    "\nusage: pendant-sim [OPTIONS] [SCRIPT] (pendant-sim --help tells them all)";

// A misspelt option: the nearest name (a short one's long name too) and the one-line usage.
std::string UnknownOption(const std::string& arg) {
    // Short names are offered to the spelling guess as well, which is why the answer may turn out
    // to be an alias further down.
    std::vector<std::string_view> names;
    for (const OptionSpec& option : kOptions) {
        names.push_back(option.name);
        if (!option.alias.empty()) {
            names.push_back(option.alias);
        }
    }
    std::string message = "unknown option " + Quote(arg);
    if (arg.size() == 2) {
        // A letter is too short for a guess by spelling: the one long option it begins, if one.
        const OptionSpec* only = nullptr;
        int count = 0;
        for (const OptionSpec& option : kOptions) {
            // Find has already refused an exact match, so this catches an alias that SameName
            // takes as equal although its characters differ.
            if (SameName(option.alias, arg)) {
                return message + "; did you mean '" + std::string(option.alias) + "'?" +
                       std::string(kUsageLine);
            }
            // The size test keeps substr from starting beyond the end of a name.
            if (option.name.size() > 2 && SameName(option.name.substr(2, 1), arg.substr(1, 1))) {
                only = &option;
                ++count;
            }
        }
        // "-v" begins only --version and gets that guess. "-s" begins both --settings and
        // --strict, so count is 2 and the message makes no guess.
        if (count == 1) {
            message += "; did you mean '" + std::string(only->name) + "'?";
        }
    } else if (const auto near = tools_common::NearestName(arg, names)) {
        // Looks the guess up again to learn whether it is a short name; then the long one follows
        // in parentheses, as in '-q' (--quiet).
        const OptionSpec* option = Find(*near);
        message +=
            "; did you mean '" + *near + "'" +
            (option != nullptr && *near == option->alias ? " (" + std::string(option->name) + ")"
                                                         : std::string()) +
            "?";
    }
    return message + std::string(kUsageLine);
}

}  // namespace

// With "--rate 20 -q demo.txt" the first pass takes two arguments, the next sets quiet and the
// last stores the script. A repeated option overwrites its earlier value. On failure, o keeps
// whatever was set before the mistake. Options are not checked against one another here: --record
// without --interactive passes.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (const OptionSpec* option = Find(arg)) {
            std::string value;
            if (!option->value.empty()) {
                // Only the end of the command line counts as a missing value. The next argument is
                // taken whatever it looks like, so one that starts with a dash becomes the value.
                if (i + 1 >= argc) {
                    error = "expected " + std::string(option->valueWhat) + " after " + arg;
                    return false;
                }
                // Advancing i here keeps the value from being read again as an option or as the
                // script.
                value = argv[++i];
            }
            if (!option->apply(o, value, error)) {
                return false;
            }
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            // A lone "-" does not get here: it is kept as the script name that stands for standard
            // input.
            error = UnknownOption(arg);
            return false;
        } else if (o.script.empty()) {
            o.script = arg;
        } else {
            error = "expected one session script, got a second one: " + arg;
            return false;
        }
    }
    return true;
}

std::string UsageText(const std::string& plugin) {
    std::string usage(kAbout);
    // Done while the text holds nothing but kAbout, so the mark is sought there alone.
    Replace(usage, "@JOG@", std::to_string(plugin::kJogPeriodMs));
    usage += "Options\n" + Row("SCRIPT", "a session script to run ('-' reads standard input)");
    for (const OptionSpec& option : kOptions) {
        const std::string left = std::string(option.name) +
                                 (option.value.empty() ? "" : " " + std::string(option.value));
        usage += Row(left, option.help);
    }
    // Has to wait until the rows are in, since the mark stands in the help of --plugin. The path
    // goes in after Row has laid out the lines, so a long one is not wrapped.
    Replace(usage, "@PLUGIN@", plugin);
    return usage + std::string(kKeys) + HostStartText() + "\n" + ScriptSyntax();
}

}  // namespace pendant_sim
