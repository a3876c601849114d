// The plug-in library as a host of our own opens it: by file name (dlopen natively, LoadLibrary
// in the Windows build), with all 23 exports found and the ones a host calls held as typed
// pointers. The library stays loaded while the object lives. Used by the host simulator and the
// test hosts of both builds.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <memory>
#include <string>
#include <type_traits>

#include "plugin/exports.h"

namespace tools {

class PluginLibrary {
  public:
    // Opens the library and finds all 23 exports; on failure returns nullptr and says why.
    static std::unique_ptr<PluginLibrary> Open(const std::string& path, std::string& error) {
        std::unique_ptr<PluginLibrary> lib(new PluginLibrary());
        lib->path_ = path;
        if (!lib->Load(error)) {
            return nullptr;
        }
        std::string missing;
        for (const char* name : plugin_abi::kExportNames) {
            if (lib->Symbol(name) == nullptr) {
                missing += missing.empty() ? name : std::string(", ") + name;
            }
        }
        if (!missing.empty()) {
            error = "the plug-in " + path + " lacks the exports " + missing;
            return nullptr;
        }
        auto find = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lib->Symbol(name));
        };
        find(lib->setDoButton, "SetDoButton");
        find(lib->setGetDro, "SetGetDRO");
        find(lib->setSetDro, "SetSetDRO");
        find(lib->setGetLed, "SetGetLED");
        find(lib->setSetLed, "SetSetLED");
        find(lib->setCode, "SetCode");
        find(lib->initControl, "InitControl");
        find(lib->postInitControl, "PostInitControl");
        find(lib->setProName, "SetProName");
        find(lib->update, "Update");
        find(lib->config, "Config");
        find(lib->stopPlug, "StopPlug");
        return lib;
    }

    ~PluginLibrary() {
        if (handle_ != nullptr) {
#ifdef _WIN32
            FreeLibrary(handle_);
#else
            dlclose(handle_);
#endif
        }
    }
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // The host's six callbacks, registered in the host's order through the Set... exports.
    struct Callbacks {
        plugin_abi::DoButtonFn doButton;
        plugin_abi::GetDroFn getDro;
        plugin_abi::SetDroFn setDro;
        plugin_abi::LedFn getLed;
        plugin_abi::LedFn setLed;
        plugin_abi::CodeFn code;
    };
    void RegisterCallbacks(const Callbacks& callbacks) const {
        setDoButton(callbacks.doButton);
        setGetDro(callbacks.getDro);
        setSetDro(callbacks.setDro);
        setGetLed(callbacks.getLed);
        setSetLed(callbacks.setLed);
        setCode(callbacks.code);
    }

    // Any exported name, or nullptr.
    void* Symbol(const char* name) const {
#ifdef _WIN32
        return reinterpret_cast<void*>(GetProcAddress(handle_, name));
#else
        return dlsym(handle_, name);
#endif
    }
    const std::string& Path() const {
        return path_;
    }

#ifdef _WIN32
    // The loaded module, for the system calls that ask for it.
    HMODULE Module() const {
        return handle_;
    }
#endif

    plugin_abi::SetDoButtonExport setDoButton = nullptr;
    plugin_abi::SetGetDroExport setGetDro = nullptr;
    plugin_abi::SetSetDroExport setSetDro = nullptr;
    plugin_abi::SetLedExport setGetLed = nullptr;
    plugin_abi::SetLedExport setSetLed = nullptr;
    plugin_abi::SetCodeExport setCode = nullptr;
    plugin_abi::InitControlExport initControl = nullptr;
    plugin_abi::VoidExport postInitControl = nullptr;
    plugin_abi::SetProNameExport setProName = nullptr;
    plugin_abi::VoidExport update = nullptr;
    plugin_abi::VoidExport config = nullptr;
    plugin_abi::VoidExport stopPlug = nullptr;

  private:
    PluginLibrary() = default;

    bool Load(std::string& error) {
#ifdef _WIN32
        handle_ = LoadLibraryA(path_.c_str());
        if (handle_ == nullptr) {
            error =
                "cannot load the plug-in " + path_ + ": error " + std::to_string(GetLastError());
            return false;
        }
#else
        handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            const char* why = dlerror();
            error = "cannot load the plug-in " + path_ + ": " + (why ? why : "unknown reason");
            return false;
        }
#endif
        return true;
    }

#ifdef _WIN32
    HMODULE handle_ = nullptr;
#else
    void* handle_ = nullptr;
#endif
    std::string path_;
};

}  // namespace tools
