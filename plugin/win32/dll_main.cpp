// The library's start-up and shut-down on Windows. When the host loads the plug-in, Windows
// sockets 1.1 are started, as the plug-in has always done; if they cannot be started, the user is
// told and the load fails, so that the host does not run a plug-in that is not set up. Nothing in
// the plug-in uses sockets afterwards.
#include <windows.h>
#include <winsock2.h>

#include "dialogs/messages.h"
#include "platform/platform.h"

namespace {

constexpr WORD kSocketsVersion = MAKEWORD(1, 1);

// Whether this library's own sockets start-up succeeded: only then does it clean up at unload,
// so that a failed load never takes a start-up away from the host's own count.
bool g_socketsStarted = false;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH: {
            // The plug-in has nothing to do when threads of the host start or end.
            DisableThreadLibraryCalls(instance);
            WSADATA data{};
            if (WSAStartup(kSocketsVersion, &data) != 0) {
                platform::ShowMessageBox(dialogs::messages::kSocketsFailed);
                return FALSE;
            }
            g_socketsStarted = true;
            return TRUE;
        }
        case DLL_PROCESS_DETACH:
            // When the whole process ends (reserved is set), the sockets library may be gone
            // already; only an unload by FreeLibrary cleans up.
            if (g_socketsStarted && reserved == nullptr) {
                WSACleanup();
            }
            g_socketsStarted = false;
            return TRUE;
        default:
            return TRUE;
    }
}
