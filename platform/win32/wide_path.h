// The host's profile location as the wide-character Windows API takes it: the host hands over its
// path as 8-bit text in the system's ANSI code page; the file layer turns it into an
// extended-length path ("\\?\C:\...", "\\?\UNC\server\share\..."), so that a path longer than
// MAX_PATH works and no character of it is read as anything but itself (a '%' is a '%').
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

enum class PathResult {
    kOk,
    // The text does not name a file the system could be asked for: it is not text in the ANSI
    // code page, or it holds a '?' or a '*', the marks a conversion from wide text leaves where
    // the code page lacks a character (and which no Windows file name holds).
    kUnnamable,
    // A name that Windows keeps for a device, with or without an extension (CON, PRN, AUX, NUL,
    // COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$).
    kDeviceName,
    // A path of the device namespace (\\.\...), or an extended path with '/' in it, which the
    // system takes as part of a name.
    kNotOnDisk,
};

// The full extended-length wide path of an absolute or relative ANSI path ("." and ".." resolved,
// '/' taken for '\', trailing dots and blanks of a name dropped, as every Windows program's
// own file calls would). A path given in the extended form already is taken as it is.
PathResult ExtendedPath(std::string_view ansi, std::wstring& wide);

// ExtendedPath, for a file on a disk: kDeviceName or kNotOnDisk for a path that names none.
PathResult DiskFilePath(std::string_view ansi, std::wstring& wide);

}  // namespace platform::win32
