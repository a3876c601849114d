// The simulator's command line: every option in one table, from which both the reading of the
// command line and the usage text come.
#pragma once

#include <string>

namespace pendant_sim {

struct Options {
    std::string script;
    std::string profile;
    std::string settings;
    std::string plugin;
    int rate = 10;
    bool json = false;
    bool keypad = false;
    bool interactive = false;
    bool printDemo = false;
    bool printProfile = false;
    bool help = false;
    bool version = false;
    bool strict = false;
    bool quiet = false;
    bool onlyHost = false;
    std::string check;
    std::string update;
    std::string checkProfile;
    std::string report;
    std::string record;
    std::string jsonFile;
    std::string replay;
};

// Reads the command line over the defaults in `o`; on a mistake says what was expected.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error);

// The --help text: what the program does, the options, the interactive keys and the script
// syntax. `plugin` is the library loaded by default.
std::string UsageText(const std::string& plugin);

}  // namespace pendant_sim
