// The dialog kit's Windows backend on the real controls: dialogs of the portable core run from
// the dialog resources this test program carries (the same resource file as the plug-in's), the
// control operations are checked against what the controls themselves then show, and a user
// thread works the keyboard and the system menu.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/command_picker_dlg.h"
#include "dialogs/connection_and_layout_dlgs.h"
#include "dialogs/control_ids.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/vrk420_config_dlg.h"
#include "tests/win32/dialog_gui_user.h"
#include "tests/win32/win32_test_support.h"

namespace {

using dialog_gui::User;
using dialog_gui::Window;
using platform::kChecked;
using platform::kIdCancel;
using platform::kIdOk;
using platform::kUnchecked;

// A dialog on one of the templates that runs a probe on its open controls as it opens.
class ProbeDlg : public platform::Dialog {
  public:
    using Probe = std::function<void(ProbeDlg&)>;
    ProbeDlg(const platform::DialogTemplate& t, Probe probe)
        : platform::Dialog(t), probe_(std::move(probe)) {}

  protected:
    bool OnInitDialog() override {
        platform::Dialog::OnInitDialog();
        probe_(*this);
        return true;
    }

  private:
    Probe probe_;
};

void SkipWithoutDisplay() {
    if (!win32_test::HasDisplay()) {
        GTEST_SKIP() << "no display";
    }
}

// The control operations on the configuration dialog's buttons, check boxes and combos, and what
// the controls then show to the user.
TEST(DialogKitWin32, ButtonAndComboOperationsReachTheControls) {
    SkipWithoutDisplay();
    ProbeDlg dlg(dialogs::kTemplateConfig, [](ProbeDlg& d) {
        EXPECT_EQ(d.GetItemText(ZDL_IDC_KEY_REF_X), "Ref X");
        d.SetItemText(ZDL_IDC_KEY_REF_X, "Torch Tip\nVolts Up");
        EXPECT_EQ(d.GetItemText(ZDL_IDC_KEY_REF_X), "Torch Tip\nVolts Up");
        EXPECT_FALSE(d.IsItemEnabled(ZDL_IDC_KEY_JOG_SPEED));
        d.EnableItem(ZDL_IDC_KEY_LOAD_MATERIAL, false);
        EXPECT_FALSE(d.IsItemEnabled(ZDL_IDC_KEY_LOAD_MATERIAL));

        d.SetCheck(ZDL_IDC_REVERSE_1, kChecked);
        EXPECT_EQ(d.GetCheck(ZDL_IDC_REVERSE_1), kChecked);
        d.SetCheck(ZDL_IDC_REVERSE_2, 7);  // not a check state: cleared
        EXPECT_EQ(d.GetCheck(ZDL_IDC_REVERSE_2), kUnchecked);
        d.SetCheck(ZDL_IDC_AXIS_1, kChecked);  // a combo box has no check
        EXPECT_EQ(d.GetCheck(ZDL_IDC_AXIS_1), kUnchecked);

        const char* axes[] = {"X", "Y", "Z", "A", "B", "C"};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(d.ComboAddString(ZDL_IDC_AXIS_2, axes[i]), i);  // unsorted: appended
        }
        EXPECT_EQ(d.ComboGetCount(ZDL_IDC_AXIS_2), 6);
        EXPECT_TRUE(d.ComboSetCurSel(ZDL_IDC_AXIS_2, 5));
        EXPECT_EQ(d.ComboGetCurSel(ZDL_IDC_AXIS_2), 5);
        EXPECT_FALSE(
            d.ComboSetCurSel(ZDL_IDC_AXIS_2, 6));  // past the items: refused, nothing selected
        EXPECT_EQ(d.ComboGetCurSel(ZDL_IDC_AXIS_2), -1);
        EXPECT_TRUE(d.ComboSetCurSel(ZDL_IDC_AXIS_2, 3));
        EXPECT_EQ(d.ComboAddString(ZDL_IDC_KEY_REF_X, "X"), -1);  // a button is no combo box
        EXPECT_EQ(d.ListGetCount(ZDL_IDC_AXIS_2), -1);            // nor a combo a list box

        // Static texts and group boxes have no ID of their own and are never addressed.
        d.SetItemText(platform::kNoControlId, "changed");
        EXPECT_EQ(d.GetItemText(platform::kNoControlId), "");
        // A control the dialog does not have.
        EXPECT_EQ(d.GetItemText(9999), "");
        EXPECT_FALSE(d.IsItemEnabled(9999));
        EXPECT_EQ(d.ComboGetCount(9999), -1);
        // A dialog runs once at a time.
        EXPECT_EQ(d.DoModal(), platform::kDialogFailed);
    });
    int result = 0;
    User::Run([&] { result = dlg.DoModal(); },
              [](User& user) {
                  const Window w = user.WaitFor("Zandrel VRK-420 Config");
                  ASSERT_TRUE(w.IsOpen());
                  EXPECT_EQ(w.Text(ZDL_IDC_KEY_REF_X), "Torch Tip\nVolts Up");
                  EXPECT_FALSE(w.Enabled(ZDL_IDC_KEY_LOAD_MATERIAL));
                  EXPECT_TRUE(w.Checked(ZDL_IDC_REVERSE_1));
                  EXPECT_EQ(w.ComboItems(ZDL_IDC_AXIS_2),
                            (std::vector<std::string>{"X", "Y", "Z", "A", "B", "C"}));
                  EXPECT_EQ(w.ComboSelection(ZDL_IDC_AXIS_2), 3);
                  EXPECT_EQ(w.Text(-1),
                            "Click any button to change it's function.\nClick the "
                            "Run button to toggle shift mode.");
                  ASSERT_TRUE(w.Click(IDCANCEL));
                  EXPECT_TRUE(w.WaitClosed());
              });
    EXPECT_EQ(result, kIdCancel);
    // Closed, the dialog has no controls to operate.
    EXPECT_EQ(dlg.GetItemText(ZDL_IDC_KEY_REF_X), "");
    EXPECT_EQ(dlg.ComboGetCount(ZDL_IDC_AXIS_2), -1);
}

