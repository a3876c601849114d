/*
 * Plays the host for the plug-in library: it loads the library, passes it records and callbacks,
 * and collects what comes back in the one log behind Log. The constructor clears that log and the
 * simulated platform before loading, so no test sees the calls of the one before. Present only
 * changes the records; the plug-in notices the code at a later Update or timer tick.
 */
#include "tests/plugin/plugin_host.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>

namespace testhost {

CallLog& Log() {
    static CallLog log;
    return log;
}

double& DroValue(std::int32_t dro) {
    // A DRO not seen before reads as 0.0, and references handed out stay valid as more are added.
    static std::map<std::int32_t, double> dros;
    return dros[dro];
}

namespace {

extern "C" void RecordButton(std::int32_t code) {
    Log().buttons.push_back(code);
}
extern "C" double ReadDro(std::int32_t dro) {
    return DroValue(dro);
}
extern "C" void WriteDro(std::int32_t dro, double value) {
    Log().droWrites.emplace_back(dro, value);
    DroValue(dro) = value;
}
extern "C" void RecordLine(const char* line) {
    Log().lines.emplace_back(line);
}
extern "C" void NoLed() {}

}  // namespace

PluginHost::PluginHost() : records_(strings_, tools::HostValues{}, 64) {
    sim::Reset();
    Log() = CallLog{};
    Load();
}

PluginHost::~PluginHost() {
    // The library goes first, while the simulated platform it uses is still in its running state.
    Unload();
    sim::Reset();
}

void PluginHost::Load() {
    std::string error;
    library_ = tools::PluginLibrary::Open(ZDL_PLUGIN_PATH, error);
    // A failed ASSERT returns from Load only, so the constructor still finishes, with library_
    // null.
    ASSERT_NE(library_, nullptr) << error;
}

void PluginHost::Unload() {
    library_.reset();
}

void PluginHost::Reload() {
    Unload();
    // Timers of the unloaded library must not fire into nothing.
    sim::Reset();
    Load();
}

void PluginHost::RegisterCallbacks() {
    library_->RegisterCallbacks({&RecordButton, &ReadDro, &WriteDro, &NoLed, &NoLed, &RecordLine});
}

bool PluginHost::InitControl() {
    return library_->initControl(records_.Engine().data(), records_.Setup().data(),
                                 records_.Planner().data(), records_.View().data());
}

std::string PluginHost::SetProName(const std::string& path) {
    const char* name = library_->setProName(strings_.Make(path));
    return name == nullptr ? std::string("(null)") : std::string(name);
}

void PluginHost::Present(unsigned code) {
    records_.Present(code);
}

void PluginHost::UpdateWith(unsigned code, int times) {
    Present(code);
    for (int i = 0; i < times; ++i) {
        Update();
    }
}

}  // namespace testhost
