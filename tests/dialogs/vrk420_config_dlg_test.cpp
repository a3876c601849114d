// The configuration dialog driven as a user would: captions on both pages, picks, the factory
// layouts, the connection, the stick's axes and reverse flags, and every way of closing it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dialog_script.h"
#include "dialogs/command_picker_dlg.h"
#include "dialogs/connection_and_layout_dlgs.h"
#include "dialogs/control_ids.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/vrk420_config_dlg.h"
#include "pendant/factory_layouts.h"
#include "platform/sim/sim_control.h"

namespace {

using dialogs_test::ChooseCommand;
using dialogs_test::DialogScript;
using dialogs_test::IndexOf;

constexpr int kConfig = ZDL_IDD_CONFIG;
constexpr int kPicker = ZDL_IDD_COMMANDS;
constexpr int kConnect = ZDL_IDD_CONNECTION;
constexpr int kLayout = ZDL_IDD_LAYOUT;

constexpr int kRun = ZDL_IDC_KEY_RUN;
constexpr int kLoadMaterial = ZDL_IDC_KEY_LOAD_MATERIAL;
constexpr int kShiftMode = ZDL_IDC_SHIFT_MODE;
constexpr int kRefX = ZDL_IDC_KEY_REF_X;
constexpr int kResetEstop = ZDL_IDC_KEY_RESET_ESTOP;
constexpr int kResetDefaults = ZDL_IDC_RESET_DEFAULTS;
constexpr int kConnection = ZDL_IDC_CONNECTION;
constexpr int kList = ZDL_IDC_COMMAND_LIST;
constexpr int kRouterMill = ZDL_IDC_ROUTER_MILL;
constexpr int kPlasmaTorch = ZDL_IDC_PLASMA_TORCH;
constexpr int kConnectionA = dialogs::ConnectionChoiceId(0);
constexpr int kConnectionB = dialogs::ConnectionChoiceId(1);
constexpr int kNone = platform::kNoControlId;
constexpr auto kReverse = dialogs::kReverseIds;
constexpr auto kCombos = dialogs::kAxisComboIds;

// The buttons that show a function: Ref XY, Ref X, Ref Y, Ref Z, Output 2, Zero X, Zero Y,
// Zero Z, Load Material.
constexpr std::array<int, 9> kCaptionButtons = {
    ZDL_IDC_KEY_REF_XY, ZDL_IDC_KEY_REF_X,    ZDL_IDC_KEY_REF_Y,
    ZDL_IDC_KEY_REF_Z,  ZDL_IDC_KEY_OUTPUT_2, ZDL_IDC_KEY_ZERO_X,
    ZDL_IDC_KEY_ZERO_Y, ZDL_IDC_KEY_ZERO_Z,   ZDL_IDC_KEY_LOAD_MATERIAL};
// The buttons that keep their keypad legend, and whether they can be clicked.
const std::map<int, std::pair<std::string, bool>> kLegendButtons = {
    {ZDL_IDC_KEY_RUN, {"Run", true}},
    {ZDL_IDC_KEY_JOG_SPEED, {"Jog Speed", false}},
    {ZDL_IDC_KEY_JOG_TYPE, {"Jog Type", false}},
    {ZDL_IDC_KEY_AXIS_SELECT, {"Axis Select", false}},
    {ZDL_IDC_KEY_SPINDLE, {"Spindle", false}},
    {ZDL_IDC_KEY_STOP, {"Stop", false}},
    {ZDL_IDC_KEY_RESET_ESTOP, {"Reset/Estop", false}},
};

using Captions = std::array<std::string, 9>;
const Captions kLowerPage = {"Ref XY", "Ref X",  "Ref Y",  "Ref Z",        "Flood toggle",
                             "Zero X", "Zero Y", "Zero Z", "Load Material"};
const Captions kUpperRouterMill = {
    "None",         "Feed lower",          "Feed raise",          "Feedrate reset",
    "Flood toggle", "Lower spindle speed", "Raise spindle speed", "None",
    "Pause"};
const Captions kUpperPlasmaTorch = {"Torch Tip Volts Up",
                                    "Feed lower",
                                    "Feed raise",
                                    "Feedrate reset",
                                    "Torch Tip Volts Down",
                                    "THC On/Off Toggle",
                                    "Anti-dive enabled toggle",
                                    "None",
                                    "Pause"};

Captions CaptionsOf(const sim::OpenDialog& d) {
    Captions out;
    for (std::size_t i = 0; i < kCaptionButtons.size(); ++i) {
        out[i] = d.Text(kCaptionButtons[i]);
    }
    return out;
}

// The text of every control with an ID.
std::map<int, std::string> AllTexts(const sim::OpenDialog& d) {
    std::map<int, std::string> out;
    for (const auto& c : dialogs::kTemplateConfig.controls) {
        if (c.id != kNone) {
            out[c.id] = d.Text(c.id);
        }
    }
    return out;
}

void ExpectLegends(const sim::OpenDialog& d) {
    for (const auto& [id, legend] : kLegendButtons) {
        EXPECT_EQ(d.Text(id), legend.first) << id;
        EXPECT_EQ(d.Enabled(id), legend.second) << id;
    }
}

class ConfigDialogTest : public ::testing::Test {
  protected:
    // The settings as the caller copies them in: the plasma layout with the stick on X, Y, Z, A.
    void SetUp() override {
        dlg.m_settings.buttonMap = pendant::kPlasmaTorchLayout;
        dlg.m_settings.defaultLayout = 1;
        dlg.m_settings.hardwareConnection = 1;
    }

