// The command catalogue against the full list of functions a button can be given (the reviewed
// list tests/lists/catalogue.inc, which the Windows tests hold the DLL's picker to as well).
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>

#include "dialogs/command_catalog.h"
#include "pendant/own_functions.h"
#include "tests/support/expected_catalogue.h"

namespace {

using testsupport::kExpectedCatalogue;

// Checks the catalogue in three ways: walking it beside the expected table, looking codes up, and
// inserting into it. Each test builds its own catalogue, so what the last test inserts reaches no
// other.
TEST(CommandCatalog, HoldsEveryFunctionInCodeOrderWithItsExactName) {
    const dialogs::CommandCatalog catalog;
    ASSERT_EQ(catalog.Size(), std::size(kExpectedCatalogue));
    std::size_t i = 0;
    for (const auto& [code, name] : catalog) {
        // Fatal, so that a walk yielding more entries than Size() reports stops before it indexes
        // past the expected table.
        ASSERT_LT(i, std::size(kExpectedCatalogue));
        EXPECT_EQ(code, kExpectedCatalogue[i].code) << "entry " << i;
        EXPECT_EQ(name, kExpectedCatalogue[i].name) << "code " << code;
        ++i;
    }
    // Catches the opposite case, a walk that ends short of the table.
    EXPECT_EQ(i, std::size(kExpectedCatalogue));
    EXPECT_EQ(catalog.begin()->first, 0);
    EXPECT_EQ(catalog.begin()->second, "None");
    // The plug-in's own functions close the catalogue, each under its own name.
    auto own = std::prev(catalog.end(), static_cast<std::ptrdiff_t>(pendant::kOwnFunctionCount));
    // `own` advances in step with the table, so the order must match too.
    for (const pendant::OwnFunction& f : pendant::kOwnFunctions) {
        EXPECT_EQ(own->first, f.value);
        EXPECT_EQ(own->second, f.name);
        ++own;
    }
}

TEST(CommandCatalog, LooksUpByCode) {
    const dialogs::CommandCatalog catalog;
    EXPECT_EQ(catalog.Find(0), "None");
    EXPECT_EQ(catalog.Find(176), "Block Delete \"switch\" toggle");
    // 158 and 206 have names that differ only in case, so each must keep its exact spelling.
    EXPECT_EQ(catalog.Find(158), "Joystick ON");
    EXPECT_EQ(catalog.Find(206), "Joystick On");
    EXPECT_EQ(catalog.Find(10004), "Torch Up");
    // An absent code gives an empty optional, not an empty name, even at both ends of the 32-bit
    // range.
    for (const std::int32_t missing :
         {102, 334, 999, 1006, 1032, pendant::kFirstOwnFunction - 1, pendant::kPastOwnFunctions, -1,
          std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_FALSE(catalog.Find(missing).has_value()) << missing;
    }
}

TEST(CommandCatalog, FirstNameGivenForACodeStays) {
    dialogs::CommandCatalog catalog;
    EXPECT_FALSE(catalog.Insert(100, "Something else"));
    EXPECT_EQ(catalog.Find(100), "Inc Inc Up");
    EXPECT_EQ(catalog.Size(), std::size(kExpectedCatalogue));

    // 102 starts out absent, so the first insertion succeeds; the second is refused, and the size
    // grows by one, not two.
    EXPECT_TRUE(catalog.Insert(102, "First"));
    EXPECT_FALSE(catalog.Insert(102, "Second"));
    EXPECT_EQ(catalog.Find(102), "First");
    EXPECT_EQ(catalog.Size(), std::size(kExpectedCatalogue) + 1);
}

}  // namespace
