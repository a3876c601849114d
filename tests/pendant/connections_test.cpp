// The README's wiring table is the table of connections the plug-in routes the lines by.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pendant/connections.h"

namespace {

// The table as the README writes it: one column of port and pin for each connection.
std::string WiringTable() {
    std::ostringstream table;
    table << "| bit |";
    for (const pendant::Connection& c : pendant::kConnections) {
        table << " \"" << c.name << "\": port, pin |";
    }
    table << "\n|---|";
    for (int i = 0; i < pendant::kConnectionCount; ++i) {
        table << "---|";
    }
    table << "\n";
    for (std::size_t bit = 0; bit < host::records::engine::kInputEntryCount; ++bit) {
        table << "| " << bit << " |";
        for (const pendant::Connection& c : pendant::kConnections) {
            table << " " << int{c.lines[bit].port} << ", " << int{c.lines[bit].pin} << " |";
        }
        table << "\n";
    }
    return table.str();
}

TEST(Connections, TheReadmeWiringTableIsTheTableOfConnections) {
    std::ifstream file(ZDL_README_PATH);
    ASSERT_TRUE(file) << ZDL_README_PATH;
    std::stringstream readme;
    readme << file.rdbuf();
    EXPECT_NE(readme.str().find(WiringTable()), std::string::npos)
        << "README.md should hold, under \"Wiring and codes\":\n"
        << WiringTable();
}

}  // namespace
