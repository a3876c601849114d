// pendant-sim: a host of our own for the pendant plug-in. It loads the native plug-in library by
// file name, drives it through its exports as the host does, and shows what the host receives.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/sim_control.h"
#include "platform/sim/sim_dialogs.h"
#include "tools/pendant-sim/catalogue_probe.h"
#include "tools/pendant-sim/demo_data.h"
#include "tools/pendant-sim/dialogs.h"
#include "tools/pendant-sim/host/sim_host.h"
#include "tools/pendant-sim/interactive.h"
#include "tools/pendant-sim/names.h"
#include "tools/pendant-sim/report.h"
#include "tools/pendant-sim/script/script.h"
#include "tools/pendant-sim/session/checks.h"
#include "tools/pendant-sim/session/session.h"
#include "tools/pendant-sim/temp_dir.h"
#include "tools/pendant-sim/timeline.h"

#ifndef ZDL_PENDANT_PLUGIN_PATH
#define ZDL_PENDANT_PLUGIN_PATH "zdl_pendant.so"
#endif

namespace pendant_sim {
namespace {

constexpr const char* kUsage = R"(Usage: pendant-sim [OPTIONS] [SCRIPT]

A host of our own for the pendant plug-in: it loads the plug-in library, calls
its exports in the host's order (callbacks, InitControl, SetProName, then
Update at a steady rate while the 20 ms jog timer runs on a virtual clock) and
prints what the host receives: DoButton calls, G-code lines, DRO reads and
writes, posted keys, jog starts, velocities and stop requests per axis, the
input-line set-up, the flag byte, message boxes and profile writes. A
simulated machine follows the jogs and the G-code lines, and the timeline says
why when the plug-in does nothing with a press, a step or a stick push.

With no SCRIPT it runs the built-in demo session on a temporary copy of the
built-in profile (factory plasma layout) and first prints the keypad of both
pages as the configuration dialog captions it. Exit status: 0 done, 1 the
plug-in or the profile could not be set up, a check failed (an "expect" line,
--check) or a file could not be written, 2 a mistake in the command line or the script (nothing of the session
runs then).

Options
  SCRIPT             a session script to run ('-' reads standard input)
  --profile FILE     the host profile to name in SetProName; the plug-in
                     rewrites it as it would the host's (default: a temporary
                     copy of the built-in profile)
  --plugin PATH      the plug-in library (default: the one built with this
                     program: @PLUGIN@)
  --rate N           Update calls per second, 1 to 1000 (default 10)
  --json             the timeline as JSON lines, one event per line
  --check FILE       compare the run's JSON timeline (as --json writes it) with
                     a reviewed one; a difference names the line, what the file
                     expects and what the run has, and the exit status is 1
  --report FILE      write a session report: one HTML file with the keypad of
                     both pages, plots over time of the code on the lines and of
                     each axis's position and velocity, the checks and the
                     timeline (it reads the keypad as --keypad does)
  --keypad           print the keypad of both pages before a SCRIPT's session
                     (read from the configuration dialog: the host calls Config
                     once and cancels it, as the demo does)
  --json-file FILE   write the JSON timeline (as --json) to FILE as well; with
                     --interactive too
  --interactive      a live pendant on the terminal, a diagnostics screen (see
                     below); it takes --report, --json-file and --record
  --record FILE      with --interactive: write what you do as a session script
                     that replays it (pendant-sim --keypad FILE)
  --print-demo       print the built-in demo session and exit
  --print-profile    print the built-in profile and exit
  --help             this text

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

struct Options {
    std::string script;
    std::string profile;
    std::string plugin = ZDL_PENDANT_PLUGIN_PATH;
    int rate = 10;
    bool json = false;
    bool keypad = false;
    bool interactive = false;
    bool printDemo = false;
    bool printProfile = false;
    bool help = false;
    std::string check;
    std::string report;
    std::string record;
    std::string jsonFile;
};

