// The profile file's primitives on the wide-character Windows API (platform/file_system.h),
// under the one algorithm of platform/file_replacement.cpp: the host's ANSI path as an
// extended-length wide path, the whole-file read that shares the file with every other program,
// a new file moved into place with ReplaceFileW onto an existing profile (which keeps its
// attributes, access rights and streams) and MoveFileExW for a new one; and the removal of what a
// process of ours that died while it saved left behind.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_system.h"
#include "platform/save_file_names.h"
#include "platform/win32/wide_path.h"

namespace platform::files::os {

namespace {

using win32::ExtendedPath;
using win32::PathResult;

// The attributes that a replaced profile keeps (ReplaceFileW gives them to the new file itself;
// not every implementation of it does, so they are set beforehand too).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// Every other program may read, write, rename and delete a profile while it is read here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The most one ReadFile or WriteFile call is asked to move.
constexpr std::size_t kChunk = 1u << 30;

HANDLE H(const File& file) {
    return reinterpret_cast<HANDLE>(file.get());
}

std::intptr_t Own(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE || handle == nullptr
               ? File::kNone
               : reinterpret_cast<std::intptr_t>(handle);
}

Path FolderOf(const Path& path) {
    return path.substr(0, path.find_last_of(L'\\'));
}

// The error codes that say nothing is at a location.
bool IsMissing(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_DRIVE:
            return true;
        default:
            return false;
    }
}

bool IdentityOf(HANDLE file, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info) == 0) {
        return false;
    }
    const auto join = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    identity = FileIdentity{};
    identity.exists = true;
    identity.volume = info.dwVolumeSerialNumber;
    identity.index = join(info.nFileIndexHigh, info.nFileIndexLow);
    identity.size = join(info.nFileSizeHigh, info.nFileSizeLow);
    identity.modified = static_cast<std::int64_t>(
        join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
    return true;
}

}  // namespace

bool CloseFile(std::intptr_t handle, std::uint32_t& error) {
    if (CloseHandle(reinterpret_cast<HANDLE>(handle)) != 0) {
        return true;
    }
    error = GetLastError();
    return false;
}

FileResult Failed(std::uint32_t error, bool reading) {
    const auto failure = [error](FileStatus status) { return Failure(status, error); };
    switch (error) {
        case ERROR_ACCESS_DENIED:
            return failure(reading ? FileStatus::kMayNotBeRead : FileStatus::kNoWriteAccess);
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return failure(FileStatus::kHeldOpen);
        case ERROR_CRC:
        case ERROR_IO_DEVICE:
        case ERROR_SECTOR_NOT_FOUND:
            return failure(FileStatus::kDiskError);
        default:
            break;
    }
    if (reading) {
        return failure(FileStatus::kSystemReadError);
    }
    switch (error) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return failure(FileStatus::kDiskFull);
        case ERROR_WRITE_PROTECT:
            return failure(FileStatus::kReadOnlyDisk);
        case ERROR_USER_MAPPED_FILE:
        case ERROR_UNABLE_TO_REMOVE_REPLACED:
            return failure(FileStatus::kHeldOpen);
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_PATHNAME:
            return failure(FileStatus::kNoFolder);
        case ERROR_INVALID_NAME:
            return failure(FileStatus::kInvalidName);
        default:
            return failure(FileStatus::kSystemWriteError);
    }
}

std::string SystemErrorText(std::uint32_t error) {
    return "Windows error " + std::to_string(error);
}

FileResult Resolve(const std::string& location, Target& target) {
    if (ExtendedPath(location, target.path) != PathResult::kOk) {
        return Failure(FileStatus::kUnnamable);
    }
    target.folder = FolderOf(target.path);
    return FileResult::Ok();
}

FileResult OpenToRead(const std::string& location, File& file, Look& look) {
    Path path;
    if (ExtendedPath(location, path) != PathResult::kOk) {
        return Failure(FileStatus::kUnnamable);
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return IsMissing(error) ? Failure(FileStatus::kMissing) : Failed(error, true);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Failure(FileStatus::kLocationIsFolder);
    }
    file.Reset(Own(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        return IsMissing(error) ? Failure(FileStatus::kMissing) : Failed(error, true);
    }
    if (GetFileType(H(file)) != FILE_TYPE_DISK) {
        return Failure(FileStatus::kNotRegularFile);
    }
    look.kind = Kind::kRegular;
    if (!IdentityOf(H(file), look.identity)) {
        return Failed(GetLastError(), true);
    }
    return FileResult::Ok();
}

FileResult LookAt(const Path& path, Look& look) {
    look = Look{};
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return IsMissing(error) ? FileResult::Ok() : Failed(error, false);
    }
    look.permissions = attributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        look.kind = Kind::kFolder;
        look.identity.exists = true;
        return FileResult::Ok();
    }
    look.kind = Kind::kRegular;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        look.writable = FileStatus::kReadOnly;
    }
    // No access is asked for: only the file's identity and times are read, whoever holds it.
    const File file(Own(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!file.valid() || !IdentityOf(H(file), look.identity)) {
        return Failed(GetLastError(), false);
    }
    return FileResult::Ok();
}