// The sorted list box of the command picker's template: places, item data and selection.
TEST(DialogKitWin32, ListOperationsReachTheSortedList) {
    SkipWithoutDisplay();
    constexpr int kList = ZDL_IDC_COMMAND_LIST;
    ProbeDlg dlg(dialogs::kTemplateCommands, [](ProbeDlg& d) {
        EXPECT_EQ(d.ListAddString(kList, "Torch Up"), 0);
        EXPECT_EQ(d.ListAddString(kList, "Ref XY"), 0);
        EXPECT_EQ(d.ListAddString(kList, "ref x"), 0);
        EXPECT_EQ(d.ListGetCount(kList), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(d.ListSetItemData(kList, i, 100 + i));
        }
        EXPECT_FALSE(d.ListSetItemData(kList, 3, 5));
        EXPECT_EQ(d.ListGetItemData(kList, 1), 101);
        EXPECT_EQ(d.ListGetItemData(kList, 3), -1);

        EXPECT_TRUE(d.ListSetCurSel(kList, 2));
        EXPECT_EQ(d.ListGetCurSel(kList), 2);
        EXPECT_FALSE(d.ListSetCurSel(kList, 3));
        EXPECT_EQ(d.ListGetCurSel(kList), -1);
        EXPECT_TRUE(d.ListSetCurSel(kList, 1));
        EXPECT_EQ(d.ComboAddString(kList, "x"), -1);  // a list box is no combo box
    });
    User::Run([&] { dlg.DoModal(); },
              [](User& user) {
                  const Window w = user.WaitFor("Key Commands");
                  ASSERT_TRUE(w.IsOpen());
                  EXPECT_EQ(w.ListItems(kList),
                            (std::vector<std::string>{"ref x", "Ref XY", "Torch Up"}));
                  EXPECT_EQ(w.ListSelection(kList), 1);
                  EXPECT_EQ(w.ListItemData(kList, 2), 102);
                  w.CloseFromSystemMenu();
                  EXPECT_TRUE(w.WaitClosed());
              });
}

// Only button clicks reach the message map: the notifications of a list box with the same ID
// (selection changes, double clicks) are not clicks.
TEST(DialogKitWin32, ListNotificationsAreNoClicks) {
    SkipWithoutDisplay();
    class CountingDlg : public platform::Dialog {
      public:
        CountingDlg() : platform::Dialog(dialogs::kTemplateCommands, *Map()) {}
        int clicks = 0;

      private:
        static const platform::MessageMap* Map() {
            static constexpr platform::MessageMapEntry kEntries[] = {
                {ZDL_IDC_COMMAND_LIST, platform::OnClicked<&CountingDlg::OnList>},
            };
            static constexpr platform::MessageMap kMap{&platform::Dialog::ThisMessageMap, kEntries};
            return &kMap;
        }
        void OnList() { ++clicks; }
    };
    CountingDlg dlg;
    User::Run([&] { dlg.DoModal(); },
              [](User& user) {
                  const Window w = user.WaitFor("Key Commands");
                  ASSERT_TRUE(w.IsOpen());
                  for (int notification : {LBN_SELCHANGE, LBN_DBLCLK, LBN_SETFOCUS}) {
                      SendMessageA(
                          w.Handle(), WM_COMMAND,
                          MAKEWPARAM(ZDL_IDC_COMMAND_LIST, static_cast<WORD>(notification)),
                          reinterpret_cast<LPARAM>(w.Item(ZDL_IDC_COMMAND_LIST)));
                  }
                  EXPECT_TRUE(w.IsOpen());
                  SendMessageA(w.Handle(), WM_COMMAND, MAKEWPARAM(ZDL_IDC_COMMAND_LIST, BN_CLICKED),
                               reinterpret_cast<LPARAM>(w.Item(ZDL_IDC_COMMAND_LIST)));
                  ASSERT_TRUE(w.Click(IDCANCEL));
                  EXPECT_TRUE(w.WaitClosed());
              });
    EXPECT_EQ(dlg.clicks, 1);
}

