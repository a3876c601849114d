// The pendant test and the key finder of the configuration dialog, on the headless dialogs and
// through the plug-in's own Config: the lamps follow the lines, a key pressed shows its cell, and
// while either dialog holds the pendant nothing acts on the machine.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/control_ids.h"
#include "dialogs/pendant_test_dlg.h"
#include "pendant/connections.h"
#include "pendant/controller.h"
#include "platform/dialog_kit/sim/sim_dialogs.h"
#include "platform/sim/sim_control.h"
#include "plugin/module_state.h"
#include "plugin/shell.h"
#include "tests/pendant/host_fixture.h"
#include "tests/support/files.h"

namespace {

using Handler = std::function<void(sim::OpenDialog&)>;

constexpr int kConfig = ZDL_IDD_CONFIG;
constexpr int kTest = ZDL_IDD_PENDANT_TEST;
constexpr int kConnect = ZDL_IDD_CONNECTION;
constexpr int kHistory = ZDL_IDC_TEST_HISTORY;
constexpr int kLegend = ZDL_IDC_KEY_LEGEND;
constexpr int kShiftMode = ZDL_IDC_SHIFT_MODE;

class PendantDialogs : public pendant_test::HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        plugin::Module().shell.profilePath = dir.File("profile.xml");
        RouteLines();
        TakeCalls();
    }

    // The host's Config call, the user working each dialog that opens with its handler (a
    // dialog without one is closed as Cancel).
    void Config(std::map<int, Handler> handlers) {
        sim::SetDialogDriver([handlers](sim::OpenDialog& d) {
            const auto it = handlers.find(d.TemplateId());
            if (it != handlers.end()) {
                it->second(d);
            }
        });
        plugin::RunConfig();
        sim::SetDialogDriver({});
    }

    // The lines show code; the open dialog's timer looks at them once.
    void Show(unsigned code) {
        Present(code);
        sim::AdvanceClock(20);
    }

    // The lamps lit, line 0 first.
    static std::vector<bool> Lamps(const sim::OpenDialog& d) {
        std::vector<bool> lit;
        for (int line = 0; line < 6; ++line) {
            lit.push_back(d.Checked(dialogs::LampId(line)));
        }
        return lit;
    }
    static std::vector<bool> Bits(unsigned code) {
        std::vector<bool> bits;
        for (int line = 0; line < 6; ++line) {
            bits.push_back(((code >> line) & 1u) != 0);
        }
        return bits;
    }

    testsupport::ScratchDir dir;
};

// For the connection stored and one chosen in the dialog but not yet saved, each lamp names its
// bit and that connection's port and pin, and the lamps show the code on the lines.
TEST_F(PendantDialogs, TheLampsFollowTheLinesOfTheConnectionBeingEdited) {
    struct Case {
        std::int32_t stored;
        std::int32_t edited;
        std::string connectionLine;
    };
    const Case cases[] = {
        {1, 1, "RX4400-B series, Tandem Rack, Link2 Board (in use)."},
        {0, 0, "RX4400 (A series only) (in use)."},
        {1, 0,
         "RX4400 (A series only): chosen, in use after OK. Until then the host reads the lines "
         "of RX4400-B series, Tandem Rack, Link2 Board."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", edited " + std::to_string(c.edited));
        pendant::Settings settings = Controller().settings;
        settings.hardwareConnection = c.stored;
        pendant::ApplySettings(Controller(), plugin::Module().decoder, settings);
        Update();  // routes the lines for the stored connection
        int tests = 0;
        Config({
            {kConfig,
             [&](sim::OpenDialog& d) {
                 if (c.edited != c.stored) {
                     ASSERT_TRUE(d.Click(ZDL_IDC_CONNECTION));
                 }
                 ASSERT_TRUE(d.Click(ZDL_IDC_PENDANT_TEST));
                 d.PressCancel();
             }},
            {kConnect,
             [&](sim::OpenDialog& d) {
                 ASSERT_TRUE(d.Click(dialogs::ConnectionChoiceId(c.edited)));
                 d.PressOk();
             }},
            {kTest,
             [&](sim::OpenDialog& d) {
                 ++tests;
                 const pendant::Connection& connection =
                     pendant::kConnections[static_cast<std::size_t>(c.edited)];
                 for (int line = 0; line < 6; ++line) {
                     const pendant::InputLine& l = connection.lines[static_cast<std::size_t>(line)];
                     EXPECT_EQ(d.Text(dialogs::LampId(line)),
                               "bit " + std::to_string(line) + ": port " + std::to_string(l.port) +
                                   ", pin " + std::to_string(l.pin));
                 }
                 EXPECT_EQ(d.Text(ZDL_IDC_TEST_CONNECTION), c.connectionLine);
                 for (unsigned code : {0u, 1u, 2u, 4u, 8u, 16u, 32u, 37u, 63u, 0u}) {
                     Show(code);
                     EXPECT_EQ(Lamps(d), Bits(code)) << "code " << code;
                 }
                 Show(37);
                 EXPECT_EQ(d.Text(ZDL_IDC_TEST_CODE), "37 (binary 100101)");
                 Show(0);
                 EXPECT_TRUE(d.PressOk()) << "Enter: Close";
                 EXPECT_EQ(d.Result(), platform::kIdCancel);
             }},
        });
        EXPECT_EQ(tests, 1);
        EXPECT_EQ(Controller().settings.hardwareConnection, c.stored) << "cancelled";
        EXPECT_TRUE(TakeCalls().empty());
    }
}

