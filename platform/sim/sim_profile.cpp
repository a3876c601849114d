// The host's profile on the simulated platform: the XML document handed out while the test
// control lets it, and the record of what became of the profile at each store's close, for the
// host simulator and the tests.
#include <memory>
#include <utility>
#include <vector>

#include "platform/pugi_document.h"
#include "platform/sim/sim_control.h"
#include "platform/xml_document.h"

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

std::unique_ptr<XmlDocument> CreateXmlDocument() {
    if (!xmlComponentAvailable) {
        return nullptr;
    }
    return NewPugiDocument();
}

void NoteProfileSave(const ProfileSave& save) {
    if (ProfileSaves().on) {
        ProfileSaves().saves.push_back(save);
    }
}

}  // namespace platform
