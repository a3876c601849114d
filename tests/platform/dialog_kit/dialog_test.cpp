// The dialog kit on the headless backend: message-map dispatch, what a user's click does to each
// kind of control, the list and combo operations, the data exchange and how a modal run ends.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog_kit/dialog.h"
#include "platform/dialog_kit/sim/sim_dialogs.h"
#include "platform/sim/sim_control.h"
#include "tests/dialogs/dialog_script.h"

namespace {

using dialogs_test::DialogScript;
using platform::ControlKind;

// There is no tab stop in the shared style, so a control can be reached with the Tab key only
// where its own entry adds ZDL_WS_TABSTOP.
constexpr std::uint32_t kBase = ZDL_WS_CHILD | ZDL_WS_VISIBLE;

// Ids 1 and 2 have no entry in the test dialogs' own maps and rely on the kit's. Id 11 has no
// handler anywhere in these tests, which shows that a click can be accepted without being handled.
// The list box is sorted and the combo is not, so the order of their items differs.
constexpr platform::ControlTemplate kControls[] = {
    {1, ControlKind::PushButton, "OK", 0, 0, 10, 10, kBase | ZDL_BS_DEFPUSHBUTTON},
    {2, ControlKind::PushButton, "Cancel", 0, 0, 10, 10, kBase},
    {10, ControlKind::PushButton, "Count", 0, 0, 10, 10, kBase},
    {11, ControlKind::PushButton, "Off", 0, 0, 10, 10, kBase | ZDL_WS_DISABLED},
    {-1, ControlKind::StaticText, "Label", 0, 0, 10, 10, kBase},
    {-1, ControlKind::GroupBox, "Frame", 0, 0, 10, 10, kBase | ZDL_BS_GROUPBOX},
    {20, ControlKind::AutoCheckBox, "Tick", 0, 0, 10, 10, kBase | ZDL_BS_AUTOCHECKBOX},
    {30, ControlKind::AutoRadioButton, "A", 0, 0, 10, 10, kBase | ZDL_BS_AUTORADIOBUTTON},
    {31, ControlKind::AutoRadioButton, "B", 0, 0, 10, 10, kBase | ZDL_BS_AUTORADIOBUTTON},
    {32, ControlKind::AutoRadioButton, "C", 0, 0, 10, 10,
     kBase | ZDL_BS_AUTORADIOBUTTON | ZDL_WS_GROUP},
    {40, ControlKind::ListBox, "", 0, 0, 10, 10, kBase | ZDL_LBS_SORT},
    {41, ControlKind::ComboBox, "", 0, 0, 10, 10, kBase | ZDL_CBS_DROPDOWNLIST},
};
// The id 900 ties a script to this dialog: script.On(900, ...) supplies the function that plays
// the user while DoModal runs.
constexpr platform::DialogTemplate kTemplate{900,          "Kit",          0, 0,        100, 100,
                                             ZDL_WS_POPUP, "MS Shell Dlg", 8, kControls};

// Counts the clicks each handler receives; the derived class below replaces one of them.
class CountingDlg : public platform::Dialog {
  public:
    // ThisMessageMap is static, so calling it here gives this class's own map. A derived class
    // passes its map through the protected constructor instead.
    CountingDlg() : CountingDlg(*ThisMessageMap()) {}

    // Counts by handler name. Comparing the whole map also proves that no other counting handler
    // ran, since an entry appears only when its handler is called or a test looks it up with [].
    std::map<std::string, int> calls;
    std::int32_t tick = 0;

  protected:
    explicit CountingDlg(const platform::MessageMap& map) : platform::Dialog(kTemplate, map) {}
    // One line serves both directions: tick sets box 20 when the dialog opens, and the box is
    // written back to tick when OK ends the run.
    void DoDataExchange(platform::DataExchange& dx) override { dx.Check(20, tick); }
    // The base call is what ends the run, so it has to stay after the count; without it a
    // cancelled dialog would remain open.
    void OnCancel() override {
        ++calls["cancel"];
        platform::Dialog::OnCancel();
    }
    // The map names its parent by the parent's function, not by a map object, which lets it be a
    // compile-time constant. Being static, it outlives the call and the dialog can keep the
    // pointer.
    static const platform::MessageMap* ThisMessageMap() {
        static constexpr platform::MessageMapEntry kEntries[] = {
            {10, platform::OnClicked<&CountingDlg::OnCount>},
            {30, platform::OnClicked<&CountingDlg::OnRadio>},
            {31, platform::OnClicked<&CountingDlg::OnRadio>},
        };
        static constexpr platform::MessageMap kMap{&platform::Dialog::ThisMessageMap, kEntries};
        return &kMap;
    }
    void OnCount() { ++calls["base count"]; }
    // OnClicked accepts handlers with or without an id. Taking it here lets one handler serve
    // buttons 30 and 31 and still record which was clicked.
    void OnRadio(int id) { ++calls["radio " + std::to_string(id)]; }
};

// Only id 10 is mapped again. OnCount is not virtual, so it is the order in which the maps are
// searched that replaces it, not an override.
class DerivedDlg : public CountingDlg {
  public:
    DerivedDlg() : CountingDlg(*ThisMessageMap()) {}

