// pendant-sim: a host of our own for the pendant plug-in. It loads the native plug-in library by
// file name, drives it through its exports as the host does, and shows what the host receives.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "platform/sim/sim_control.h"
#include "tools/pendant-sim/catalogue_probe.h"
#include "tools/pendant-sim/demo_data.h"
#include "tools/pendant-sim/host/profile_check.h"
#include "tools/pendant-sim/options.h"
#include "tools/pendant-sim/run.h"
#include "tools/pendant-sim/script/script.h"
#include "tools/pendant-sim/session/reviewed.h"
#include "tools/pendant-sim/session/script_warnings.h"
#include "tools/pendant-sim/temp_dir.h"
#include "tools/pendant-sim/text.h"
#include "tools/pendant-sim/timeline.h"
#include "tools/settings-file/profile_settings.h"
#include "tools/settings-file/settings_text.h"

#ifndef ZDL_PENDANT_PLUGIN_PATH
#define ZDL_PENDANT_PLUGIN_PATH "zdl_pendant.so"
#endif
#ifndef ZDL_PENDANT_PLUGIN_NAME
#define ZDL_PENDANT_PLUGIN_NAME "zdl_pendant.so"
#endif

namespace pendant_sim {
namespace {

namespace fs = std::filesystem;

// The plug-in loaded unless --plugin names another: the one installed beside the simulator (in
// the lib folder of its prefix), or in the build tree the one built with it.
std::string DefaultPlugin() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path installed =
            self.parent_path().parent_path() / "lib" / ZDL_PENDANT_PLUGIN_NAME;
        if (fs::is_regular_file(installed, error)) {
            return installed.string();
        }
    }
    return ZDL_PENDANT_PLUGIN_PATH;
}

