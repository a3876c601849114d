// The profile file on POSIX (platform/file_replacement.h): the whole-file read, the replacement
// through a temporary file that is flushed, read back, checked and renamed over the old one, and
// the removal of what a process that died while it saved left behind.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/file_replacement.h"
#include "platform/save_file_names.h"
#include "platform/sim/sim_control.h"

namespace {

// The test hook called before each step of a save (sim::SetProfileSaveHook).
std::function<int(sim::ProfileSaveStep)>& SaveHook() {
    static std::function<int(sim::ProfileSaveStep)> hook;
    return hook;
}

// 0, or the errno value with which a test makes the step fail.
int InjectedFailure(sim::ProfileSaveStep step) {
    const std::function<int(sim::ProfileSaveStep)>& hook = SaveHook();
    return hook ? hook(step) : 0;
}

}  // namespace

namespace sim {

void SetProfileSaveHook(std::function<int(ProfileSaveStep)> hook) {
    SaveHook() = std::move(hook);
}

}  // namespace sim

namespace platform::files {

namespace {

// The longest chain of symbolic links followed, as the system's own limit.
constexpr int kMaxLinks = 40;

// A file descriptor that closes itself.
class FileHandle {
  public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and tells whether everything written reached the file system.
    bool Close() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
};

FileIdentity IdentityOf(const struct stat& st) {
    constexpr std::int64_t kNanoseconds = 1000000000;
    FileIdentity id;
    id.exists = true;
    id.volume = static_cast<std::uint64_t>(st.st_dev);
    id.index = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNanoseconds + st.st_mtim.tv_nsec;
    id.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNanoseconds + st.st_ctim.tv_nsec;
    return id;
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads from where the descriptor stands into buffer: how many bytes, or -1 (errno says why).
std::ptrdiff_t ReadSome(int fd, char* buffer, std::size_t room) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, room);
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

// The whole file from where the descriptor stands.
bool ReadAll(int fd, std::size_t expected, FileBytes& bytes) {
    return bytes.ReadAll(
        expected, [fd](char* buffer, std::size_t room) { return ReadSome(fd, buffer, room); });
}

// What a failed system call on the way means to the operator.
std::string Reason(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return reasons::kDiskFull;
        case EACCES:
        case EPERM:
            return "the profile's folder may not be written";
        case EROFS:
            return reasons::kReadOnlyDisk;
        case ENOENT:
        case ENOTDIR:
            return reasons::kNoFolder;
        case ENAMETOOLONG:
            return "the profile's path is too long for the system";
        case ELOOP:
            return "the profile's location is a loop of symbolic links";
        case EIO:
            return reasons::kDiskError;
        default:
            return std::string("the file could not be written (") + std::strerror(error) + ")";
    }
}

// Why a profile that is there could not be read.
std::string ReadReason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return reasons::kMayNotBeRead;
        case ELOOP:
            return "the profile's location is a loop of symbolic links";
        case EIO:
            return reasons::kDiskError;
        default:
            return std::string("the profile could not be read (") + std::strerror(error) + ")";
    }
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

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file a location stands for: symbolic links are followed, a dangling one too, so that the
// profile a link points to is replaced (or created) and the link stays. Empty, with errno set,
// for a loop of links or one that cannot be read.
std::string ResolvedTarget(const std::string& location) {
    std::string path = location;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
            return {};
        }
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : DirectoryOf(path) + "/" + target;
    }
    errno = ELOOP;
    return {};
}

// Creates a new, empty file beside target, for writing and reading back, and locks it for as
// long as this process has it open. The process id and an attempt number make its name unique;
// a later open of the profile removes it if the process dies before it could.
int CreateTempBeside(const std::string& target, TempFile& temp) {
    const std::string folder = DirectoryOf(target) + "/";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path =
            folder + save_files::Name(static_cast<std::uint32_t>(::getpid()), attempt);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temp.Set(std::move(path));
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

void SyncDirectory(const std::string& directory) {
    FileHandle dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        ::fsync(dir.get());
    }
}

// Whether the file's whole content, as it is now on the file system, is bytes.
bool HoldsExactly(int fd, std::string_view bytes) {
    return ::lseek(fd, 0, SEEK_SET) == 0 &&
           files::ReadsBackAs(
               bytes, [fd](char* buffer, std::size_t room) { return ReadSome(fd, buffer, room); });
}

// The identity of what is at path now; exists is false when nothing is. False when that cannot
// be learnt.
bool IdentityAt(const std::string& path, FileIdentity& identity, struct stat& st) {
    identity = FileIdentity{};
    if (::stat(path.c_str(), &st) == 0) {
        identity = IdentityOf(st);
        return true;
    }
    return errno == ENOENT;
}

// Moves temp over target; when no file was there, only while none is: a file another writer
// creates meanwhile is not overwritten (EEXIST).
bool MoveIntoPlace(const std::string& temp, const std::string& target, bool targetExists) {
    if (!targetExists) {
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        if (errno != EINVAL && errno != ENOSYS) {
            return false;  // EEXIST among them
        }
    }
    return ::rename(temp.c_str(), target.c_str()) == 0;
}