// Enter presses the default button, Escape and the system menu's close are Cancel.
struct EndCase {
    const char* what;
    std::function<void(const Window&)> end;
    int result;
    std::int32_t selection;  // the connection dialog's choice after the run
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.what;
}

class EndingTheRun : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndingTheRun, EndsWithTheButtonTheUserMeant) {
    SkipWithoutDisplay();
    dialogs::Vrk420ConnectDlg dlg;
    dlg.m_selection = 1;
    int result = 0;
    User::Run([&] { result = dlg.DoModal(); },
              [](User& user) {
                  const Window w = user.WaitFor("Pendant Connection");
                  ASSERT_TRUE(w.IsOpen());
                  EXPECT_TRUE(w.Checked(dialogs::ConnectionChoiceId(1)));
                  ASSERT_TRUE(w.Click(dialogs::ConnectionChoiceId(0)));
                  EXPECT_FALSE(w.Checked(dialogs::ConnectionChoiceId(1)));
                  GetParam().end(w);
                  EXPECT_TRUE(w.WaitClosed());
              });
    EXPECT_EQ(result, GetParam().result);
    EXPECT_EQ(dlg.m_selection, GetParam().selection);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EndingTheRun,
    ::testing::Values(
        EndCase{"Enter", [](const Window& w) { w.PressKey(VK_RETURN); }, kIdOk, 0},
        EndCase{"OkButton", [](const Window& w) { w.Click(IDOK); }, kIdOk, 0},
        EndCase{"Escape", [](const Window& w) { w.PressKey(VK_ESCAPE); }, kIdCancel, 0},
        EndCase{"SystemMenuClose", [](const Window& w) { w.CloseFromSystemMenu(); }, kIdCancel, 0}),
    [](const ::testing::TestParamInfo<EndCase>& param) { return std::string(param.param.what); });

// A dialog whose resource the library lacks is not opened, and says so.
TEST(DialogKitWin32, MissingResourceFailsToOpen) {
    SkipWithoutDisplay();
    platform::DialogTemplate missing = dialogs::kTemplateConnection;
    missing.id = 4999;
    platform::Dialog dlg(missing);
    EXPECT_EQ(dlg.DoModal(), platform::kDialogFailed);
    EXPECT_FALSE(dlg.IsOpen());
}

// Reset/Estop's message box (its button made clickable here) is modal to the configuration
// dialog and leaves it open.
TEST(DialogKitWin32, MessageBoxOfAHandlerIsModalToTheDialog) {
    SkipWithoutDisplay();
    class EstopClickable : public dialogs::Vrk420ConfigDlg {
      protected:
        bool OnInitDialog() override {
            dialogs::Vrk420ConfigDlg::OnInitDialog();
            EnableItem(ZDL_IDC_KEY_RESET_ESTOP, true);
            return true;
        }
    };
    EstopClickable dlg;
    int result = 0;
    User::Run([&] { result = dlg.DoModal(); },
              [](User& user) {
                  const Window config = user.WaitFor("Zandrel VRK-420 Config");
                  ASSERT_TRUE(config.IsOpen());
                  const Window box =
                      config.ClickToOpen(ZDL_IDC_KEY_RESET_ESTOP, "zdl_win32_dialog_kit_tests");
                  ASSERT_TRUE(box.IsOpen());
                  EXPECT_EQ(box.Owner(), config.Handle());
                  EXPECT_EQ(box.Text(0xFFFF), "This button is reserved for Reset/Estop only!");
                  EXPECT_EQ(box.Text(IDOK), "OK");
                  EXPECT_EQ(box.Item(IDCANCEL), nullptr);
                  ASSERT_TRUE(box.Click(IDOK));
                  ASSERT_TRUE(box.WaitClosed());
                  EXPECT_TRUE(config.IsOpen());
                  ASSERT_TRUE(config.Click(IDCANCEL));
                  EXPECT_TRUE(config.WaitClosed());
              });
    EXPECT_EQ(result, kIdCancel);
}

}  // namespace
