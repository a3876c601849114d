// A Windows host of the tests' own, shaped like the real one: it loads zdl_pendant.dll with
// LoadLibrary from its own folder (or the file ZDL_PLUGIN_DLL names) and finds every export with
// GetProcAddress (the loader of the native hosts, tools/common/plugin_library.h), registers plain
// C callbacks that record what the plug-in asks of the machine, hands over its records in plain
// memory laid out by tools/common/host_records.h, owns a main window that receives the posted key
// messages, makes its strings with its own string manager, and runs its own message loop, in
// which its Update timer and the plug-in's jog timer both tick.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <memory>

#include "host/records.h"
#include "plugin/exports.h"
#include "tools/common/heap_string_manager.h"
#include "tools/common/host_records.h"
#include "tools/common/plugin_library.h"

namespace win32_host {

namespace rec = host::records;

// What the host's callbacks received, in order.
struct CallLog {
    std::vector<std::int32_t> buttons;
    std::vector<std::string> lines;
    std::vector<std::pair<std::int32_t, double>> droWrites;
};

// A key message that reached the main window's procedure.
struct KeyMessage {
    UINT message;
    WPARAM key;
    LPARAM lParam;
};

class Win32Host {
  public:
    // Loads the plug-in and looks up its exports; Loaded() tells whether that worked.
    Win32Host();
    // Stops the plug-in as the host does at exit (StopPlug), then unloads it.
    ~Win32Host();
    Win32Host(const Win32Host&) = delete;
    Win32Host& operator=(const Win32Host&) = delete;

    bool Loaded() const { return library_ != nullptr; }
    // Why the library could not be loaded, when it could not.
    const std::string& LoadError() const { return loadError_; }
    HMODULE Library() const { return library_ != nullptr ? library_->Module() : nullptr; }
    // The export of that name, or nullptr.
    FARPROC Export(const char* name) const;

    // The host's start-up order: callbacks, InitControl; then the profile's name.
    void RegisterCallbacks();
    bool InitControl();
    void PostInitControl() { library_->postInitControl(); }
    // Passes the name as a new host string, by value; the plug-in releases it.
    std::string SetProName(const std::string& profilePath);
    void Update() {
        ++updates_;
        library_->update();
    }
    // How many times the host has called Update.
    int Updates() const { return updates_; }
    void Config() { library_->config(); }
    void StopPlug();

    // The pendant's six lines show code.
    void Present(unsigned code);
    // Present the code, then call Update.
    void UpdateWith(unsigned code, int times = 1);

    // The host's own loop: Update every periodMs from a thread timer of the host, as long as
    // the message loop runs, until StopUpdating.
    void StartUpdating(UINT periodMs = 10);
    void StopUpdating();
    // Runs the message loop until done() holds (false after a generous limit).
    bool RunUntil(const std::function<bool()>& done);
    void RunFor(DWORD ms);

    std::vector<std::uint8_t>& Engine() { return records_.Engine(); }
    std::vector<std::uint8_t>& Planner() { return records_.Planner(); }
    HWND MainWindow() const { return mainWindow_; }
    tools::HeapStringManager& Strings() { return strings_; }
    // The text of the planner's script-text field, as the host's string holds it.
    std::string ScriptText() const;

    // Every axis has a stop request from the plug-in.
    bool AllAxesAskedToStop() const;
    // The host's engine carries out the stop requests: the jogs end and the requests are taken.
    void StopAxes();

    template <typename T>
    T Read(rec::Field<T> field) const {
        return rec::Load(records_.Engine().data(), field);
    }

    static CallLog& Log();
    static std::map<std::int32_t, double>& Dros();
    static std::vector<KeyMessage>& Keys();

  private:
    static LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void CALLBACK UpdateTick(HWND window, UINT message, UINT_PTR id, DWORD time);
    static HWND CreateMainWindow();
    static tools::HostValues ValuesWith(HWND mainWindow);

    tools::HeapStringManager strings_;
    HWND mainWindow_ = nullptr;
    tools::HostRecords records_;
    std::unique_ptr<tools::PluginLibrary> library_;
    std::string loadError_;
    UINT_PTR updateTimer_ = 0;
    bool stopped_ = false;
    int updates_ = 0;
};

}  // namespace win32_host
