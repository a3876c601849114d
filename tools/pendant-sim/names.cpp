#include "tools/pendant-sim/names.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>

#include "dialogs/command_catalog.h"
#include "pendant/controller.h"
#include "pendant/factory_layouts.h"
#include "profile/settings.h"
#include "tools/pendant-sim/text.h"

namespace pendant_sim {

namespace {

// The button-map value of no function (the catalogue's "None").
constexpr std::int32_t kNoFunction = 0;

// The plug-in's own functions, by button-map value.
constexpr std::int32_t kOwnFunctions[] = {pendant::kRefXY,      pendant::kLoadMaterial,
                                          pendant::kTipVoltsUp, pendant::kTipVoltsDown,
                                          pendant::kTorchUp,    pendant::kTorchDown};

const dialogs::CommandCatalog& Catalogue() {
    static const dialogs::CommandCatalog catalogue;
    return catalogue;
}

// The key of the setting that `pick` chooses in a set of settings: the row of the product's
// table whose accessor reaches the same setting.
template <typename Pick>
std::string KeyOf(Pick pick) {
    pendant::Settings settings;
    const std::int32_t* wanted = &pick(settings);
    for (int i = 0; i < profile::kSettingCount; ++i) {
        const profile::SettingKey& key = profile::SettingAt(i);
        if (&key.value(settings) == wanted) {
            return key.name;
        }
    }
    return {};
}

struct NamedDro {
    int dro;
    std::string_view name;
};

// The DROs of the plug-in's own functions.
constexpr NamedDro kDros[] = {
    {54, "Z height of Ref XY"}, {1010, "torch tip volts"}, {1017, "load position X"},
    {1018, "load position Y"},  {1019, "load position Z"},
};

}  // namespace

std::map<int, std::string> KnownButtonNames() {
    std::set<std::int32_t> codes = {pendant::kHostRun, pendant::kHostReset};
    codes.insert(std::begin(kOwnFunctions), std::end(kOwnFunctions));
    for (const auto* layout : {&pendant::kRouterMillLayout, &pendant::kPlasmaTorchLayout}) {
        codes.insert(layout->begin(), layout->end());
    }
    std::map<int, std::string> names;
    for (const std::int32_t code : codes) {
        if (const auto name = Catalogue().Find(code)) {
            names.emplace(code, std::string(*name));
        }
    }
    return names;
}

std::string CatalogueName(int code) {
    const auto name = Catalogue().Find(code);
    return name ? std::string(*name) : std::string();
}

std::vector<std::string> HostButtonNames() {
    std::vector<std::string> names;
    for (const auto& [code, name] : Catalogue()) {
        if (IsHostButton(code)) {
            names.push_back(name);
        }
    }
    return names;
}

std::optional<int> CatalogueCode(std::string_view name) {
    for (const auto& [code, known] : Catalogue()) {
        if (SameName(known, name)) {
            return code;
        }
    }
    return std::nullopt;
}

bool IsOwnFunction(int code) {
    return std::find(std::begin(kOwnFunctions), std::end(kOwnFunctions), code) !=
           std::end(kOwnFunctions);
}

std::vector<std::string> OwnFunctionNames() {
    std::vector<std::string> names;
    for (const std::int32_t code : kOwnFunctions) {
        names.push_back(CatalogueName(code));
    }
    return names;
}

bool IsHostButton(int code) {
    return code != kNoFunction && !IsOwnFunction(code);
}

const char* SettingsSection() {
    return profile::kSettingsSection;
}

std::string ButtonKey(int entry) {
    return KeyOf([entry](pendant::Settings& s) -> std::int32_t& {
        return s.buttonMap[static_cast<std::size_t>(entry)];
    });
}

std::string AxisKey(int slot) {
    return KeyOf([slot](pendant::Settings& s) -> std::int32_t& {
        return s.axis[static_cast<std::size_t>(slot - 1)];
    });
}

std::string ReverseKey(int slot) {
    return KeyOf([slot](pendant::Settings& s) -> std::int32_t& {
        return s.axisNeg[static_cast<std::size_t>(slot - 1)];
    });
}

std::string ConnectionKey() {
    return KeyOf([](pendant::Settings& s) -> std::int32_t& { return s.hardwareConnection; });
}

std::string LayoutKey() {
    return KeyOf([](pendant::Settings& s) -> std::int32_t& { return s.defaultLayout; });
}

std::vector<std::string> SettingKeyNames() {
    std::vector<std::string> names;
    for (int i = 0; i < profile::kSettingCount; ++i) {
        names.emplace_back(profile::SettingAt(i).name);
    }
    return names;
}

std::string DroName(int dro) {
    for (const auto& d : kDros) {
        if (d.dro == dro) {
            return std::string(d.name);
        }
    }
    return {};
}

}  // namespace pendant_sim
