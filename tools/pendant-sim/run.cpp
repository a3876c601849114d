/*
 * Carries out one run of the simulator, from a script, on the live screen or from recorded
 * diagnostics, and turns its outcome into an exit status. Each run builds a Timeline and a SimHost
 * that works with it, looks at the profile before the host starts, plays the session, looks at the
 * profile again and writes the files asked for. The host and the timeline are the shared state:
 * the report and the JSON text are read from them once the session is over. A scripted run may
 * also be compared with a reviewed timeline or written as one.
 */
#include "tools/pendant-sim/run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "tools/pendant-sim/demo_data.h"
#include "tools/pendant-sim/host/profile_check.h"
#include "tools/pendant-sim/interactive.h"
#include "tools/pendant-sim/keypad_view.h"
#include "tools/pendant-sim/names.h"
#include "tools/pendant-sim/report.h"
#include "tools/pendant-sim/session/recorder.h"
#include "tools/pendant-sim/session/reviewed.h"
#include "tools/pendant-sim/session/session.h"
#include "tools/pendant-sim/text.h"
#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

namespace {

// The run's JSON timeline as --json writes it: the keypad, the events, the summary.
std::string RunJson(const SimHost& host, const Timeline& timeline, const KeypadCaptions* keypad) {
    // The --json file and the comparison with a reviewed timeline both take their text from here,
    // so the two agree for the same run. A null keypad leaves that part out, and the summary comes
    // last.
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

// The run's date and time, "2026-12-18 23:30"; SOURCE_DATE_EPOCH, where set, stands for now, so
// that a report can be made again to the byte.
std::string Today() {
    // An empty SOURCE_DATE_EPOCH counts as unset. The moment is shown in local time: 86400 gives
    // "1970-01-02 00:00" in UTC, so equal reports need the same time zone as well as the same
    // variable.
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
        now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    }
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// The settings of a session (at its end, and at its start where they differ), the profile, the
// plug-in and the date.
SettingsRows SessionFacts(const RunSetup& setup, const PluginLibrary& library,
                          const ProfileLook& now, const ProfileLook* start) {
    // A null start gives DescribeSettings nothing to compare with, which is how the facts are made
    // before the session runs.
    SettingsRows rows =
        DescribeSettings(now.settings, start != nullptr ? &start->settings : nullptr);
    rows.emplace_back("profile", setup.profileShown);
    rows.emplace_back(
        "plug-in",
        library.Path() + (setup.pluginVersion.empty() ? "" : ", version " + setup.pluginVersion));
    rows.emplace_back("date", Today());
    return rows;
}

void PrintFacts(std::ostream& out, const std::string& title, const SettingsRows& rows) {
    constexpr std::size_t kLabelWidth = 16;
    out << title << '\n';
    for (const auto& [label, value] : rows) {
        // The minimum keeps the unsigned subtraction from wrapping: a label of 7 characters gets 9
        // blanks, one of 20 gets 16 - 16 = 0 and its value follows directly.
        out << "  " << label << std::string(kLabelWidth - std::min(kLabelWidth, label.size()), ' ')
            << value << '\n';
    }
}

// The text replaces whatever the file held. The argument what goes straight before the path in the
// message, so callers pass it with a trailing blank, or empty for no description.
bool WriteFile(const std::string& path, const std::string& text, const std::string& what) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in the stream's state tested next.
    out.close();
    if (!out) {
        std::cerr << "pendant-sim: cannot write " << what << path << ": " << std::strerror(errno)
                  << '\n';
        return false;
    }
    return true;
}

// The files a session leaves besides its output: the report and the JSON timeline.
bool WriteOutputs(const Options& o, const SimHost& host, const Timeline& timeline,
                  const KeypadCaptions* keypad, const std::string& session, SettingsRows facts) {
    bool ok = true;
    if (!o.report.empty()) {
        // The input holds plain pointers into the timeline, the host and the caller's keypad, so
        // it must not outlive them. A long session's history is there only if the caller had it
        // kept, as RunScripted arranges for a report.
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
        in.settings = std::move(facts);
        std::string error;
        if (!WriteReport(o.report, in, error)) {
            std::cerr << "pendant-sim: " << error << '\n';
            ok = false;
        }
    }
    if (!o.jsonFile.empty()) {
        // The write stands left of && so that a failed report does not skip it.
        ok = WriteFile(o.jsonFile, RunJson(host, timeline, keypad), "") && ok;
    }
    return ok;
}

// What the plug-in cannot use in the profile at its load, and the saves that failed.
void TellFindings(const ProfileLook& look, Warnings& warnings) {
    for (const ProfileFinding& f : look.findings) {
        warnings.Tell("pendant-sim: warning: profile: " + f.text);
    }
}

// Events of other kinds are ignored, so a whole event list can be passed through.
void TellFailedSave(const Event& e, Warnings& warnings) {
    if (e.kind == "profile-not-written") {
        warnings.Tell("pendant-sim: warning: at " + Timeline::Seconds(e.timeMs) +
                      " s the profile was not written: " + TextOf(e, "reason"));
    }
}

void TellFailedSaves(const std::vector<Event>& events, Warnings& warnings) {
    for (const Event& e : events) {
        TellFailedSave(e, warnings);
    }
}

// The host's start, told once the keypad is known (read when it is to be shown).
KeypadCaptions StartHost(SimHost& host, Timeline& timeline, const std::string& profile,
                         bool readKeypad, bool printKeypad, Format format) {
    // With the echo off and a listener collecting, the events of the start are held back while the
    // keypad is read. That lets the keypad be printed above the timeline although it is read after
    // the host has started.
    timeline.SetEcho(false);
    std::vector<Event> start;
    timeline.SetListener([&](const Event& e) { start.push_back(e); });
    host.Start(profile);
    KeypadCaptions keypad;
    if (readKeypad) {
        keypad = host.ReadKeypad();
    }
    // The listener refers to the local vector, so it has to go before this function returns. The
    // held events are then written by hand under the header, in the order they came.
    timeline.SetListener({});
    timeline.SetEcho(true);
    if (printKeypad) {
        PrintKeypad(std::cout, keypad, format);
    }
    timeline.WriteHeader("Timeline, host " + host.DisplayName());
    for (const auto& e : start) {
        timeline.WriteEvent(e);
    }
    return keypad;
}

// What the run is made with, as a reviewed timeline records it: the profile and the settings
// file as the user gave them (the session runs on a copy).
MadeWith RunMadeWith(const Options& o, const RunSetup& setup, bool keypadRead) {
    MadeWith made;
    made.rate = o.rate;
    made.keypad = keypadRead;
    made.pluginVersion = setup.pluginVersion;
    made.profile = setup.profileName;
    // The digest is of the user's own file, not of setup.profile, which the session may have
    // changed by now; without a profile option it is of the built-in text.
    made.profileDigest = o.profile.empty() ? Digest(kDemoProfile) : FileDigest(o.profile);
    if (!o.settings.empty()) {
        made.settings = BaseName(o.settings);
        made.settingsDigest = FileDigest(o.settings);
    }
    return made;
}

// --check and --update: the run against the reviewed timeline, or written as it. Returns the
// exit status it calls for.
int CompareOrUpdate(const Options& o, const RunSetup& setup, const Script& script,
                    const MadeWith& made, const std::string& run) {
    // An update takes precedence: when both options are given, the reviewed timeline is written
    // and no comparison is made. Its first line records what the run was made with.
    if (!o.update.empty()) {
        const std::string reviewed =
            MadeWithLine(made) + "\n" + ReviewedForm(run, setup.profile, setup.profileName);
        if (!WriteFile(o.update, reviewed, "the reviewed timeline ")) {
            return 1;
        }
        std::cerr << "pendant-sim: " << o.update << ": the run's timeline written as the reviewed "
                  << "one; review it (git diff " << o.update << ") before keeping it\n";
        return 0;
    }
    std::string report;
    // Gives the comparison the script text of a line number. Steps of one line carry the same
    // text, so the first match is enough; a line without a step gives an empty string.
    const auto lineText = [&script](int line) {
        for (const Step& step : script.steps) {
            if (step.line == line) {
                return step.text;
            }
        }
        return std::string();
    };
    const Review outcome =
        CompareWithReviewed(o.check, run, made, setup.profile, setup.profileName, lineText, report);
    std::cerr << report << '\n';
    // RunScripted keeps the larger status, so the 2 of a missing reviewed timeline stays 2 even
    // when the session had failures, which count as 1.
    return outcome == Review::kSame ? 0 : outcome == Review::kMissing ? 2 : 1;
}

// The header's lines of a recording: the command that replays it, and the one that checks the
// replay against the live timeline.
std::string ReplayHeader(const Options& o, const RunSetup& setup) {
    std::string command = "pendant-sim --keypad --rate " + std::to_string(o.rate);
    if (!o.profile.empty()) {
        command += " --profile " + ShellQuoted(o.profile);
    }
    // An empty version means the plug-in is not this build's, so the replay has to be told which
    // one to load.
    if (setup.pluginVersion.empty()) {
        command += " --plugin " + ShellQuoted(o.plugin);
    }
    std::string header = "# Replay: " + command + " " + ShellQuoted(o.record) + "\n";
    // The check compares with the JSON file of this live session, so its line is written only when
    // such a file was asked for.
    if (!o.jsonFile.empty()) {
        header +=
            "# Check it against the live timeline (from the profile as it was at the start):\n#  "
            " " +
            command + " --check " + ShellQuoted(o.jsonFile) + " " + ShellQuoted(o.record) + "\n";
    }
    return header;
}

}  // namespace