// What each class of code means, in the words of the outcomes, with the functions of the map
// being edited (Ref X given Feed raise in the dialog, not yet stored).
TEST_F(PendantDialogs, TheMeaningOfACodeOfEachClass) {
    const std::vector<std::pair<std::vector<unsigned>, std::string>> cases = {
        {{0}, "no code"},
        {{25}, "Zero X, upper page: THC On/Off Toggle"},
        {{5}, "Ref X, lower page: Feed raise"},
        {{4}, "Ref XY, lower page: Ref XY"},
        {{27}, "Zero Z, upper page: nothing, its map entry BUTTON27 is 0, None"},
        {{12}, "Spindle, lower page: pendant flag 0"},
        {{61}, "pendant flag 1"},
        {{34}, "stick mode, slot 2, positive direction (axis Y)"},
        {{43}, "stick mode, slot 2, negative direction (axis Y), slow speed"},
        {{49}, "step, slot 1, negative direction (axis X)"},
        {{34, 16}, "stick mode, slot 2, positive direction (axis Y): deflection 16 of 31"},
        {{43, 31},
         "stick mode, slot 2, negative direction (axis Y), slow speed: deflection 31 of 31"},
        {{34, 62},
         "code 62: it came after the stick's selection without the stick centred in between, so "
         "the plug-in takes it for the stick's deflection, never for a keypad button; centre the "
         "stick, then press"},
        {{58}, "the code means nothing to the plug-in"},
        {{62}, "Run"},
        {{63}, "Reset"},
    };
    Config({
        {kConfig,
         [&](sim::OpenDialog& d) {
             ASSERT_TRUE(d.Click(ZDL_IDC_KEY_REF_X));
             ASSERT_TRUE(d.Click(ZDL_IDC_PENDANT_TEST));
         }},
        {ZDL_IDD_COMMANDS,
         [&](sim::OpenDialog& d) {
             const auto items = d.ListItems(ZDL_IDC_COMMAND_LIST);
             for (std::size_t i = 0; i < items.size(); ++i) {
                 if (items[i] == "Feed raise") {
                     d.SelectList(ZDL_IDC_COMMAND_LIST, static_cast<int>(i));
                 }
             }
             d.PressOk();
         }},
        {kTest,
         [&](sim::OpenDialog& d) {
             for (const auto& [codes, meaning] : cases) {
                 Show(0);
                 for (unsigned code : codes) {
                     Show(code);
                 }
                 EXPECT_EQ(d.Text(ZDL_IDC_TEST_MEANING), meaning) << codes.back();
             }
             Show(0);
         }},
    });
    EXPECT_TRUE(TakeCalls().empty());
}

