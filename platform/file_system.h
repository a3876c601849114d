// The few file primitives of each backend under the one profile-file algorithm
// (platform/file_replacement.cpp): open, read, write, flush, look at a file, move one into
// place, remove one, and the points at which a test program may make a save fail.
// platform/sim/file_system.cpp implements them on POSIX, platform/win32/file_system.cpp on the
// wide-character Windows API; nothing but the algorithm calls them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_replacement.h"

namespace platform::files::os {

// A path as the backend's system calls take it: the platform's narrow text on POSIX, an
// extended-length wide path on Windows.
#if defined(_WIN32)
using PathChar = wchar_t;
#else
using PathChar = char;
#endif
using Path = std::basic_string<PathChar>;

// Closes a descriptor or handle that Open... or CreateNew gave; false when what was written did
// not reach the file system (error says why).
bool CloseFile(std::intptr_t handle, std::uint32_t& error);

// An open file: a descriptor or a handle, closed at the end of its life.
class File {
  public:
    static constexpr std::intptr_t kNone = -1;
    File() = default;
    explicit File(std::intptr_t handle) : handle_(handle) {}
    ~File() {
        std::uint32_t ignored = 0;
        Close(ignored);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool valid() const { return handle_ != kNone; }
    std::intptr_t get() const { return handle_; }
    void Reset(std::intptr_t handle) {
        std::uint32_t ignored = 0;
        Close(ignored);
        handle_ = handle;
    }
    // Closes now: false when what was written did not reach the file system.
    bool Close(std::uint32_t& error) {
        const std::intptr_t handle = std::exchange(handle_, kNone);
        return handle == kNone || CloseFile(handle, error);
    }

  private:
    std::intptr_t handle_ = kNone;
};

// The file a location stands for, as the save replaces it: a symbolic link is followed (a
// dangling one too), so that the link stays and its target is replaced or created.
struct Target {
    Path path;
    Path folder;
    // The file's own name (no folder), in UTF-8 on Windows and the system's bytes on POSIX: the
    // names of the save's files beside it carry it (save_file_names.h).
    std::string name;
};

enum class Kind { kMissing, kRegular, kFolder, kOther };

// What is at a path now.
struct Look {
    Kind kind = Kind::kMissing;
    FileIdentity identity;  // exists is false when nothing is there
    // kOk, or kReadOnly / kReadOnlyDisk when a regular file there may not be replaced.
    FileStatus writable = FileStatus::kOk;
    // What a replaced file keeps, in the backend's own terms (POSIX: mode, owner and group;
    // Windows: the attributes).
    std::uint32_t permissions = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
};

// A system error number (errno, or the Windows last error) as a result: which failure it is,
// while reading a profile or while writing and replacing one.
FileResult Failed(std::uint32_t error, bool reading);

// The system's own words for an error number that Failed() knows no status for.
std::string SystemErrorText(std::uint32_t error);

// The location as the save replaces it (see Target).
FileResult Resolve(const std::string& location, Target& target);

// Opens the location for reading the whole file, sharing it with every other program, and looks
// at it through the open file: kMissing when nothing is there, kLocationIsFolder, kNotRegularFile
// for a device or pipe (not waited on).
FileResult OpenToRead(const std::string& location, File& file, Look& look);

// What is at path now, without opening it for any access.
FileResult LookAt(const Path& path, Look& look);

// The byte, far beyond any profile's end, that a save locks in its new file (CreateNew) and a
// clean-up must be able to lock before it takes a leftover (TakeLeftover): byte-range locks are
// the ones every process meets, the native build's open file description locks, wine's locks
// (which wine puts on the file's byte range), and a network file system's other clients.
inline constexpr std::uint32_t kHeldByte = 0x7FFFFFF0;

// Creates a new, empty file at path for writing and reading back, held for as long as it is
// open so that no clean-up takes it (TakeLeftover), in any process, namespace or computer that
// sees the file: on POSIX by a lock on a byte beyond its end, which wine's locks meet too; on
// Windows by sharing no deletion and the same lock. kExists when a file is there already.
FileResult CreateNew(const Path& path, File& file);

// Keeps the new file held after file is closed, until hold ends (POSIX: through the rename that
// puts it in the profile's place; Windows keeps nothing, as ReplaceFileW must open the file
// itself).
void KeepHeld(const File& file, File& hold);

// Takes the file at path, if it is a leftover of a save that no process still holds: a regular
// file with no other link to it, not a symbolic link, junction or any other reparse point, that
// no save holds (see CreateNew), still under that name once taken. False when nothing is there or
// it is anything else; then it is left alone.
bool TakeLeftover(const Path& path, File& taken);

// Removes the leftover that TakeLeftover took at path (a read-only one too).
bool RemoveTaken(File& taken, const Path& path);

// Puts the old profile that a killed replacement left under the backup name (taken by
// TakeLeftover) back in target's place, only while no file is there.
bool PutBack(File& taken, const Path& backup, const Target& target);

// Gives the new file at path what the replaced file keeps (old), as far as the process may.
void KeepFrom(File& file, const Path& path, const Look& old);

// Reads from where the file stands into buffer: how many bytes, 0 at the end, or -1 (error
// says why).
std::ptrdiff_t Read(File& file, char* buffer, std::size_t room, std::uint32_t& error);
FileResult Write(File& file, std::string_view bytes);
// Everything written onto the disk.
FileResult Flush(File& file);
// Back to the file's first byte.
FileResult Rewind(File& file);

// Moves the new file at temp into target's place: over the file there when existed (on Windows
// the old one waits under backup until the new one is in place), otherwise only while no file is
// there (kChangedSinceRead when another writer created one).
FileResult MoveIntoPlace(const Path& temp, const Target& target, bool existed, const Path& backup);

// Removes the file at path; false when it could not be.
bool Remove(const Path& path);

// The path of a file named name (in Target::name's terms) in folder.
Path Beside(const Path& folder, std::string_view name);

// The steps of a save at which a test program may make it fail (the simulated platform's hook,
// and the Windows file layer's of platform/win32/save_faults.h): the new text written, the file
// flushed, the file read back and compared, and the file moved over the profile (called before
// the last look at the profile, so that a test may change it there).
enum class SaveStep { kWrite, kFlush, kVerify, kRename };

// 0, or the system error number with which the step fails (always 0 unless a test set a hook).
std::uint32_t FaultAt(SaveStep step);

}  // namespace platform::files::os
