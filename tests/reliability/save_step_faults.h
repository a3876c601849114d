// A failure at each step of a profile save, up to the last, as each build's system reports it,
// with the words the operator is then shown: the table that the native fault tests run on the
// simulated platform's hook (sim::SetProfileSaveHook) and the Windows suite on the Windows file
// layer's (platform/win32/save_faults.h). In every case the old profile stays whole and nothing is
// left beside it.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#endif

#include <cstdint>

#include "platform/file_system.h"

namespace save_step_faults {

using platform::files::os::SaveStep;

struct Case {
    SaveStep step;
    std::uint32_t error;  // errno natively, the Windows error on Windows
    const char* failure;  // what the operator is told
};

#if defined(_WIN32)
inline constexpr Case kCases[] = {
    {SaveStep::kWrite, ERROR_DISK_FULL, "the disk is full"},
    {SaveStep::kFlush, ERROR_IO_DEVICE, "the disk reported an error"},
    {SaveStep::kVerify, ERROR_IO_DEVICE,
     "the new file did not read back as the profile that was written"},
    {SaveStep::kRename, ERROR_ACCESS_DENIED, "the profile or its folder may not be written"},
};
#else
inline constexpr Case kCases[] = {
    {SaveStep::kWrite, ENOSPC, "the disk is full"},
    {SaveStep::kFlush, EIO, "the disk reported an error"},
    {SaveStep::kVerify, EIO, "the new file did not read back as the profile that was written"},
    {SaveStep::kRename, EACCES, "the profile's folder may not be written"},
};
#endif

}  // namespace save_step_faults