// Returns 0 when all went well, 1 for a failure in the session or a file not written, or the
// comparison's status if that is larger. Warnings are counted in the caller's object and do not
// change the status returned here.
int RunScripted(const Options& o, const RunSetup& setup, PluginLibrary& library,
                const Script& script, Warnings& warnings) {
    const Format format = o.json ? Format::kJson : Format::kText;
    Timeline timeline(std::cout, format);
    // Quiet wins over the host-only view when both are set.
    timeline.SetShown(o.quiet ? Shown::kNone : o.onlyHost ? Shown::kHost : Shown::kAll);
    SimHost host(library, timeline);
    host.SetButtonNames(KnownButtonNames());
    const std::string session = setup.demo ? "the built-in demo session" : script.file;
    const bool text = format == Format::kText && !o.quiet;
    if (text) {
        std::cout << "pendant-sim: " << session << " on " << library.Path() << ", " << o.rate
                  << " Update calls a second\n\n";
    }
    // Taken before the host starts, because the session may save to the profile; the settings at
    // the end are described against this look.
    const ProfileLook start = LookAtProfile(setup.profile);
    TellFindings(start, warnings);
    // The demo and a report need the keypad even when its option is not given.
    const bool readKeypad = setup.demo || o.keypad || !o.report.empty();
    const bool printKeypad = readKeypad && !o.quiet;
    if (printKeypad && text) {
        PrintFacts(std::cout, "Settings at the start",
                   SessionFacts(setup, library, start, nullptr));
        std::cout << '\n';
    }
    const KeypadCaptions keypad =
        StartHost(host, timeline, setup.profile, readKeypad, printKeypad, format);
    const KeypadCaptions* shown = readKeypad ? &keypad : nullptr;

    // Only a report, a JSON file and a reviewed timeline need the whole timeline; without them
    // a long session runs in bounded memory. The failed saves are told at the end either way.
    const bool keep =
        !o.report.empty() || !o.jsonFile.empty() || !o.check.empty() || !o.update.empty();
    // The histories of codes and motion are read only by the report, so a JSON file or a
    // comparison alone does not need them kept.
    host.SetKeepHistory(!o.report.empty());
    std::vector<Event> failedSaves;
    // The listener set below hears only later events, so failed saves during the start are first
    // gathered from the timeline. The session itself may run without keeping its events, which is
    // why they are copied.
    for (const Event& e : timeline.Events()) {
        if (e.kind == "profile-not-written") {
            failedSaves.push_back(e);
        }
    }
    timeline.SetListener([&failedSaves](const Event& e) {
        if (e.kind == "profile-not-written") {
            failedSaves.push_back(e);
        }
    });
    const SessionResult result = RunSession(host, script, UpdateSchedule(o.rate), keep);
    // Stopping comes before the summary and before the second look at the profile, so that both
    // describe the host after its stop.
    host.Stop();
    timeline.WriteSummary(host.Now(), host.UpdateCount());
    const SettingsRows facts = SessionFacts(setup, library, LookAtProfile(setup.profile), &start);
    // Unlike the facts at the start, these are printed under --quiet too.
    if (format == Format::kText) {
        PrintFacts(std::cout, "\nSettings at the end of the session", facts);
    }
    // Flushed before anything more goes to standard error, so that the two streams come in order
    // on a shared terminal.
    std::cout.flush();
    // The listener refers to failedSaves, which is destroyed before the timeline because it is
    // declared after it.
    timeline.SetListener({});
    TellFailedSaves(failedSaves, warnings);
    int status = 0;
    for (const auto& f : result.failures) {
        std::cerr << f.Text() << '\n';
        status = 1;
    }
    if (!WriteOutputs(o, host, timeline, shown, session, facts)) {
        status = 1;
    }
    if (!o.check.empty() || !o.update.empty()) {
        status =
            std::max(status, CompareOrUpdate(o, setup, script, RunMadeWith(o, setup, readKeypad),
                                             RunJson(host, timeline, shown)));
    }
    return status;
}

