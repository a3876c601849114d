// The plug-in's exported entry points as the host sees them: undecorated names, C calling
// convention. A host (the host simulator, the test hosts) loads the library by file name, looks
// each name up and calls it through these pointer types; the plug-in defines the functions in
// plugin/exports.cpp.
#pragma once

#include <cstdint>

#include "host/interface.h"
#include "host/strings.h"
#include "plugin/export_list.h"

namespace plugin_abi {

// Host callbacks, registered through the Set... exports.
using host::CodeFn;
using host::DoButtonFn;
using host::GetDroFn;
using host::LedFn;
using host::SetDroFn;

using SetDoButtonExport = void (*)(DoButtonFn);
using SetGetDroExport = void (*)(GetDroFn);
using SetSetDroExport = void (*)(SetDroFn);
using SetLedExport = void (*)(LedFn);
using SetCodeExport = void (*)(CodeFn);
// Records in the order engine, setup, planner, view; the result is always true.
using InitControlExport = bool (*)(void* engine, void* setup, void* planner, void* view);
using VoidExport = void (*)();  // PostInitControl, Update, Config, StopPlug and the seven stubs
// The profile name arrives by value as a host string object; the plug-in releases it.
using SetProNameExport = const char* (*)(host::HostString name);

// Every exported name, in the order of plugin/export_list.h.
#define ZDL_EXPORT_NAME(name, ...) #name,
inline constexpr const char* kExportNames[] = {
    ZDL_EXPORTS(ZDL_EXPORT_NAME, ZDL_EXPORT_NAME, ZDL_EXPORT_NAME, ZDL_EXPORT_NAME)};
#undef ZDL_EXPORT_NAME

}  // namespace plugin_abi
