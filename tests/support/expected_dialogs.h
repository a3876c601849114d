// Every dialog as it must be: title, frame, style, font and each control's ID, kind, text,
// rectangle and style, in tab order, from the reviewed list tests/lists/dialogs.inc. The native
// tests hold the core's templates to it, the Windows tests the DLL's dialog resources and its
// running dialogs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dialog_kit/dialog.h"
#include "tests/support/dialog_styles.h"

namespace testsupport {

struct ExpectedDialog {
    int id;
    std::string_view title;
    int x, y, width, height;
    std::uint32_t style;
    std::string_view fontName;
    int fontSize;
    // IDs identify a control only within its dialog, and not always there: 4035 is Stop in 4017
    // but a radio button in 4019, and -1 is shared by several texts and frames. Match by position
    // rather than by ID.
    std::vector<platform::ControlTemplate> controls;

    platform::DialogTemplate Template() const {
        return {id, title, x, y, width, height, style, fontName, fontSize, controls};
    }
};

// The dialogs in resource order.
inline const std::vector<ExpectedDialog>& ExpectedDialogs() {
    using platform::ControlKind;
    using namespace dialog_style;
    static const std::vector<ExpectedDialog> all = {
#define ZDL_DIALOG(id, title, x, y, width, height, style, font, size) \
    {id, title, x, y, width, height, style, font, size, {
#define ZDL_CONTROL(id, kind, text, x, y, width, height, style) \
    {id, ControlKind::kind, text, x, y, width, height, style},
#define ZDL_DIALOG_END \
    }                  \
    }                  \
    ,
#include "tests/lists/dialogs.inc"
#undef ZDL_DIALOG
#undef ZDL_CONTROL
#undef ZDL_DIALOG_END
    };
    return all;
}

// The dialog of that resource number (the first one for a number there is none of).
inline const ExpectedDialog& ExpectedDialogOf(int id) {
    // The table is a function-local static, so the reference handed back stays valid after the
    // call.
    for (const ExpectedDialog& d : ExpectedDialogs()) {
        if (d.id == id) {
            return d;
        }
    }
    // Asking for 4018, for instance, yields dialog 4016; a caller can notice this only by
    // comparing the id field.
    return ExpectedDialogs().front();
}

// A control as some build holds it (a template line, a resource entry) has the expected ID,
// text, rectangle and style; its kind or window class is the caller's to check.
template <typename Control>
void ExpectControlIs(const Control& got, const platform::ControlTemplate& want) {
    // Expectations rather than assertions, so one run reports every field that differs. An ID read
    // as an unsigned 16-bit value would arrive as 65535 and not equal the table's -1.
    EXPECT_EQ(got.id, want.id);
    // The comparison is exact, line breaks and spelling included, so wording in the table can't be
    // tidied on its own.
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    // One extra or absent bit fails. The values are repeated in hex because single bits are hard
    // to see in decimal: an enabled grid button where a disabled one is wanted reads 50012000 !=
    // 58012000.
    EXPECT_EQ(got.style, want.style) << std::hex << got.style << " != " << want.style;
}

}  // namespace testsupport
