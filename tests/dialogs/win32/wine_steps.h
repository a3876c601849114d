// The driver of the dialog steps (tests/dialogs/dialog_steps.h) on the real controls under wine:
// the user's thread plays them in the dialog on top, found by its title; a click that opens a
// dialog waits for it, a close waits until the dialog is gone. After each step the GUI thread
// shows exactly the dialogs the steps opened (after the last close, unless the caller answers a
// message box that close shows).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/dialogs/dialog_steps.h"
#include "tests/win32/dialog_gui_user.h"

namespace dialog_steps {

// The texts of the controls of the window's template that NoteTexts notes.
inline std::map<int, std::string> TextsOf(const dialog_gui::Window& window,
                                          const platform::DialogTemplate& t) {
    std::map<int, std::string> texts;
    for (const platform::ControlTemplate& c : t.controls) {
        if (NotesTextOf(c.id)) {
            texts[c.id] = window.Text(c.id);
        }
    }
    return texts;
}

// What may show once the steps have closed the last dialog: nothing (checked), or a message box
// the close shows, which is the caller's to answer.
enum class AfterTheLastClose { kNothingShows, kABoxMayShow };

// Plays steps from the dialog first, open on the GUI thread of user, until the last has closed.
inline void PlayOnTheRealControls(const dialog_gui::User& user, const dialog_gui::Window& first,
                                  const Steps& steps, int firstDialog = ZDL_IDD_CONFIG,
                                  AfterTheLastClose after = AfterTheLastClose::kNothingShows) {
    struct Open {
        dialog_gui::Window window;
        const platform::DialogTemplate* tmpl;
        std::map<int, std::string> noted;
    };
    ASSERT_NE(TemplateOf(firstDialog), nullptr);
    std::vector<Open> open{{first, TemplateOf(firstDialog), {}}};
    EXPECT_EQ(first.Title(), TemplateOf(firstDialog)->title);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        ASSERT_FALSE(open.empty()) << Describe(s, i) << " after the dialogs closed";
        const dialog_gui::Window top = open.back().window;
        const std::string where = Describe(s, i) + " in " + std::string(open.back().tmpl->title);
        using A = Step::Act;
        switch (s.act) {
            case A::kClick:
                EXPECT_TRUE(top.Click(s.control)) << where;
                break;
            case A::kClickRefused:
                EXPECT_FALSE(top.Click(s.control)) << where;
                break;
            case A::kOpen: {
                const platform::DialogTemplate* t = TemplateOf(static_cast<int>(s.number));
                ASSERT_NE(t, nullptr) << where;
                const dialog_gui::Window opened =
                    top.ClickToOpen(s.control, std::string(t->title).c_str());
                ASSERT_TRUE(opened.IsOpen()) << where << ": " << t->title << " did not open";
                open.push_back({opened, t, {}});
                break;
            }
            case A::kSelectCombo:
                EXPECT_TRUE(top.SelectCombo(s.control, static_cast<int>(s.number))) << where;
                break;
            case A::kPick: {
                const int at = top.FindListItem(ZDL_IDC_COMMAND_LIST, s.text);
                ASSERT_GE(at, 0) << where << ": no item " << s.text;
                EXPECT_TRUE(top.SelectList(ZDL_IDC_COMMAND_LIST, at)) << where;
                break;
            }
            case A::kOk:
                ASSERT_TRUE(top.Click(IDOK)) << where;
                break;
            case A::kEnter:
                top.PressKey(VK_RETURN);
                break;
            case A::kCancel:
                ASSERT_TRUE(top.Click(IDCANCEL)) << where;
                break;
            case A::kEscape:
                top.PressKey(VK_ESCAPE);
                break;
            case A::kSystemClose:
                top.CloseFromSystemMenu();
                break;
            case A::kExpectText:
                EXPECT_EQ(top.Text(s.control), s.text) << where;
                break;
            case A::kExpectTicked:
                EXPECT_EQ(top.Checked(s.control), s.number != 0) << where;
                break;
            case A::kExpectEnabled:
                EXPECT_EQ(top.Enabled(s.control), s.number != 0) << where;
                break;
            case A::kExpectCombo:
                EXPECT_EQ(top.ComboSelection(s.control), s.number) << where;
                break;
            case A::kExpectComboItems:
                EXPECT_EQ(top.ComboItems(s.control), s.items) << where;
                break;
            case A::kExpectSelected: {
                const int at = top.ListSelection(s.control);
                const auto items = top.ListItems(s.control);
                EXPECT_EQ(at >= 0 ? items.at(static_cast<std::size_t>(at)) : std::string(), s.text)
                    << where;
                break;
            }
            case A::kExpectSelectedCode:
                EXPECT_EQ(top.ListItemData(s.control, top.ListSelection(s.control)), s.number)
                    << where;
                break;
            case A::kNoteTexts:
                open.back().noted = TextsOf(top, *open.back().tmpl);
                break;
            case A::kExpectNotedTexts: {
                auto expected = open.back().noted;
                for (const auto& [id, text] : s.changes) {
                    expected[id] = text;
                }
                EXPECT_EQ(TextsOf(top, *open.back().tmpl), expected) << where;
                break;
            }
        }
        if (s.Closes()) {
            EXPECT_TRUE(top.WaitClosed()) << where << ": the dialog is still open";
            open.pop_back();
        }
        if (!open.empty() || after == AfterTheLastClose::kNothingShows) {
            EXPECT_EQ(dialog_gui::DialogsOf(user.GuiThread()).size(), open.size())
                << where << ": the dialogs shown are not the ones the steps opened";
        }
    }
    EXPECT_TRUE(open.empty()) << "dialogs left open when the steps ran out";
}

}  // namespace dialog_steps
