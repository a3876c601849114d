// The host's profile on the simulated platform: the XML component there while the test control
// lets it, and the record of what became of the profile at each store's close, for the host
// simulator and the tests.
#include "platform/profile_file.h"

#include <utility>
#include <vector>

#include "platform/sim/sim_control.h"

namespace {

// Whether the XML component can be created; a test turns it off to play a system without one.
bool xmlComponentAvailable = true;

struct ProfileSaveRecord {
    bool on = false;
    std::vector<platform::ProfileSave> saves;
};
ProfileSaveRecord& ProfileSaves() {
    static ProfileSaveRecord record;
    return record;
}

}  // namespace

namespace sim {

void SetXmlComponentAvailable(bool available) {
    xmlComponentAvailable = available;
}

void RecordProfileSaves(bool on) {
    ProfileSaves().on = on;
    if (!on) {
        ProfileSaves().saves.clear();
    }
}

std::vector<ProfileSave> TakeProfileSaves() {
    std::vector<ProfileSave> saves;
    saves.swap(ProfileSaves().saves);
    return saves;
}

void ResetProfileFiles() {
    RecordProfileSaves(false);
    SetProfileSaveHook({});
}

}  // namespace sim

namespace platform {

bool XmlComponentAvailable() {
    return xmlComponentAvailable;
}

void NoteProfileSave(const ProfileSave& save) {
    if (ProfileSaves().on) {
        ProfileSaves().saves.push_back(save);
    }
}

}  // namespace platform
