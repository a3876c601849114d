// The module (the DLL, or a test program) that holds a piece of code, found from an address
// inside it: the plug-in's own file name, its resources and its type library come from there.
#pragma once

#include <windows.h>

namespace platform::win32 {

// The module that holds address, or nullptr. Its reference count is left as it is: the handle
// stays valid while that module is loaded.
HMODULE ModuleContaining(const void* address);

// The module that holds the plug-in's code: the plug-in's DLL (the host's program has none of
// its resources), or the test program the platform is linked into.
HMODULE OwnModule();

}  // namespace platform::win32
