// The profile file's primitives on the wide-character Windows API (platform/file_system.h),
// under the one algorithm of platform/file_replacement.cpp: the host's ANSI path as an
// extended-length wide path, the whole-file read that shares the file with every other program,
// a new file moved into place with ReplaceFileW onto an existing profile (which keeps its
// attributes, access rights and streams) and MoveFileExW for a new one, a link followed to the
// file it names, and the leftovers of a killed save taken only when no save holds them; and the
// test programs' hook that makes a point of a save fail (save_faults.h).
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_system.h"
#include "platform/win32/save_faults.h"
#include "platform/win32/wide_path.h"

namespace platform::win32 {

namespace {

// The test hook called at each point of a save (SetSaveFaultHook).
std::function<std::uint32_t(SavePoint)>& SaveFaultHook() {
    static std::function<std::uint32_t(SavePoint)> hook;
    return hook;
}

// 0, or the Windows error with which a test makes the point fail.
std::uint32_t InjectedFault(SavePoint point) {
    const std::function<std::uint32_t(SavePoint)>& hook = SaveFaultHook();
    return hook ? hook(point) : 0;
}

}  // namespace

void SetSaveFaultHook(std::function<std::uint32_t(SavePoint)> hook) {
    SaveFaultHook() = std::move(hook);
}

}  // namespace platform::win32

namespace platform::files::os {

namespace {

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

bool Lock(HANDLE file, DWORD flags) {
    OVERLAPPED at{};
    at.Offset = kHeldByte;
    return LockFileEx(file, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

// Calls of Windows Vista and later, looked up so that the library still loads on XP (which has
// no links to files).
using FinalPathCall = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
using SetInformationCall = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
constexpr int kFileDispositionInfo = 4;
struct DispositionInfo {
    BOOLEAN deleteFile;
};

template <class Call>
Call Kernel32Call(const char* name) {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const FARPROC found = kernel != nullptr ? GetProcAddress(kernel, name) : nullptr;
    Call call = nullptr;
    static_assert(sizeof call == sizeof found);
    std::memcpy(&call, &found, sizeof call);
    return call;
}

// The path of the file that handle is open on, links resolved, in the extended form; empty when
// the system cannot tell.
Path FinalPath(HANDLE handle) {
    static const FinalPathCall call = Kernel32Call<FinalPathCall>("GetFinalPathNameByHandleW");
    if (call == nullptr) {
        return {};
    }
    Path path(MAX_PATH, L'\0');
    for (int tries = 0; tries < 3; ++tries) {
        const DWORD length = call(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
    return {};
}

// The final path of the existing file or folder at path (links followed); empty when it cannot
// be opened or told.
Path FinalPathOf(const Path& path) {
    const HANDLE handle = CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    Path final = FinalPath(handle);
    CloseHandle(handle);
    return final;
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int length = static_cast<int>(wide.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), bytes, nullptr, nullptr);
    return text;
}

Path Wide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int length = static_cast<int>(utf8.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    Path wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), units);
    return wide;
}

// The extended path of the location, or why it names no file on a disk.
FileResult DiskPath(const std::string& location, Path& path) {
    switch (win32::DiskFilePath(location, path)) {
        case PathResult::kOk:
            return FileResult::Ok();
        case PathResult::kUnnamable:
            return Failure(FileStatus::kUnnamable);
        case PathResult::kDeviceName:
            return Failure(FileStatus::kDeviceName);
        case PathResult::kNotOnDisk:
            break;
    }
    return Failure(FileStatus::kNotOnDisk);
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
        case ERROR_INVALID_HANDLE:
        case ERROR_BAD_DEV_TYPE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_NOT_READY:
            return failure(FileStatus::kNotOnDisk);
        case ERROR_INVALID_PARAMETER:
        case ERROR_INVALID_NAME:
            return failure(FileStatus::kInvalidName);
        case ERROR_FILENAME_EXCED_RANGE:
            return failure(FileStatus::kPathTooLong);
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
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
            return failure(FileStatus::kReplacementRefused);
        default:
            return failure(FileStatus::kSystemWriteError);
    }
}

std::string SystemErrorText(std::uint32_t error) {
    return "Windows error " + std::to_string(error);
}

FileResult Resolve(const std::string& location, Target& target) {
    Path given;
    const FileResult onDisk = DiskPath(location, given);
    if (!onDisk) {
        return onDisk;
    }
    // A link is followed to the file it names, which is replaced, so that the link stays (as on
    // POSIX); a profile not there yet goes into its folder as that folder finally is.
    target.path = FinalPathOf(given);
    if (target.path.empty()) {
        const std::size_t slash = given.find_last_of(L'\\');
        const Path folder = FinalPathOf(given.substr(0, slash));
        target.path = folder.empty() ? given : folder + given.substr(slash);
    }
    target.folder = FolderOf(target.path);
    target.name = Utf8(std::wstring_view(target.path).substr(target.folder.size() + 1));
    return FileResult::Ok();
}

FileResult OpenToRead(const std::string& location, File& file, Look& look) {
    Path path;
    const FileResult onDisk = DiskPath(location, path);
    if (!onDisk) {
        return onDisk;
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
    if (!file.valid() && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        IsMissing(GetLastError())) {
        look.kind = Kind::kOther;  // a link to nothing
        look.identity.exists = true;
        return FileResult::Ok();
    }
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
        Lock(H(file), LOCKFILE_EXCLUSIVE_LOCK);
        return FileResult::Ok();
    }
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS
               ? Failure(FileStatus::kExists)
               : Failed(error, false);
}

void KeepHeld(const File&, File&) {}

bool TakeLeftover(const Path& path, File& taken) {
    // Not while a save holds it (it shares no deletion, and locks its byte); a link or junction
    // is opened as itself, and a folder not at all.
    taken.Reset(Own(CreateFileW(path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr)));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!taken.valid() || GetFileInformationByHandle(H(taken), &info) == 0 ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        info.nNumberOfLinks != 1 || !Lock(H(taken), 0)) {
        return false;
    }
    // Where a link is opened as the file it names (wine's links of the host system), the file
    // opened is not the one at path.
    const Path opened = FinalPath(H(taken));
    return opened.empty() || CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, opened.c_str(),
                                            static_cast<int>(opened.size()), path.c_str(),
                                            static_cast<int>(path.size())) == CSTR_EQUAL;
}

