// The names of a list's entries (the connections, the factory layouts) as the messages that list
// them all write them, so that a test of such a message follows the reviewed list.
#pragma once

#include <string>

namespace testsupport {

enum class NameForm {
    kPlain,     // Router/Mill, Plasma Torch
    kQuoted,    // 'Router/Mill', 'Plasma Torch'
    kNumbered,  // 0 Router/Mill, 1 Plasma Torch
};

// Every entry's name, in the list's order, joined by ", ".
template <typename Rows>
std::string NamesOf(const Rows& rows, NameForm form) {
    std::string out;
    for (const auto& row : rows) {
        out += out.empty() ? "" : ", ";
        switch (form) {
            case NameForm::kPlain:
                out += row.name;
                break;
            case NameForm::kQuoted:
                out += "'" + std::string(row.name) + "'";
                break;
            case NameForm::kNumbered:
                out += std::to_string(row.number) + " " + std::string(row.name);
                break;
        }
    }
    return out;
}

}  // namespace testsupport
