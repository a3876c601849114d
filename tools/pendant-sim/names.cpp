#include "tools/pendant-sim/names.h"

#include <string_view>

#include "pendant/own_functions.h"

namespace pendant_sim {

namespace {

struct NamedCode {
    int code;
    std::string_view name;
};

// clang-format off
constexpr NamedCode kNames[] = {
    {0, "None"},
    {108, "Feed raise"},
    {109, "Feed lower"},
    {110, "Spindle CW, reset THC height"},
    {113, "Flood toggle"},
    {123, "THC On/Off Toggle"},
    {163, "Raise spindle speed"},
    {164, "Lower spindle speed"},
    {221, "Anti-dive enabled toggle"},
    {1000, "Run"},
    {1001, "Pause"},
    {1003, "Stop"},
    {1008, "Zero X"},
    {1009, "Zero Y"},
    {1010, "Zero Z"},
    {1014, "Feedrate reset"},
    {1021, "Reset"},
    {1022, "Ref X"},
    {1023, "Ref Y"},
    {1024, "Ref Z"},
};
// clang-format on

// The DROs of the plug-in's own functions.
constexpr NamedCode kDros[] = {
    {54, "Z height of Ref XY"}, {1010, "torch tip volts"}, {1017, "load position X"},
    {1018, "load position Y"},  {1019, "load position Z"},
};

}  // namespace

std::string DroName(int dro) {
    for (const auto& d : kDros) {
        if (d.code == dro) {
            return std::string(d.name);
        }
    }
    return {};
}

std::map<int, std::string> KnownButtonNames() {
    std::map<int, std::string> names;
    for (const auto& n : kNames) {
        names.emplace(n.code, std::string(n.name));
    }
    for (const pendant::OwnFunction& own : pendant::kOwnFunctions) {
        names.emplace(own.value, std::string(own.name));
    }
    return names;
}

}  // namespace pendant_sim