// Reads the command line; on a mistake says what was expected.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                error = "expected " + std::string(what) + " after " + arg;
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--json") {
            o.json = true;
        } else if (arg == "--keypad") {
            o.keypad = true;
        } else if (arg == "--interactive") {
            o.interactive = true;
        } else if (arg == "--print-demo") {
            o.printDemo = true;
        } else if (arg == "--print-profile") {
            o.printProfile = true;
        } else if (arg == "--profile") {
            const char* v = value("a profile file");
            if (v == nullptr) {
                return false;
            }
            o.profile = v;
        } else if (arg == "--check" || arg == "--report" || arg == "--record" ||
                   arg == "--json-file") {
            const char* v = value(arg == "--check" ? "a reviewed JSON timeline" : "a file name");
            if (v == nullptr) {
                return false;
            }
            (arg == "--check"    ? o.check
             : arg == "--report" ? o.report
             : arg == "--record" ? o.record
                                 : o.jsonFile) = v;
        } else if (arg == "--plugin") {
            const char* v = value("the plug-in library's path");
            if (v == nullptr) {
                return false;
            }
            o.plugin = v;
        } else if (arg == "--rate") {
            const char* v = value("the number of Update calls per second");
            if (v == nullptr) {
                return false;
            }
            char* end = nullptr;
            const long rate = std::strtol(v, &end, 10);
            if (end == v || *end != '\0' || rate < 1 || rate > 1000) {
                error =
                    "expected the number of Update calls per second (1 to 1000) after "
                    "--rate, got '" +
                    std::string(v) + "'";
                return false;
            }
            o.rate = static_cast<int>(rate);
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            error = "unknown option " + arg + " (see --help)";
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

// Splits a caption into lines of at most width characters, at blanks where it can.
std::vector<std::string> Wrap(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string rest = text;
    while (rest.size() > width) {
        std::size_t cut = rest.rfind(' ', width);
        if (cut == std::string::npos || cut == 0) {
            cut = width;
        }
        lines.push_back(rest.substr(0, cut));
        rest = rest.substr(cut == width ? cut : cut + 1);
    }
    lines.push_back(rest);
    return lines;
}

void PrintKeypadPage(std::ostream& out, const std::array<KeypadCaptions::Button, 16>& page,
                     bool upper) {
    constexpr std::size_t kCell = 18;
    const std::string rule = "  +" + [&] {
        std::string r;
        for (int c = 0; c < 4; ++c) {
            r += std::string(kCell, '-') + "+";
        }
        return r;
    }();
    out << (upper ? "  Upper page (shift off), codes 16 to 31\n"
                  : "  Lower page (shift on), codes 0 to 15\n")
        << rule << '\n';
    for (int row = 0; row < 4; ++row) {
        std::array<std::vector<std::string>, 4> cells;
        std::size_t height = 0;
        for (int col = 0; col < 4; ++col) {
            const auto i = static_cast<std::size_t>(row * 4 + col);
            const int code = static_cast<int>(i) + (upper ? kUpperPageOffset : 0);
            auto& cell = cells[static_cast<std::size_t>(col)];
            cell.push_back((code < 10 ? " " : "") + std::to_string(code) + " " +
                           std::string(kKeypad[i].name));
            // Run switches the page and keeps its text, like the disabled buttons.
            const bool fixed = !page[i].enabled || i == 0;
            for (auto& l : Wrap(page[i].caption + (fixed ? " *" : ""), kCell - 3)) {
                cell.push_back("   " + l);
            }
            height = std::max(height, cell.size());
        }
        for (std::size_t line = 0; line < height; ++line) {
            std::string text = "  |";
            for (const auto& cell : cells) {
                std::string part = line < cell.size() ? cell[line] : "";
                part.resize(kCell, ' ');
                text += part + "|";
            }
            out << text << '\n';
        }
        out << rule << '\n';
    }
}

void PrintKeypad(std::ostream& out, const KeypadCaptions& keypad, Format format) {
    if (format == Format::kJson) {
        for (int upper = 0; upper < 2; ++upper) {
            const auto& page = upper ? keypad.upper : keypad.lower;
            for (std::size_t i = 0; i < page.size(); ++i) {
                Event ev;
                ev.kind = "keypad";
                ev.fields = {{"page", std::string(upper ? "upper" : "lower")},
                             {"code", static_cast<long long>(i) + (upper ? kUpperPageOffset : 0)},
                             {"button", std::string(kKeypad[i].name)},
                             {"caption", page[i].caption},
                             {"enabled", page[i].enabled}};
                out << Timeline::JsonLine(ev) << '\n';
            }
        }
        return;
    }
    out << "Keypad as the configuration dialog captions it (* the dialog keeps that button's "
           "own text)\n";
    PrintKeypadPage(out, keypad.lower, false);
    PrintKeypadPage(out, keypad.upper, true);
    out << '\n';
}

// The run's JSON timeline as --json writes it: the keypad, the events, the summary.
std::string RunJson(const SimHost& host, const Timeline& timeline, const KeypadCaptions* keypad) {
    std::ostringstream run;
    if (keypad != nullptr) {
        PrintKeypad(run, *keypad, Format::kJson);
    }
    for (const auto& e : timeline.Events()) {
        run << Timeline::JsonLine(e) << '\n';
    }
    run << timeline.SummaryJson(host.Now(), host.UpdateCount()) << '\n';
    return run.str();
}

// Whether a file can be written (it is created empty); says why not.
bool CanWrite(const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The files a session leaves besides its output: the report and the JSON timeline.
bool WriteOutputs(const Options& o, const SimHost& host, const Timeline& timeline,
                  const KeypadCaptions* keypad, const std::string& session) {
    bool ok = true;
    std::string error;
    if (!o.report.empty()) {
        ReportInput in;
        in.session = session;
        in.host = host.DisplayName();
        in.rate = o.rate;
        in.durationMs = host.Now();
        in.updates = host.UpdateCount();
        in.keypad = keypad;
        in.events = &timeline.Events();
        in.codes = &host.CodeHistory();
        in.motion = &host.MachineState().History();
        if (!WriteReport(o.report, in, error)) {
            std::cerr << "pendant-sim: " << error << '\n';
            ok = false;
        }
    }
    if (!o.jsonFile.empty()) {
        std::ofstream out(o.jsonFile, std::ios::binary | std::ios::trunc);
        out << RunJson(host, timeline, keypad);
        out.close();
        if (!out) {
            std::cerr << "pendant-sim: cannot write " << o.jsonFile << ": " << std::strerror(errno)
                      << '\n';
            ok = false;
        }
    }
    return ok;
}

std::string UsageText(const std::string& plugin) {
    std::string usage = kUsage;
    const auto at = usage.find("@PLUGIN@");
    usage.replace(at, 8, plugin);
    return usage + ScriptSyntax();
}

int Main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!ParseOptions(argc, argv, o, error)) {
        std::cerr << "pendant-sim: " << error << '\n';
        return 2;
    }
    if (o.help) {
        std::cout << UsageText(ZDL_PENDANT_PLUGIN_PATH);
        return 0;
    }
    if (o.printDemo) {
        std::cout << kDemoSession;
        return 0;
    }
    if (o.printProfile) {
        std::cout << kDemoProfile;
        return 0;
    }
    if (o.interactive && (!o.script.empty() || o.json || !o.check.empty())) {
        std::cerr << "pendant-sim: --interactive runs the live screen; it takes no script, no "
                     "--json and no --check\n";
        return 2;
    }
    if (!o.record.empty() && !o.interactive) {
        std::cerr << "pendant-sim: --record records the interactive screen: it needs "
                     "--interactive\n";
        return 2;
    }
    // The files to write are checked before the session, so that it is not run for nothing.
    for (const std::string* file : {&o.record, &o.report, &o.jsonFile}) {
        if (!file->empty() && !CanWrite(*file, error)) {
            std::cerr << "pendant-sim: " << error << '\n';
            return 2;
        }
    }
    const bool demo = o.script.empty() && !o.interactive;

    // The whole script is read and checked before anything of the session runs.
    Script script;
    if (!o.interactive) {
        std::string text;
        std::string name = o.script;
        if (demo) {
            text = kDemoSession;
            name = kDemoSessionName;
        } else if (!ReadScriptText(o.script, text, error)) {
            std::cerr << "pendant-sim: " << error << '\n';
            return 2;
        }
        if (name == "-") {
            name = "<stdin>";
        }
        ScriptContext context;
        ParsedScript parsed = ParseScript(text, name, context);
        if (parsed.picksCommands) {
            // The names a "config pick" may choose are the plug-in's own: read from its picker.
            if (ReadCommandNames(o.plugin, kDemoProfile, kDemoProfileName, context.commandNames,
                                 error)) {
                parsed = ParseScript(text, name, context);
            } else {
                std::cerr << "pendant-sim: the names of 'config pick' lines are not checked: "
                          << error << '\n';
            }
        }
        if (!parsed.Ok()) {
            for (const auto& e : parsed.errors) {
                std::cerr << e.Text() << '\n';
            }
            if (parsed.moreErrors > 0) {
                std::cerr << name << ": " << parsed.moreErrors << " more mistakes not shown\n";
            }
            return 2;
        }
        script = std::move(parsed.script);
        for (const auto& w : ShortPressWarnings(script, UpdateSchedule(o.rate))) {
            std::cerr << w.Text() << '\n';
        }
    }

    TempDir temp;
    std::string profile = o.profile;
    if (profile.empty()) {
        if (!temp.Ok()) {
            std::cerr << "pendant-sim: cannot make a temporary folder for the profile\n";
            return 1;
        }
        profile = temp.Write(kDemoProfileName, kDemoProfile);
        if (profile.empty()) {
            std::cerr << "pendant-sim: cannot write the temporary profile\n";
            return 1;
        }
    }

    auto library = PluginLibrary::Open(o.plugin, error);
    if (!library) {
        std::cerr << "pendant-sim: " << error << '\n';
        return 1;
    }
    sim::Reset();
    const Format format = o.json ? Format::kJson : Format::kText;
    const UpdateSchedule schedule(o.rate);

    if (o.interactive) {
        // The timeline feeds the screen's list of host calls instead of the terminal.
        std::ostringstream sink;
        Timeline timeline(sink, Format::kText);
        timeline.SetEcho(false);
        SimHost host(*library, timeline);
        host.SetButtonNames(KnownButtonNames());
        std::optional<ScriptRecorder> recorder;
        if (!o.record.empty()) {
            recorder.emplace(o.rate);
        }
        KeypadCaptions keypad;
        const int status = RunInteractive(host, timeline, schedule, profile,
                                          recorder ? &*recorder : nullptr, keypad);
        if (status != 0) {
            return status;
        }
        bool ok = WriteOutputs(o, host, timeline, &keypad, "the interactive session");
        if (recorder) {
            std::ofstream out(o.record, std::ios::binary | std::ios::trunc);
            out << recorder->Text(host.Now());
            out.close();
            if (!out) {
                std::cerr << "pendant-sim: cannot write the recording " << o.record << ": "
                          << std::strerror(errno) << '\n';
                ok = false;
            }
        }
        return ok ? 0 : 1;
    }

    Timeline timeline(std::cout, format);
    SimHost host(*library, timeline);
    host.SetButtonNames(KnownButtonNames());
    if (format == Format::kText) {
        std::cout << "pendant-sim: " << (demo ? "the built-in demo session" : script.file) << " on "
                  << library->Path() << ", " << o.rate << " Update calls a second\n\n";
    }
    // The host's start is not yet the session: show it once the keypad is known.
    timeline.SetEcho(false);
    std::vector<Event> start;
    timeline.SetListener([&](const Event& e) { start.push_back(e); });
    host.Start(profile);
    KeypadCaptions keypad;
    const bool showKeypad = demo || o.keypad || !o.report.empty();
    if (showKeypad) {
        keypad = host.ReadKeypad();
    }
    timeline.SetListener({});
    timeline.SetEcho(true);
    if (showKeypad) {
        PrintKeypad(std::cout, keypad, format);
    }
    timeline.WriteHeader("Timeline, host " + host.DisplayName());
    for (auto& e : start) {
        std::cout << (format == Format::kJson ? Timeline::JsonLine(e) : Timeline::TextLine(e))
                  << '\n';
    }

    const SessionResult result = RunSession(host, script, schedule);
    host.Stop();
    timeline.WriteSummary(host.Now(), host.UpdateCount());
    std::cout.flush();
    int status = 0;
    for (const auto& f : result.failures) {
        std::cerr << f.Text() << '\n';
        status = 1;
    }
    if (!WriteOutputs(o, host, timeline, showKeypad ? &keypad : nullptr,
                      demo ? "the built-in demo session" : script.file)) {
        status = 1;
    }
    if (!o.check.empty()) {
        std::string report;
        const bool same = CompareWithGolden(
            o.check, RunJson(host, timeline, showKeypad ? &keypad : nullptr), report);
        std::cerr << report << '\n';
        if (!same) {
            status = 1;
        }
    }
    return status;
}

}  // namespace
}  // namespace pendant_sim

int main(int argc, char** argv) {
    return pendant_sim::Main(argc, argv);
}