// Follows the same course as RunScripted, but PlayDiagnostics drives the host and supplies the
// differences. One difference or one unwritten file is enough for status 1.
int RunReplay(const Options& o, const RunSetup& setup, PluginLibrary& library,
              const Diagnostics& diagnostics) {
    const Format format = o.json ? Format::kJson : Format::kText;
    Timeline timeline(std::cout, format);
    timeline.SetShown(o.quiet ? Shown::kNone : o.onlyHost ? Shown::kHost : Shown::kAll);
    SimHost host(library, timeline);
    host.SetButtonNames(KnownButtonNames());
    const bool text = format == Format::kText && !o.quiet;
    if (text) {
        std::cout << "pendant-sim: the replay of " << diagnostics.file << " (plug-in "
                  << (diagnostics.version.empty() ? "?" : diagnostics.version) << ", "
                  << diagnostics.events.size() << " events) on " << library.Path() << "\n\n";
    }
    const ProfileLook start = LookAtProfile(setup.profile);
    const bool readKeypad = o.keypad || !o.report.empty();
    const KeypadCaptions keypad =
        StartHost(host, timeline, setup.profile, readKeypad, readKeypad && !o.quiet, format);
    const std::vector<ReplayDifference> differences = PlayDiagnostics(host, diagnostics);
    host.Stop();
    timeline.WriteSummary(host.Now(), host.UpdateCount());
    std::cout.flush();
    int status = 0;
    for (const ReplayDifference& d : differences) {
        std::cerr << d.text << '\n';
        status = 1;
    }
    // With 12 recorded events and 2 differences this tells 10 of 12, each difference counting as
    // one outcome.
    std::cerr << "pendant-sim: " << diagnostics.events.size() - differences.size() << " of "
              << diagnostics.events.size() << " recorded outcomes replayed as recorded\n";
    const SettingsRows facts = SessionFacts(setup, library, LookAtProfile(setup.profile), &start);
    if (!WriteOutputs(o, host, timeline, readKeypad ? &keypad : nullptr,
                      "the replay of " + diagnostics.file, facts)) {
        status = 1;
    }
    return status;
}

