// The host's ANSI path as an extended-length wide path (wide_path.h).
#include "platform/win32/wide_path.h"

#include <windows.h>

#include <climits>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace platform::win32 {

namespace {

// A path goes through up to three steps: conversion to wide text, resolution by GetFullPathNameW,
// and a prefix chosen from what the resolved path starts with. Text that already has this prefix
// skips the last two.
constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
constexpr std::wstring_view kUncPrefix = L"\\\\";

// Converts in two calls, the first to measure and the second to fill. Bytes that are invalid in
// the code page make it fail instead of being replaced.
bool ToWide(std::string_view text, std::wstring& out) {
    out.clear();
    // MultiByteToWideChar rejects a length of zero, so empty text is answered here.
    if (text.empty()) {
        return true;
    }
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    const int length = static_cast<int>(text.size());
    const int wide =
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (wide <= 0) {
        return false;
    }
    out.resize(static_cast<std::size_t>(wide));
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, out.data(),
                               wide) == wide;
}

// Whether name (a file's own name) is one that Windows keeps for a device.
bool IsDeviceName(std::wstring_view name) {
    // The cut is at the first dot, then trailing blanks go: "con .tar.gz" becomes "con " and then
    // "con".
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ') {
        name.remove_suffix(1);
    }
    std::wstring upper(name);
    for (wchar_t& c : upper) {
        c = c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    }
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (upper == device) {
            return true;
        }
    }
    // COM0 and COM10 are ordinary names here.
    return upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")) &&
           upper[3] >= L'1' && upper[3] <= L'9';
}

}  // namespace

PathResult ExtendedPath(std::string_view ansi, std::wstring& wide) {
    std::wstring given;
    // An embedded NUL would cut the path short at c_str() below.
    if (ansi.empty() || ansi.find('\0') != std::string_view::npos || !ToWide(ansi, given)) {
        return PathResult::kUnnamable;
    }
    // Must come before the search for '?', which this prefix itself contains.
    if (given.starts_with(kExtendedPrefix)) {
        wide = std::move(given);
        return PathResult::kOk;
    }
    if (given.find_first_of(L"?*") != std::wstring::npos) {
        return PathResult::kUnnamable;
    }
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(full.size());
        const DWORD length = GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
        if (length == 0) {
            return PathResult::kUnnamable;
        }
        // Success gives the length without the NUL, so it is below size. For a 300-character
        // result the first call returns 301, and the second, with that room, 300.
        if (length < size) {
            full.resize(length);
            break;
        }
        full.resize(length);  // the size needed, with the terminating NUL
    }
    // Tested before the UNC prefix, which a device path also starts with.
    if (full.starts_with(kDevicePrefix)) {
        wide = std::move(full);
    } else if (full.starts_with(kUncPrefix)) {
        // \\server\share\a becomes \\?\UNC\server\share\a.
        wide = std::wstring(kExtendedUncPrefix) + full.substr(kUncPrefix.size());
    } else {
        wide = std::wstring(kExtendedPrefix) + full;
    }
    return PathResult::kOk;
}

PathResult DiskFilePath(std::string_view ansi, std::wstring& wide) {
    const PathResult result = ExtendedPath(ansi, wide);
    if (result != PathResult::kOk) {
        return result;
    }
    // Comes first, so \\.\NUL is reported as kDeviceName, not kNotOnDisk.
    if (IsDeviceName(std::wstring_view(wide).substr(wide.find_last_of(L'\\') + 1))) {
        return PathResult::kDeviceName;
    }
    if (wide.starts_with(kDevicePrefix) || wide.find(L'/') != std::wstring::npos) {
        return PathResult::kNotOnDisk;
    }
    return PathResult::kOk;
}

}  // namespace platform::win32
