#include "tools/settings-file/replaceable.h"

#include "platform/file_replacement.h"

#if defined(_WIN32)
#include <windows.h>

#include "platform/win32/wide_path.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#endif

namespace settings_file {

using platform::files::FileStatus;

// The file layer's own words for a status, so that a dry run says what the save would.
std::string Reason(FileStatus status) {
    return platform::files::Describe(platform::files::Failure(status));
}

#if defined(_WIN32)

std::string WhyNotReplaceable(const std::string& path) {
    std::wstring wide;
    if (platform::win32::ExtendedPath(path, wide) != platform::win32::PathResult::kOk) {
        return Reason(FileStatus::kUnnamable);
    }
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return {};  // nothing there: the load has told that already
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Reason(FileStatus::kLocationIsFolder);
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return Reason(FileStatus::kReadOnly);
    }
    // The replacement writes the file's place and removes the old file: a program that holds it
    // open without sharing both stops it.
    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        switch (::GetLastError()) {
            case ERROR_SHARING_VIOLATION:
            case ERROR_LOCK_VIOLATION:
            case ERROR_USER_MAPPED_FILE:
                return Reason(FileStatus::kHeldOpen);
            case ERROR_WRITE_PROTECT:
                return Reason(FileStatus::kReadOnlyDisk);
            case ERROR_ACCESS_DENIED:
                return Reason(FileStatus::kNoWriteAccess);
            default:
                return {};
        }
    }
    ::CloseHandle(file);
    return {};
}

#else

std::string WhyNotReplaceable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return {};  // nothing there (or nothing the load could read): told already
    }
    if (S_ISDIR(st.st_mode)) {
        return Reason(FileStatus::kLocationIsFolder);
    }
    if (!S_ISREG(st.st_mode)) {
        return Reason(FileStatus::kNotRegularFile);
    }
    if ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) {
        return Reason(errno == EROFS ? FileStatus::kReadOnlyDisk : FileStatus::kReadOnly);
    }
    // The new file is made beside the file (a symbolic link's target), in its folder.
    const std::unique_ptr<char, decltype(&std::free)> target(::realpath(path.c_str(), nullptr),
                                                             &std::free);
    if (target == nullptr) {
        return {};
    }
    std::string folder = target.get();
    folder.erase(folder.find_last_of('/') == 0 ? 1 : folder.find_last_of('/'));
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return Reason(errno == EROFS ? FileStatus::kReadOnlyDisk : FileStatus::kFolderNotWritable);
    }
    return {};
}

#endif

}  // namespace settings_file
