// What the platform hears of the host's profile: whether the XML component the profile store reads
// it with can be created, and what became of the profile at each store's close. Each backend
// implements it in profile_file.cpp: the simulated one keeps a record for the host simulator and
// the tests and lets a test play a system without the component (platform/sim/sim_control.h); the
// Windows one carries the component in the DLL and has nobody to tell.
#pragma once

#include <string>

namespace platform {

// Whether the XML component can be created (xml/xml_component.cpp asks before it makes one).
bool XmlComponentAvailable();

// What became of the profile when a profile store closed.
struct ProfileSave {
    enum class Outcome {
        kUnchanged,  // nothing in it changed: not written
        kWritten,    // replaced with the changed document
        kFailed,     // something changed but did not reach the file
    };
    std::string path;
    Outcome outcome = Outcome::kUnchanged;
    std::string reason;  // kFailed: why, in words for the operator
};

// Tells the platform what became of the profile at a store's close. The simulated platform keeps
// a record of each for the host simulator and the tests; the Windows platform has nobody to tell
// (the plug-in keeps no log).
void NoteProfileSave(const ProfileSave& save);

}  // namespace platform
