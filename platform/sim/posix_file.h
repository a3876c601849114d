// The profile file on POSIX, for the native build's XML document: reading a whole file into one
// buffer, and replacing a file in one step by writing a temporary file beside it and renaming it
// over the old one, so that the host never finds a half-written profile. Nothing here knows XML.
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

// Which file a path named, to tell later whether someone replaced or changed it.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedSec = 0;
    std::int64_t modifiedNsec = 0;

    static FileIdentity Of(const struct stat& st);
    bool operator==(const FileIdentity&) const = default;
};

// The whole file, read straight into one buffer sized from the file's length (and grown when
// the file grew since).
class FileBytes {
  public:
    bool ReadAll(int fd, std::size_t expected);
    std::string_view view() const { return {data_.get(), size_}; }

  private:
    void Reserve(std::size_t capacity);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

enum class ReadOutcome {
    kRead,        // a regular file, read whole
    kMissing,     // nothing at the location
    kUnreadable,  // something is there that could not be read as a file (no access, a folder,
                  // a pipe, a read error)
};

// Reads the regular file at location into bytes, with the identity it had when it was opened.
// A location that names a pipe or a device is not waited on.
ReadOutcome ReadWholeFile(const std::string& location, FileBytes& bytes, FileIdentity& identity);

// Writes to a file through one buffer: the file gets the text in a few large writes. The first
// failed write ends the writing; Finish() tells whether everything reached the file.
class FileOutput {
  public:
    explicit FileOutput(int fd);
    void Write(std::string_view bytes);
    bool Finish();

  private:
    static constexpr std::size_t kCapacity = 64 * 1024;

    void Flush();

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

// Replaces the file at location with what writeContent writes, in one step: the new text goes
// into a temporary file beside the file (beside the target of a symbolic link, which stays), is
// flushed, and is renamed over it. Only a regular, writable file is replaced, with its mode
// kept. When expected is given (the identity of the file as it was read) and a file is at the
// location that differs from it, another writer has changed it: nothing is replaced. On success
// replaced (when given) gets the identity of the new file. False when nothing was replaced.
bool ReplaceFile(const std::string& location, const FileIdentity* expected,
                 const std::function<bool(FileOutput&)>& writeContent, FileIdentity* replaced);

}  // namespace platform::posix