// The codes seen last, the newest first, each with the time since the test opened; twenty kept.
TEST_F(PendantDialogs, TheLastTwentyCodesWithTheirTimes) {
    Config({
        {kConfig, [&](sim::OpenDialog& d) { d.Click(ZDL_IDC_PENDANT_TEST); }},
        {kTest,
         [&](sim::OpenDialog& d) {
             EXPECT_EQ(d.ListItems(kHistory),
                       std::vector<std::string>{"0.000 s   code 0   no code"});
             Show(5);
             Show(5);  // held: no new entry
             sim::AdvanceClock(1000);
             Show(0);
             Show(21);
             EXPECT_EQ(
                 d.ListItems(kHistory),
                 (std::vector<std::string>{"1.080 s   code 21   Ref X, upper page: Feed lower",
                                           "1.060 s   code 0   no code",
                                           "0.020 s   code 5   Ref X, lower page: Ref X",
                                           "0.000 s   code 0   no code"}));
             for (unsigned i = 0; i < 30; ++i) {
                 Show(i % 2 == 0 ? 9 : 0);
             }
             const auto items = d.ListItems(kHistory);
             ASSERT_EQ(items.size(), 20u);
             EXPECT_EQ(items.front(), "1.680 s   code 0   no code");
             EXPECT_EQ(items.back(), "1.300 s   code 9   Zero X, lower page: Zero X");
         }},
    });
}

// While the test is open the pendant acts on nothing, whatever it presents and however often the
// host calls Update and the timer ticks: no host call, no posted key, no write into the host's
// records. Closed, the pendant acts again once the lines have shown 0.
TEST_F(PendantDialogs, NothingActsWhileTheTestIsOpen) {
    Config({
        {kConfig,
         [&](sim::OpenDialog& d) {
             d.Click(ZDL_IDC_PENDANT_TEST);
             d.PressCancel();
         }},
        {kTest,
         [&](sim::OpenDialog&) {
             const std::vector<std::uint8_t> before = engine_;
             // A host button, an own function (G-code, DROs), a flag, Run, a step, the stick.
             for (unsigned code : {5u, 4u, 20u, 12u, 61u, 62u, 48u, 32u, 16u, 63u}) {
                 SCOPED_TRACE(code);
                 Present(code);
                 Update();
                 sim::AdvanceClock(20);
                 Update();
                 sim::AdvanceClock(60);
                 Present(0);
                 Update();
                 sim::AdvanceClock(40);
             }
             EXPECT_EQ(engine_, before) << "the host's engine record was written";
             EXPECT_TRUE(TakeCalls().empty());
             EXPECT_TRUE(sim::TakePostedMessages().empty());
         }},
    });
    EXPECT_TRUE(TakeCalls().empty());
    // The stick pushed during the test counts as off centre until the decoder itself has read
    // 0; then a press acts.
    Present(5);
    Update();
    EXPECT_TRUE(TakeCalls().empty());
    Present(0);
    Update();
    Present(5);
    Update();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"DoButton 1022"});
}

// A jog that runs when the test opens is asked to stop at once, and the stick starts none while
// it is open.
TEST_F(PendantDialogs, ARunningJogIsAskedToStopAndNoneStarts) {
    Present(32);  // slot 1 forward: X
    Update();
    Tick();
    Present(16);
    Tick();
    ASSERT_EQ(Jogging(0), 1);
    ASSERT_EQ(StopRequest(0), 0);
    Config({
        {kConfig,
         [&](sim::OpenDialog& d) {
             sim::AdvanceClock(40);
             EXPECT_EQ(StopRequest(0), 0) << "the configuration dialog lets a running jog run";
             d.Click(ZDL_IDC_PENDANT_TEST);
             d.PressCancel();
         }},
        {kTest,
         [&](sim::OpenDialog&) {
             for (std::size_t axis = 0; axis < 6; ++axis) {
                 EXPECT_EQ(StopRequest(axis), 1) << "axis " << axis;
                 HostClearStop(axis);
             }
             const std::int32_t velocity = Velocity(0);
             Present(0);
             sim::AdvanceClock(60);
             Present(34);  // slot 2: Y
             sim::AdvanceClock(40);
             Present(31);
             sim::AdvanceClock(40);
             EXPECT_EQ(Jogging(1), 0);
             EXPECT_EQ(Velocity(0), velocity);
             EXPECT_EQ(Velocity(1), 0);
             Present(0);
         }},
    });
    EXPECT_TRUE(TakeCalls().empty());
}

