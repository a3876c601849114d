// The host's profile as a file, in both builds: the whole file read into one buffer, and the file
// replaced in one step by a new one written beside it, flushed, read back and checked, and only
// then moved into its place, so that the host never finds a half-written profile; and the removal
// of what a save of ours left behind when its process died. Nothing here knows XML.
//
// The algorithm is written once (platform/file_replacement.cpp) over a few small primitives of
// each backend (platform/file_system.h): platform/sim/file_system.cpp on POSIX, and
// platform/win32/file_system.cpp on the wide-character Windows API, where the host's ANSI path is
// turned into an extended-length path (\\?\...), so that long paths work and no character of the
// path means anything but itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace platform::files {

// What became of a file operation: done, or why not. Describe() puts it into the operator's
// words, the same in both builds.
enum class FileStatus {
    kOk,
    kChangedSinceRead,  // another writer changed, replaced or created the file meanwhile
    kMissing,           // nothing at the location (a read: no profile yet)
    kExists,            // a file is already there (a new file's name taken)
    kNoLocation,
    kUnnamable,    // the path cannot be handed to the system (Windows: not ANSI text)
    kInvalidName,  // a name no file of the system may have
    kDeviceName,   // a name the system keeps for a device (CON, NUL, COM1, LPT1.xml, ...)
    kNotOnDisk,    // a location that names no file on a disk (\\.\ forms, a bad network path)
    kPathTooLong,  // the path is too long for the system
    kLinkLoop,     // a loop of symbolic links
    kNoFolder,     // the profile's folder does not exist
    kLocationIsFolder,
    kNotRegularFile,
    kReadOnly,           // the read-only mark the user set
    kReadOnlyDisk,       // a read-only disk or mount
    kFolderNotWritable,  // POSIX: no right to create or rename in the folder
    kNoWriteAccess,      // Windows: no right to the profile or its folder
    kMayNotBeRead,
    kHeldOpen,  // another program holds the profile open and shares it with nobody
    kDiskFull,
    kDiskError,
    kReadBackDiffers,
    kNoRoomForNewFile,    // no free name beside the profile for the new file
    kReplacementRefused,  // the new file could not take the profile's place; the old one stays
    kOldKeptAsBackup,     // the old profile could not be put back under its name: it waits under
                          // the backup name, which the words give
    kOutOfMemory,
    kSystemReadError,   // another failure of the system while reading; systemCode says which
    kSystemWriteError,  // the same while writing or replacing
};

struct FileResult {
    FileStatus status = FileStatus::kOk;
    // The system's own number for kSystemReadError and kSystemWriteError (errno, or the Windows
    // last error), shown beside the words.
    std::uint32_t systemCode = 0;
    // For kOldKeptAsBackup: the backup's name.
    std::string name;

    explicit operator bool() const { return status == FileStatus::kOk; }
    static FileResult Ok() { return {}; }
};

inline FileResult Failure(FileStatus status, std::uint32_t code = 0) {
    return {status, code, {}};
}

// The words an operator is shown for result ("the profile is read-only"); for kOk, empty.
std::string Describe(const FileResult& result);

// Which file a path named, to tell later whether another writer replaced or changed it: the
// volume (device), the file's index (inode), its size and its last-write time; on POSIX also its
// change time, which moves with every write, rename onto it and change of mode or owner, even when
// the writer puts the old modification time back. Times are in the platform's own units.
struct FileIdentity {
    bool exists = false;
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;

    bool operator==(const FileIdentity&) const = default;
};

// A whole file in one buffer, sized from the file's length (and grown when the file grew since).
class FileBytes {
  public:
    std::string_view view() const { return {data_.get(), size_}; }

