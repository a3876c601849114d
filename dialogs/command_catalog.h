// The command catalogue: the display name of every function a pendant button can be given, by
// its code. Code 0 is no function, 100 to 333 and 1000 to 1031 are host button codes, and the
// plug-in's own functions (pendant/own_functions.h) follow them. The configuration dialog writes
// these names on the keypad's buttons and the command picker lists them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace dialogs {

class CommandCatalog {
  public:
    using Map = std::map<std::int32_t, std::string>;

    // A catalogue holding every function the user may choose: the host's, then the plug-in's own.
    CommandCatalog();

    // That catalogue, built once (at its first use) and shared by every dialog that shows it.
    static const CommandCatalog& Everything();

    // Adds a function. A code already present keeps its first name; returns false then.
    bool Insert(std::int32_t code, std::string_view name);

    // The name of a code, or nothing for a code the catalogue does not hold.
    std::optional<std::string_view> Find(std::int32_t code) const;

    std::size_t Size() const { return entries_.size(); }

    // All functions from the lowest code to the highest.
    Map::const_iterator begin() const { return entries_.begin(); }
    Map::const_iterator end() const { return entries_.end(); }

  private:
    Map entries_;
};

}  // namespace dialogs
