// The Windows test programs' hook into the profile saves of the Windows file layer: a point of a
// save made to fail with a Windows error, as the simulated platform's hook does for the native
// build (sim::SetProfileSaveHook), so that the same faults run on the wide-character API. Only a
// program linked with the file layer itself can set it: the plug-in DLL exports nothing of it and
// reads it from no input, so in the DLL it stays unset and no save fails by it.
#pragma once

#include <cstdint>
#include <functional>

namespace platform::win32 {

// The points of a save: the steps of the shared algorithm (platform/file_system.h's SaveStep, in
// its order), and ReplaceFileW putting the new file in an existing profile's place.
enum class SavePoint { kWrite, kFlush, kVerify, kRename, kReplaceFile };

// Called at each point of every save of this program: 0 lets it run; a Windows error code makes
// that step fail with it. At kReplaceFile, ReplaceFileW is then not called and fails with that
// error; the hook itself does to the files what a ReplaceFileW that fails so would have done (for
// ERROR_UNABLE_TO_MOVE_REPLACEMENT_2: the profile moved to the backup name, the new file left).
// An empty function removes the hook.
void SetSaveFaultHook(std::function<std::uint32_t(SavePoint)> hook);

}  // namespace platform::win32
