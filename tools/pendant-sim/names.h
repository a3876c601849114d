// The product's names as the simulator shows them, each read from the product's own table: the
// catalogue names of host button codes and own functions, the profile's section and the keys of
// the settings, and the host DROs the plug-in reads or writes.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pendant_sim {

// The catalogue name of every code the command catalogue holds: host buttons, the fixed Run and
// Reset codes and the plug-in's own functions.
std::map<int, std::string> KnownButtonNames();
// What stands for the name of a code the catalogue does not hold, wherever a name would.
std::string NotInCatalogue();
// The catalogue name of a code; "" for a code the catalogue does not hold.
std::string CatalogueName(int code);

// The catalogue names of the host's buttons (what a DoButton call may name), and of the plug-in's
// own functions (which call no DoButton).
std::vector<std::string> HostButtonNames();
std::vector<std::string> OwnFunctionNames();
// The code of a catalogue name (case aside); whether a code is one of the plug-in's own
// functions, or a host button (neither own nor "None").
std::optional<int> CatalogueCode(std::string_view name);
bool IsOwnFunction(int code);
bool IsHostButton(int code);

// The profile's section of the pendant's settings.
const char* SettingsSection();
// The profile key of button-map entry 0 to 31, of stick slot 1 to 4's axis and of its reverse
// flag.
std::string ButtonKey(int entry);
std::string AxisKey(int slot);
std::string ReverseKey(int slot);
// Every key of the section, in the order a new section holds them.
std::vector<std::string> SettingKeyNames();

// What a host DRO that the plug-in reads or writes holds ("load position X"); "" for others.
std::string DroName(int dro);

}  // namespace pendant_sim
