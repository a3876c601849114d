/*
 * Turns a command line into one of four operations on settings files and host profiles, and
 * reports the outcome as an exit status. Run picks an entry of the command table, checks the
 * options against that entry and calls its function with the remaining arguments. Inputs are
 * sorted by name or first bytes into profile or settings file, and both kinds end up as one
 * Source, so check, diff and apply handle either. Results go to the out stream and complaints to
 * err, which keeps redirected output usable. The help texts are built from the same table that
 * drives the dispatch.
 */
#include "tools/zdl-settings/commands.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>

#include "tools/common/messages.h"
#include "tools/settings-file/profile_settings.h"
#include "tools/settings-file/settings_text.h"

namespace zdl_settings {

namespace {

using settings_file::Finding;

// Compares the last four characters without regard to case. A path shorter than that is turned
// away first, since the index computed below would otherwise wrap around.
bool EndsWithXml(const std::string& path) {
    constexpr std::string_view kXml = ".xml";
    if (path.size() < kXml.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kXml.size(); ++i) {
        const char c = path[path.size() - kXml.size() + i];
        // Setting bit 0x20 lowers an ASCII letter: 'X' (0x58) becomes 'x' (0x78). The dot (0x2E)
        // has the bit already, so it still equals itself.
        if ((c | 0x20) != kXml[i]) {
            return false;
        }
    }
    return true;
}

// Whether a file holds a host profile: named so, or XML text (after white space and a byte-order
// mark of UTF-8 or UTF-16, or 16-bit XML without one).
bool IsProfile(const std::string& path) {
    // The name decides before the file is opened, so a path ending in .xml counts as a profile
    // even when no such file exists yet. Export relies on this for its output name.
    if (EndsWithXml(path)) {
        return true;
    }
    // Standard input is not peeked at, because bytes taken here would be gone for the reader that
    // follows; "-" is therefore always a settings file.
    if (path == "-") {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    // The first 64 bytes are enough to find the first character that matters. A file that cannot
    // be opened gives an empty text and so counts as a settings file; reading it afterwards is
    // what reports the error.
    char head[64] = {};
    in.read(head, sizeof head);
    std::string_view text(head, static_cast<std::size_t>(in.gcount()));
    // 16-bit text (with its byte-order mark, or XML's '<' beside a NUL byte) is a profile when it
    // begins with '<' too; a settings file in UTF-16 is read as one.
    const bool little = text.starts_with("\xFF\xFE");
    if (little || text.starts_with("\xFE\xFF")) {
        // Walks the 16-bit units after the two-byte mark, passing over white space. The first
        // other unit decides: bytes FF FE 20 00 3C 00 are a little-endian mark, a space and '<',
        // hence a profile. A unit whose high byte is not zero is no ASCII character, so it ends
        // the walk with false.
        for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
            const char c = little ? text[i] : text[i + 1];
            if ((little ? text[i + 1] : text[i]) != '\0' ||
                std::string_view(" \t\r\n").find(c) == std::string_view::npos) {
                return c == '<' && (little ? text[i + 1] : text[i]) == '\0';
            }
        }
        return false;
    }
    // The length is given explicitly because a string_view made from the bare literal would stop
    // at the NUL, leaving "<" in one case and an empty prefix, which matches any text, in the
    // other.
    if (text.starts_with(std::string_view("<\0", 2)) ||
        text.starts_with(std::string_view("\0<", 2))) {
        return true;
    }
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '<';
}

// The settings of a settings file or a profile.
struct Source {
    // Stays false on the early returns of ReadSource, which have already written their message to
    // err. Callers then need only return their status without reporting again.
    bool read = false;
    bool isProfile = false;
    bool hasSection = true;                  // a profile: whether it holds the plug-in's section
    settings_file::SettingsChange settings;  // a profile: all of them
    std::vector<Finding> findings;
};

// Loads either kind of input into one shape. Findings do not make the read fail: they are handed
// back, and the caller decides whether they are output (check), grounds for refusal (apply) or
// acceptable (diff on a profile). The completeness wish reaches just the settings-file branch, as
// a profile is taken as a whole set-up.
Source ReadSource(
    const std::string& path, std::ostream& err,
    settings_file::Completeness completeness = settings_file::Completeness::kPartial) {
    Source source;
    source.isProfile = IsProfile(path);
    if (source.isProfile) {
        settings_file::ProfileSettings profile = settings_file::ReadProfile(path);
        if (!profile.read) {
            err << "zdl-settings: cannot read the profile " << path << ": " << profile.error
                << "\n";
            return source;
        }
        source.settings = settings_file::SettingsChange::Whole(profile.settings);
        source.hasSection = profile.hasSection;
        source.findings = std::move(profile.findings);
    } else {
        std::string error;
        std::optional<settings_file::SettingsRead> parsed =
            settings_file::ReadSettingsFile(path, error, completeness);
        if (!parsed) {
            err << "zdl-settings: cannot read the settings file " << path << ": " << error << "\n";
            return source;
        }
        // Copies the SettingsChange part of the result, the values and the named flags; the
        // findings belong to the derived type and are moved over separately below.
        source.settings = *parsed;
        source.findings = std::move(parsed->findings);
    }
    source.read = true;
    return source;
}

// What a command may do with the values of a profile that lie outside their ranges.
enum class OutOfRange {
    kCompared,  // diff: they are what the plug-in loads, and show as numbers
    kRefused,   // apply: they are not copied into other profiles
};

// A source that diff and apply can use: read, and without findings (a profile's findings aside
// where they may be compared).
std::optional<settings_file::SettingsChange> UsableSource(const std::string& path,
                                                          OutOfRange outOfRange,
                                                          std::ostream& err) {
    Source source = ReadSource(path, err);
    if (!source.read) {
        return std::nullopt;
    }
    // The exemption covers profiles alone. A settings file with findings is refused for diff as
    // well as for apply.
    const bool compared = source.isProfile && outOfRange == OutOfRange::kCompared;
    if (!compared && !source.findings.empty()) {
        for (const Finding& finding : source.findings) {
            err << finding.Text() << "\n";
        }
        err << "zdl-settings: " << path << " has findings (see zdl-settings check)\n";
        return std::nullopt;
    }
    return source.settings;
}

// A command line that cannot run: why, and the one-line usage of the command (or of the program).
int Usage(std::ostream& err, const std::string& why, std::string_view command = {});

// Writes one profile's settings as text. Findings in the profile are warnings here and do not stop
// the export or change its exit status.
int Export(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string profile;
    std::string output = "-";
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The argument after -o is taken as it stands, so "-o -" names standard output. If -o is
        // given twice, the later name wins.
        if (args[i] == "-o") {
            if (i + 1 == args.size()) {
                return Usage(err, "-o needs a file name", "export");
            }
            output = args[++i];
        } else if (profile.empty()) {
            profile = args[i];
        } else {
            return Usage(err, "export takes one profile", "export");
        }
    }
    if (profile.empty()) {
        return Usage(err, "export needs a profile", "export");
    }
    const settings_file::ProfileSettings read = settings_file::ReadProfile(profile);
    if (!read.read) {
        err << "zdl-settings: cannot read the profile " << profile << ": " << read.error << "\n";
        return kExitUsage;
    }
    for (const Finding& finding : read.findings) {
        err << "warning: " << finding.Text() << "\n";
    }
    if (!read.hasSection) {
        err << "zdl-settings: " << profile << " holds no section " << pendant::kSettingsSection
            << ": these are the plug-in's factory settings, which it uses with this profile\n";
    }
    const std::string text =
        settings_file::WriteSettingsText(read.settings, {"from the host profile " + profile});
    if (output == "-") {
        out << text;
        // A failed write leaves the stream in a failed state, which becomes status 2 instead of a
        // silent success.
        return out ? kExitOk : kExitUsage;
    }
    // A settings file in place of a host profile would cost the user the profile.
    if (IsProfile(output) && std::ifstream(output)) {
        err << "zdl-settings: " << output
            << " is a host profile; a settings file does not overwrite it\n";
        return kExitUsage;
    }
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes the buffered text, so a write that fails late, on a full disk for instance,
    // shows in the test of the stream that follows.
    file.close();
    if (!file) {
        err << "zdl-settings: cannot write " << output << ": " << std::strerror(errno) << "\n";
        return kExitUsage;
    }
    return kExitOk;
}

// The findings are this command's result and go to out, whereas UsableSource sends them to err for
// diff and apply.
int Check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool complete = false;
    std::vector<std::string> paths;
    for (const std::string& arg : args) {
        if (arg == "--complete") {
            complete = true;
        } else {
            paths.push_back(arg);
        }
    }
    // Options were checked in Run before this is called, so whatever is not --complete counts as a
    // path here.
    if (paths.size() != 1) {
        return Usage(err, "check takes one settings file or profile", "check");
    }
    const std::string& path = paths[0];
    const Source source = ReadSource(
        path, err,
        complete ? settings_file::Completeness::kWhole : settings_file::Completeness::kPartial);
    if (!source.read) {
        return kExitUsage;
    }
    for (const Finding& finding : source.findings) {
        out << finding.Text() << "\n";
    }
    if (!source.findings.empty()) {
        return kExitFound;
    }
    if (source.isProfile && !source.hasSection) {
        // The factory settings standing in for the absent section gave no findings, so the status
        // stays 0; the text tells the user that nothing of the profile itself was checked.
        out << path << ": ok, but the profile holds no section " << pendant::kSettingsSection
            << ": the plug-in works with its factory settings\n";
    } else if (!source.isProfile && !source.settings.IsWhole()) {
        out << path << ": ok, a partial file: it names " << source.settings.Count() << " of the "
            << settings_file::SettableCount()
            << " settings a file can give; apply leaves the others as each profile has them\n";
    } else {
        out << path << ": ok\n";
    }
    return kExitOk;
}

