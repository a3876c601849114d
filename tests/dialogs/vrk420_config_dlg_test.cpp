// The configuration dialog driven as a user would: captions on both pages, picks, the factory
// layouts, the connection, the stick's axes and reverse flags, and every way of closing it. The
// cases that hold on the real controls too are the steps of tests/dialogs/config_dialog_cases.h,
// played here on the headless dialogs; the ones written out here only the headless dialogs can
// show (values no profile load keeps, a control enabled by the program, a user who walks away).
#include <gtest/gtest.h>

#include <algorithm>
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
#include "pendant/pendant_settings.h"
#include "platform/sim/sim_control.h"
#include "tests/dialogs/config_dialog_cases.h"
#include "tests/dialogs/headless_steps.h"

namespace {

using dialogs_test::ChooseCommand;
using dialogs_test::DialogScript;

constexpr int kConfig = ZDL_IDD_CONFIG;
constexpr int kPicker = ZDL_IDD_COMMANDS;
constexpr int kConnect = ZDL_IDD_CONNECTION;
constexpr int kLayout = ZDL_IDD_LAYOUT;

constexpr int kRun = ZDL_IDC_KEY_RUN;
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

// The buttons that show a function and the upper page's captions with either factory layout,
// as the shared cases have them.
using dialog_steps::kCaptionButtons;
using Captions = std::array<std::string, 9>;
Captions CaptionsFrom(const dialog_steps::Captions& shown) {
    Captions out;
    std::copy(shown.begin(), shown.end(), out.begin());
    return out;
}
const Captions kUpperRouterMill = CaptionsFrom(dialog_steps::kUpperRouterMill);
const Captions kUpperPlasmaTorch = CaptionsFrom(dialog_steps::kUpperPlasmaTorch);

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

// A stored connection that is none of the choices ticks none and is kept by OK (the others are
// cases of config_dialog_cases.h).
TEST_F(ConfigDialogTest, ConnectionOfNoChoiceTicksNoneAndIsKept) {
    dlg.m_settings.hardwareConnection = 5;
    script.On(kConnect, [&](sim::OpenDialog& w) {
        EXPECT_EQ(w.TemplateId(), kConnect);
        EXPECT_EQ(w.Title(), "Pendant Connection");
        EXPECT_FALSE(w.Checked(kConnectionA));
        EXPECT_FALSE(w.Checked(kConnectionB));
        w.PressOk();
    });
    EXPECT_EQ(Run([](sim::OpenDialog& d) {
                  const auto texts = AllTexts(d);
                  ASSERT_TRUE(d.Click(kConnection));
                  EXPECT_EQ(AllTexts(d), texts);
                  d.PressOk();
              }),
              platform::kIdOk);
    EXPECT_EQ(dlg.m_settings.hardwareConnection, 5);
    EXPECT_EQ(dlg.m_settings.buttonMap, pendant::kPlasmaTorchLayout);
    EXPECT_EQ(dlg.m_settings.defaultLayout, 1);
}

// An axis outside X to C shows no selection and is kept unless the user picks one (a slot within
// is a case of config_dialog_cases.h).
TEST_F(ConfigDialogTest, AxisOutsideXToCShowsNoSelectionAndIsKept) {
    dlg.m_settings.axis = {-1, 6, 2, 100};
    const std::array<int, 4> shown = {-1, -1, 2, -1};
    EXPECT_EQ(Run([&](sim::OpenDialog& d) {
                  for (std::size_t i = 0; i < 4; ++i) {
                      EXPECT_EQ(d.ComboItems(kCombos[i]),
                                (std::vector<std::string>{"X", "Y", "Z", "A", "B", "C"}));
                      EXPECT_EQ(d.ComboSelection(kCombos[i]), shown[i]) << i;
                  }
                  ASSERT_TRUE(d.SelectCombo(kCombos[3], 4));
                  d.PressOk();
              }),
              platform::kIdOk);
    EXPECT_EQ(dlg.m_settings.axis, (std::array<std::int32_t, 4>{-1, 6, 2, 4}));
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

// A user who walks away from the dialog leaves it to end as Cancel, which reads nothing (the
// other ways of closing it are cases of config_dialog_cases.h).
TEST_F(ConfigDialogTest, WalkingAwayReadsNothing) {
    dialogs::Vrk420ConfigDlg config;
    script.On(kConfig, [&](sim::OpenDialog& d) {
        ASSERT_TRUE(d.Click(kReverse[0]));
        ASSERT_TRUE(d.SelectCombo(kCombos[2], 5));
    });
    EXPECT_EQ(config.DoModal(), platform::kIdCancel);
    EXPECT_EQ(config.m_settings.axisNeg[0], 0);
    EXPECT_EQ(config.m_settings.axis[2], 2);
}

// The cases shared with the Windows tests, on the headless dialogs: the dialog opened on the
// settings before, the user's steps, and every key of its settings afterwards.
class ConfigDialogSteps : public ::testing::TestWithParam<dialog_steps::ConfigCase> {};

std::int32_t& KeyOf(pendant::Settings& settings, const std::string& name) {
    for (const pendant::SettingKey& key : pendant::kSettingKeys) {
        if (name == key.name) {
            return key.Value(settings);
        }
    }
    ADD_FAILURE() << "no key " << name;
    static std::int32_t none = 0;
    return none;
}

std::map<std::string, std::int32_t> KeysOf(const pendant::Settings& settings) {
    std::map<std::string, std::int32_t> keys;
    for (const pendant::SettingKey& key : pendant::kSettingKeys) {
        keys[key.name] = key.Value(settings);
    }
    return keys;
}

TEST_P(ConfigDialogSteps, LeaveTheSettingsTheCaseSays) {
    const dialog_steps::ConfigCase& c = GetParam();
    DialogScript script;
    dialogs::Vrk420ConfigDlg config;
    for (const auto& [name, value] : c.before) {
        KeyOf(config.m_settings, name) = value;
    }
    dialog_steps::HeadlessSteps user(script, c.steps);
    EXPECT_EQ(config.DoModal(), c.KeepsTheEdits() ? platform::kIdOk : platform::kIdCancel);
    user.ExpectAllPlayed();
    EXPECT_EQ(KeysOf(config.m_settings), dialog_steps::KeysAfter(c));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigDialogSteps, ::testing::ValuesIn(dialog_steps::ConfigCases()),
                         [](const ::testing::TestParamInfo<dialog_steps::ConfigCase>& param) {
                             return param.param.name;
                         });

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
