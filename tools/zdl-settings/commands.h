// zdl-settings: the pendant's settings as a text file, exported from a host profile, checked,
// compared and applied to many profiles. Run is the whole program but for the process: main()
// hands it the arguments and the two output streams, the tests call it in place.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zdl_settings {

// Exit statuses: done (and, for check and diff, nothing found); something found or not done
// (findings, differences, a profile not written); the command could not run (a wrong command
// line, a file that cannot be read, a settings file with findings given to diff or apply).
inline constexpr int kExitOk = 0;
inline constexpr int kExitFound = 1;
inline constexpr int kExitUsage = 2;

// args without the program's name.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The --help text.
extern const std::string kUsage;

}  // namespace zdl_settings
