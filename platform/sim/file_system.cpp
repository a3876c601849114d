// The profile file's primitives on POSIX (platform/file_system.h), under the one algorithm of
// platform/file_replacement.cpp; and the simulated platform's hook that makes a step of a save
// fail.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "platform/file_system.h"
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

namespace platform::files::os {

namespace {

// The longest chain of symbolic links followed, as the system's own limit.
constexpr int kMaxLinks = 40;

int Fd(const File& file) {
    return static_cast<int>(file.get());
}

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

Kind KindOf(const struct stat& st) {
    if (S_ISREG(st.st_mode)) {
        return Kind::kRegular;
    }
    return S_ISDIR(st.st_mode) ? Kind::kFolder : Kind::kOther;
}

std::uint32_t Errno() {
    return static_cast<std::uint32_t>(errno);
}

Path DirectoryOf(const Path& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == Path::npos) {
        return ".";
    }
    return slash == 0 ? Path("/") : path.substr(0, slash);
}

// The file a location stands for: symbolic links are followed, a dangling one too, so that the
// profile a link points to is replaced (or created) and the link stays. Empty, with errno set,
// for a loop of links or one that cannot be read.
Path ResolvedTarget(const std::string& location) {
    Path path = location;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        Path target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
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

// Takes the lock of kind (F_WRLCK: a save's; F_RDLCK: a clean-up's, which no save may hold)
// without waiting.
bool Lock(int fd, short kind) {
    struct flock lock {};
    lock.l_type = kind;
    lock.l_whence = SEEK_SET;
    lock.l_start = kHeldByte;
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
        return true;
    }
    // A kernel without open file description locks: the process's own.
    return errno == EINVAL && ::fcntl(fd, F_SETLK, &lock) == 0;
}

void SyncDirectory(const Path& directory) {
    File dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        ::fsync(Fd(dir));
    }
}

}  // namespace

bool CloseFile(std::intptr_t handle, std::uint32_t& error) {
    if (::close(static_cast<int>(handle)) == 0) {
        return true;
    }
    error = Errno();
    return false;
}

FileResult Failed(std::uint32_t error, bool reading) {
    const auto failure = [error](FileStatus status) { return Failure(status, error); };
    switch (static_cast<int>(error)) {
        case EACCES:
        case EPERM:
            return failure(reading ? FileStatus::kMayNotBeRead : FileStatus::kFolderNotWritable);
        case ELOOP:
            return failure(FileStatus::kLinkLoop);
        case EIO:
            return failure(FileStatus::kDiskError);
        default:
            break;
    }
    if (reading) {
        return failure(FileStatus::kSystemReadError);
    }
    switch (static_cast<int>(error)) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return failure(FileStatus::kDiskFull);
        case EROFS:
            return failure(FileStatus::kReadOnlyDisk);
        case ENOENT:
        case ENOTDIR:
            return failure(FileStatus::kNoFolder);
        case ENAMETOOLONG:
            return failure(FileStatus::kPathTooLong);
        default:
            return failure(FileStatus::kSystemWriteError);
    }
}

std::string SystemErrorText(std::uint32_t error) {
    return std::strerror(static_cast<int>(error));
}

FileResult Resolve(const std::string& location, Target& target) {
    target.path = ResolvedTarget(location);
    if (target.path.empty()) {
        return Failed(Errno(), false);
    }
    target.folder = DirectoryOf(target.path);
    target.name = target.path.substr(target.path.rfind('/') + 1);
    return FileResult::Ok();
}

FileResult OpenToRead(const std::string& location, File& file, Look& look) {
    file.Reset(::open(location.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        return errno == ENOENT || errno == ENOTDIR ? Failure(FileStatus::kMissing)
                                                   : Failed(Errno(), true);
    }
    struct stat st {};
    if (::fstat(Fd(file), &st) != 0) {
        return Failed(Errno(), true);
    }
    look.kind = KindOf(st);
    if (look.kind != Kind::kRegular) {
        return Failure(look.kind == Kind::kFolder ? FileStatus::kLocationIsFolder
                                                  : FileStatus::kNotRegularFile);
    }
    look.identity = IdentityOf(st);
    return FileResult::Ok();
}

FileResult LookAt(const Path& path, Look& look) {
    look = Look{};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return errno == ENOENT ? FileResult::Ok() : Failed(Errno(), false);
    }
    look.kind = KindOf(st);
    look.identity = IdentityOf(st);
    look.permissions = st.st_mode & 07777;
    look.owner = st.st_uid;
    look.group = st.st_gid;
    if (look.kind == Kind::kRegular) {
        if ((st.st_mode & 0222) == 0) {
            look.writable = FileStatus::kReadOnly;
        } else if (::access(path.c_str(), W_OK) != 0) {
            look.writable = errno == EROFS ? FileStatus::kReadOnlyDisk : FileStatus::kReadOnly;
        }
    }
    return FileResult::Ok();
}