FileResult CreateNew(const Path& path, File& file) {
    // While it is open the host may read it, and nobody may write, rename or delete it.
    file.Reset(Own(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (file.valid()) {
        return FileResult::Ok();
    }
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS
               ? Failure(FileStatus::kExists)
               : Failed(error, false);
}

void KeepFrom(File&, const Path& path, const Look& old) {
    const DWORD kept = old.permissions & kKeptAttributes;
    if (kept != 0) {
        SetFileAttributesW(path.c_str(), kept);
    }
}

std::ptrdiff_t Read(File& file, char* buffer, std::size_t room, std::uint32_t& error) {
    DWORD read = 0;
    if (ReadFile(H(file), buffer, static_cast<DWORD>(std::min(room, kChunk)), &read, nullptr) ==
        0) {
        error = GetLastError();
        return -1;
    }
    return static_cast<std::ptrdiff_t>(read);
}

FileResult Write(File& file, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min(bytes.size(), kChunk));
        DWORD written = 0;
        if (WriteFile(H(file), bytes.data(), chunk, &written, nullptr) == 0 || written == 0) {
            return Failed(GetLastError(), false);
        }
        bytes.remove_prefix(written);
    }
    return FileResult::Ok();
}

FileResult Flush(File& file) {
    return FlushFileBuffers(H(file)) != 0 ? FileResult::Ok() : Failed(GetLastError(), false);
}

FileResult Rewind(File& file) {
    LARGE_INTEGER start{};
    return SetFilePointerEx(H(file), start, nullptr, FILE_BEGIN) != 0
               ? FileResult::Ok()
               : Failed(GetLastError(), false);
}

FileResult MoveIntoPlace(const Path& temp, const Target& target, bool existed, const Path& backup) {
    if (!existed) {
        if (MoveFileExW(temp.c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
            return FileResult::Ok();
        }
        // Not over a file another writer created meanwhile.
        const DWORD error = GetLastError();
        return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS
                   ? Failure(FileStatus::kChangedSinceRead)
                   : Failed(error, false);
    }
    // The old profile waits under the backup name until the new one is in place, so that no
    // failure of the replacement can lose both.
    if (ReplaceFileW(target.path.c_str(), temp.c_str(), backup.c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) == 0) {
        const DWORD error = GetLastError();
        // The new file could not take the profile's place after the profile had moved to the
        // backup name: the old profile goes back.
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            MoveFileExW(backup.c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH);
        }
        return Failed(error, false);
    }
    DeleteFileW(backup.c_str());
    return FileResult::Ok();
}

bool Remove(const Path& path) {
    return DeleteFileW(path.c_str()) != 0;
}

Path Beside(const Path& folder, std::string_view name) {
    return folder + L"\\" + Path(name.begin(), name.end());
}

std::uint32_t ProcessId() {
    return GetCurrentProcessId();
}

std::uint32_t FaultAt(SaveStep) {
    return 0;
}

}  // namespace platform::files::os

namespace platform::files {

namespace {

using win32::ExtendedPath;
using win32::PathResult;

// Looks at processes of any user (Windows Vista and later; XP knows only the full query right).
constexpr DWORD kProcessQueryLimited = 0x1000;

std::wstring Ascii(std::string_view text) {
    return std::wstring(text.begin(), text.end());
}

std::wstring FolderOf(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L'\\'));
}

// Whether the process of that id still runs (or cannot be looked at, which is taken for yes).
bool ProcessAlive(DWORD processId) {
    HANDLE process = OpenProcess(kProcessQueryLimited, FALSE, processId);
    if (process == nullptr && GetLastError() != ERROR_INVALID_PARAMETER) {
        process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    }
    if (process == nullptr) {
        return GetLastError() != ERROR_INVALID_PARAMETER;
    }
    DWORD exitCode = 0;
    const bool running = GetExitCodeProcess(process, &exitCode) == 0 || exitCode == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

}  // namespace

void RemoveStaleSaveFiles(const std::string& location) {
    std::wstring target;
    if (location.empty() || ExtendedPath(location, target) != PathResult::kOk) {
        return;
    }
    const std::wstring folder = FolderOf(target) + L"\\";
    const std::wstring pattern = folder + Ascii(save_files::kPrefix) + L"*";
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    const DWORD self = GetCurrentProcessId();
    do {
        std::string name;
        for (const wchar_t* c = found.cFileName; *c != L'\0'; ++c) {
            name += *c < 0x80 ? static_cast<char>(*c) : '\x7F';  // none of ours
        }
        const save_files::SaveFile ours = save_files::Parse(name);
        if (ours.owner == 0 || ours.owner == self ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || ProcessAlive(ours.owner)) {
            continue;
        }
        if (ours.backup && GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
            continue;  // no profile: the backup may be all that is left of it
        }
        // A file a live process holds open for its save cannot be deleted: it shares no
        // deletion.
        const std::wstring path = folder + found.cFileName;
        const DWORD attributes = found.dwFileAttributes;
        const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
        if (readOnly) {
            const DWORD writable = attributes & ~FILE_ATTRIBUTE_READONLY;
            SetFileAttributesW(path.c_str(), writable != 0 ? writable : FILE_ATTRIBUTE_NORMAL);
        }
        if (DeleteFileW(path.c_str()) == 0 && readOnly) {
            SetFileAttributesW(path.c_str(), attributes);
        }
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
}

}  // namespace platform::files
