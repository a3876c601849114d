// A host for the reliability tests: loads the plug-in library by file name and reaches it only
// through its exports, like the host. Its records are laid out with the one offset table; the
// planner and view records are mapped read-only wherever the plug-in may not write, and every
// engine byte the plug-in changes is checked against the fields it may write. Its callbacks
// record into fixed storage, so that they allocate nothing themselves.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/guarded_record.h"
#include "tests/support/write_set.h"
#include "host/records.h"
#include "platform/sim/sim_control.h"
#include "platform/sim/sim_dialogs.h"
#include "plugin/exports.h"
#include "tests/support/files.h"
#include "tools/common/heap_string_manager.h"
#include "tools/common/host_records.h"
#include "tools/common/plugin_library.h"

namespace reliability {

namespace rec = host::records;

// What the host received through its callbacks.
struct HostCalls {
    long buttons = 0;
    std::int32_t lastButton = 0;
    long lines = 0;
    long droReads = 0;
    long droWrites = 0;
    long leds = 0;
    // The DROs the macro actions read all give this value.
    double droValue = 12.5;
};
HostCalls& Calls();

class ReliabilityHost {
  public:
    ReliabilityHost();
    ~ReliabilityHost();
    ReliabilityHost(const ReliabilityHost&) = delete;
    ReliabilityHost& operator=(const ReliabilityHost&) = delete;

    // The host's start-up: the six callbacks, then InitControl.
    void Start();
    // The host is restarted: the library is unloaded, loaded afresh and started.
    void Restart();
    bool InitControl();
    // The display name; the host string argument is made and handed over as the host does.
    std::string SetProName(const std::string& path);
    void Update() { library_->update(); }
    void Config() { library_->config(); }
    void StopPlug() { library_->stopPlug(); }
    void PostInitControl() { library_->postInitControl(); }

    // The pendant's six lines show code.
    void Present(unsigned code);
    void UpdateWith(unsigned code, int times = 1);
    // 20 ms ticks of the virtual clock.
    static void Tick(int ticks = 1) { sim::AdvanceClock(20u * static_cast<unsigned>(ticks)); }

    void SetEngineIdle(bool idle);
    bool EngineIdle() const;

    // The host writes a field of its engine record (the write-set check takes it as the host's).
    template <typename T>
    void EngineStore(rec::Field<T> field, T value) {
        tools::HostStore(EngineRecord(), field, value);
    }
    template <typename T>
    T Engine(rec::Field<T> field) const {
        return rec::Load(engine_.data(), field);
    }
    test_support::GuardedRecord& Planner() { return planner_; }

    // The host's engine at work: an axis asked to stop has stopped (jogging flag and stop
    // request cleared), as the real engine does some time after the request.
    void EngineStopsRequestedAxes();

    // What the plug-in changed in the engine record since the last call: empty when every changed
    // byte lies in a field it may write and holds a value that field may hold; otherwise what is
    // wrong. The changes are then taken as the record's new state.
    std::string TakeWriteSetViolation();

    tools::HeapStringManager& Strings() { return strings_; }

  private:
    void Load();
    void Unload();
    // The engine record with the copy the write-set check compares it with.
    tools::CheckedRecord EngineRecord() { return {engine_.data(), engineBase_.data()}; }

    std::unique_ptr<tools::PluginLibrary> library_;

    tools::HeapStringManager strings_;
    std::vector<std::uint8_t> engine_;
    std::vector<std::uint8_t> engineBase_;
    test_support::GuardedRecord planner_;
    test_support::GuardedRecord view_;
    test_support::EngineWriteSet writeSet_;
};

using test_support::FileText;
using test_support::ScratchDir;
using test_support::WriteFile;

}  // namespace reliability