  protected:
    static const platform::MessageMap* ThisMessageMap() {
        static constexpr platform::MessageMapEntry kEntries[] = {
            {10, platform::OnClicked<&DerivedDlg::OnDerivedCount>},
        };
        static constexpr platform::MessageMap kMap{&CountingDlg::ThisMessageMap, kEntries};
        return &kMap;
    }
    void OnDerivedCount() { ++calls["derived count"]; }
};

TEST(DialogKit, ClickGoesThroughTheMostDerivedMapThenItsBases) {
    DialogScript script;
    DerivedDlg dlg;
    // The function is registered before DoModal and runs inside it, so its expectations are
    // checked while the dialog is open.
    script.On(900, [](sim::OpenDialog& d) {
        EXPECT_TRUE(d.Click(10));
        EXPECT_TRUE(d.Click(30));  // only in the middle class's map
        EXPECT_TRUE(d.Click(1));   // only in the kit's own map: the standard OK
        EXPECT_TRUE(d.Ended());
        EXPECT_EQ(d.Result(), platform::kIdOk);
    });
    EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
    // There is no "base count" entry: the search stops at the first map that has the id, and the
    // base handler for 10 does not run as well.
    EXPECT_EQ(dlg.calls, (std::map<std::string, int>{{"derived count", 1}, {"radio 30", 1}}));
}

TEST(DialogKit, UserClicksActOnEnabledButtonsOnly) {
    DialogScript script;
    CountingDlg dlg;
    script.On(900, [&](sim::OpenDialog& d) {
        EXPECT_FALSE(d.Click(11)) << "disabled";
        EXPECT_FALSE(d.Click(-1)) << "static text and group box";
        EXPECT_FALSE(d.Click(40)) << "list box";
        EXPECT_FALSE(d.Click(41)) << "combo box";
        EXPECT_FALSE(d.Click(99)) << "no such control";
        // The same button was refused a few lines earlier, so the enabled state is looked up at
        // each click and not fixed by the template.
        d.Object().EnableItem(11, true);
        EXPECT_TRUE(d.Click(11)) << "enabled by the dialog";

        EXPECT_TRUE(d.Click(20));
        EXPECT_TRUE(d.Checked(20));
        EXPECT_TRUE(d.Click(20));
        EXPECT_FALSE(d.Checked(20));

        // Radio buttons 30 and 31 form one group, 32 starts another.
        EXPECT_TRUE(d.Click(32));
        // Button 32 was checked first, so this click shows that checking 31 does not reach into
        // the next group. The click on 30 then clears 31, its neighbour in the group.
        EXPECT_TRUE(d.Click(31));
        EXPECT_TRUE(d.Checked(31));
        EXPECT_TRUE(d.Checked(32));
        EXPECT_TRUE(d.Click(30));
        EXPECT_TRUE(d.Checked(30));
        EXPECT_FALSE(d.Checked(31));
        EXPECT_TRUE(d.Checked(32));

        EXPECT_TRUE(d.PressCancel());
        EXPECT_FALSE(d.Click(10)) << "after the dialog ended";
        EXPECT_FALSE(d.PressOk());
    });
    EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
    // The accepted clicks on 11, 20 and 32 leave no count because no map has an entry for them.
    // The click on 10 came after the end and is missing too.
    EXPECT_EQ(dlg.calls,
              (std::map<std::string, int>{{"cancel", 1}, {"radio 30", 1}, {"radio 31", 1}}));
}

TEST(DialogKit, SortedListBoxKeepsItemDataWithItsItemAndSelectsByLeadingText) {
    DialogScript script;
    CountingDlg dlg;
    script.On(900, [](sim::OpenDialog& d) {
        platform::Dialog& k = d.Object();
        // Each add returns the place where the item landed. "beta" starts at 0, moves to 1 when
        // "Alpha" goes in before it and to 2 when "ALPHA" does. Case is ignored in sorting, so
        // "ALPHA" counts as equal to "Alpha".
        EXPECT_EQ(k.ListAddString(40, "beta"), 0);
        EXPECT_TRUE(k.ListSetItemData(40, 0, 7));
        EXPECT_EQ(k.ListAddString(40, "Alpha"), 0);
        EXPECT_EQ(k.ListAddString(40, "gamma"), 2);
        EXPECT_EQ(k.ListAddString(40, "ALPHA"), 1) << "after the entry that sorts equal";
        EXPECT_EQ(d.ListItems(40), (std::vector<std::string>{"Alpha", "ALPHA", "beta", "gamma"}));
        // The 7 was set while "beta" was at index 0 and is now found at index 2: the data belongs
        // to the item, not to the place.
        EXPECT_EQ(k.ListGetItemData(40, 2), 7);
        // Four items make 0 to 3 the valid indexes. Reading past them gives -1, which a caller
        // cannot tell from a stored -1.
        EXPECT_EQ(k.ListGetItemData(40, 4), -1);
        EXPECT_FALSE(k.ListSetItemData(40, 4, 1));
        EXPECT_EQ(k.ListGetCount(40), 4);

        // Adding items selects nothing by itself.
        EXPECT_EQ(k.ListGetCurSel(40), -1);

        EXPECT_TRUE(d.SelectList(40, 3));
        EXPECT_EQ(k.ListGetCurSel(40), 3);
        EXPECT_FALSE(d.SelectList(40, 4));
        // A refused index is not without effect: item 3 was selected before, and afterwards
        // nothing is.
        EXPECT_FALSE(k.ListSetCurSel(40, 9));
        EXPECT_EQ(d.ListSelection(40), -1);

        // The combo is unsorted: items keep the order they came in.
        EXPECT_EQ(k.ComboAddString(41, "Z"), 0);
        EXPECT_EQ(k.ComboAddString(41, "A"), 1);
        EXPECT_TRUE(k.ComboSetCurSel(41, 1));
        EXPECT_TRUE(d.SelectCombo(41, 0));
        EXPECT_EQ(k.ComboGetCurSel(41), 0);
        EXPECT_FALSE(d.SelectCombo(41, 2));
        // Here -1 is a valid request to select nothing and succeeds, unlike an index past the end.
        EXPECT_TRUE(k.ComboSetCurSel(41, -1));
        EXPECT_EQ(d.ComboSelection(41), -1);

        // Operations of one kind do not act on controls of another.
        EXPECT_EQ(k.ComboAddString(40, "x"), -1);
        EXPECT_EQ(k.ListAddString(41, "x"), -1);
    });
    dlg.DoModal();
}

TEST(DialogKit, CheckBoxFieldOutsideItsStatesShowsCleared) {
    DialogScript script;
    // Each tuple holds the field before the run, whether the box then shows a tick, and the field
    // after OK. A field of 5 shows as cleared and comes back as 0, so OK replaces a value that is
    // no check state.
    for (const auto& [field, shown, readBack] :
         {std::tuple{0, false, 0}, std::tuple{1, true, 1}, std::tuple{5, false, 0},
          std::tuple{-1, false, 0}}) {
        CountingDlg dlg;
        dlg.tick = field;
        script.On(900, [&, shown = shown](sim::OpenDialog& d) {
            EXPECT_EQ(d.Checked(20), shown) << field;
            d.PressOk();
        });
        EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
        EXPECT_EQ(dlg.tick, readBack) << field;
    }
}

TEST(DialogKit, EachWayOfLeavingEndsTheRunWithItsResult) {
    struct Case {
        const char* what;
        // Left empty for the case in which no driver is installed.
        std::function<void(sim::OpenDialog&)> act;
        int result;
        // How often OnCancel must run: 0 when OK ends the dialog, 1 for every other way out.
        int cancels;
    };
    const Case cases[] = {
        {"Enter", [](sim::OpenDialog& d) { EXPECT_TRUE(d.PressOk()); }, platform::kIdOk, 0},
        {"OK button", [](sim::OpenDialog& d) { EXPECT_TRUE(d.Click(1)); }, platform::kIdOk, 0},
        {"Cancel button", [](sim::OpenDialog& d) { EXPECT_TRUE(d.PressCancel()); },
         platform::kIdCancel, 1},
        {"Escape", [](sim::OpenDialog& d) { EXPECT_TRUE(d.PressEscape()); }, platform::kIdCancel,
         1},
        {"system menu", [](sim::OpenDialog& d) { EXPECT_TRUE(d.CloseFromSystemMenu()); },
         platform::kIdCancel, 1},
        {"driver returns", [](sim::OpenDialog&) {}, platform::kIdCancel, 1},
        {"no driver", nullptr, platform::kIdCancel, 1},
        {"Enter on a disabled default button",
         [](sim::OpenDialog& d) {
             // With the default button disabled, neither Enter nor a click ends the run. The
             // driver then returns with the dialog still open, which counts as Cancel.
             d.Object().EnableItem(1, false);
             EXPECT_FALSE(d.PressOk());
             EXPECT_FALSE(d.Click(1));
         },
         platform::kIdCancel, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogScript script;
        // With nobody to play the user, DoModal must still return, as a cancel, instead of
        // waiting.
        if (!c.act) {
            sim::SetDialogDriver(nullptr);
        }
        CountingDlg dlg;
        script.On(900, c.act);
        EXPECT_EQ(dlg.DoModal(), c.result);
        // Looking up a missing key inserts a 0, so the cases that never cancel compare correctly.
        EXPECT_EQ(dlg.calls["cancel"], c.cancels);
        EXPECT_FALSE(dlg.IsOpen());
    }
}

TEST(DialogKit, ADialogThatIsOpenCannotBeOpenedAgainAndAClosedOneHasNoControls) {
    DialogScript script;
    CountingDlg dlg;
    script.On(900, [&](sim::OpenDialog& d) {
        EXPECT_TRUE(dlg.IsOpen());
        // The inner call fails at once, and the outer run goes on undisturbed until PressOk ends
        // it.
        EXPECT_EQ(dlg.DoModal(), platform::kDialogFailed);
        EXPECT_FALSE(d.Ended());
        EXPECT_EQ(d.TemplateId(), 900);
        EXPECT_EQ(d.Title(), "Kit");
        d.PressOk();
    });
    EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
    // Once closed, queries give neutral answers instead of failing: empty text, not enabled, and
    // -1 from list and combo operations.
    EXPECT_EQ(dlg.GetItemText(10), "");
    EXPECT_FALSE(dlg.IsItemEnabled(10));
    EXPECT_EQ(dlg.ListAddString(40, "x"), -1);
    EXPECT_EQ(dlg.ComboGetCurSel(41), -1);
    // A dialog can be shown again after it has ended, from its template afresh.
    script.On(900, [](sim::OpenDialog& d) { EXPECT_EQ(d.ListItems(40).size(), 0u); });
    EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
}

}  // namespace

// A dialog that counts its timer's ticks, stops the timer at the fifth and lights a lamp at each.
constexpr platform::ControlTemplate kTimerControls[] = {
    {1, ControlKind::PushButton, "OK", 0, 0, 10, 10, kBase | ZDL_BS_DEFPUSHBUTTON},
    {2, ControlKind::PushButton, "Cancel", 0, 0, 10, 10, kBase | ZDL_WS_TABSTOP},
    {3, ControlKind::PushButton, "Off", 0, 0, 10, 10, kBase | ZDL_WS_TABSTOP | ZDL_WS_DISABLED},
    {50, ControlKind::Lamp, "Lamp", 0, 0, 10, 10, ZDL_KIND_STYLE_Lamp},
    {40, ControlKind::ListBox, "", 0, 0, 10, 10, kBase},
};
constexpr platform::DialogTemplate kTimerTemplate{
    901, "Timer", 0, 0, 100, 100, ZDL_WS_POPUP, "MS Shell Dlg", 8, kTimerControls};

class TimerDlg : public platform::Dialog {
  public:
    // No map is passed, so OK and Cancel are served by the kit's own handling.
    TimerDlg() : platform::Dialog(kTimerTemplate) {}
    int ticks = 0;
    unsigned periodMs = 20;

