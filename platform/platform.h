// The operating-system services the plug-in uses, as one small interface (with profile_file.h
// and file_replacement.h; the dialog kit is platform/dialog_kit/).
//
// Two backends implement it: platform/win32/ on the real Windows API, and platform/sim/ as a
// deterministic simulation (virtual clock, posted-message queue, recorded message boxes) for the
// native build, its tests and the host simulator. Nothing outside platform/ includes a system
// header for these services or knows which backend runs.
#pragma once

#include <cstdint>
#include <string>

// The calling convention Windows requires of a timer callback; plain C calls elsewhere.
#if defined(_WIN32)
#define ZDL_TIMER_CALL __stdcall
#else
#define ZDL_TIMER_CALL
#endif

namespace platform {

// A window handle as the host hands it over (the host's main window). Opaque to the plug-in.
using WindowHandle = void*;

// Identifies a running thread timer; 0 means no timer.
using TimerId = std::uintptr_t;

// A thread-timer callback with the Windows timer-callback arguments: window handle (none for a
// thread timer), message, timer identifier and time in milliseconds.
using TimerProc = void(ZDL_TIMER_CALL*)(WindowHandle window, unsigned message, TimerId id,
                                        unsigned long timeMs);

// Window messages the plug-in posts.
inline constexpr unsigned kWmKeyDown = 256;
inline constexpr unsigned kWmKeyUp = 257;
// The message with which a thread timer's callback is called.
inline constexpr unsigned kWmTimer = 0x0113;

// Starts a timer of the calling thread, with no window, that calls proc every periodMs
// milliseconds from that thread's message loop. Returns 0 when no timer could be started.
TimerId StartThreadTimer(unsigned periodMs, TimerProc proc);

// Stops a timer started by StartThreadTimer. window and id are the ones the callback received
// (or nullptr and the returned id).
void KillThreadTimer(WindowHandle window, TimerId id);

// Where the plug-in keeps its reading of the pendant (its run-time state, with what its latest
// Update and jog tick read and did), so that a host of our own on the simulated platform can
// explain the plug-in's behaviour from the plug-in itself. The Windows platform keeps nothing.
void PublishPendantState(const void* state) noexcept;

// Posts (does not send) a message to a window; returns at once.
void PostWindowMessage(WindowHandle window, unsigned message, std::uintptr_t wParam,
                       std::intptr_t lParam);

// Shows a modal message box with an OK button only, captioned with the plug-in's name.
void ShowMessageBox(const std::string& text);

// Milliseconds on a clock that only moves forward (since the system started; the simulated
// platform's virtual clock), for telling when something happened.
std::uint64_t ClockMs();

// True on a Windows NT-family system (always true on the simulated platform).
bool IsNtFamily();

// The full path of the library file that holds the given code or data address (the plug-in passes
// an address of its own to learn its file name), in 8-bit text; empty if it cannot be found.
std::string ModulePathOf(const void* address);

// While one lives, floating-point arithmetic on this thread rounds every result to double
// precision, whatever the host's process left the processor's x87 unit set to (many programs
// leave it at 64 bits, and a product that should be a whole number then truncates to one less);
// the unit's setting comes back when it ends. Where doubles are computed as doubles anyway it
// does nothing.
class DoublePrecision {
  public:
    DoublePrecision() noexcept;
    ~DoublePrecision();
    DoublePrecision(const DoublePrecision&) = delete;
    DoublePrecision& operator=(const DoublePrecision&) = delete;

  private:
    // The unit's setting before; only the Windows platform keeps one.
    [[maybe_unused]] unsigned saved_ = 0;
};

}  // namespace platform