// A key pressed while the configuration dialog is open shows its cell: the page switches when
// the key is of the other page, the cell takes the focus, and the legend line names the key, its
// page and its function. Nothing acts and nothing else in the dialog changes; a fixed key's cell
// cannot take the focus but its legend shows; the stick's deflection is no key.
TEST_F(PendantDialogs, AKeyPressedShowsItsCellAndDoesNothing) {
    const pendant::Settings before = Controller().settings;
    Config({{kConfig, [&](sim::OpenDialog& d) {
                 EXPECT_EQ(d.Text(kLegend), "");
                 ASSERT_TRUE(d.Click(dialogs::kReverseIds[0]));  // a change of the user's

                 Show(25);  // Zero X, upper page
                 EXPECT_FALSE(d.Checked(kShiftMode)) << "the upper page is shown";
                 EXPECT_EQ(d.Text(ZDL_IDC_KEY_ZERO_X), "THC On/Off Toggle");
                 EXPECT_FALSE(d.Enabled(ZDL_IDC_KEY_LOAD_MATERIAL));
                 EXPECT_EQ(d.Focused(), ZDL_IDC_KEY_ZERO_X);
                 EXPECT_EQ(d.Text(kLegend), "Zero X, upper page: THC On/Off Toggle");
                 EXPECT_TRUE(d.Checked(dialogs::kReverseIds[0])) << "the user's tick is kept";

                 Show(0);
                 Show(5);  // Ref X, lower page
                 EXPECT_TRUE(d.Checked(kShiftMode));
                 EXPECT_EQ(d.Focused(), ZDL_IDC_KEY_REF_X);
                 EXPECT_EQ(d.Text(kLegend), "Ref X, lower page: Ref X");

                 Show(0);
                 Show(14);  // Stop: a fixed key
                 EXPECT_EQ(d.Focused(), ZDL_IDC_KEY_REF_X);
                 EXPECT_EQ(d.Text(kLegend), "Stop, lower page: a fixed key, not set here");

                 ASSERT_TRUE(d.Focus(ZDL_IDC_KEY_ZERO_Y));  // the user tabs on
                 sim::AdvanceClock(20);
                 EXPECT_EQ(d.Text(kLegend), "Zero Y, lower page: Zero Y");

                 // The stick pushed: its deflection 25 is no key.
                 Show(0);
                 Show(32);
                 Show(25);
                 EXPECT_TRUE(d.Checked(kShiftMode));
                 EXPECT_EQ(d.Focused(), ZDL_IDC_KEY_ZERO_Y);
                 Show(0);

                 EXPECT_TRUE(TakeCalls().empty()) << "a key pressed in the dialog acts";
                 d.PressOk();
             }}});
    pendant::Settings expected = before;
    expected.axisNeg[0] = 1;
    EXPECT_EQ(Controller().settings, expected) << "only the user's change is stored";
    EXPECT_TRUE(TakeCalls().empty());
}

// Behind the command picker (or another dialog over the configuration) the keys are not
// watched: the page stays, and the pick goes to the entry and the caption of the page shown.
TEST_F(PendantDialogs, NoKeyIsFoundBehindTheCommandPicker) {
    Config({
        {kConfig,
         [&](sim::OpenDialog& d) {
             ASSERT_TRUE(d.Click(ZDL_IDC_KEY_REF_X));
             EXPECT_TRUE(d.Checked(kShiftMode)) << "still the lower page";
             EXPECT_EQ(d.Text(ZDL_IDC_KEY_REF_X), "Feed raise");
             EXPECT_EQ(d.Text(kLegend), "");
             Show(0);
             Show(25);
             EXPECT_FALSE(d.Checked(kShiftMode)) << "watched again once the picker closed";
             d.PressOk();
         }},
        {ZDL_IDD_COMMANDS,
         [&](sim::OpenDialog& d) {
             Show(25);  // Zero X, upper page
             Show(26);
             const auto items = d.ListItems(ZDL_IDC_COMMAND_LIST);
             for (std::size_t i = 0; i < items.size(); ++i) {
                 if (items[i] == "Feed raise") {
                     ASSERT_TRUE(d.SelectList(ZDL_IDC_COMMAND_LIST, static_cast<int>(i)));
                 }
             }
             d.PressOk();
         }},
    });
    EXPECT_EQ(Controller().settings.buttonMap[5], 108);
    EXPECT_EQ(Controller().settings.buttonMap[21], 109) << "the upper page's Ref X is as it was";
}