bool ProcessAlive(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

ReadOutcome ReadWholeFile(const std::string& location, FileBytes& bytes, FileIdentity& identity,
                          std::string& reason) {
    identity = FileIdentity{};
    reason.clear();
    if (location.empty()) {
        return ReadOutcome::kMissing;
    }
    FileHandle file(::open(location.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return ReadOutcome::kMissing;
        }
        reason = ReadReason(errno);
        return ReadOutcome::kUnreadable;
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) {
        reason = ReadReason(errno);
        return ReadOutcome::kUnreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? reasons::kLocationIsFolder : reasons::kNotRegularFile;
        return ReadOutcome::kUnreadable;
    }
    identity = IdentityOf(st);
    if (!ReadAll(file.get(), static_cast<std::size_t>(st.st_size), bytes)) {
        reason = ReadReason(errno);
        return ReadOutcome::kUnreadable;
    }
    return ReadOutcome::kRead;
}

ReplaceResult ReplaceInOneStep(const std::string& location, const FileIdentity* expected,
                               std::string& bytes,
                               const std::function<bool(char* text, std::size_t size)>& verify,
                               FileIdentity* replaced) {
    const auto failed = ReplaceResult::Failed;
    const auto changed = ReplaceResult::ChangedSinceRead;
    if (location.empty()) {
        return failed(reasons::kNoLocation);
    }
    const std::string target = ResolvedTarget(location);
    if (target.empty()) {
        return failed(Reason(errno));
    }
    struct stat st {};
    FileIdentity current;
    if (!IdentityAt(target, current, st)) {
        return failed(Reason(errno));
    }
    if (current.exists) {
        // Only a regular file is replaced, and a read-only profile stays as the user set it.
        if (S_ISDIR(st.st_mode)) {
            return failed(reasons::kLocationIsFolder);
        }
        if (!S_ISREG(st.st_mode)) {
            return failed(reasons::kNotRegularFile);
        }
        if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
            return failed(errno == EROFS ? Reason(EROFS) : reasons::kReadOnly);
        }
    }
    // A file that another writer changed or created since it was read is theirs now. One that
    // was deleted is written afresh.
    if (expected != nullptr && current.exists && current != *expected) {
        return changed();
    }

    TempFile temp;
    FileHandle file(CreateTempBeside(target, temp));
    if (!file.valid()) {
        return failed(Reason(errno));
    }
    if (current.exists) {
        // The owner first: a change of owner clears the set-user and set-group bits.
        if (::fchown(file.get(), st.st_uid, st.st_gid) != 0) {
            ::fchown(file.get(), static_cast<uid_t>(-1), st.st_gid);
        }
        ::fchmod(file.get(), st.st_mode & 07777);
    }
    int error = InjectedFailure(sim::ProfileSaveStep::kWrite);
    if (error != 0 || !WriteAll(file.get(), bytes, error)) {
        return failed(Reason(error));
    }
    error = InjectedFailure(sim::ProfileSaveStep::kFlush);
    if (error != 0 || ::fsync(file.get()) != 0) {
        return failed(Reason(error != 0 ? error : errno));
    }
    errno = 0;
    const bool same = HoldsExactly(file.get(), bytes);
    if (!same && errno != 0) {
        return failed(Reason(errno));
    }
    if (InjectedFailure(sim::ProfileSaveStep::kVerify) != 0 || !same ||
        !verify(bytes.data(), bytes.size())) {
        return failed(reasons::kReadBackDiffers);
    }
    if (!file.Close()) {
        return failed(Reason(errno));
    }

    // The last look at the profile, right before it is replaced.
    error = InjectedFailure(sim::ProfileSaveStep::kRename);
    FileIdentity now;
    if (!IdentityAt(target, now, st)) {
        return failed(Reason(errno));
    }
    if (now != current) {
        return changed();
    }
    if (error != 0) {
        return failed(Reason(error));
    }
    if (!MoveIntoPlace(temp.path(), target, current.exists)) {
        return errno == EEXIST ? changed() : failed(Reason(errno));
    }
    temp.Release();
    SyncDirectory(DirectoryOf(target));
    struct stat saved {};
    if (replaced != nullptr && ::stat(target.c_str(), &saved) == 0) {
        *replaced = IdentityOf(saved);
    }
    return ReplaceResult{ReplaceResult::Status::kReplaced, {}};
}

void RemoveStaleSaveFiles(const std::string& location) {
    const std::string target = ResolvedTarget(location);
    if (target.empty()) {
        return;
    }
    const std::string folder = DirectoryOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        const save_files::SaveFile ours = save_files::Parse(entry->d_name);
        const auto owner = static_cast<pid_t>(ours.owner);
        if (owner <= 0 || owner == self || ProcessAlive(owner)) {
            continue;
        }
        struct stat profile {};
        if (ours.backup && ::stat(target.c_str(), &profile) != 0) {
            continue;  // no profile: the backup may be all that is left of it
        }
        // Its process is gone; a lock taken means no other process has it open for a save
        // either (one whose process id this system does not know, on a shared folder).
        FileHandle file(
            ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (file.valid() && ::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

}  // namespace platform::files
