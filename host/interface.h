// The plug-in's one way to the host: the callbacks and record addresses the host hands over, and
// the operations the pendant logic speaks in (press a host button, send a line, start a jog,
// request a stop). Each operation reads or writes the host's fields in place at the moment of use,
// one plain store per field, in the order the host's engine expects.
//
// Values that could not index the host's six axes, six input entries or seven 104-byte entries
// are ignored here, and a record or callback the host has not handed over yet is never used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "host/records.h"
#include "platform/platform.h"

namespace host {

// The host's callbacks: plain C functions with the C calling convention (the default for these
// pointer types in every build).
using DoButtonFn = void (*)(std::int32_t code);
using GetDroFn = double (*)(std::int32_t dro);
using SetDroFn = void (*)(std::int32_t dro, double value);
using CodeFn = void (*)(const char* line);
using LedFn = void (*)();  // GetLED and SetLED: stored only, never called

// Registration: each replaces the earlier callback.
void SetDoButtonCallback(DoButtonFn fn) noexcept;
void SetGetDroCallback(GetDroFn fn) noexcept;
void SetSetDroCallback(SetDroFn fn) noexcept;
void SetGetLedCallback(LedFn fn) noexcept;
void SetSetLedCallback(LedFn fn) noexcept;
void SetCodeCallback(CodeFn fn) noexcept;

// The four records, in the order the host hands them over. The setup record is kept and never
// read or written.
struct RecordPointers {
    void* engine;
    void* setup;
    void* planner;
    void* view;
};
void SetRecords(void* engine, void* setup, void* planner, void* view) noexcept;
RecordPointers Records() noexcept;

// Forgets every callback and record the host has handed over: the host layer as the library is
// loaded.
void ForgetHost() noexcept;

namespace detail {
// What the host has handed over, kept by host/interface.cpp: its callbacks and its records, all
// empty when the library is loaded. The few reads that run at every Update and jog tick are
// defined here, inline, on the same table of offsets.
struct HostLinks {
    DoButtonFn doButton = nullptr;
    GetDroFn getDro = nullptr;
    SetDroFn setDro = nullptr;
    LedFn getLed = nullptr;
    LedFn setLed = nullptr;
    CodeFn code = nullptr;
    RecordPointers records{nullptr, nullptr, nullptr, nullptr};
};
extern HostLinks links;
}  // namespace detail

inline bool HasEngine() noexcept {
    return detail::links.records.engine != nullptr;
}

// The host's axes, 0 to 5, by the letters its G-code names them with.
inline constexpr std::string_view kAxisLetters = "XYZABC";
inline constexpr int kAxisCount = static_cast<int>(kAxisLetters.size());
static_assert(kAxisCount == records::kAxisCount);
// The axis is one of the machine's: a number outside 0 to 5 (a setting, a jog that selected
// none) names no axis, and nothing may be read or moved for it.
inline constexpr bool IsMachineAxis(std::int32_t axis) {
    return axis >= 0 && axis < kAxisCount;
}

// --- Callbacks -------------------------------------------------------------------------------
// The host performs the function of its button code.
void DoButton(std::int32_t code);
// The host runs one G-code line; lines are taken in the order handed over.
void SendLine(const char* line);
// A host DRO; NaN when the host has given no GetDRO.
double GetDro(std::int32_t dro);
void SetDro(std::int32_t dro, double value);

// --- Engine ----------------------------------------------------------------------------------
// The only state in which the plug-in commands jogs and step moves.
inline bool EngineIdle() {
    namespace engine = records::engine;
    const void* e = detail::links.records.engine;
    if (e == nullptr) {
        return false;
    }
    return records::Load(e, engine::kIdleValueB) == records::Load(e, engine::kIdleValueA) &&
           records::Load(e, engine::kIdleFlag) == 0 && records::Load(e, engine::kIdleCount) == 0;
}
// The six state bytes as one code, entry k as bit k; each byte counts by its lowest bit.
inline std::uint16_t ReadPendantCode() {
    namespace engine = records::engine;
    const void* e = detail::links.records.engine;
    if (e == nullptr) {
        return 0;
    }
    // Written out entry by entry, as six loads, whatever the optimiser makes of a loop.
    const auto bits = [e]<std::size_t... k>(std::index_sequence<k...>) {
        return ((static_cast<unsigned>(records::Load(e, engine::InputState(k)) & 1u) << k) | ...);
    };
    return static_cast<std::uint16_t>(bits(std::make_index_sequence<engine::kInputEntryCount>{}));
}
// Starts a jog on the axis: value B, value A, stop request 0, jogging flag 1, direction.
void StartJog(int axis, std::int32_t direction);
void SetJogVelocity(int axis, std::int32_t velocity);
void RequestStop(int axis);
// Stop requests on axes 0 to 5, in that order, and nothing else.
void StopAllJogs();
bool IsJogging(int axis);
std::int32_t JogDirection(int axis);
bool StopRequested(int axis);
// Routes input entry k to a port and pin: in-use flag 1, port, pin, second flag 1.
void SetupInputEntry(int entry, std::uint8_t port, std::uint8_t pin);
// Clears the first byte of 104-byte entry j (0 to 6).
void ClearEntry104(int entry);
void SetPendantFlag(std::uint8_t value);

// --- Planner ---------------------------------------------------------------------------------
// The axis's full-scale jog velocity.
std::int32_t FullScaleVelocity(int axis);
// NaN for an axis the host does not have.
double AxisPosition(int axis);
double StepIncrement();
// Puts the text into the planner's script-text field through the host string's own storage.
bool SetScriptText(std::string_view text);

// --- View ------------------------------------------------------------------------------------
platform::WindowHandle MainWindow();

#if defined(ZDL_HOST_WRITE_TRACE)
// Test builds only: every store into a host record is reported, in order, to this function,
// which the test defines.
namespace trace {
void NoteStore(const void* record, std::size_t offset, std::size_t width);
}
#endif

}  // namespace host
