/*
 * Runs the plug-in library against records held in memory and a simulated platform, and counts
 * what comes back through its callbacks. Construction resets the simulator and the counts, lays
 * out the records and loads the library; Start must follow before the plug-in has callbacks and
 * records. Tests then change the engine record through EngineStore and call the exports.
 * Destruction unloads the library before it checks the string balance.
 */
#include "tests/reliability/reliability_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace reliability {

// One instance serves the whole process because the callbacks are plain functions with no context
// argument; each new host sets it back to its defaults.
HostCalls& Calls() {
    static HostCalls calls;
    return calls;
}

namespace {

extern "C" void RecordButton(std::int32_t code) {
    ++Calls().buttons;
    Calls().lastButton = code;
}
extern "C" double ReadDro(std::int32_t /*dro*/) {
    ++Calls().droReads;
    return Calls().droValue;
}
extern "C" void WriteDro(std::int32_t /*dro*/, double /*value*/) {
    ++Calls().droWrites;
}
extern "C" void RecordLine(const char* /*line*/) {
    ++Calls().lines;
}
extern "C" void RecordLed() {
    ++Calls().leds;
}

}  // namespace

ReliabilityHost::ReliabilityHost()
    : engine_(rec::engine::kMinSize, 0),
      engineBase_(rec::engine::kMinSize, 0),
      planner_(rec::planner::kMinSize, rec::planner::kScriptText, rec::planner::kScriptTextWidth),
      view_(rec::view::kMinSize, 0, 0) {
    sim::Reset();
    Calls() = HostCalls{};
    tools::HostValues values;
    values.position.fill(1.0);
    tools::LayOutRecords(planner_, view_, values, strings_);
    Load();
}

ReliabilityHost::~ReliabilityHost() {
    // The library goes first, while the records and strings it was given still exist, so anything
    // it frees on unloading is counted below.
    Unload();
    sim::Reset();
    // The host releases its script-text field as its own string class does; then every block the
    // host's string manager handed out (the profile names passed to SetProName included) is back.
    tools::ReleaseScriptField(planner_);
    EXPECT_EQ(strings_.Live(), 0) << "a host string block was not given back";
    EXPECT_EQ(strings_.NilFrees(), 0) << "the host's shared empty string was freed";
}

// A separate void function, because a fatal assertion returns from the function it stands in and
// cannot be used in a constructor.
void ReliabilityHost::Load() {
    std::string error;
    library_ = tools::PluginLibrary::Open(ZDL_PLUGIN_PATH, error);
    ASSERT_NE(library_, nullptr) << error;
}

void ReliabilityHost::Unload() {
    library_.reset();
}

void ReliabilityHost::Start() {
    // Both LED callbacks share one counter, so leds is their sum.
    library_->RegisterCallbacks(
        {&RecordButton, &ReadDro, &WriteDro, &RecordLed, &RecordLed, &RecordLine});
    EXPECT_TRUE(InitControl());
}

void ReliabilityHost::Restart() {
    Unload();
    // Timers of the unloaded library must not fire into nothing.
    sim::Reset();
    Load();
    Start();
}

bool ReliabilityHost::InitControl() {
    // The setup record is never touched: an address that cannot be read proves it.
    return library_->initControl(engine_.data(), reinterpret_cast<void*>(std::uintptr_t{8}),
                                 planner_.data(), view_.data());
}

std::string ReliabilityHost::SetProName(const std::string& path) {
    const char* name = library_->setProName(strings_.Make(path));
    // Building a std::string from a null pointer is undefined, so null becomes visible text.
    return name == nullptr ? std::string("(null)") : std::string(name);
}

void ReliabilityHost::Present(unsigned code) {
    tools::PresentCode(EngineRecord(), code);
}

void ReliabilityHost::UpdateWith(unsigned code, int times) {
    Present(code);
    for (int i = 0; i < times; ++i) {
        Update();
    }
}

// Idle is expressed by two equal values: 7 and 7 for idle, 7 and 8 for busy. The idle flag and
// count are left alone, and EngineIdle needs both to be zero as well.
void ReliabilityHost::SetEngineIdle(bool idle) {
    EngineStore(rec::engine::kIdleValueA, std::int32_t{7});
    EngineStore(rec::engine::kIdleValueB, std::int32_t{idle ? 7 : 8});
}

bool ReliabilityHost::EngineIdle() const {
    return Engine(rec::engine::kIdleValueA) == Engine(rec::engine::kIdleValueB) &&
           Engine(rec::engine::kIdleFlag) == 0 && Engine(rec::engine::kIdleCount) == 0;
}

void ReliabilityHost::EngineStopsRequestedAxes() {
    for (std::size_t axis = 0; axis < rec::engine::kAxisCount; ++axis) {
        // An axis that jogs without a stop request keeps jogging.
        if (Engine(rec::engine::JogStopRequest(axis)) != 0) {
            EngineStore(rec::engine::JogActive(axis), std::uint8_t{0});
            EngineStore(rec::engine::JogStopRequest(axis), std::uint8_t{0});
        }
    }
}

std::string ReliabilityHost::TakeWriteSetViolation() {
    return writeSet_.TakeViolation(engine_.data(), engineBase_.data(), planner_.data());
}

}  // namespace reliability
