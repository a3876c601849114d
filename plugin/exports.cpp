// The plug-in's exported entry points: undecorated names with the C calling convention. Each one
// hands the call to the shell; none lets an exception or an error reach the host. Every export is
// declared here from the one list of plugin/export_list.h; a definition of another name would be
// one without a declaration, which the build refuses.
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

extern "C" {

#define ZDL_DECLARE_SET(name, type, registration) ZDL_EXPORT void name(type fn);
#define ZDL_DECLARE_HOST(name, result, parameters) ZDL_EXPORT result name parameters;
#define ZDL_DECLARE_STUB(name) ZDL_EXPORT void name();
#if defined(_WIN32)
// The COM entry points are declared by the system's headers and defined in
// win32/com_registration.cpp.
#define ZDL_DECLARE_COM(name, bytes, result, parameters)
#else
#define ZDL_DECLARE_COM(name, bytes, result, parameters) ZDL_EXPORT result name parameters;
#endif
ZDL_EXPORTS(ZDL_DECLARE_SET, ZDL_DECLARE_HOST, ZDL_DECLARE_STUB, ZDL_DECLARE_COM)
#undef ZDL_DECLARE_SET
#undef ZDL_DECLARE_HOST
#undef ZDL_DECLARE_STUB
#undef ZDL_DECLARE_COM

// The host's callbacks, each handed to the host layer.
#define ZDL_DEFINE_SET(name, type, registration) \
    void name(type fn) {                         \
        registration(fn);                        \
    }
#define ZDL_SKIP(...)
ZDL_EXPORTS(ZDL_DEFINE_SET, ZDL_SKIP, ZDL_SKIP, ZDL_SKIP)
#undef ZDL_DEFINE_SET

bool InitControl(void* engine, void* setup, void* planner, void* view) {
    Guarded([&] {
        // A jog running on the records in use is stopped before the plug-in turns to new ones.
        plugin::StopStickJogs();
        host::SetRecords(engine, setup, planner, view);
        plugin::ResetTimerState();
        plugin::EnsureController();
    });
    return true;
}

void PostInitControl() {
    Guarded([] { plugin::EnsureController(); });
}

// The profile name arrives by value as a host string object, which this call releases.
const char* SetProName(host::HostString name) {
    const char* displayName = "";
    Guarded([&] {
        std::string path(host::HostStringText(name));
        host::ReleaseHostString(name);
        displayName = plugin::NameProfile(std::move(path));
    });
    return displayName;
}

void Update() {
    Guarded([] { plugin::UpdatePendant(); });
}

void Config() {
    Guarded([] { plugin::RunConfig(); });
}

void StopPlug() {
    Guarded([] { plugin::Stop(); });
}

// The host's other plug-in calls: the pendant has nothing to do for them.
#define ZDL_DEFINE_STUB(name) \
    void name() {}
ZDL_EXPORTS(ZDL_SKIP, ZDL_SKIP, ZDL_DEFINE_STUB, ZDL_SKIP)
#undef ZDL_DEFINE_STUB
#undef ZDL_SKIP

#if !defined(_WIN32)
// The COM self-registration entry points. The native build has no COM registry: it offers no
// class and has no type library to register.
namespace {
constexpr std::uint32_t kClassNotAvailable = 0x80040111u;  // CLASS_E_CLASSNOTAVAILABLE
constexpr std::uint32_t kNotImplemented = 0x80004001u;     // E_NOTIMPL
}  // namespace
std::int32_t DllGetClassObject(const void* /*clsid*/, const void* /*iid*/, void** object) {
    if (object != nullptr) {
        *object = nullptr;
    }
    return static_cast<std::int32_t>(kClassNotAvailable);
}
std::int32_t DllCanUnloadNow() {
    return 0;
}
std::int32_t DllRegisterServer() {
    return static_cast<std::int32_t>(kNotImplemented);
}
std::int32_t DllUnregisterServer() {
    return static_cast<std::int32_t>(kNotImplemented);
}
#endif

}  // extern "C"