// A key pressed to find it, still held when the dialog closes, does not act then; released and
// pressed again, it acts. The stick still held when the test closes starts no jog until it has
// been centred and pushed again.
TEST_F(PendantDialogs, WhatIsStillHeldWhenADialogClosesDoesNotAct) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Config({{kConfig, [&](sim::OpenDialog& d) {
                     Show(5);
                     EXPECT_EQ(d.Focused(), ZDL_IDC_KEY_REF_X);
                     ok ? d.PressOk() : d.PressCancel();
                 }}});
        if (ok) {
            Update();  // routes the lines for the stored settings
        }
        Update();
        sim::AdvanceClock(100);
        Update();
        EXPECT_TRUE(TakeCalls().empty()) << "the key held from the dialog acted";
        Present(0);
        Update();
        Present(5);
        Update();
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{"DoButton 1022"});
        Present(0);
        Update();
    }

    Present(32);
    Update();
    Tick();
    Present(16);
    Tick();
    ASSERT_EQ(Jogging(0), 1);
    Config({{kConfig,
             [&](sim::OpenDialog& d) {
                 d.Click(ZDL_IDC_PENDANT_TEST);
                 d.PressCancel();
             }},
            {kTest, [&](sim::OpenDialog& d) { d.PressEscape(); }}});
    for (std::size_t axis = 0; axis < 6; ++axis) {
        ASSERT_EQ(StopRequest(axis), 1);
        HostClearStop(axis);
        HostU8(pendant_test::kJogging + pendant_test::kAxisStride * axis, 0);
    }
    for (int i = 0; i < 5; ++i) {
        Update();
        Tick();
    }
    EXPECT_EQ(Jogging(0), 0) << "the stick still held jogged again";
    Present(0);
    Update();
    Tick();
    Tick();
    for (std::size_t axis = 0; axis < 6; ++axis) {
        HostClearStop(axis);  // the release's stop requests, carried out
    }
    Present(32);
    Update();
    Tick();
    Present(16);
    Tick();
    EXPECT_EQ(Jogging(0), 1) << "centred and pushed again, the stick jogs";
    Present(0);
    Update();
    Tick();
    Tick();
}

// Closing the test returns to the configuration dialog as it was: its page, captions, boxes and
// the connection chosen; OK then stores what the user chose, Cancel nothing.
TEST_F(PendantDialogs, ClosingTheTestReturnsToTheDialogAsItWas) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        const pendant::Settings before = Controller().settings;
        Config({
            {kConfig,
             [&](sim::OpenDialog& d) {
                 ASSERT_TRUE(d.Click(ZDL_IDC_KEY_RUN));
                 ASSERT_TRUE(d.Click(dialogs::kReverseIds[2]));
                 ASSERT_TRUE(d.Click(ZDL_IDC_CONNECTION));
                 std::vector<std::string> texts;
                 for (int id : dialogs::kKeypadIds) {
                     texts.push_back(d.Text(id));
                 }
                 ASSERT_TRUE(d.Click(ZDL_IDC_PENDANT_TEST));
                 for (std::size_t i = 0; i < dialogs::kKeypadIds.size(); ++i) {
                     EXPECT_EQ(d.Text(dialogs::kKeypadIds[i]), texts[i]);
                 }
                 EXPECT_FALSE(d.Checked(kShiftMode));
                 EXPECT_EQ(d.Checked(dialogs::kReverseIds[2]), before.axisNeg[2] == 0);
                 EXPECT_FALSE(d.Ended());
                 ok ? d.PressOk() : d.PressCancel();
             }},
            {kConnect,
             [](sim::OpenDialog& d) {
                 d.Click(dialogs::ConnectionChoiceId(0));
                 d.PressOk();
             }},
            {kTest,
             [](sim::OpenDialog& d) {
                 EXPECT_EQ(d.Text(dialogs::LampId(0)), "bit 0: port 1, pin 11");
                 d.CloseFromSystemMenu();
             }},
        });
        pendant::Settings expected = before;
        if (ok) {
            expected.axisNeg[2] = before.axisNeg[2] == 0 ? 1 : 0;
            expected.hardwareConnection = 0;
        }
        EXPECT_EQ(Controller().settings, expected);
        EXPECT_EQ(plugin::Module().shell.hold, plugin::PendantHold::kNone);
    }
}

