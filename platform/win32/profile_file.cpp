// The host's profile on Windows: the XML component is compiled into the DLL, and nobody hears
// what became of the profile.
#include "platform/profile_file.h"

namespace platform {

bool XmlComponentAvailable() {
    return true;
}

void NoteProfileSave(const ProfileSave& /*save*/) {
    // Nobody to tell on Windows: the plug-in keeps no log, and the operator hears of a failed
    // save after the configuration dialog from the shell.
}

}  // namespace platform
