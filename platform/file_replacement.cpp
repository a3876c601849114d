// The profile file's read, replacement and words, written once over each backend's primitives
// (platform/file_system.h), so that the simulated backend's faults run the code the DLL runs.
#include "platform/file_replacement.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_system.h"
#include "platform/save_file_names.h"

namespace platform::files {

std::string Describe(const FileResult& result) {
    switch (result.status) {
        case FileStatus::kOk:
            return {};
        case FileStatus::kChangedSinceRead:
            return "another program changed the profile while the plug-in had it open";
        case FileStatus::kMissing:
            return "there is no profile at that location";
        case FileStatus::kExists:
            return "a file is in the way of the new profile";
        case FileStatus::kNoLocation:
            return "no profile location is known";
        case FileStatus::kUnnamable:
            return "the profile's path holds characters that this system's ANSI code page "
                   "cannot carry";
        case FileStatus::kInvalidName:
            return "the profile's name is not a valid file name";
        case FileStatus::kDeviceName:
            return "the profile's name is one this system keeps for a device (CON, NUL, AUX, "
                   "PRN, COM1 to COM9, LPT1 to LPT9, also with an extension): choose another name";
        case FileStatus::kNotOnDisk:
            return "the profile's location names no file on a disk: give a path such as "
                   "C:\\folder\\profile.xml or \\\\server\\share\\profile.xml";
        case FileStatus::kPathTooLong:
            return "the profile's path is too long for the system";
        case FileStatus::kLinkLoop:
            return "the profile's location is a loop of symbolic links";
        case FileStatus::kNoFolder:
            return "the profile's folder does not exist";
        case FileStatus::kLocationIsFolder:
            return "the profile's location is a folder, not a file";
        case FileStatus::kNotRegularFile:
            return "the profile's location is not a regular file";
        case FileStatus::kReadOnly:
            return "the profile is read-only";
        case FileStatus::kReadOnlyDisk:
            return "the profile lies on a read-only disk";
        case FileStatus::kFolderNotWritable:
            return "the profile's folder may not be written";
        case FileStatus::kNoWriteAccess:
            return "the profile or its folder may not be written";
        case FileStatus::kMayNotBeRead:
            return "the profile may not be read";
        case FileStatus::kHeldOpen:
            return "another program holds the profile open";
        case FileStatus::kDiskFull:
            return "the disk is full";
        case FileStatus::kDiskError:
            return "the disk reported an error";
        case FileStatus::kReadBackDiffers:
            return "the new file did not read back as the profile that was written";
        case FileStatus::kNoRoomForNewFile:
            return "no name is free beside the profile for the new file";
        case FileStatus::kReplacementRefused:
            return "the system refused to put the new file in the profile's place; the profile "
                   "is unchanged";
        case FileStatus::kOldKeptAsBackup:
            return "the new file could not take the profile's place, and the old profile could "
                   "not be put back: it is kept as '" +
                   result.name + "' beside it; rename that file to the profile's name";
        case FileStatus::kOutOfMemory:
            return "there was not enough memory";
        case FileStatus::kSystemReadError:
            return "the profile could not be read (" + os::SystemErrorText(result.systemCode) + ")";
        case FileStatus::kSystemWriteError:
            return "the file could not be written (" + os::SystemErrorText(result.systemCode) + ")";
    }
    return "the file could not be written";
}

ReadOutcome ReadWholeFile(const std::string& location, FileBytes& bytes, FileIdentity& identity,
                          std::string& reason) {
    identity = FileIdentity{};
    reason.clear();
    if (location.empty()) {
        return ReadOutcome::kMissing;
    }
    os::File file;
    os::Look look;
    FileResult opened = os::OpenToRead(location, file, look);
    if (opened.status == FileStatus::kMissing) {
        return ReadOutcome::kMissing;
    }
    if (opened && look.identity.size > std::numeric_limits<std::size_t>::max() / 2) {
        opened = Failure(FileStatus::kOutOfMemory);
    }
    std::uint32_t error = 0;
    if (opened && !bytes.ReadAll(static_cast<std::size_t>(look.identity.size),
                                 [&](char* buffer, std::size_t room) {
                                     return os::Read(file, buffer, room, error);
                                 })) {
        opened = os::Failed(error, true);
    }
    if (!opened) {
        reason = Describe(opened);
        return ReadOutcome::kUnreadable;
    }
    identity = look.identity;
    return ReadOutcome::kRead;
}

namespace {

// The new file beside the profile, removed unless it was moved into place.
class NewFile {
  public:
    ~NewFile() {
        file.Reset(os::File::kNone);
        if (!path.empty()) {
            os::Remove(path);
        }
    }
    os::File file;
    // Holds the new file from its close until it is in place (or removed).
    os::File hold;
    os::Path path;
    // The old profile's name while the new file moves in (Windows).
    os::Path backup;
};

os::Path SaveFile(const os::Target& target, int slot, std::string_view suffix) {
    return os::Beside(target.folder, save_files::Name(target.name, slot, suffix));
}

// Whether anything is at path (or it cannot be told).
bool Present(const os::Path& path) {
    os::Look there;
    return !os::LookAt(path, there) || there.kind != os::Kind::kMissing;
}

// Creates the new file beside the profile in a slot that no other save has (whose backup name
// is free too).
FileResult CreateBeside(const os::Target& target, NewFile& created) {
    for (int slot = 0; slot < save_files::kSlots; ++slot) {
        os::Path path = SaveFile(target, slot, save_files::kTempSuffix);
        os::Path backup = SaveFile(target, slot, save_files::kBackupSuffix);
        os::Look there;
        if (os::LookAt(backup, there) && there.kind != os::Kind::kMissing) {
            continue;
        }
        const FileResult made = os::CreateNew(path, created.file);
        if (made) {
            created.path = std::move(path);
            created.backup = std::move(backup);
            return made;
        }
        if (made.status != FileStatus::kExists) {
            return made;
        }
    }
    return Failure(FileStatus::kNoRoomForNewFile);
}

// Whether the new file's whole content, as it is now on the disk, is bytes.
FileResult ReadBack(os::File& file, std::string_view bytes, bool& same) {
    FileResult result = os::Rewind(file);
    if (!result) {
        return result;
    }
    std::uint32_t error = 0;
    same = ReadsBackAs(
        bytes, [&](char* buffer, std::size_t room) { return os::Read(file, buffer, room, error); });
    return !same && error != 0 ? os::Failed(error, false) : FileResult::Ok();
}

}  // namespace

FileResult ReplaceInOneStep(const std::string& location, const FileIdentity* expected,
                            std::string& bytes,
                            const std::function<bool(char* text, std::size_t size)>& verify,
                            FileIdentity* replaced) {
    if (location.empty()) {
        return Failure(FileStatus::kNoLocation);
    }
    os::Target target;
    FileResult result = os::Resolve(location, target);
    if (!result) {
        return result;
    }
    os::Look current;
    if (!(result = os::LookAt(target.path, current))) {
        return result;
    }
    // Only a regular file is replaced, and a read-only profile stays as the user set it.
    switch (current.kind) {
        case os::Kind::kMissing:
            break;
        case os::Kind::kFolder:
            return Failure(FileStatus::kLocationIsFolder);
        case os::Kind::kOther:
            return Failure(FileStatus::kNotRegularFile);
        case os::Kind::kRegular:
            if (current.writable != FileStatus::kOk) {
                return Failure(current.writable);
            }
            break;
    }
    // A file that another writer changed or created since it was read is theirs now. One that
    // was deleted is written afresh.
    if (expected != nullptr && current.identity.exists && current.identity != *expected) {
        return Failure(FileStatus::kChangedSinceRead);
    }

    NewFile created;
    if (!(result = CreateBeside(target, created))) {
        return result;
    }
    if (current.identity.exists) {
        os::KeepFrom(created.file, created.path, current);
    }
    std::uint32_t fault = os::FaultAt(os::SaveStep::kWrite);
    if (fault != 0) {
        return os::Failed(fault, false);
    }
    if (!(result = os::Write(created.file, bytes))) {
        return result;
    }
    if ((fault = os::FaultAt(os::SaveStep::kFlush)) != 0) {
        return os::Failed(fault, false);
    }
    if (!(result = os::Flush(created.file))) {
        return result;
    }
    bool same = false;
    if (!(result = ReadBack(created.file, bytes, same))) {
        return result;
    }
    if (os::FaultAt(os::SaveStep::kVerify) != 0 || !same || !verify(bytes.data(), bytes.size())) {
        return Failure(FileStatus::kReadBackDiffers);
    }
    os::KeepHeld(created.file, created.hold);
    std::uint32_t error = 0;
    if (!created.file.Close(error)) {
        return os::Failed(error, false);
    }

    // The last look at the profile, right before it is replaced.
    fault = os::FaultAt(os::SaveStep::kRename);
    os::Look now;
    if (!(result = os::LookAt(target.path, now))) {
        return result;
    }
    if (now.identity != current.identity) {
        return Failure(FileStatus::kChangedSinceRead);
    }
    if (fault != 0) {
        return os::Failed(fault, false);
    }
    if (!(result =
              os::MoveIntoPlace(created.path, target, current.identity.exists, created.backup))) {
        // The old profile the operator is told of waits under the backup name: the new file stays
        // beside it, the sign that this replacement did not finish (RemoveStaleSaveFiles).
        if (result.status == FileStatus::kOldKeptAsBackup) {
            created.path.clear();
        }
        return result;
    }
    created.path.clear();
    os::Look saved;
    if (replaced != nullptr && os::LookAt(target.path, saved)) {
        *replaced = saved.identity;
    }
    return FileResult::Ok();
}

void RemoveStaleSaveFiles(const std::string& location) {
    os::Target target;
    os::Look profile;
    if (location.empty() || !os::Resolve(location, target) || !os::LookAt(target.path, profile)) {
        return;
    }
    bool missing = profile.kind == os::Kind::kMissing;
    // The slots whose backup stays, and with it the new file of its slot.
    std::array<bool, save_files::kSlots> kept{};
    for (int slot = 0; slot < save_files::kSlots; ++slot) {
        const os::Path backup = SaveFile(target, slot, save_files::kBackupSuffix);
        os::File taken;
        if (os::TakeLeftover(backup, taken)) {
            // A profile missing beside its backup went missing inside a killed replacement: its
            // old text goes back in its place. With the profile there, the backup is an old copy
            // once its replacement finished (its new file became the profile). A backup whose new
            // file is still beside it is of a replacement that did not finish while another
            // program put a profile in its place, and one beside a folder or anything else that
            // is no profile file may be the only copy of the profile: such a backup stays until
            // the operator deals with it.
            if (missing) {
                if (os::PutBack(taken, backup, target)) {
                    missing = false;
                }
            } else if (profile.kind == os::Kind::kRegular &&
                       !Present(SaveFile(target, slot, save_files::kTempSuffix))) {
                os::RemoveTaken(taken, backup);
            } else {
                kept[slot] = true;
            }
        }
    }
    // While the profile is missing, a new file of a killed save may hold the only text of it.
    for (int slot = 0; slot < save_files::kSlots && !missing; ++slot) {
        const os::Path temp = SaveFile(target, slot, save_files::kTempSuffix);
        os::File taken;
        if (!kept[slot] && os::TakeLeftover(temp, taken)) {
            os::RemoveTaken(taken, temp);
        }
    }
}

}  // namespace platform::files