// "Save diagnostics..." asks where (the standard save dialog, our file name offered) and writes
// the version, the settings in use, the connection's lines and the history; a cancelled save
// writes nothing, and a write that fails is told.
TEST_F(PendantDialogs, SaveDiagnosticsWritesTheFileOrTellsWhyNot) {
    Present(5);  // Ref X pressed and released before the configuration
    sim::AdvanceClock(100);
    Update();
    Present(0);
    sim::AdvanceClock(100);
    Update();
    TakeCalls();
    const std::string saved = dir.File("diagnostics.txt");
    const std::string nowhere = dir.File("no-such-folder/diagnostics.txt");
    std::vector<std::optional<std::string>> answers = {std::nullopt, saved, nowhere};
    std::vector<std::string> asked;
    sim::SetSaveFileAnswer([&](const platform::SaveFileRequest& r) {
        asked.push_back(std::string(r.title) + "|" + r.fileName + "|" + std::string(r.extension));
        const auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    Config({
        {kConfig,
         [&](sim::OpenDialog& d) {
             ASSERT_TRUE(d.Click(dialogs::kReverseIds[0]));  // edited, not in use: not in the file
             d.Click(ZDL_IDC_PENDANT_TEST);
         }},
        {kTest,
         [&](sim::OpenDialog& d) {
             ASSERT_TRUE(d.Click(ZDL_IDC_SAVE_DIAGNOSTICS));  // cancelled
             EXPECT_FALSE(testsupport::ReadFile(saved).has_value());
             ASSERT_TRUE(d.Click(ZDL_IDC_SAVE_DIAGNOSTICS));
             ASSERT_TRUE(d.Click(ZDL_IDC_SAVE_DIAGNOSTICS));  // into a folder that is not there
             EXPECT_FALSE(d.Ended());
         }},
    });
    EXPECT_EQ(asked,
              std::vector<std::string>(3, "Save diagnostics|zdl_pendant-diagnostics.txt|txt"));
    EXPECT_EQ(sim::TakeMessageBoxes(),
              std::vector<std::string>{"Cannot save the diagnostics file \"" + nowhere +
                                       "\": the file's folder does not exist."});
    const std::string text = testsupport::ReadFile(saved).value_or("");
    const auto has = [&text](const std::string& part) {
        return text.find(part) != std::string::npos;
    };
    EXPECT_EQ(text.rfind("# zdl_pendant diagnostics", 0), 0u) << text;
    EXPECT_TRUE(has("\nversion = ")) << text;
    // The settings as zdl-settings writes them.
    EXPECT_TRUE(has("\n[lower page]\nRun = None (fixed)\n")) << text;
    EXPECT_TRUE(has("\nRef X = Ref X\n")) << text;
    EXPECT_TRUE(has("\n[upper page]\n")) << text;
    EXPECT_TRUE(has("\nslot 1 reversed = no\n")) << "the settings in use, not the ones edited";
    EXPECT_TRUE(has("\n[pendant]\nconnection = RX4400-B series, Tandem Rack, Link2 Board\n"))
        << text;
    EXPECT_FALSE(has("BUTTON5")) << text;
    EXPECT_TRUE(has("\nconnection = RX4400-B series, Tandem Rack, Link2 Board\n")) << text;
    EXPECT_TRUE(has("\nbit 0 = port 2, pin 13\n")) << text;
    EXPECT_TRUE(has("\nbit 5 = port 2, pin 12\n")) << text;
    EXPECT_TRUE(has("\n[history]\n")) << text;
    EXPECT_TRUE(has("\n0.000s    code 0   # update: input lines routed\n")) << text;
    EXPECT_TRUE(
        has("\n0.100s    code 5   # update: host button 1022 Ref X (Ref X, lower page); "
            "before it 0 updates and 4 ticks read the same code\n"))
        << text;
}

#ifdef ZDL_PENDANT_SIM
// A session played through the plug-in, saved as a diagnostics file, and replayed by the
// simulator gives the same outcomes (exit 0), also with settings in use that no dialog offers (a
// host button code the catalogue does not name, a slot on an axis the machine lacks, kept as the
// profile holds them); a changed outcome in the file is reported as a difference (exit 1).
TEST_F(PendantDialogs, ASavedSessionReplaysWithTheSameOutcomes) {
    // As a profile gives them at the start (the connection unchanged: nothing to route again).
    Controller().settings.buttonMap[27] = 4242;
    Controller().settings.axis[1] = 9;
    for (const unsigned code : {5u, 0u, 27u, 0u, 61u, 0u, 12u, 0u, 62u, 0u, 25u, 25u, 0u}) {
        Present(code);
        sim::AdvanceClock(100);
        Update();
    }
    const std::string saved = dir.File("diagnostics.txt");
    sim::SetSaveFileAnswer([&](const platform::SaveFileRequest&) { return saved; });
    Config({{kConfig, [&](sim::OpenDialog& d) { d.Click(ZDL_IDC_PENDANT_TEST); }},
            {kTest, [&](sim::OpenDialog& d) { d.Click(ZDL_IDC_SAVE_DIAGNOSTICS); }}});
    const std::string text = testsupport::ReadFile(saved).value_or("");
    ASSERT_NE(text.find("# update: host button 123 THC On/Off Toggle"), std::string::npos) << text;
    ASSERT_NE(text.find("# update: host button 4242 (Zero Z, upper page)"), std::string::npos)
        << text;
    ASSERT_NE(text.find("\nZero Z = 4242\n"), std::string::npos) << text;
    ASSERT_NE(text.find("\nslot 2 = 9\n"), std::string::npos) << text;

    const std::string report = dir.File("report.html");
    const auto replay = [&](const std::string& file, const std::string& output) {
        const std::string command = std::string(ZDL_PENDANT_SIM) + " --replay '" + file +
                                    "' --report '" + report + "' > '" + output + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string out = dir.File("replay.txt");
    EXPECT_EQ(replay(saved, out), 0) << testsupport::ReadFile(out).value_or("");
    const std::string told = testsupport::ReadFile(out).value_or("");
    EXPECT_NE(told.find("recorded outcomes replayed as recorded"), std::string::npos) << told;
    EXPECT_NE(told.find("DoButton"), std::string::npos) << "the timeline: " << told;
    EXPECT_NE(testsupport::ReadFile(report).value_or("").find("THC On/Off Toggle"),
              std::string::npos)
        << "the report of the replay";

    // The plug-in is said to have sent Reset for the Run code: the replay disagrees.
    std::string changed = text;
    const auto at = changed.find("# update: Run");
    ASSERT_NE(at, std::string::npos) << text;
    changed.replace(at, 13, "# update: Reset");
    const std::string altered = dir.File("altered.txt");
    testsupport::WriteFile(altered, changed);
    EXPECT_EQ(replay(altered, out), 1) << testsupport::ReadFile(out).value_or("");
    const std::string differs = testsupport::ReadFile(out).value_or("");
    EXPECT_NE(differs.find("recorded 'update: Reset', the replay gave 'update: Run'"),
              std::string::npos)
        << differs;

    // Settings the settings file's reader refuses, and the earlier form of profile keys and
    // numbers, are not replayed (exit 2), each told with its line.
    struct Refused {
        std::string text;
        std::string told;
    };
    std::string misspelt = text;
    const std::string refX = "\nRef X = Ref X\n";
    const auto ref = misspelt.find(refX);
    ASSERT_NE(ref, std::string::npos) << text;
    misspelt.replace(ref, refX.size(), "\nRef X = Ref Q\n");
    const int refLine = static_cast<int>(std::count(text.begin(), text.begin() + ref, '\n')) + 2;
    const std::vector<Refused> refused = {
        {misspelt, altered + ":" + std::to_string(refLine) + ": 'Ref Q' is no function"},
        {"# zdl_pendant diagnostics\nversion = 1.0.0\n\n[settings]\nBUTTON0 = 0\n",
         "its settings are profile keys and numbers ([settings], line 4)"},
    };
    for (const Refused& r : refused) {
        testsupport::WriteFile(altered, r.text);
        EXPECT_EQ(replay(altered, out), 2) << testsupport::ReadFile(out).value_or("");
        const std::string why = testsupport::ReadFile(out).value_or("");
        EXPECT_NE(why.find(r.told), std::string::npos) << why;
    }
}
#endif

}  // namespace
