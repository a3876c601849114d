// The profile file on POSIX: the whole-file read and the replacement through a temporary file
// renamed over the old one.
#include "platform/sim/posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform::posix {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A temporary file that is removed unless it was moved into place.
class TempFile {
  public:
    TempFile() = default;
    ~TempFile() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    void Set(std::string path) { path_ = std::move(path); }
    const std::string& path() const { return path_; }
    void Release() { path_.clear(); }

  private:
    std::string path_;
};

// The file a location stands for: a symbolic link is followed, so that the profile it points to
// is replaced and the link stays.
std::string ResolvedTarget(const std::string& location) {
    struct stat st {};
    if (::lstat(location.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(location.c_str(), nullptr);
        if (real != nullptr) {
            std::string resolved(real);
            std::free(real);
            return resolved;
        }
    }
    return location;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Creates a new, empty file beside target, for writing; the process id and an attempt number
// make its name unique among the files a crashed save may have left.
int CreateTempBeside(const std::string& target, TempFile& temp) {
    const std::string stem = DirectoryOf(target) + "/.zdl-profile-" + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = stem + "-" + std::to_string(attempt) + ".tmp";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temp.Set(std::move(path));
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

void SyncDirectory(const std::string& directory) {
    FileHandle dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        ::fsync(dir.get());
    }
}

}  // namespace

FileHandle::~FileHandle() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool FileHandle::Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
}

FileIdentity FileIdentity::Of(const struct stat& st) {
    FileIdentity id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modifiedSec = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    id.modifiedNsec = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return id;
}

bool FileBytes::ReadAll(int fd, std::size_t expected) {
    Reserve(expected + 1);  // one byte more: the end of the file is seen without a regrowth
    for (;;) {
        if (size_ == capacity_) {
            Reserve(capacity_ * 2);
        }
        const ssize_t n = ::read(fd, data_.get() + size_, capacity_ - size_);
        if (n == 0) {
            return true;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        size_ += static_cast<std::size_t>(n);
    }
}

void FileBytes::Reserve(std::size_t capacity) {
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) {
        std::memcpy(grown.get(), data_.get(), size_);
    }
    data_ = std::move(grown);
    capacity_ = capacity;
}

ReadOutcome ReadWholeFile(const std::string& location, FileBytes& bytes, FileIdentity& identity) {
    identity = FileIdentity{};
    if (location.empty()) {
        return ReadOutcome::kMissing;
    }
    FileHandle file(::open(location.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        return errno == ENOENT || errno == ENOTDIR ? ReadOutcome::kMissing
                                                   : ReadOutcome::kUnreadable;
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return ReadOutcome::kUnreadable;
    }
    identity = FileIdentity::Of(st);
    if (!bytes.ReadAll(file.get(), static_cast<std::size_t>(st.st_size))) {
        return ReadOutcome::kUnreadable;
    }
    return ReadOutcome::kRead;
}

FileOutput::FileOutput(int fd)
    : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(kCapacity)) {}

void FileOutput::Write(std::string_view bytes) {
    if (bytes.size() > kCapacity - used_) {
        Flush();
        if (bytes.size() >= kCapacity) {
            ok_ = ok_ && WriteAll(fd_, bytes);
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

bool FileOutput::Finish() {
    Flush();
    return ok_;
}

void FileOutput::Flush() {
    ok_ = ok_ && WriteAll(fd_, std::string_view(buffer_.get(), used_));
    used_ = 0;
}

bool ReplaceFile(const std::string& location, const FileIdentity* expected,
                 const std::function<bool(FileOutput&)>& writeContent, FileIdentity* replaced) {
    if (location.empty()) {
        return false;
    }
    const std::string target = ResolvedTarget(location);
    struct stat st {};
    FileIdentity current;
    if (::stat(target.c_str(), &st) == 0) {
        // Only a regular file is replaced, and a read-only profile stays as the user set it.
        const bool writable = (st.st_mode & 0222) != 0 && ::access(target.c_str(), W_OK) == 0;
        if (!S_ISREG(st.st_mode) || !writable) {
            return false;
        }
        current = FileIdentity::Of(st);
    } else if (errno != ENOENT) {
        return false;
    }
    // A file that another writer changed or created since it was read is theirs now. One that
    // was deleted is written afresh.
    if (expected != nullptr && current.exists && current != *expected) {
        return false;
    }

    TempFile temp;
    FileHandle file(CreateTempBeside(target, temp));
    if (!file.valid()) {
        return false;
    }
    if (current.exists) {
        ::fchmod(file.get(), st.st_mode & 07777);
    }
    FileOutput output(file.get());
    if (!writeContent(output) || !output.Finish() || ::fsync(file.get()) != 0 || !file.Close()) {
        return false;
    }
    if (::rename(temp.path().c_str(), target.c_str()) != 0) {
        return false;
    }
    temp.Release();
    SyncDirectory(DirectoryOf(target));
    struct stat saved {};
    if (replaced != nullptr && ::stat(target.c_str(), &saved) == 0) {
        *replaced = FileIdentity::Of(saved);
    }
    return true;
}

}  // namespace platform::posix
