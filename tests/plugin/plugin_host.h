// A host of the tests' own: loads the plug-in library by its file name, reaches it only through
// its exports, hands it records in plain memory and recording callbacks, and drives the
// simulated platform's clock and dialogs.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/records.h"
#include "platform/sim/sim_control.h"
#include "platform/sim/sim_dialogs.h"
#include "plugin/exports.h"
#include "tests/support/files.h"
#include "tools/common/heap_string_manager.h"
#include "tools/common/host_records.h"
#include "tools/common/plugin_library.h"

namespace testhost {

namespace rec = host::records;

// What the host received through its callbacks, in order.
struct CallLog {
    std::vector<std::int32_t> buttons;
    std::vector<std::string> lines;
    std::vector<std::pair<std::int32_t, double>> droWrites;
};

CallLog& Log();
double& DroValue(std::int32_t dro);

class PluginHost {
  public:
    PluginHost();
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Unloads the library and loads it afresh, as a restart of the host does.
    void Reload();

    // The host's start-up order: callbacks, InitControl.
    void RegisterCallbacks();
    bool InitControl();
    std::string SetProName(const std::string& path);
    void Update() { library_->update(); }
    void Config() { library_->config(); }
    void StopPlug() { library_->stopPlug(); }
    void PostInitControl() { library_->postInitControl(); }

    void* Symbol(const char* name) const { return library_->Symbol(name); }

    // The pendant's six lines show code.
    void Present(unsigned code);
    // Update calls with the code on the lines.
    void UpdateWith(unsigned code, int times = 1);

    std::vector<std::uint8_t>& Engine() { return records_.Engine(); }
    std::vector<std::uint8_t>& Planner() { return records_.Planner(); }
    tools::HeapStringManager& Strings() { return strings_; }

    // Port and pin of pendant input entry k, as the host would sample them.
    std::pair<int, int> InputLine(std::size_t k) const {
        return {rec::Load(records_.Engine().data(), rec::engine::InputPort(k)),
                rec::Load(records_.Engine().data(), rec::engine::InputPin(k))};
    }

  private:
    void Load();
    void Unload();

    tools::HeapStringManager strings_;
    tools::HostRecords records_;
    std::unique_ptr<tools::PluginLibrary> library_;
};

using test_support::FileText;
using test_support::ScratchDir;
using test_support::WriteFile;

}  // namespace testhost
