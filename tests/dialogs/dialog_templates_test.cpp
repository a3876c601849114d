// Every dialog template against the layout the dialogs must have: title, frame, style, font and
// each control's ID, kind, text, rectangle and style, in tab order (the reviewed list
// tests/lists/dialogs.inc, which the Windows tests hold the DLL's resources and running dialogs to
// as well).
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dialogs/control_ids.h"
#include "dialogs/dialog_templates.h"
#include "tests/support/expected_dialogs.h"

namespace {

using testsupport::ExpectedDialog;
using testsupport::ExpectedDialogs;

TEST(DialogTemplates, EveryDialogOfTheListInResourceOrder) {
    std::vector<int> ids;
    for (const platform::DialogTemplate* t : dialogs::kAllTemplates) {
        ids.push_back(t->id);
    }
    std::vector<int> expected;
    for (const ExpectedDialog& d : ExpectedDialogs()) {
        expected.push_back(d.id);
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(dialogs::kAllTemplates[0], &dialogs::kTemplateCommands);
    EXPECT_EQ(dialogs::kAllTemplates[1], &dialogs::kTemplateConfig);
    EXPECT_EQ(dialogs::kAllTemplates[2], &dialogs::kTemplateConnection);
    EXPECT_EQ(dialogs::kAllTemplates[3], &dialogs::kTemplateLayout);
    EXPECT_EQ(dialogs::kAllTemplates[4], &dialogs::kTemplatePendantTest);
}

TEST(DialogTemplates, EachDialogMatchesItsLayout) {
    const auto& expected = ExpectedDialogs();
    ASSERT_EQ(expected.size(), std::size(dialogs::kAllTemplates));
    for (std::size_t d = 0; d < expected.size(); ++d) {
        const ExpectedDialog& want = expected[d];
        const platform::DialogTemplate& got = *dialogs::kAllTemplates[d];
        SCOPED_TRACE(want.id);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.title, want.title);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.style, want.style) << std::hex << got.style;
        EXPECT_EQ(got.fontName, want.fontName);
        EXPECT_EQ(got.fontSize, want.fontSize);
        ASSERT_EQ(got.controls.size(), want.controls.size());
        for (std::size_t i = 0; i < want.controls.size(); ++i) {
            const platform::ControlTemplate& w = want.controls[i];
            const platform::ControlTemplate& g = got.controls[i];
            SCOPED_TRACE(testing::Message() << "control " << i << " (" << w.id << ")");
            EXPECT_EQ(g.kind, w.kind);
            testsupport::ExpectControlIs(g, w);
        }
    }
}

}  // namespace