int Diff(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) {
        return Usage(err, "diff takes two settings files or profiles", "diff");
    }
    const auto a = UsableSource(args[0], OutOfRange::kCompared, err);
    // The second source is read only if the first was usable, so a failure in the first is the one
    // reported.
    const auto b = a ? UsableSource(args[1], OutOfRange::kCompared, err) : std::nullopt;
    // An unusable source gives 2, which lets a script tell it from 1, real differences.
    if (!a || !b) {
        return kExitUsage;
    }
    const std::vector<std::string> lines = settings_file::Differences(*a, *b);
    for (const std::string& line : lines) {
        out << line << "\n";
    }
    return lines.empty() ? kExitOk : kExitFound;
}

// The first path is the source and those after it are targets. The source is read and judged once,
// before the loop, so a refused source means that no target has been touched.
int Apply(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool dryRun = false;
    std::vector<std::string> paths;
    for (const std::string& arg : args) {
        if (arg == "--dry-run") {
            dryRun = true;
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.size() < 2) {
        return Usage(err, "apply takes a settings file and one or more profiles", "apply");
    }
    const auto settings = UsableSource(paths[0], OutOfRange::kRefused, err);
    if (!settings) {
        err << "zdl-settings: no profile was written\n";
        return kExitUsage;
    }
    using Status = settings_file::ApplyResult::Status;
    // Starts as success and is set to 1 by a profile that was not written. Nothing sets it back,
    // so with three profiles where the second fails the result is still 1, though the third was
    // handled.
    int status = kExitOk;
    for (std::size_t i = 1; i < paths.size(); ++i) {
        const settings_file::ApplyResult result =
            settings_file::ApplyToProfile(paths[i], *settings, dryRun);
        out << paths[i] << ": ";
        switch (result.status) {
            case Status::kWritten:
                if (!dryRun) {
                    out << "written\n";
                } else if (result.changes.empty()) {
                    out << "would be written (no setting changes; its keys are written anew)\n";
                } else {
                    out << "would be written\n";
                }
                break;
            case Status::kUnchanged:
                out << "unchanged\n";
                break;
            case Status::kNotWritten:
                out << "not written: " << result.reason << "\n";
                status = kExitFound;
                break;
        }
        // In a dry run kWritten means that a write would take place, and the pending changes are
        // listed beneath the profile's line.
        if (dryRun && result.status == Status::kWritten) {
            for (const std::string& change : result.changes) {
                out << "  " << change << "\n";
            }
        }
    }
    return status;
}

// The commands: how each is called, what it does, its options, and its code.
struct CommandEntry {
    std::string_view name;
    std::string_view synopsis;
    std::string_view help;
    // Run compares arguments with this one entry, and the command function looks for the same
    // spelling itself; both places have to agree when an option is added or renamed.
    std::array<std::string_view, 1> options;  // "" where it has none
    // Tells Run to step over the argument after the option, so that a value beginning with '-' is
    // not taken for an unknown option.
    bool optionTakesValue;
    int (*run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

// The order here is the order in the help text. The names also feed the search for near spellings,
// but the short usage line in Usage spells the commands out by hand and needs its own change when
// one is added.
constexpr CommandEntry kCommands[] = {
    {"export",
     "export PROFILE [-o FILE]",
     "writes the settings of a host profile as a settings file (to standard output,\n"
     "or to FILE), every setting named; a profile without the plug-in's section gives\n"
     "the factory settings, and export says so",
     {"-o"},
     true,
     Export},
    {"check",
     "check [--complete] FILE|PROFILE",
     "checks every name and value of a settings file, or the values a profile stores;\n"
     "each finding is one line with the file and line (or the profile and key). A\n"
     "file may name only some settings; --complete asks for every one",
     {"--complete"},
     false,
     Check},
    {"diff",
     "diff A B",
     "the settings in which B differs from A, one line each; A and B are settings\n"
     "files or profiles, in any mix (a partial file is compared on what it names)",
     {""},
     false,
     Diff},
    {"apply",
     "apply [--dry-run] FILE PROFILE...",
     "writes the settings of FILE (a settings file, or a profile to copy from) into\n"
     "each PROFILE: one line each, \"written\", \"unchanged\" or \"not written: why\";\n"
     "a profile that fails is left as it was and the others go on; a partial file\n"
     "writes only the keys it names. --dry-run writes nothing, shows what would change\n"
     "and gives each profile the verdict the real run would give",
     {"--dry-run"},
     false,
     Apply},
};

constexpr std::string_view kAbout =
    "The pendant's settings (button map, stick slots, connection, factory layout) as a small\n"
    "text file, moved between the host's profiles through the plug-in's own profile store.\n";

// Restates for the user what IsProfile decides and what the exit constants mean, so a change to
// either belongs here too.
constexpr std::string_view kFiles =
    "A file whose name ends in .xml, or whose text begins with '<', is a host profile; any other\n"
    "is a settings file. \"-\" reads standard input (or, after -o, writes standard output).\n"
    "Exit status: 0 done (nothing found, no difference); 1 findings, differences or a profile\n"
    "not written; 2 a wrong command line, a file that cannot be read, or findings in what diff\n"
    "or apply read (a profile's values out of range are only compared by diff, never copied).\n";

// Gives nullptr for an unknown name, for the empty name that Usage has by default, and for "help",
// which Run handles outside the table.
const CommandEntry* FindCommand(std::string_view name) {
    for (const CommandEntry& command : kCommands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

// Indents from the second line on, since the first follows text already printed. "a\nb" with an
// indent of two spaces gives "a\n  b\n". The result ends in one newline whether or not the text
// did.
std::string Indented(std::string_view text, std::string_view indent) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // On the last line without a newline end is npos, and the huge count that results is cut
        // by substr to what is left.
        const std::string_view line = text.substr(start, end - start);
        out += (start == 0 ? "" : std::string(indent)) + std::string(line) + "\n";
        start = end == std::string_view::npos ? text.size() : end + 1;
    }
    return out;
}

// What "help COMMAND" and "COMMAND --help" print.
std::string CommandHelp(const CommandEntry& command) {
    return "usage: zdl-settings " + std::string(command.synopsis) + "\n\n" +
           Indented(command.help, "") + "\n" + std::string(kFiles);
}

std::string FullUsage() {
    std::string usage;
    for (const CommandEntry& command : kCommands) {
        usage += (usage.empty() ? "usage: zdl-settings " : "       zdl-settings ") +
                 std::string(command.synopsis) + "\n";
    }
    usage += "       zdl-settings help [COMMAND]\n\n" + std::string(kAbout) + "\n";
    for (const CommandEntry& command : kCommands) {
        std::string name(command.name);
        // Pads the name to nine columns; with the two leading spaces the help starts in column
        // eleven, as wide as the indent passed below. A name longer than nine characters would be
        // cut short here.
        name.resize(9, ' ');
        usage += "  " + name + Indented(command.help, "           ");
    }
    return usage + "\n" + std::string(kFiles);
}

// "; did you mean 'export'?" for a name near one of names, or "".
template <typename Names>
std::string DidYouMean(std::string_view name, const Names& names) {
    const auto near = tools_common::NearestName(name, names);
    return near ? "; did you mean '" + *near + "'?" : std::string();
}

std::vector<std::string_view> CommandNames() {
    std::vector<std::string_view> names;
    for (const CommandEntry& command : kCommands) {
        names.push_back(command.name);
    }
    names.push_back("help");
    return names;
}

// Returns the status as well as writing the message, so a caller can end with "return Usage(...)".
// It is declared ahead of the commands because they call it, while its body needs the table that
// points to them.
int Usage(std::ostream& err, const std::string& why, std::string_view command) {
    err << "zdl-settings: " << why << "\n";
    if (const CommandEntry* entry = FindCommand(command)) {
        err << "usage: zdl-settings " << entry->synopsis << " (zdl-settings help " << entry->name
            << " tells more)\n";
    } else {
        err << "usage: zdl-settings COMMAND ... (export, check, diff, apply; zdl-settings help "
               "tells them all)\n";
    }
    return kExitUsage;
}

int UnknownCommand(std::ostream& err, const std::string& name) {
    const std::vector<std::string_view> names = CommandNames();
    const auto near = tools_common::NearestName(name, names);
    // A near miss of a real command brings up that command's own usage line. Where the nearest
    // name is "help", the table has no entry and the general line is shown.
    const CommandEntry* meant = near ? FindCommand(*near) : nullptr;
    return Usage(err, "unknown command " + tools_common::Quote(name) + DidYouMean(name, names),
                 meant != nullptr ? meant->name : std::string_view());
}

}  // namespace

// Built during static initialization, so initializers in other source files cannot count on it
// being filled. The header's extern declaration gives this const external linkage.
const std::string kUsage = FullUsage();

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        return Usage(err, "which command?");
    }
    const std::string& name = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (name == "--help" || name == "-h") {
        out << kUsage;
        return kExitOk;
    }
    if (name == "--version") {
        // The literals are joined at compile time, so ZDL_VERSION has to be defined as a string
        // literal.
        out << "zdl-settings " ZDL_VERSION "\n";
        return kExitOk;
    }
    if (name == "help") {
        if (rest.empty()) {
            out << kUsage;
            return kExitOk;
        }
        const CommandEntry* command = FindCommand(rest[0]);
        if (command == nullptr || rest.size() > 1) {
            return command == nullptr ? UnknownCommand(err, rest[0])
                                      : Usage(err, "help takes one command");
        }
        out << CommandHelp(*command);
        return kExitOk;
    }
    const CommandEntry* command = FindCommand(name);
    if (command == nullptr) {
        return UnknownCommand(err, name);
    }
    // The command's own options; anything else that looks like one is a mistake.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string& arg = rest[i];
        // Help wins over the command wherever it stands, provided no unknown option comes before
        // it, and nothing is read or written.
        if (arg == "--help" || arg == "-h") {
            out << CommandHelp(*command);
            return kExitOk;
        }
        if (arg == command->options[0] && command->optionTakesValue) {
            // Skips the value: in "export p.xml -o --help" the last word is a file name. When -o
            // comes last, the loop just ends and Export reports the absent name.
            ++i;
            continue;
        }
        // The length test lets a lone "-" through as a path, the name for standard input.
        if (arg.size() > 1 && arg[0] == '-' && arg != command->options[0]) {
            std::vector<std::string_view> known = {"--help"};
            if (!command->options[0].empty()) {
                known.push_back(command->options[0]);
            }
            return Usage(err,
                         "unknown option " + tools_common::Quote(arg) + " for " +
                             std::string(command->name) + DidYouMean(arg, known),
                         command->name);
        }
    }
    return command->run(rest, out, err);
}

}  // namespace zdl_settings
