// The simulator's runs: a script's session (the demo's without one) and the live screen, each
// with what it tells on standard error and the files it leaves.
#pragma once

#include <iostream>
#include <string>

#include "tools/pendant-sim/host/sim_host.h"
#include "tools/pendant-sim/options.h"
#include "tools/pendant-sim/replay.h"
#include "tools/pendant-sim/script/script.h"

namespace pendant_sim {

// The warnings of a run, told on standard error as they come; with --strict they fail it.
class Warnings {
  public:
    void Tell(const std::string& text) {
        std::cerr << text << '\n';
        ++count_;
    }
    int Count() const { return count_; }

  private:
    int count_ = 0;
};

// What a run works on besides the options.
struct RunSetup {
    // The profile the host names: the user's, or a temporary copy (of the built-in profile, or
    // of the user's under --check and --update).
    std::string profile;
    // The file name of that profile as the user named it, and what the summary calls it.
    std::string profileName;
    std::string profileShown;
    std::string pluginVersion;  // "" when the plug-in is not this build's
    bool demo = false;
};

int RunScripted(const Options& o, const RunSetup& setup, PluginLibrary& library,
                const Script& script, Warnings& warnings);
int RunLive(const Options& o, const RunSetup& setup, PluginLibrary& library, Warnings& warnings);
// A diagnostics file's replay (the profile holds its settings already): the timeline, each
// outcome that differs from the recorded one, exit status 1 on one.
int RunReplay(const Options& o, const RunSetup& setup, PluginLibrary& library,
              const Diagnostics& diagnostics);

}  // namespace pendant_sim
