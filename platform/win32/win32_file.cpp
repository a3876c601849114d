// The profile file on the wide-character Windows API (platform/file_replacement.h): the host's
// ANSI path as an extended-length wide path, the whole-file read that shares the file with every
// other program, the replacement through a temporary file that is flushed, read back, checked and
// moved into place (ReplaceFileW onto an existing profile, which keeps its attributes, access
// rights and streams; MoveFileExW for a new one), and the removal of what a process of ours that
// died while it saved left behind.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_replacement.h"
#include "platform/save_file_names.h"
#include "platform/win32/wide_path.h"

namespace platform::files {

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
// Looks at processes of any user (Windows Vista and later; XP knows only the full query right).
constexpr DWORD kProcessQueryLimited = 0x1000;

// A file handle that closes itself.
class Handle {
  public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (valid()) {
            CloseHandle(h_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    bool Close() { return !valid() || CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != 0; }
    void Reset(HANDLE h) {
        Close();
        h_ = h;
    }

  private:
    HANDLE h_;
};

// A temporary file that is removed unless it was moved into place.
class TempFile {
  public:
    ~TempFile() {
        if (!path.empty()) {
            DeleteFileW(path.c_str());
        }
    }
    std::wstring path;
};

std::wstring Ascii(std::string_view text) {
    return std::wstring(text.begin(), text.end());
}

std::wstring FolderOf(const std::wstring& path) {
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

// What a failed call on the way means to the operator.
std::string Reason(DWORD error) {
    switch (error) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return reasons::kDiskFull;
        case ERROR_ACCESS_DENIED:
            return "the profile or its folder may not be written";
        case ERROR_WRITE_PROTECT:
            return reasons::kReadOnlyDisk;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
        case ERROR_UNABLE_TO_REMOVE_REPLACED:
            return "another program holds the profile open";
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_PATHNAME:
            return reasons::kNoFolder;
        case ERROR_INVALID_NAME:
            return "the profile's name is not a valid file name";
        case ERROR_CRC:
        case ERROR_IO_DEVICE:
        case ERROR_SECTOR_NOT_FOUND:
            return reasons::kDiskError;
        default:
            return "the file could not be written (Windows error " + std::to_string(error) + ")";
    }
}

// Why a profile that is there could not be read.
std::string ReadReason(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
            return reasons::kMayNotBeRead;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return "another program holds the profile open";
        case ERROR_CRC:
        case ERROR_IO_DEVICE:
        case ERROR_SECTOR_NOT_FOUND:
            return reasons::kDiskError;
        default:
            return "the profile could not be read (Windows error " + std::to_string(error) + ")";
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

// What is at path now: its attributes and identity (exists is false when nothing is there; a
// folder has only its attributes). False, with error, when that cannot be learnt.
bool LookAt(const std::wstring& path, FileIdentity& identity, DWORD& attributes, DWORD& error) {
    identity = FileIdentity{};
    attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = GetLastError();
        return IsMissing(error);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        identity.exists = true;
        return true;
    }
    // No access is asked for: only the file's identity and times are read, whoever holds it.
    Handle file(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() || !IdentityOf(file.get(), identity)) {
        error = GetLastError();
        return false;
    }
    return true;
}

bool WriteAll(HANDLE file, std::string_view bytes, DWORD& error) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min(bytes.size(), kChunk));
        DWORD written = 0;
        if (WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) {
            error = GetLastError();
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// Reads from where the handle stands into buffer: how many bytes, or -1 (the last error says
// why).
std::ptrdiff_t ReadSome(HANDLE file, char* buffer, std::size_t room) {
    DWORD read = 0;
    if (ReadFile(file, buffer, static_cast<DWORD>(std::min(room, kChunk)), &read, nullptr) == 0) {
        return -1;
    }
    return static_cast<std::ptrdiff_t>(read);
}

// The whole file from where the handle stands.
bool ReadAll(HANDLE file, std::size_t expected, FileBytes& bytes) {
    return bytes.ReadAll(
        expected, [file](char* buffer, std::size_t room) { return ReadSome(file, buffer, room); });
}

bool FileSize(HANDLE file, std::size_t& size) {
    LARGE_INTEGER length{};
    if (GetFileSizeEx(file, &length) == 0 || length.QuadPart < 0 ||
        static_cast<unsigned long long>(length.QuadPart) > SIZE_MAX / 2) {
        return false;
    }
    size = static_cast<std::size_t>(length.QuadPart);
    return true;
}

// Whether the file's whole content, as it is now on the disk, is bytes.
bool HoldsExactly(HANDLE file, std::string_view bytes) {
    LARGE_INTEGER start{};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0 &&
           files::ReadsBackAs(bytes, [file](char* buffer, std::size_t room) {
               return ReadSome(file, buffer, room);
           });
}

// Creates the new text's file beside the profile, under a name that no file of ours has (and
// whose backup name is free too), for writing and reading back. While it is open the host may
// read it, and nobody may write, rename or delete it. False, with error, when no file can be
// created there.
bool CreateTempBeside(const std::wstring& folder, TempFile& temp, std::wstring& backup,
                      Handle& file, DWORD& error) {
    const DWORD self = GetCurrentProcessId();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring path = folder + L"\\" + Ascii(save_files::Name(self, attempt));
        std::wstring old =
            folder + L"\\" + Ascii(save_files::Name(self, attempt, save_files::kBackupSuffix));
        if (GetFileAttributesW(old.c_str()) != INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        HANDLE created = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                     nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE) {
            file.Reset(created);
            temp.path = std::move(path);
            backup = std::move(old);
            return true;
        }
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return false;
        }
    }
    error = ERROR_FILE_EXISTS;
    return false;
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

ReadOutcome ReadWholeFile(const std::string& location, FileBytes& bytes, FileIdentity& identity,
                          std::string& reason) {
    identity = FileIdentity{};
    reason.clear();
    if (location.empty()) {
        return ReadOutcome::kMissing;
    }
    std::wstring path;
    if (ExtendedPath(location, path) != PathResult::kOk) {
        reason = win32::kUnnamableReason;
        return ReadOutcome::kUnreadable;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (IsMissing(error)) {
            return ReadOutcome::kMissing;
        }
        reason = ReadReason(error);
        return ReadOutcome::kUnreadable;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        reason = reasons::kLocationIsFolder;
        return ReadOutcome::kUnreadable;
    }
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        if (IsMissing(error)) {
            return ReadOutcome::kMissing;
        }
        reason = ReadReason(error);
        return ReadOutcome::kUnreadable;
    }
    std::size_t size = 0;
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        reason = reasons::kNotRegularFile;
        return ReadOutcome::kUnreadable;
    }
    if (!IdentityOf(file.get(), identity) || !FileSize(file.get(), size) ||
        !ReadAll(file.get(), size, bytes)) {
        reason = ReadReason(GetLastError());
        identity = FileIdentity{};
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
    std::wstring target;
    if (ExtendedPath(location, target) != PathResult::kOk) {
        return failed(win32::kUnnamableReason);
    }
    FileIdentity current;
    DWORD attributes = 0;
    DWORD error = ERROR_SUCCESS;
    if (!LookAt(target, current, attributes, error)) {
        return failed(Reason(error));
    }
    if (current.exists) {
        // Only a file is replaced, and a read-only profile stays as the user set it.
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return failed(reasons::kLocationIsFolder);
        }
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            return failed(reasons::kReadOnly);
        }
    }
    // A file that another writer changed or created since it was read is theirs now. One that
    // was deleted is written afresh.
    if (expected != nullptr && current.exists && current != *expected) {
        return changed();
    }

    TempFile temp;
    std::wstring backup;
    Handle file(INVALID_HANDLE_VALUE);
    if (!CreateTempBeside(FolderOf(target), temp, backup, file, error) ||
        !WriteAll(file.get(), bytes, error)) {
        return failed(Reason(error));
    }
    if (FlushFileBuffers(file.get()) == 0) {
        return failed(Reason(GetLastError()));
    }
    SetLastError(ERROR_SUCCESS);
    const bool same = HoldsExactly(file.get(), bytes);
    if (!same && GetLastError() != ERROR_SUCCESS) {
        return failed(Reason(GetLastError()));
    }
    if (!same || !verify(bytes.data(), bytes.size())) {
        return failed(reasons::kReadBackDiffers);
    }
    if (!file.Close()) {
        return failed(Reason(GetLastError()));
    }

    // The last look at the profile, right before it is replaced.
    FileIdentity now;
    DWORD attributesNow = 0;
    if (!LookAt(target, now, attributesNow, error)) {
        return failed(Reason(error));
    }
    if (now != current) {
        return changed();
    }
    if (current.exists) {
        const DWORD kept = attributes & kKeptAttributes;
        if (kept != 0) {
            SetFileAttributesW(temp.path.c_str(), kept);
        }
        // The old profile waits under the backup name until the new one is in place, so that no
        // failure of the replacement can lose both.
        if (ReplaceFileW(target.c_str(), temp.path.c_str(), backup.c_str(),
                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) == 0) {
            error = GetLastError();
            // The new file could not take the profile's place after the profile had moved to
            // the backup name: the old profile goes back.
            if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
                MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
            }
            return failed(Reason(error));
        }
        DeleteFileW(backup.c_str());
    } else if (MoveFileExW(temp.path.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) == 0) {
        // Not over a file another writer created meanwhile.
        error = GetLastError();
        return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? changed()
                                                                           : failed(Reason(error));
    }
    temp.path.clear();
    if (replaced != nullptr) {
        LookAt(target, *replaced, attributesNow, error);
    }
    return ReplaceResult{ReplaceResult::Status::kReplaced, {}};
}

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
