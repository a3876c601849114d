/* The plug-in's exported entry points, one row each, in the order of the module-definition file:
 *
 *   SET(name, callback type, registration)
 *                                     the host hands over one of its callbacks (C calling
 *                                     convention), defined by this list: the registration of the
 *                                     host layer takes it
 *   HOST(name, result, parameters)    a host entry point (C calling convention), defined in
 *                                     plugin/exports.cpp
 *   STUB(name)                        a host call the pendant has nothing to do for, defined by
 *                                     this list as a function that does nothing
 *   COM(name, argument bytes, result, parameters)
 *                                     COM self-registration (the Windows calling convention: the
 *                                     DLL exports the decorated name@bytes as the plain name),
 *                                     defined in plugin/win32/com_registration.cpp and, natively,
 *                                     in plugin/exports.cpp
 *
 * The list makes the Windows DLL's module-definition file (plugin/win32/zdl_pendant.def.in, read
 * by the preprocessor alone), the declarations of every export in plugin/exports.cpp, the
 * definitions of the callback registrations and the stubs, and the names every host of our own
 * looks up (plugin/exports.h).
 */
#ifndef ZDL_PLUGIN_EXPORT_LIST_H
#define ZDL_PLUGIN_EXPORT_LIST_H

/* clang-format off */
#define ZDL_EXPORTS(SET, HOST, STUB, COM)                                                 \
    SET(SetDoButton, host::DoButtonFn, host::SetDoButtonCallback)                         \
    SET(SetGetDRO, host::GetDroFn, host::SetGetDroCallback)                               \
    SET(SetSetDRO, host::SetDroFn, host::SetSetDroCallback)                               \
    SET(SetGetLED, host::LedFn, host::SetGetLedCallback)                                  \
    SET(SetSetLED, host::LedFn, host::SetSetLedCallback)                                  \
    SET(SetCode, host::CodeFn, host::SetCodeCallback)                                     \
    HOST(InitControl, bool, (void* engine, void* setup, void* planner, void* view))       \
    HOST(PostInitControl, void, ())                                                       \
    HOST(SetProName, const char*, (host::HostString name))                                \
    HOST(Update, void, ())                                                                \
    HOST(Config, void, ())                                                                \
    HOST(StopPlug, void, ())                                                              \
    STUB(DoDwell)                                                                         \
    STUB(Home)                                                                            \
    STUB(JogOff)                                                                          \
    STUB(JogOn)                                                                           \
    STUB(Probe)                                                                           \
    STUB(Purge)                                                                           \
    STUB(Reset)                                                                           \
    COM(DllGetClassObject, 12, std::int32_t, (const void* clsid, const void* iid, void** object)) \
    COM(DllCanUnloadNow, 0, std::int32_t, ())                                             \
    COM(DllRegisterServer, 0, std::int32_t, ())                                           \
    COM(DllUnregisterServer, 0, std::int32_t, ())
/* clang-format on */

#endif /* ZDL_PLUGIN_EXPORT_LIST_H */
