// The names of the plug-in's command catalogue, as its command picker lists them, read before a
// session runs so that a script's "config pick" lines can be checked up front.
#pragma once

#include <string>
#include <vector>

namespace pendant_sim {

// Loads the plug-in in a process of its own, starts it on a temporary profile with the given
// text, opens the command picker from the configuration dialog and cancels both. Nothing of this
// process is touched: neither the plug-in's state nor any file of the caller. On failure returns
// false and says why.
bool ReadCommandNames(const std::string& pluginPath, const std::string& profileText,
                      const std::string& profileName, std::vector<std::string>& names,
                      std::string& error);

}  // namespace pendant_sim