int RunLive(const Options& o, const RunSetup& setup, PluginLibrary& library, Warnings& warnings) {
    // The timeline feeds the screen's list of host calls instead of the terminal.
    std::ostringstream sink;
    Timeline timeline(sink, Format::kText);
    timeline.SetEcho(false);
    SimHost host(library, timeline);
    host.SetButtonNames(KnownButtonNames());
    std::optional<ScriptRecorder> recorder;
    if (!o.record.empty()) {
        // The recorder exists only when there is a file to record to; otherwise RunInteractive is
        // given a null pointer.
        recorder.emplace(o.rate, ReplayHeader(o, setup));
    }
    const ProfileLook start = LookAtProfile(setup.profile);
    KeypadCaptions keypad;
    const int status = RunInteractive(host, timeline, UpdateSchedule(o.rate), setup.profile,
                                      recorder ? &*recorder : nullptr, keypad);
    // A live screen that ends with a status other than 0 leaves no report, JSON file or recording.
    if (status != 0) {
        return status;
    }
    // Told once the screen is gone.
    TellFindings(start, warnings);
    TellFailedSaves(timeline.Events(), warnings);
    const SettingsRows facts = SessionFacts(setup, library, LookAtProfile(setup.profile), &start);
    bool ok = WriteOutputs(o, host, timeline, &keypad, "the interactive session", facts);
    if (recorder) {
        // The recording ends at the host's last time, and it is written even if the other outputs
        // failed.
        ok = WriteFile(o.record, recorder->Text(host.Now()), "the recording ") && ok;
    }
    return ok ? 0 : 1;
}

}  // namespace pendant_sim
