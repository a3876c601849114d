// A host of the tests' own: loads the plug-in library by its file name, reaches it only through
// its exports, hands it records in plain memory and recording callbacks, and drives the
// simulated platform's clock and dialogs.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/sim_control.h"
#include "platform/sim/sim_dialogs.h"
#include "plugin/exports.h"
#include "plugin/host_records.h"
#include "tools/common/heap_string_manager.h"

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
    void Update() { update_(); }
    void Config() { config_(); }
    void StopPlug() { stopPlug_(); }
    void PostInitControl() { postInit_(); }

    void* Symbol(const char* name) const { return dlsym(library_, name); }

    // The pendant's six lines show code.
    void Present(unsigned code);
    // Update calls with the code on the lines.
    void UpdateWith(unsigned code, int times = 1);

    std::vector<std::uint8_t>& Engine() { return engine_; }
    std::vector<std::uint8_t>& Planner() { return planner_; }
    tools::HeapStringManager& Strings() { return strings_; }

    // Port and pin of pendant input entry k, as the host would sample them.
    std::pair<int, int> InputLine(std::size_t k) const {
        return {rec::Load(engine_.data(), rec::engine::InputPort(k)),
                rec::Load(engine_.data(), rec::engine::InputPin(k))};
    }

  private:
    void Load();
    void Unload();

    void* library_ = nullptr;
    plugin_abi::InitControlExport initControl_ = nullptr;
    plugin_abi::SetProNameExport setProName_ = nullptr;
    plugin_abi::VoidExport update_ = nullptr;
    plugin_abi::VoidExport config_ = nullptr;
    plugin_abi::VoidExport stopPlug_ = nullptr;
    plugin_abi::VoidExport postInit_ = nullptr;

    tools::HeapStringManager strings_;
    std::vector<std::uint8_t> engine_;
    std::vector<std::uint8_t> setup_;
    std::vector<std::uint8_t> planner_;
    std::vector<std::uint8_t> view_;
};

// Files for one test, removed afterwards.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    std::filesystem::path path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace testhost
