// The command picker on its own: the list it shows and the code it hands back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "dialog_script.h"
#include "dialogs/command_catalog.h"
#include "dialogs/command_picker_dlg.h"
#include "dialogs/control_ids.h"
#include "tests/support/expected_catalogue.h"

namespace {

using dialogs_test::DialogScript;
using dialogs_test::IndexOf;

// Plays a user in the command picker: each test registers a handler for the picker's template, and
// DoModal opens the dialog, which runs it. The handler reads the list, selects and closes; the
// result is checked once DoModal returns. Registration has to come first, as a dialog without a
// handler ends as Cancel.
constexpr int kList = ZDL_IDC_COMMAND_LIST;

std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

TEST(CommandPicker, ListsEveryNameAlphabeticallyEachWithItsCode) {
    DialogScript script;
    const dialogs::CommandCatalog catalog;
    dialogs::MpgCommandsDlg picker(catalog, 10004);
    script.On(ZDL_IDD_COMMANDS, [&](sim::OpenDialog& p) {
        const auto items = p.ListItems(kList);
        // A failed ASSERT leaves only the handler, not the test body; the dialog then ends as
        // Cancel.
        ASSERT_EQ(items.size(), std::size(testsupport::kExpectedCatalogue));
        // Names equal but for case, such as "Joystick ON" and "Joystick On", may stand in either
        // order.
        EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const auto& a, const auto& b) {
            return Lower(a) < Lower(b);
        }));
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto code = static_cast<std::int32_t>(p.ListItemData(kList, static_cast<int>(i)));
            // Going back from the item's code to its name shows that sorting kept the two
            // together.
            EXPECT_EQ(catalog.Find(code), items[i]) << i;
        }
        EXPECT_EQ(items[static_cast<std::size_t>(p.ListSelection(kList))], "Torch Up");
        // "Ref X" sorts before "Ref XY", which begins with it.
        EXPECT_EQ(IndexOf(items, "Ref XY"), IndexOf(items, "Ref X") + 1);
        p.PressCancel();
    });
    EXPECT_EQ(picker.DoModal(), platform::kIdCancel);
}

TEST(CommandPicker, HandsBackTheSelectedCodeOrTheInitialOne) {
    const struct {
        const char* what;
        std::int32_t initial;
        const char* choose;  // nullptr: no other choice
        bool ok;
        int result;
        std::int32_t chosen;
    } cases[] = {
        {"choose Torch Up", 1022, "Torch Up", true, platform::kIdOk, 10004},
        {"choose the other case", 158, "Joystick On", true, platform::kIdOk, 206},
        {"no selection", 4242, nullptr, true, platform::kIdOk, 4242},
        {"cancel after choosing", 1022, "Torch Up", false, platform::kIdCancel, 1022},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new script for each row resets the simulation, so no handler carries over.
        DialogScript script;
        const dialogs::CommandCatalog catalog;
        dialogs::MpgCommandsDlg picker(catalog, c.initial);
        script.On(ZDL_IDD_COMMANDS, [&](sim::OpenDialog& p) {
            if (c.choose != nullptr) {
                // IndexOf compares exact case, so "Joystick On" finds 206 although the picker
                // opened on 158.
                ASSERT_TRUE(p.SelectList(kList, IndexOf(p.ListItems(kList), c.choose)));
            }
            c.ok ? p.PressOk() : p.PressCancel();
        });
        EXPECT_EQ(picker.DoModal(), c.result);
        EXPECT_EQ(picker.ChosenCode(), c.chosen);
        // The initial code outlasts an OK: in the first row it stays 1022 while the chosen code
        // becomes 10004.
        EXPECT_EQ(picker.InitialCode(), c.initial);
    }
}

}  // namespace