    int Run(dialogs_test::Handler user) {
        script.On(kConfig, std::move(user));
        return dlg.DoModal();
    }

    DialogScript script;
    dialogs::Vrk420ConfigDlg dlg;
};

TEST_F(ConfigDialogTest, EachPageShowsItsFunctionsWithEitherLayout) {
    const struct {
        const pendant::ButtonLayout* layout;
        const Captions* upper;
    } cases[] = {{&pendant::kRouterMillLayout, &kUpperRouterMill},
                 {&pendant::kPlasmaTorchLayout, &kUpperPlasmaTorch}};
    for (const auto& c : cases) {
        dialogs::Vrk420ConfigDlg config;
        config.m_settings.buttonMap = *c.layout;
        script.On(kConfig, [&](sim::OpenDialog& d) {
            EXPECT_EQ(d.TemplateId(), kConfig);
            EXPECT_EQ(d.Title(), "Zandrel VRK-420 Config");
            EXPECT_TRUE(d.Checked(kShiftMode));
            EXPECT_FALSE(d.Enabled(kShiftMode));
            EXPECT_EQ(CaptionsOf(d), kLowerPage);
            EXPECT_TRUE(d.Enabled(kLoadMaterial));
            ExpectLegends(d);

            ASSERT_TRUE(d.Click(kRun));
            EXPECT_FALSE(d.Checked(kShiftMode));
            EXPECT_EQ(CaptionsOf(d), *c.upper);
            EXPECT_FALSE(d.Enabled(kLoadMaterial));
            EXPECT_FALSE(d.Click(kLoadMaterial)) << "no pick for entry 29";
            ExpectLegends(d);

            ASSERT_TRUE(d.Click(kRun));
            EXPECT_TRUE(d.Checked(kShiftMode));
            EXPECT_EQ(CaptionsOf(d), kLowerPage);
            EXPECT_TRUE(d.Enabled(kLoadMaterial));
            d.PressCancel();
        });
        EXPECT_EQ(config.DoModal(), platform::kIdCancel);
        EXPECT_EQ(script.Opened(kPicker), 0);
    }
}

TEST_F(ConfigDialogTest, PickOnTheUpperPageChangesEntry21AndOnlyItsCaption) {
    // Entries the grid never edits carry values of their own, to see that they pass through.
    for (const int e : {0, 1, 2, 3, 12, 14, 15, 16, 17, 18, 19, 28, 30, 31}) {
        dlg.m_settings.buttonMap[e] = 500 + e;
    }
    const auto before = dlg.m_settings.buttonMap;
    script.On(kPicker, [](sim::OpenDialog& p) {
        EXPECT_EQ(p.TemplateId(), kPicker);
        EXPECT_EQ(p.Title(), "Key Commands");
        EXPECT_EQ(p.ListItems(kList)[p.ListSelection(kList)], "Feed lower");
        ChooseCommand(p, "Torch Up");
    });
    EXPECT_EQ(Run([](sim::OpenDialog& d) {
                  d.Click(kRun);
                  auto texts = AllTexts(d);
                  ASSERT_TRUE(d.Click(kRefX));
                  texts[kRefX] = "Torch Up";
                  EXPECT_EQ(AllTexts(d), texts);
                  d.PressOk();
              }),
              platform::kIdOk);
    auto expected = before;
    expected[21] = 10004;
    EXPECT_EQ(dlg.m_settings.buttonMap, expected);
    EXPECT_EQ(script.Opened(kPicker), 1);
}

// The picker opens on the button's own function, found by its code, and OK without another
// choice keeps it: the two names that differ only in case each open on themselves.
TEST_F(ConfigDialogTest, PickerOpensOnTheButtonsFunctionAndOkKeepsIt) {
    const struct {
        std::int32_t code;
        const char* caption;
        const char* selected;  // nullptr: nothing selected
    } cases[] = {
        {0, "None", "None"},
        {1022, "Ref X", "Ref X"},
        {158, "Joystick ON", "Joystick ON"},
        {206, "Joystick On", "Joystick On"},
        {159, "Joystick OFF", "Joystick OFF"},
        {207, "Joystick Off", "Joystick Off"},
        {176, "Block Delete \"switch\" toggle", "Block Delete \"switch\" toggle"},
        {4242, "4242", nullptr},
        {-7, "-7", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        dlg.m_settings.buttonMap = pendant::kPlasmaTorchLayout;
        dlg.m_settings.buttonMap[5] = c.code;
        script.On(kPicker, [&](sim::OpenDialog& p) {
            const int at = p.ListSelection(kList);
            if (c.selected == nullptr) {
                EXPECT_EQ(at, -1);
            } else {
                ASSERT_GE(at, 0);
                EXPECT_EQ(p.ListItems(kList)[at], c.selected);
                EXPECT_EQ(p.ListItemData(kList, at), c.code);
            }
            p.PressOk();
        });
        EXPECT_EQ(Run([&](sim::OpenDialog& d) {
                      EXPECT_EQ(d.Text(kRefX), c.caption);
                      ASSERT_TRUE(d.Click(kRefX));
                      EXPECT_EQ(d.Text(kRefX), c.caption);
                      d.PressOk();
                  }),
                  platform::kIdOk);
        EXPECT_EQ(dlg.m_settings.buttonMap[5], c.code);
    }
}

TEST_F(ConfigDialogTest, LeavingThePickerWithoutOkChangesNothing) {
    for (const auto leave : {&sim::OpenDialog::PressCancel, &sim::OpenDialog::PressEscape,
                             &sim::OpenDialog::CloseFromSystemMenu}) {
        script.On(kPicker, [&](sim::OpenDialog& p) {
            ASSERT_TRUE(p.SelectList(kList, IndexOf(p.ListItems(kList), "Torch Up")));
            (p.*leave)();
        });
        EXPECT_EQ(Run([](sim::OpenDialog& d) {
                      const auto texts = AllTexts(d);
                      ASSERT_TRUE(d.Click(kRefX));
                      EXPECT_EQ(AllTexts(d), texts);
                      d.PressOk();
                  }),
                  platform::kIdOk);
        EXPECT_EQ(dlg.m_settings.buttonMap, pendant::kPlasmaTorchLayout);
    }
}

TEST_F(ConfigDialogTest, ResetDefaultsAppliesTheChosenLayoutOnlyAfterOk) {
    constexpr std::array<std::int32_t, 4> kUserAxes = {5, 4, 3, 2};
    constexpr std::array<std::int32_t, 4> kUserNeg = {1, 0, 1, 0};
    auto custom = pendant::kPlasmaTorchLayout;
    custom[0] = 77;
    custom[21] = 10004;
    custom[31] = 1000;
    const struct {
        const char* what;
        std::int32_t stored;
        int shownTicked;  // radio ticked at opening, kNone none
        int click;        // radio the user clicks, kNone none
        bool ok;
        std::int32_t layoutAfter;
        const std::array<std::int32_t, 32>* mapAfter;
        const Captions* upperAfter;
    } cases[] = {
        {"re-apply plasma", 1, kPlasmaTorch, kNone, true, 1, &pendant::kPlasmaTorchLayout,
         &kUpperPlasmaTorch},
        {"to router/mill", 1, kPlasmaTorch, kRouterMill, true, 0, &pendant::kRouterMillLayout,
         &kUpperRouterMill},
        {"to plasma", 0, kRouterMill, kPlasmaTorch, true, 1, &pendant::kPlasmaTorchLayout,
         &kUpperPlasmaTorch},
        {"stored layout unknown", 7, kNone, kNone, true, 7, &custom, nullptr},
        {"cancel", 1, kPlasmaTorch, kRouterMill, false, 1, &custom, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // As in a new dialog: the last case's OK read the upper page back.
        dlg.m_shiftMode = dialogs::Vrk420ConfigDlg::kLowerPageShown;
        dlg.m_settings.buttonMap = custom;
        dlg.m_settings.defaultLayout = c.stored;
        dlg.m_settings.axis = kUserAxes;
        dlg.m_settings.axisNeg = kUserNeg;
        dlg.m_settings.hardwareConnection = 0;
        script.On(kLayout, [&](sim::OpenDialog& l) {
            EXPECT_EQ(l.TemplateId(), kLayout);
            EXPECT_EQ(l.Checked(kRouterMill), c.shownTicked == kRouterMill);
            EXPECT_EQ(l.Checked(kPlasmaTorch), c.shownTicked == kPlasmaTorch);
            if (c.click != kNone) {
                ASSERT_TRUE(l.Click(c.click));
            }
            c.ok ? l.PressOk() : l.PressCancel();
        });
        EXPECT_EQ(Run([&](sim::OpenDialog& d) {
                      ASSERT_TRUE(d.Click(kRun));  // the upper page, where the layouts differ
                      ASSERT_TRUE(d.Click(kReverse[1]));
                      const auto texts = AllTexts(d);
                      ASSERT_TRUE(d.Click(kResetDefaults));
                      EXPECT_FALSE(d.Checked(kShiftMode)) << "still the upper page";
                      if (c.upperAfter != nullptr) {
                          EXPECT_EQ(CaptionsOf(d), *c.upperAfter);
                      } else {
                          EXPECT_EQ(AllTexts(d), texts);
                      }
                      for (std::size_t i = 0; i < 4; ++i) {
                          const bool reset = c.ok;
                          EXPECT_EQ(d.ComboSelection(kCombos[i]),
                                    reset ? static_cast<int>(i) : kUserAxes[i]);
                          EXPECT_EQ(d.Checked(kReverse[i]),
                                    reset ? false : (kUserNeg[i] != 0) != (i == 1));
                      }
                      d.PressOk();
                  }),
                  platform::kIdOk);
        EXPECT_EQ(dlg.m_settings.defaultLayout, c.layoutAfter);
        EXPECT_EQ(dlg.m_settings.buttonMap, *c.mapAfter);
        if (c.ok) {
            EXPECT_EQ(dlg.m_settings.axis, pendant::kFactoryAxes);
            EXPECT_EQ(dlg.m_settings.axisNeg, pendant::kFactoryAxisNeg);
        } else {
            EXPECT_EQ(dlg.m_settings.axis, kUserAxes);
            EXPECT_EQ(dlg.m_settings.axisNeg, (std::array<std::int32_t, 4>{1, 1, 1, 0}));
        }
        EXPECT_EQ(dlg.m_settings.hardwareConnection, 0);
    }
}

TEST_F(ConfigDialogTest, ConnectionChangesOnlyTheConnectionAndOnlyAfterOk) {
    const struct {
        std::int32_t stored;
        int shownTicked;
        int click;
        bool ok;
        std::int32_t after;
    } cases[] = {
        {1, kConnectionB, kNone, true, 1},
        {1, kConnectionB, kConnectionA, true, 0},
        {1, kConnectionB, kConnectionA, false, 1},
        {0, kConnectionA, kConnectionB, true, 1},
        {5, kNone, kNone, true, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " click " << c.click << " ok " << c.ok);
        dlg.m_settings.hardwareConnection = c.stored;
        script.On(kConnect, [&](sim::OpenDialog& w) {
            EXPECT_EQ(w.TemplateId(), kConnect);
            EXPECT_EQ(w.Title(), "Pendant Connection");
            EXPECT_EQ(w.Checked(kConnectionA), c.shownTicked == kConnectionA);
            EXPECT_EQ(w.Checked(kConnectionB), c.shownTicked == kConnectionB);
            if (c.click != kNone) {
                ASSERT_TRUE(w.Click(c.click));
            }
            c.ok ? w.PressOk() : w.PressEscape();
        });
        EXPECT_EQ(Run([](sim::OpenDialog& d) {
                      const auto texts = AllTexts(d);
                      ASSERT_TRUE(d.Click(kConnection));
                      EXPECT_EQ(AllTexts(d), texts);
                      d.PressOk();
                  }),
                  platform::kIdOk);
        EXPECT_EQ(dlg.m_settings.hardwareConnection, c.after);
        EXPECT_EQ(dlg.m_settings.buttonMap, pendant::kPlasmaTorchLayout);
        EXPECT_EQ(dlg.m_settings.defaultLayout, 1);
    }
}

TEST_F(ConfigDialogTest, AxisCombosShowAndStoreTheAxisOfEachSlot) {
    const struct {
        std::array<std::int32_t, 4> stored;
        std::array<int, 4> shown;
        int slot;  // the user picks an axis for this slot, -1 none
        int pick;
        std::array<std::int32_t, 4> after;
    } cases[] = {
        {{5, 0, 1, 2}, {5, 0, 1, 2}, 0, 3, {3, 0, 1, 2}},
        // An axis outside X to C shows no selection and is kept unless the user picks one.
        {{-1, 6, 2, 100}, {-1, -1, 2, -1}, 3, 4, {-1, 6, 2, 4}},
    };
    for (const auto& c : cases) {
        dlg.m_settings.axis = c.stored;
        EXPECT_EQ(Run([&](sim::OpenDialog& d) {
                      for (std::size_t i = 0; i < 4; ++i) {
                          EXPECT_EQ(d.ComboItems(kCombos[i]),
                                    (std::vector<std::string>{"X", "Y", "Z", "A", "B", "C"}));
                          EXPECT_EQ(d.ComboSelection(kCombos[i]), c.shown[i]) << i;
                      }
                      if (c.slot != -1) {
                          ASSERT_TRUE(d.SelectCombo(kCombos[c.slot], c.pick));
                      }
                      d.PressOk();
                  }),
                  platform::kIdOk);
        EXPECT_EQ(dlg.m_settings.axis, c.after);
    }
}

TEST_F(ConfigDialogTest, ReverseTickSurvivesAPageSwitch) {
    EXPECT_EQ(Run([](sim::OpenDialog& d) {
                  ASSERT_TRUE(d.Click(kReverse[1]));
                  ASSERT_TRUE(d.Click(kRun));
                  EXPECT_TRUE(d.Checked(kReverse[1]));
                  ASSERT_TRUE(d.Click(kReverse[3]));
                  ASSERT_TRUE(d.Click(kRun));
                  EXPECT_TRUE(d.Checked(kReverse[1]));
                  EXPECT_TRUE(d.Checked(kReverse[3]));
                  EXPECT_FALSE(d.Checked(kReverse[0]));
                  d.PressOk();
              }),
              platform::kIdOk);
    EXPECT_EQ(dlg.m_settings.axisNeg, (std::array<std::int32_t, 4>{0, 1, 0, 1}));
}

TEST_F(ConfigDialogTest, ResetEstopButtonOnlyExplainsItself) {
    EXPECT_EQ(Run([](sim::OpenDialog& d) {
                  EXPECT_FALSE(d.Click(kResetEstop)) << "disabled on the keypad";
                  EXPECT_TRUE(sim::MessageBoxes().empty());
                  // Its handler, reached once the button is enabled.
                  d.Object().EnableItem(kResetEstop, true);
                  const auto texts = AllTexts(d);
                  ASSERT_TRUE(d.Click(kResetEstop));
                  EXPECT_EQ(AllTexts(d), texts);
                  d.PressOk();
              }),
              platform::kIdOk);
    EXPECT_EQ(sim::MessageBoxes(),
              (std::vector<std::string>{"This button is reserved for Reset/Estop only!"}));
    EXPECT_EQ(dlg.m_settings.buttonMap, pendant::kPlasmaTorchLayout);
}

TEST_F(ConfigDialogTest, EnterKeepsTheEditsAndEveryCancelReadsNothing) {
    const struct {
        const char* what;
        bool (sim::OpenDialog::*leave)();
        int result;
    } cases[] = {
        {"Enter", &sim::OpenDialog::PressOk, platform::kIdOk},
        {"Cancel", &sim::OpenDialog::PressCancel, platform::kIdCancel},
        {"Escape", &sim::OpenDialog::PressEscape, platform::kIdCancel},
        {"system menu", &sim::OpenDialog::CloseFromSystemMenu, platform::kIdCancel},
        {"walks away", nullptr, platform::kIdCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs::Vrk420ConfigDlg config;
        script.On(kConfig, [&](sim::OpenDialog& d) {
            ASSERT_TRUE(d.Click(kReverse[0]));
            ASSERT_TRUE(d.SelectCombo(kCombos[2], 5));
            if (c.leave != nullptr) {
                EXPECT_TRUE((d.*c.leave)());
            }
        });
        EXPECT_EQ(config.DoModal(), c.result);
        const bool kept = c.result == platform::kIdOk;
        EXPECT_EQ(config.m_settings.axisNeg[0], kept ? 1 : 0);
        EXPECT_EQ(config.m_settings.axis[2], kept ? 5 : 2);
        script.On(kConfig, nullptr);
    }
}

TEST(DialogClasses, OpenTheirOwnTemplates) {
    const dialogs::CommandCatalog catalog;
    const dialogs::Vrk420ConfigDlg config;
    const dialogs::MpgCommandsDlg picker(catalog, 0);
    const dialogs::Vrk420ConnectDlg connect;
    const dialogs::Vrk420DefLayoutDlg layout;
    const struct {
        const platform::Dialog* dialog;
        int templateId;
    } cases[] = {{&config, kConfig}, {&picker, kPicker}, {&connect, kConnect}, {&layout, kLayout}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.dialog->Template().id, c.templateId);
    }
}

}  // namespace
