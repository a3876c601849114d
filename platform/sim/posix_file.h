// The profile file on POSIX, for the native build's XML document: reading a whole file into one
// buffer, and replacing a file in one step by writing a temporary file beside it, flushing it,
// letting the caller check what reached it, and renaming it over the old one, so that the host
// never finds a half-written profile; and the removal of temporary files that a process which
// died during a save left behind. Nothing here knows XML.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::posix {

// A file descriptor that closes itself.
class FileHandle {
  public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and tells whether everything written reached the file system.
    bool Close();

  private:
    int fd_;
};

// Which file a path named, to tell later whether someone replaced or changed it: the change time
// moves with every write, rename onto it, change of mode or owner, even when the writer puts the
// old modification time back.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedSec = 0;
    std::int64_t modifiedNsec = 0;
    std::int64_t changedSec = 0;
    std::int64_t changedNsec = 0;

    static FileIdentity Of(const struct stat& st);
    bool operator==(const FileIdentity&) const = default;
};

// The whole file, read straight into one buffer sized from the file's length (and grown when
// the file grew since).
class FileBytes {
  public:
    bool ReadAll(int fd, std::size_t expected);
    std::string_view view() const { return {data_.get(), size_}; }
    // The bytes followed by a NUL (there is always room for one), for a reader that may
    // overwrite them (a parse in place, which wants the NUL after the last byte).
    char* NulTerminated() {
        data_[size_] = '\0';
        return data_.get();
    }

  private:
    void Reserve(std::size_t capacity);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

enum class ReadOutcome {
    kRead,        // a regular file, read whole
    kMissing,     // nothing at the location (a dangling symbolic link included)
    kUnreadable,  // something is there that could not be read as a file (no access, a folder,
                  // a pipe, a read error)
};

// Reads the regular file at location into bytes, with the identity it had when it was opened.
// A location that names a pipe or a device is not waited on.
ReadOutcome ReadWholeFile(const std::string& location, FileBytes& bytes, FileIdentity& identity);

// Writes to a file through one buffer: the file gets the text in a few large writes. The first
// failed write ends the writing; Finish() tells whether everything reached the file, and error()
// is then the reason (an errno value).
class FileOutput {
  public:
    explicit FileOutput(int fd);
    void Write(std::string_view bytes);
    bool Finish();
    int error() const { return error_; }

  private:
    static constexpr std::size_t kCapacity = 64 * 1024;

    void Flush();

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

struct ReplaceResult {
    enum class Status {
        kReplaced,
        kChangedSinceRead,  // another writer changed, replaced or created the file
        kFailed,
    };
    Status status = Status::kFailed;
    std::string reason;  // for the operator, when not replaced
};

// Replaces the file at location, in one step, with what write writes. A symbolic link is
// followed (also a dangling one, whose target is created) and stays; the new text goes into a
// temporary file beside the target, is flushed, is read back and handed to verify (which may
// overwrite the bytes it is handed), and only when
// verify agrees does it take the target's place, with the target's mode, owner and group (where
// this process may set them). Only a regular, writable file is replaced. When expected is given
// (the identity of the file as it was read) and a file is there that differs from it, another
// writer has changed it and nothing is replaced; the file is looked at again right before the
// rename, and a change since the save began is taken the same way. On success replaced (when
// given) gets the identity of the new file. Before each step the simulated platform's save hook
// (sim::SetProfileSaveHook) may make it fail.
ReplaceResult ReplaceFile(const std::string& location, const FileIdentity* expected,
                          const std::function<bool(FileOutput&)>& write,
                          const std::function<bool(FileBytes& written)>& verify,
                          FileIdentity* replaced);

// Removes the temporary files of saves beside the profile at location whose process is gone.
void RemoveStaleTemporaryFiles(const std::string& location);

}  // namespace platform::posix
