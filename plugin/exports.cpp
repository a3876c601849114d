// The plug-in's exported entry points: undecorated names with the C calling convention. Each one
// hands the call to the shell; none lets an exception or an error reach the host.
#include <cstdint>
#include <new>

#include "host/interface.h"
#include "host/strings.h"
#include "plugin/exports.h"
#include "plugin/lifecycle.h"
#include "plugin/shell.h"

#if defined(_WIN32)
#define ZDL_EXPORT
#else
#define ZDL_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// Runs one export's work; whatever goes wrong inside stays inside the plug-in.
template <typename Work>
void Guarded(Work&& work) noexcept {
    try {
        work();
    } catch (...) {
    }
}

}  // namespace

using namespace plugin_abi;

extern "C" {

ZDL_EXPORT void SetDoButton(DoButtonFn fn) {
    host::SetDoButtonCallback(fn);
}
ZDL_EXPORT void SetGetDRO(GetDroFn fn) {
    host::SetGetDroCallback(fn);
}
ZDL_EXPORT void SetSetDRO(SetDroFn fn) {
    host::SetSetDroCallback(fn);
}
ZDL_EXPORT void SetGetLED(LedFn fn) {
    host::SetGetLedCallback(fn);
}
ZDL_EXPORT void SetSetLED(LedFn fn) {
    host::SetSetLedCallback(fn);
}
ZDL_EXPORT void SetCode(CodeFn fn) {
    host::SetCodeCallback(fn);
}

ZDL_EXPORT bool InitControl(void* engine, void* setup, void* planner, void* view) {
    Guarded([&] {
        // A jog running on the records in use is stopped before the plug-in turns to new ones.
        plugin::StopStickJogs();
        host::SetRecords(engine, setup, planner, view);
        plugin::ResetTimerState();
        plugin::EnsureController();
    });
    return true;
}

ZDL_EXPORT void PostInitControl() {
    Guarded([] { plugin::EnsureController(); });
}

// The profile name arrives by value as a host string object, which this call releases.
ZDL_EXPORT const char* SetProName(host::HostString name) {
    const char* displayName = "";
    Guarded([&] {
        std::string path(host::HostStringText(name));
        host::ReleaseHostString(name);
        displayName = plugin::NameProfile(std::move(path));
    });
    return displayName;
}

ZDL_EXPORT void Update() {
    Guarded([] { plugin::UpdatePendant(); });
}

ZDL_EXPORT void Config() {
    Guarded([] { plugin::RunConfig(); });
}

ZDL_EXPORT void StopPlug() {
    Guarded([] { plugin::Stop(); });
}

// The host's other plug-in calls: the pendant has nothing to do for them.
static void NothingToDo() {}
ZDL_EXPORT void DoDwell() {
    NothingToDo();
}
ZDL_EXPORT void Home() {
    NothingToDo();
}
ZDL_EXPORT void JogOff() {
    NothingToDo();
}
ZDL_EXPORT void JogOn() {
    NothingToDo();
}
ZDL_EXPORT void Probe() {
    NothingToDo();
}
ZDL_EXPORT void Purge() {
    NothingToDo();
}
ZDL_EXPORT void Reset() {
    NothingToDo();
}

#if !defined(_WIN32)
// The COM self-registration entry points. The native build has no COM registry: it offers no
// class and has no type library to register.
namespace {
constexpr std::uint32_t kClassNotAvailable = 0x80040111u;  // CLASS_E_CLASSNOTAVAILABLE
constexpr std::uint32_t kNotImplemented = 0x80004001u;     // E_NOTIMPL
}  // namespace
ZDL_EXPORT std::int32_t DllGetClassObject(const void* /*clsid*/, const void* /*iid*/,
                                          void** object) {
    if (object != nullptr) {
        *object = nullptr;
    }
    return static_cast<std::int32_t>(kClassNotAvailable);
}
ZDL_EXPORT std::int32_t DllCanUnloadNow() {
    return 0;
}
ZDL_EXPORT std::int32_t DllRegisterServer() {
    return static_cast<std::int32_t>(kNotImplemented);
}
ZDL_EXPORT std::int32_t DllUnregisterServer() {
    return static_cast<std::int32_t>(kNotImplemented);
}
#endif

}  // extern "C"