  protected:
    bool OnInitDialog() override {
        platform::Dialog::OnInitDialog();
        // Started while the dialog opens, the timer is already running when the script's function
        // gets control.
        EXPECT_TRUE(StartTimer(periodMs));
        return true;
    }
    void OnTimer() override {
        ++ticks;
        // The lamp is lit on odd ticks and dark on even ones, so it is on after tick 1 and again
        // after tick 5, the last.
        SetCheck(50, ticks % 2 != 0 ? platform::kChecked : platform::kUnchecked);
        ListAddString(40, std::to_string(ticks));
        // The timer is stopped from within its own tick, and no further tick may follow.
        if (ticks == 5) {
            StopTimer();
        }
    }
};

TEST(DialogKit, ADialogsTimerTicksOnTheClockUntilStoppedOrTheRunEnds) {
    DialogScript script;
    TimerDlg dlg;
    // Timers are counted against this baseline, so one already running elsewhere does not upset
    // the test.
    const int timersBefore = sim::RunningTimerCount();
    script.On(901, [&](sim::OpenDialog& d) {
        EXPECT_EQ(sim::RunningTimerCount(), timersBefore + 1);
        // The period is 20 ms: nothing happens after 19, and one more millisecond brings the first
        // tick.
        sim::AdvanceClock(19);
        EXPECT_EQ(dlg.ticks, 0);
        sim::AdvanceClock(1);
        EXPECT_EQ(dlg.ticks, 1);
        EXPECT_TRUE(d.Checked(50)) << "the lamp is the dialog's to light";
        EXPECT_FALSE(d.Click(50)) << "a click on a lamp is no click of a button";
        EXPECT_TRUE(d.Checked(50));
        // This is time enough for ten more ticks, but only four come before the dialog stops its
        // timer.
        sim::AdvanceClock(200);
        EXPECT_EQ(dlg.ticks, 5) << "stopped at the fifth";
        EXPECT_EQ(sim::RunningTimerCount(), timersBefore);
        EXPECT_EQ(d.ListItems(40), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
        d.Object().ListResetContent(40);
        EXPECT_TRUE(d.ListItems(40).empty());
        EXPECT_EQ(d.ListSelection(40), -1);
    });
    EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);

    // A timer still running when the run ends goes with it.
    TimerDlg again;
    script.On(901, [&](sim::OpenDialog& d) {
        // Two periods of 20 ms give two ticks, below the five at which the dialog would stop the
        // timer itself, so it is still running when OK ends the run.
        sim::AdvanceClock(40);
        EXPECT_TRUE(d.PressOk());
    });
    EXPECT_EQ(again.DoModal(), platform::kIdOk);
    EXPECT_EQ(again.ticks, 2);
    EXPECT_EQ(sim::RunningTimerCount(), timersBefore);
    // Five more periods pass after the end; a timer left behind would raise the count above 2.
    sim::AdvanceClock(100);
    EXPECT_EQ(again.ticks, 2);
}

TEST(DialogKit, TheFocusStartsOnTheFirstTabStopAndFollowsTheUser) {
    DialogScript script;
    TimerDlg dlg;
    script.On(901, [&](sim::OpenDialog& d) {
        EXPECT_EQ(d.Focused(), 2) << "OK has no tab stop, Cancel is the first";
        EXPECT_FALSE(d.Focus(3)) << "disabled";
        EXPECT_FALSE(d.Focus(99));
        // A missing tab stop only keeps OK from being the starting point; the focus can still be
        // put on it directly.
        EXPECT_TRUE(d.Focus(1));
        EXPECT_EQ(d.Object().FocusedItem(), 1);
        d.Object().FocusItem(50);
        EXPECT_EQ(d.Focused(), 50);
        d.Object().FocusItem(99);
        EXPECT_EQ(d.Focused(), 50) << "no such control: the focus stays";
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.FocusedItem(), platform::kNoControlId) << "closed";
}

TEST(DialogKit, TheSaveDialogGivesThePathChosenOrNothingOnCancel) {
    DialogScript script;
    TimerDlg dlg;
    std::vector<std::string> asked;
    // Used up from the front, one for each request. There are just two, so the handler has to be
    // removed before a third request is made.
    std::vector<std::optional<std::string>> answers = {std::string("/tmp/d.txt"), std::nullopt};
    sim::SetSaveFileAnswer([&](const platform::SaveFileRequest& r) {
        asked.push_back(std::string(r.title) + "|" + r.folder + "|" + r.fileName + "|" +
                        std::string(r.extension));
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    script.On(901, [&](sim::OpenDialog& d) {
        const platform::SaveFileRequest request{"Save", "/host", "d.txt", "Text files", "txt"};
        // A marker value, set again before the cancelled request, shows that the path is written
        // only when a file was chosen.
        std::string path = "unchanged";
        EXPECT_TRUE(d.Object().AskSaveFileName(request, path));
        EXPECT_EQ(path, "/tmp/d.txt");
        path = "unchanged";
        EXPECT_FALSE(d.Object().AskSaveFileName(request, path)) << "cancelled";
        EXPECT_EQ(path, "unchanged");
        sim::SetSaveFileAnswer({});
        EXPECT_FALSE(d.Object().AskSaveFileName(request, path)) << "nobody answers: cancelled";
    });
    dlg.DoModal();
    // Two entries for three requests: the last was made with no handler set and was answered as
    // cancelled.
    EXPECT_EQ(asked, (std::vector<std::string>{"Save|/host|d.txt|txt", "Save|/host|d.txt|txt"}));
}
