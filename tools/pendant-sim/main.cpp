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
#include "tools/pendant-sim/keypad_view.h"
#include "tools/pendant-sim/names.h"
#include "tools/pendant-sim/options.h"
#include "tools/pendant-sim/report.h"
#include "tools/pendant-sim/script/script.h"
#include "tools/pendant-sim/session/checks.h"
#include "tools/pendant-sim/session/script_warnings.h"
#include "tools/pendant-sim/session/session.h"
#include "tools/pendant-sim/temp_dir.h"
#include "tools/pendant-sim/timeline.h"

#ifndef ZDL_PENDANT_PLUGIN_PATH
#define ZDL_PENDANT_PLUGIN_PATH "zdl_pendant.so"
#endif

namespace pendant_sim {
namespace {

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

// The command line's combinations that make no sense, and files that cannot be written: told
// before anything runs. Returns the exit status for a mistake, 0 for none.
int CheckCommandLine(const Options& o) {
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
    std::string error;
    for (const std::string* file : {&o.record, &o.report, &o.jsonFile}) {
        if (!file->empty() && !CanWrite(*file, error)) {
            std::cerr << "pendant-sim: " << error << '\n';
            return 2;
        }
    }
    return 0;
}

// The whole script read and checked before anything of the session runs: the demo's without a
// SCRIPT. Mistakes go to standard error; nothing then.
std::optional<Script> ReadScript(const Options& o, bool demo) {
    std::string text;
    std::string name = o.script;
    std::string error;
    if (demo) {
        text = kDemoSession;
        name = kDemoSessionName;
    } else if (!ReadScriptText(o.script, text, error)) {
        std::cerr << "pendant-sim: " << error << '\n';
        return std::nullopt;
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
            std::cerr << "pendant-sim: the names of 'config pick' lines are not checked: " << error
                      << '\n';
        }
    }
    if (!parsed.Ok()) {
        for (const auto& e : parsed.errors) {
            std::cerr << e.Text() << '\n';
        }
        if (parsed.moreErrors > 0) {
            std::cerr << name << ": " << parsed.moreErrors << " more mistakes not shown\n";
        }
        return std::nullopt;
    }
    for (const auto& w : ScriptWarnings(parsed.script, UpdateSchedule(o.rate))) {
        std::cerr << w.Text() << '\n';
    }
    return std::move(parsed.script);
}

// The live screen, then the files it leaves.
int RunLive(const Options& o, PluginLibrary& library, const std::string& profile) {
    // The timeline feeds the screen's list of host calls instead of the terminal.
    std::ostringstream sink;
    Timeline timeline(sink, Format::kText);
    timeline.SetEcho(false);
    SimHost host(library, timeline);
    host.SetButtonNames(KnownButtonNames());
    std::optional<ScriptRecorder> recorder;
    if (!o.record.empty()) {
        recorder.emplace(o.rate);
    }
    KeypadCaptions keypad;
    const int status = RunInteractive(host, timeline, UpdateSchedule(o.rate), profile,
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

// The host's start, told once the keypad is known (read when it is to be shown).
KeypadCaptions StartHost(SimHost& host, Timeline& timeline, const std::string& profile,
                         bool readKeypad, Format format) {
    timeline.SetEcho(false);
    std::vector<Event> start;
    timeline.SetListener([&](const Event& e) { start.push_back(e); });
    host.Start(profile);
    KeypadCaptions keypad;
    if (readKeypad) {
        keypad = host.ReadKeypad();
    }
    timeline.SetListener({});
    timeline.SetEcho(true);
    if (readKeypad) {
        PrintKeypad(std::cout, keypad, format);
    }
    timeline.WriteHeader("Timeline, host " + host.DisplayName());
    for (auto& e : start) {
        std::cout << (format == Format::kJson ? Timeline::JsonLine(e) : Timeline::TextLine(e))
                  << '\n';
    }
    return keypad;
}

// A script's session (the demo's without one), then its checks and the files it leaves.
int RunScripted(const Options& o, PluginLibrary& library, const std::string& profile,
                const Script& script, bool demo) {
    const Format format = o.json ? Format::kJson : Format::kText;
    Timeline timeline(std::cout, format);
    SimHost host(library, timeline);
    host.SetButtonNames(KnownButtonNames());
    const std::string session = demo ? "the built-in demo session" : script.file;
    if (format == Format::kText) {
        std::cout << "pendant-sim: " << session << " on " << library.Path() << ", " << o.rate
                  << " Update calls a second\n\n";
    }
    const bool showKeypad = demo || o.keypad || !o.report.empty();
    const KeypadCaptions keypad = StartHost(host, timeline, profile, showKeypad, format);
    const KeypadCaptions* shown = showKeypad ? &keypad : nullptr;

    const SessionResult result = RunSession(host, script, UpdateSchedule(o.rate));
    host.Stop();
    timeline.WriteSummary(host.Now(), host.UpdateCount());
    std::cout.flush();
    int status = 0;
    for (const auto& f : result.failures) {
        std::cerr << f.Text() << '\n';
        status = 1;
    }
    if (!WriteOutputs(o, host, timeline, shown, session)) {
        status = 1;
    }
    if (!o.check.empty()) {
        std::string report;
        const bool same = CompareWithGolden(o.check, RunJson(host, timeline, shown), report);
        std::cerr << report << '\n';
        if (!same) {
            status = 1;
        }
    }
    return status;
}

int Main(int argc, char** argv) {
    Options o;
    o.plugin = ZDL_PENDANT_PLUGIN_PATH;
    std::string error;
    if (!ParseOptions(argc, argv, o, error)) {
        std::cerr << "pendant-sim: " << error << '\n';
        return 2;
    }
    if (o.help || o.version || o.printDemo || o.printProfile) {
        std::cout << (o.help      ? UsageText(ZDL_PENDANT_PLUGIN_PATH)
                      : o.version ? "pendant-sim " + std::string(ZDL_VERSION) + "\n"
                                  : std::string(o.printDemo ? kDemoSession : kDemoProfile));
        return 0;
    }
    if (const int mistake = CheckCommandLine(o); mistake != 0) {
        return mistake;
    }
    const bool demo = o.script.empty() && !o.interactive;
    std::optional<Script> script;
    if (!o.interactive) {
        script = ReadScript(o, demo);
        if (!script) {
            return 2;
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
    return o.interactive ? RunLive(o, *library, profile)
                         : RunScripted(o, *library, profile, *script, demo);
}

}  // namespace
}  // namespace pendant_sim

int main(int argc, char** argv) {
    return pendant_sim::Main(argc, argv);
}