FileResult CreateNew(const Path& path, File& file) {
    file.Reset(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.valid()) {
        return errno == EEXIST ? Failure(FileStatus::kExists) : Failed(Errno(), false);
    }
    // Held for as long as this process has it open.
    Lock(Fd(file), F_WRLCK);
    return FileResult::Ok();
}

void KeepHeld(const File& file, File& hold) {
    // A second descriptor of the same open file keeps its lock when the first is closed.
    hold.Reset(::fcntl(Fd(file), F_DUPFD_CLOEXEC, 0));
}

bool TakeLeftover(const Path& path, File& taken) {
    taken.Reset(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    struct stat named {};
    // Only a regular file that no save holds, with no other name, still the one at path.
    return taken.valid() && ::fstat(Fd(taken), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_nlink == 1 && Lock(Fd(taken), F_RDLCK) && ::lstat(path.c_str(), &named) == 0 &&
           named.st_dev == st.st_dev && named.st_ino == st.st_ino;
}

bool RemoveTaken(File& taken, const Path& path) {
    const bool removed = ::unlink(path.c_str()) == 0;
    taken.Reset(File::kNone);
    return removed;
}

bool PutBack(File& taken, const Path& backup, const Target& target) {
    bool moved =
        ::renameat2(AT_FDCWD, backup.c_str(), AT_FDCWD, target.path.c_str(), RENAME_NOREPLACE) == 0;
    if (!moved && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace rename: a second name, which fails when a file is
        // there, and the backup's name removed.
        moved = ::link(backup.c_str(), target.path.c_str()) == 0;
        if (moved) {
            ::unlink(backup.c_str());
        }
    }
    taken.Reset(File::kNone);
    if (moved) {
        SyncDirectory(target.folder);
    }
    return moved;
}

void KeepFrom(File& file, const Path&, const Look& old) {
    // The owner first: a change of owner clears the set-user and set-group bits.
    if (::fchown(Fd(file), old.owner, old.group) != 0) {
        ::fchown(Fd(file), static_cast<uid_t>(-1), old.group);
    }
    ::fchmod(Fd(file), old.permissions);
}

std::ptrdiff_t Read(File& file, char* buffer, std::size_t room, std::uint32_t& error) {
    for (;;) {
        const ssize_t n = ::read(Fd(file), buffer, room);
        if (n >= 0) {
            return n;
        }
        if (errno != EINTR) {
            error = Errno();
            return -1;
        }
    }
}

FileResult Write(File& file, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(Fd(file), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Failed(Errno(), false);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return FileResult::Ok();
}

FileResult Flush(File& file) {
    return ::fsync(Fd(file)) == 0 ? FileResult::Ok() : Failed(Errno(), false);
}

FileResult Rewind(File& file) {
    return ::lseek(Fd(file), 0, SEEK_SET) == 0 ? FileResult::Ok() : Failed(Errno(), false);
}

FileResult MoveIntoPlace(const Path& temp, const Target& target, bool existed, const Path&) {
    bool moved = false;
    if (!existed) {
        // Only while no file is there: one another writer creates meanwhile is not overwritten.
        moved = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.path.c_str(),
                            RENAME_NOREPLACE) == 0;
        if (!moved && errno == EEXIST) {
            return Failure(FileStatus::kChangedSinceRead);
        }
        if (!moved && errno != EINVAL && errno != ENOSYS) {
            return Failed(Errno(), false);
        }
    }
    if (!moved && ::rename(temp.c_str(), target.path.c_str()) != 0) {
        return Failed(Errno(), false);
    }
    SyncDirectory(target.folder);
    return FileResult::Ok();
}

bool Remove(const Path& path) {
    return ::unlink(path.c_str()) == 0;
}

Path Beside(const Path& folder, std::string_view name) {
    Path path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder).append(1, '/').append(name);
    return path;
}

std::uint32_t FaultAt(SaveStep step) {
    static_assert(static_cast<int>(SaveStep::kRename) ==
                  static_cast<int>(sim::ProfileSaveStep::kRename));
    return static_cast<std::uint32_t>(InjectedFailure(static_cast<sim::ProfileSaveStep>(step)));
}

}  // namespace platform::files::os
