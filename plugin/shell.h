// The plug-in shell's own steps behind the exports that touch the host's profile: naming the
// profile (load the settings, report the display name), the configuration flow and the stop.
#pragma once

#include <string>

namespace plugin {

// The fixed banner that follows the library's base name in the display name.
inline constexpr const char* kBanner = " - Zandrel VRK-420 pendant";

// Records the profile location, loads the settings from it into the controller, and returns the
// display name; the text stays valid until the next call.
const char* NameProfile(std::string profilePath);

// Runs the configuration dialog on the profile; on OK the edited settings are applied and stored,
// and a save that fails is told to the operator.
void RunConfig();

// Destroys the controller; the profile is not opened.
void Stop();

// A library file's base name: the file name without folder and extension.
std::string LibraryBaseName(const std::string& libraryPath);

}  // namespace plugin