// Whether a file can be written, without making it: it is there and may be written, or its
// folder may be written into. Says why not.
bool CanWrite(const std::string& path, std::string& error) {
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    const fs::path folder = fs::path(path).parent_path();
    const std::string where = exists ? path : (folder.empty() ? std::string(".") : folder.string());
    if (exists && S_ISDIR(st.st_mode)) {
        error = "cannot write " + path + ": " + std::strerror(EISDIR);
        return false;
    }
    if (access(where.c_str(), exists ? W_OK : W_OK | X_OK) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The command line's combinations that make no sense, a reviewed timeline that is not there and
// files that cannot be written: told before anything runs. Returns the exit status for a mistake,
// 0 for none.
int CheckCommandLine(const Options& o) {
    const auto refuse = [](const char* text) {
        std::cerr << "pendant-sim: " << text << '\n';
        return 2;
    };
    if (o.interactive && (!o.script.empty() || o.json || !o.check.empty() || !o.update.empty())) {
        return refuse(
            "--interactive runs the live screen; it takes no script, no --json, no "
            "--check and no --update");
    }
    if (!o.record.empty() && !o.interactive) {
        return refuse("--record records the interactive screen: it needs --interactive");
    }
    if (!o.check.empty() && !o.update.empty()) {
        return refuse(
            "--check compares the run with a reviewed timeline, --update writes one: "
            "give one of them");
    }
    if (!o.check.empty()) {
        if (const auto problem = ReviewedFileProblem(o.check)) {
            std::cerr << *problem << '\n';
            return 2;
        }
    }
    std::string error;
    for (const std::string* file : {&o.record, &o.report, &o.jsonFile, &o.update}) {
        if (!file->empty() && !CanWrite(*file, error)) {
            std::cerr << "pendant-sim: " << error << '\n';
            return 2;
        }
    }
    return 0;
}

// The whole script read and checked before anything of the session runs: the demo's without a
// SCRIPT. Mistakes go to standard error; nothing then.
std::optional<Script> ReadScript(const Options& o, bool demo, Warnings& warnings) {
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
            warnings.Tell("pendant-sim: the names of 'config pick' lines are not checked: " +
                          error);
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
        warnings.Tell(w.Text());
    }
    return std::move(parsed.script);
}

// The profile the host names: the user's, or a temporary copy of the built-in one. Under --check
// and --update a temporary copy of either, under the same file name, so that the run leaves the
// profile as it was and every run starts from the same file.
bool PrepareProfile(const Options& o, TempDir& temp, RunSetup& setup) {
    const bool reviewing = !o.check.empty() || !o.update.empty();
    setup.profileName = o.profile.empty() ? kDemoProfileName : BaseName(o.profile);
    setup.profileShown = o.profile.empty() ? "a temporary copy of the built-in profile" : o.profile;
    if (!o.profile.empty() && !reviewing) {
        setup.profile = o.profile;
        return true;
    }
    if (!temp.Ok()) {
        std::cerr << "pendant-sim: cannot make a temporary folder for the profile\n";
        return false;
    }
    if (o.profile.empty()) {
        setup.profile = temp.Write(kDemoProfileName, kDemoProfile);
    } else {
        setup.profileShown = "a temporary copy of " + o.profile + " (which stays as it is)";
        setup.profile = temp.Path() + "/" + setup.profileName;
        std::error_code error;
        // A profile that is not there is not there in the copy either.
        if (fs::exists(o.profile, error) && !fs::copy_file(o.profile, setup.profile, error)) {
            std::cerr << "pendant-sim: cannot copy the profile " << o.profile << ": "
                      << error.message() << '\n';
            return false;
        }
    }
    if (setup.profile.empty()) {
        std::cerr << "pendant-sim: cannot write the temporary profile\n";
        return false;
    }
    return true;
}

// --check-profile: what the plug-in cannot use in a profile, one line each.
int CheckProfile(const std::string& path) {
    const ProfileLook look = LookAtProfile(path);
    for (const ProfileFinding& f : look.findings) {
        std::cout << path << ": " << f.text << '\n';
    }
    if (look.findings.empty()) {
        std::cout << path << ": " << settings_file::NothingFound(look) << '\n';
    }
    return look.findings.empty() ? 0 : 1;
}

// A settings file given with --settings, read through the one reader of the format; its findings
// are told as a script's mistakes are.
std::optional<settings_file::SettingsChange> ReadSettings(const std::string& file) {
    std::string error;
    const std::optional<settings_file::SettingsRead> read =
        settings_file::ReadSettingsFile(file, error);
    if (!read) {
        std::cerr << "pendant-sim: cannot read the settings file " << file << ": " << error << '\n';
        return std::nullopt;
    }
    for (const settings_file::Finding& finding : read->findings) {
        std::cerr << finding.Text() << '\n';
    }
    if (!read->Ok()) {
        return std::nullopt;
    }
    return *read;
}

// The profile the host names starts with the settings, written as zdl-settings apply writes them.
bool StartFromSettings(const settings_file::SettingsChange& settings, const std::string& file,
                       const std::string& profile) {
    const settings_file::ApplyResult applied =
        settings_file::ApplyToProfile(profile, settings, false);
    if (applied.status == settings_file::ApplyResult::Status::kNotWritten) {
        std::cerr << "pendant-sim: the settings of " << file << " could not go into the profile "
                  << profile << ": " << applied.reason << '\n';
        return false;
    }
    return true;
}

int Main(int argc, char** argv) {
    Options o;
    o.plugin = DefaultPlugin();
    std::string error;
    if (!ParseOptions(argc, argv, o, error)) {
        std::cerr << "pendant-sim: " << error << '\n';
        return 2;
    }
    if (o.help || o.version || o.printDemo || o.printProfile) {
        std::cout << (o.help      ? UsageText(DefaultPlugin())
                      : o.version ? "pendant-sim " + std::string(ZDL_VERSION) + "\n"
                                  : std::string(o.printDemo ? kDemoSession : kDemoProfile));
        return 0;
    }
    if (!o.checkProfile.empty()) {
        return CheckProfile(o.checkProfile);
    }
    if (const int mistake = CheckCommandLine(o); mistake != 0) {
        return mistake;
    }
    Warnings warnings;
    RunSetup setup;
    setup.demo = o.script.empty() && !o.interactive && o.replay.empty();
    std::optional<Diagnostics> diagnostics;
    if (!o.replay.empty()) {
        diagnostics = ReadDiagnostics(o.replay, error);
        if (!diagnostics) {
            std::cerr << "pendant-sim: cannot replay " << o.replay << ": " << error << '\n';
            return 2;
        }
    }
    std::optional<Script> script;
    if (!o.interactive && !diagnostics) {
        script = ReadScript(o, setup.demo, warnings);
        if (!script) {
            return 2;
        }
    }

    std::optional<settings_file::SettingsChange> settings;
    if (!o.settings.empty()) {
        settings = ReadSettings(o.settings);
        if (!settings) {
            return 2;
        }
    }

    TempDir temp;
    if (!PrepareProfile(o, temp, setup)) {
        return 1;
    }
    setup.pluginVersion = o.plugin == DefaultPlugin() ? ZDL_VERSION : "";
    auto library = PluginLibrary::Open(o.plugin, error);
    if (!library) {
        std::cerr << "pendant-sim: " << error << '\n';
        return 1;
    }
    sim::Reset();
    if (settings && !StartFromSettings(*settings, o.settings, setup.profile)) {
        return 1;
    }
    if (diagnostics) {
        return StartFromSettings(settings_file::SettingsChange::Whole(diagnostics->settings),
                                 o.replay, setup.profile)
                   ? RunReplay(o, setup, *library, *diagnostics)
                   : 1;
    }
    int status = o.interactive ? RunLive(o, setup, *library, warnings)
                               : RunScripted(o, setup, *library, *script, warnings);
    if (o.strict && warnings.Count() > 0 && status == 0) {
        std::cerr << "pendant-sim: --strict: " << warnings.Count() << " warning"
                  << (warnings.Count() == 1 ? "" : "s") << ", the run fails\n";
        status = 1;
    }
    return status;
}

}  // namespace
}  // namespace pendant_sim

int main(int argc, char** argv) {
    // A file-size limit ends a write with an error the writer tells (the profile's save: "the
    // disk is full"), not the whole session.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader that stops early (pendant-sim S | grep -q TEXT) ends the output with an error
    // instead of ending the process at once, so that the temporary folder is removed on the way
    // out; then the simulator ends as every writer whose reader left does.
    std::signal(SIGPIPE, SIG_IGN);
    const int status = pendant_sim::Main(argc, argv);
    std::cout.flush();
    if (!std::cout) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    return status;
}