bool RemoveTaken(File& taken, const Path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool readOnly =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly) {
        const DWORD writable = attributes & ~FILE_ATTRIBUTE_READONLY;
        SetFileAttributesW(path.c_str(), writable != 0 ? writable : FILE_ATTRIBUTE_NORMAL);
    }
    // Deleted through the handle that was checked, where the system can; otherwise by its name.
    static const SetInformationCall call =
        Kernel32Call<SetInformationCall>("SetFileInformationByHandle");
    DispositionInfo disposition{TRUE};
    bool removed = call != nullptr &&
                   call(H(taken), kFileDispositionInfo, &disposition, sizeof disposition) != 0;
    taken.Reset(File::kNone);
    if (call == nullptr) {
        removed = DeleteFileW(path.c_str()) != 0;
    }
    if (!removed && readOnly) {
        SetFileAttributesW(path.c_str(), attributes);
    }
    return removed;
}

bool PutBack(File& taken, const Path& backup, const Target& target) {
    taken.Reset(File::kNone);
    // Without MOVEFILE_REPLACE_EXISTING: only while no profile is there.
    return MoveFileExW(backup.c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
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
    const DWORD fault = win32::InjectedFault(win32::SavePoint::kReplaceFile);
    if (fault != 0) {
        SetLastError(fault);
    }
    if (fault != 0 || ReplaceFileW(target.path.c_str(), temp.c_str(), backup.c_str(),
                                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) == 0) {
        const DWORD error = GetLastError();
        // The new file could not take the profile's place after the profile had moved to the
        // backup name: the old profile goes back, and when it cannot, the operator is told where
        // it is.
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            if (MoveFileExW(backup.c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
                return Failure(FileStatus::kReplacementRefused, error);
            }
            FileResult kept = Failure(FileStatus::kOldKeptAsBackup, error);
            kept.name = Utf8(std::wstring_view(backup).substr(backup.find_last_of(L'\\') + 1));
            return kept;
        }
        // The new file gone (taken in the moment between its close and ReplaceFileW's own open of
        // it) while the profile is still there.
        if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) &&
            GetFileAttributesW(target.path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return Failure(FileStatus::kReplacementRefused, error);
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
    return folder + L"\\" + Wide(name);
}

std::uint32_t FaultAt(SaveStep step) {
    static_assert(static_cast<int>(SaveStep::kRename) ==
                  static_cast<int>(win32::SavePoint::kRename));
    return win32::InjectedFault(static_cast<win32::SavePoint>(step));
}

}  // namespace platform::files::os
