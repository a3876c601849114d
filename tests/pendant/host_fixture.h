// A host of the tests' own: the four records as zeroed memory of their sizes, callbacks that log
// every call, a fresh simulated platform and fresh pendant state per test. After each test it
// checks that the plug-in wrote only where it may.
//
// Offsets here are written out as numbers on purpose: they are the host's layout, checked against
// the plug-in's own record table rather than taken from it. The code goes onto the six lines
// through the host-side helper that every host of our own shares; the offsets it takes from the
// table are checked against these numbers when the fixture is compiled.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/interface.h"
#include "host/strings.h"
#include "pendant/controller.h"
#include "pendant/decoder_state.h"
#include "platform/sim/sim_control.h"
#include "plugin/lifecycle.h"
#include "plugin/module_state.h"
#include "tools/common/heap_string_manager.h"
#include "tools/common/host_records.h"

namespace pendant_test {

inline constexpr std::size_t kEngineSize = 166496;
inline constexpr std::size_t kPlannerSize = 2754304 + sizeof(char*);
inline constexpr std::size_t kViewSize = 32;
inline constexpr std::size_t kScriptTextOffset = 2754304;

// Engine offsets of axis 0; axis i lies 96 * i further on.
inline constexpr std::size_t kJogVelocity = 163940;
inline constexpr std::size_t kJogValueA = 163944;
inline constexpr std::size_t kJogValueB = 163948;
inline constexpr std::size_t kJogStop = 163954;
inline constexpr std::size_t kJogging = 163956;
inline constexpr std::size_t kJogDirection = 163960;
inline constexpr std::size_t kAxisStride = 96;

inline constexpr std::size_t kInputEntry0 = 165200;  // entry k at +16k: in-use, pin, port, flag
inline constexpr std::size_t kInputState0 = 165208;  // state byte of entry k at +16k
inline constexpr std::size_t kPendantFlag = 165479;
inline constexpr std::size_t kEntry104First = 165592;  // entry j at +104j

inline constexpr std::size_t kIdleA = 163840;
inline constexpr std::size_t kIdleB = 163844;
inline constexpr std::size_t kIdleFlag = 166367;
inline constexpr std::size_t kIdleCount = 166492;

// Planner offsets.
inline constexpr std::size_t kVelocityTable = 801608;  // + 4i
inline constexpr std::size_t kSecondTable = 801632;    // + 4i
inline constexpr std::size_t kStepIncrement = 801872;
inline constexpr std::size_t kPosition = 1170496;  // + 8i

inline constexpr std::size_t kMainWindow = 28;

// The fields the shared host-side helper places through the record table lie where the numbers
// above say.
constexpr bool InputStatesLieAtTheHostsOffsets() {
    namespace e = host::records::engine;
    for (std::size_t k = 0; k < 6; ++k) {
        if (e::InputState(k).offset != kInputState0 + 16 * k) {
            return false;
        }
    }
    return e::kInputEntryCount == 6;
}
static_assert(InputStatesLieAtTheHostsOffsets());
static_assert(host::records::planner::kScriptText == kScriptTextOffset);

// Every call the plug-in made to the host's callbacks, in order.
std::vector<std::string>& CallLog();
std::map<std::int32_t, double>& DroValues();

extern "C" {
void LogDoButton(std::int32_t code);
double LogGetDro(std::int32_t dro);
void LogSetDro(std::int32_t dro, double value);
void LogCode(const char* line);
void NeverCalledLed();
}

class HostFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The host writes a field; the write-set check takes it as the host's, not the plug-in's.
    void HostWriteEngine(std::size_t offset, const void* value, std::size_t width);
    void HostU8(std::size_t offset, std::uint8_t v) { HostWriteEngine(offset, &v, 1); }
    void HostI32(std::size_t offset, std::int32_t v) { HostWriteEngine(offset, &v, 4); }
    void HostPlannerI32(std::size_t offset, std::int32_t v);
    void HostPlannerF64(std::size_t offset, double v);
    void HostWindow(std::uint32_t handle);

    // The six state bytes present the code, one bit per entry.
    void Present(unsigned code);
    // The engine busy (any of the three ways) or idle.
    void SetBusy(bool busy);

    std::int32_t EngineI32(std::size_t offset) const;
    std::uint8_t EngineU8(std::size_t offset) const { return engine_[offset]; }
    std::int32_t Velocity(std::size_t axis) const {
        return EngineI32(kJogVelocity + kAxisStride * axis);
    }
    std::int32_t ValueA(std::size_t axis) const {
        return EngineI32(kJogValueA + kAxisStride * axis);
    }
    std::int32_t ValueB(std::size_t axis) const {
        return EngineI32(kJogValueB + kAxisStride * axis);
    }
    std::uint8_t StopRequest(std::size_t axis) const {
        return EngineU8(kJogStop + kAxisStride * axis);
    }
    std::uint8_t Jogging(std::size_t axis) const { return EngineU8(kJogging + kAxisStride * axis); }
    std::int32_t Direction(std::size_t axis) const {
        return EngineI32(kJogDirection + kAxisStride * axis);
    }
    // The host clears a stop request, as its engine does once the axis has stopped.
    void HostClearStop(std::size_t axis) { HostU8(kJogStop + kAxisStride * axis, 0); }

    std::string ScriptText() const;

    // The controller, made as InitControl makes it.
    pendant::PendantController& Controller() { return *plugin::EnsureController(); }
    // The host's Update and one 20 ms tick of the virtual clock.
    void Update() { plugin::UpdatePendant(); }
    void Tick() { sim::AdvanceClock(20); }
    // The first Update after load routes the lines and decodes nothing; afterwards codes count.
    void RouteLines();

    std::vector<std::string> TakeCalls();

    tools::HeapStringManager strings_;
    std::vector<std::uint8_t> engine_, planner_, view_;

  private:
    std::vector<std::uint8_t> engineBase_, plannerBase_, viewBase_;
};

}  // namespace pendant_test