    // Replaces the bytes with everything read(buffer, room) gives until it gives 0 bytes; read
    // returns how many bytes it put into buffer, or -1 when reading failed (then false). Room is
    // made for expected bytes and one more, so that the end of a file of that size is seen without
    // a regrowth.
    template <class Read>
    bool ReadAll(std::size_t expected, Read read) {
        size_ = 0;
        Room(expected + 1);
        for (;;) {
            Room(1);
            const std::ptrdiff_t n = read(data_.get() + size_, capacity_ - size_);
            if (n <= 0) {
                return n == 0;
            }
            size_ += static_cast<std::size_t>(n);
        }
    }

  private:
    void Room(std::size_t more) {
        if (capacity_ - size_ >= more) {
            return;
        }
        const std::size_t capacity = std::max(size_ + more, capacity_ * 2);
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0) {
            std::memcpy(grown.get(), data_.get(), size_);
        }
        data_ = std::move(grown);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

enum class ReadOutcome {
    kRead,        // a regular file, read whole
    kMissing,     // nothing at the location (POSIX: a dangling symbolic link included)
    kUnreadable,  // something is there, or may be, that could not be read as a file: no access,
                  // held open by another program that shares nothing, a folder, a device, a read
                  // error, a name the system cannot be asked for (reason says which)
};

// Reads the file at location into bytes, with the identity it had when it was opened. A location
// that names a pipe or a device is not waited on. reason: why, for kUnreadable, in words for the
// operator ("another program holds the profile open").
ReadOutcome ReadWholeFile(const std::string& location, FileBytes& bytes, FileIdentity& identity,
                          std::string& reason);

// Replaces the file at location, in one step, with bytes. The bytes go into a new file beside it
// (named by save_file_names.h, and held so that no clean-up takes it), which is flushed and read
// back; what was read must be exactly the
// bytes written, which are then handed to verify (which may overwrite them: a parse in place).
// Only when verify agrees does the new file take the old one's place, keeping what the platform
// lets a replaced file keep (POSIX: its mode, owner and group; Windows: its attributes, access
// rights and streams). A symbolic link is followed and stays (POSIX: a dangling one too; Windows
// leaves a link to nothing alone). Only a
// regular, writable file is replaced: a read-only profile stays as the user set it. When expected
// is given (the identity of the file as it was read) and a file is there that differs from it,
// another writer has changed it and nothing is replaced (kChangedSinceRead); the file is looked at
// again right before it is replaced, and a change since the save began is taken the same way. A
// file that was missing when the save began is created only while it is still missing. Any
// failure leaves the old file whole and removes the new one. On success replaced (when given) gets
// the new file's identity.
FileResult ReplaceInOneStep(const std::string& location, const FileIdentity* expected,
                            std::string& bytes,
                            const std::function<bool(char* text, std::size_t size)>& verify,
                            FileIdentity* replaced);

// Whether what read(buffer, room) gives, piece by piece until it gives 0 bytes, is exactly
// expected; read returns how many bytes it put into buffer, or -1 when reading failed. For the
// read-back of a new file.
template <class Read>
bool ReadsBackAs(std::string_view expected, Read read) {
    constexpr std::size_t kPiece = 64 * 1024;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    for (;;) {
        const std::ptrdiff_t n = read(buffer.get(), kPiece);
        if (n <= 0) {
            return n == 0 && expected.empty();
        }
        const auto got = static_cast<std::size_t>(n);
        if (got > expected.size() || std::memcmp(buffer.get(), expected.data(), got) != 0) {
            return false;
        }
        expected.remove_prefix(got);
    }
}

// Removes what saves of the profile at location left beside it when their process ended before
// it could (a crash, a kill): its own files of save_file_names.h, looked for by name, that no
// live save holds (os::CreateNew), read-only ones too, and never anything but a regular file of
// ours. A backup whose profile is missing is put back in the profile's place (the old profile of
// a replacement killed half-way), and while the profile is missing its new files stay (one may
// hold the only text of it). Other profiles' files are never touched.
void RemoveStaleSaveFiles(const std::string& location);

}  // namespace platform::files
