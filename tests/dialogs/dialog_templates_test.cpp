// Every dialog template against the layout the dialogs must have: title, frame, style, font and
// each control's ID, kind, text, rectangle and style, in tab order.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dialogs/control_ids.h"
#include "dialogs/dialog_templates.h"

namespace {

using platform::ControlKind;

// The standard Windows style values, written here once more so that the shared style header is
// checked as well.
constexpr std::uint32_t kPopup = 0x80000000;
constexpr std::uint32_t kChild = 0x40000000;
constexpr std::uint32_t kVisible = 0x10000000;
constexpr std::uint32_t kDisabled = 0x08000000;
constexpr std::uint32_t kCaption = 0x00C00000;
constexpr std::uint32_t kBorder = 0x00800000;
constexpr std::uint32_t kVScroll = 0x00200000;
constexpr std::uint32_t kSysMenu = 0x00080000;
constexpr std::uint32_t kGroup = 0x00020000;
constexpr std::uint32_t kTabStop = 0x00010000;
constexpr std::uint32_t kSetFont = 0x40;
constexpr std::uint32_t kModalFrame = 0x80;
constexpr std::uint32_t kDefPushButton = 0x1;
constexpr std::uint32_t kAutoCheckBox = 0x3;
constexpr std::uint32_t kGroupBox = 0x7;
constexpr std::uint32_t kAutoRadio = 0x9;
constexpr std::uint32_t kMultiLine = 0x2000;
constexpr std::uint32_t kDropDownList = 0x3;
constexpr std::uint32_t kComboNoIntegralHeight = 0x400;
constexpr std::uint32_t kListNotify = 0x1;
constexpr std::uint32_t kListSort = 0x2;
constexpr std::uint32_t kListNoIntegralHeight = 0x100;

constexpr std::uint32_t kDialogStyle = kSetFont | kModalFrame | kPopup | kCaption | kSysMenu;
constexpr std::uint32_t kBase = kChild | kVisible;

constexpr std::uint32_t kPush = kBase | kTabStop;
constexpr std::uint32_t kDefault = kBase | kTabStop | kDefPushButton;
constexpr std::uint32_t kGrid = kBase | kTabStop | kMultiLine;
constexpr std::uint32_t kGridOff = kGrid | kDisabled;
constexpr std::uint32_t kCheck = kBase | kTabStop | kAutoCheckBox;
constexpr std::uint32_t kRadio = kBase | kAutoRadio;
constexpr std::uint32_t kFrame = kBase | kGroupBox;
constexpr std::uint32_t kText = kBase;
constexpr std::uint32_t kCombo = kBase | kTabStop | kVScroll | kDropDownList;

struct ExpectedControl {
    int id;
    ControlKind kind;
    std::string_view text;
    int x, y, w, h;
    std::uint32_t style;
};

struct ExpectedDialog {
    int id;
    std::string_view title;
    int w, h;
    std::vector<ExpectedControl> controls;
};

const std::vector<ExpectedDialog>& ExpectedDialogs() {
    constexpr auto P = ControlKind::PushButton;
    constexpr auto C = ControlKind::AutoCheckBox;
    constexpr auto R = ControlKind::AutoRadioButton;
    constexpr auto G = ControlKind::GroupBox;
    constexpr auto S = ControlKind::StaticText;
    constexpr auto CB = ControlKind::ComboBox;
    constexpr auto LB = ControlKind::ListBox;
    // clang-format off
    static const std::vector<ExpectedDialog> all = {
        {ZDL_IDD_COMMANDS, "Key Commands", 210, 270, {
            {platform::kIdOk, P, "OK", 156, 6, 50, 14, kDefault},
            {platform::kIdCancel, P, "Cancel", 156, 23, 50, 14, kPush},
            {ZDL_IDC_COMMAND_LIST, LB, "", 7, 7, 143, 256, kBase | kBorder | kVScroll | kTabStop | kListSort |
                                               kListNotify | kListNoIntegralHeight},
        }},
        {ZDL_IDD_CONFIG, "Zandrel VRK-420 Config", 259, 316, {
            {ZDL_IDC_KEY_RUN, P, "Run", 13, 101, 54, 42, kGrid | kGroup},
            {ZDL_IDC_KEY_JOG_SPEED, P, "Jog Speed", 73, 101, 54, 42, kGridOff},
            {ZDL_IDC_KEY_JOG_TYPE, P, "Jog Type", 133, 101, 54, 42, kGridOff},
            {ZDL_IDC_KEY_AXIS_SELECT, P, "Axis Select", 193, 101, 54, 42, kGridOff},
            {ZDL_IDC_KEY_REF_XY, P, "Ref XY", 13, 149, 54, 42, kGrid},
            {ZDL_IDC_KEY_REF_X, P, "Ref X", 73, 149, 54, 42, kGrid},
            {ZDL_IDC_KEY_REF_Y, P, "Ref Y", 133, 149, 54, 42, kGrid},
            {ZDL_IDC_KEY_REF_Z, P, "Ref Z", 193, 149, 54, 42, kGrid},
            {ZDL_IDC_KEY_OUTPUT_2, P, "Output 2", 13, 197, 54, 42, kGrid},
            {ZDL_IDC_KEY_ZERO_X, P, "Zero X", 73, 197, 54, 42, kGrid},
            {ZDL_IDC_KEY_ZERO_Y, P, "Zero Y", 133, 197, 54, 42, kGrid},
            {ZDL_IDC_KEY_ZERO_Z, P, "Zero Z", 193, 197, 54, 42, kGrid},
            {ZDL_IDC_KEY_SPINDLE, P, "Spindle", 13, 245, 54, 42, kGridOff},
            {ZDL_IDC_KEY_LOAD_MATERIAL, P, "Load Material", 73, 245, 54, 42, kGrid},
            {ZDL_IDC_KEY_STOP, P, "Stop", 133, 245, 54, 42, kGridOff},
            {ZDL_IDC_KEY_RESET_ESTOP, P, "Reset/Estop", 193, 245, 54, 42, kGridOff},
            {platform::kIdOk, P, "OK", 202, 295, 50, 14, kDefault},
            {platform::kIdCancel, P, "Cancel", 148, 295, 50, 14, kPush},
            {platform::kNoControlId, S, "Click any button to change it's function.\nClick the Run button to toggle shift mode.",
                 7, 63, 156, 18, kText},
            {ZDL_IDC_SHIFT_MODE, C, "Shift Mode", 13, 89, 51, 10, kCheck | kDisabled},
            {platform::kNoControlId, G, "", 7, 77, 246, 216, kFrame},
            {ZDL_IDC_AXIS_1, CB, "", 9, 31, 57, 60, kCombo},
            {ZDL_IDC_AXIS_2, CB, "", 70, 31, 57, 60, kCombo | kComboNoIntegralHeight},
            {ZDL_IDC_AXIS_3, CB, "", 131, 31, 57, 60, kCombo},
            {ZDL_IDC_AXIS_4, CB, "", 192, 31, 57, 60, kCombo},
            {platform::kNoControlId, S, "Axis1", 28, 21, 18, 8, kText},
            {platform::kNoControlId, S, "Axis2", 89, 21, 18, 8, kText},
            {platform::kNoControlId, S, "Axis3", 150, 21, 18, 8, kText},
            {platform::kNoControlId, S, "Axis4", 211, 21, 18, 8, kText},
            {ZDL_IDC_RESET_DEFAULTS, P, "Reset Defaults", 7, 295, 65, 14, kPush},
            {platform::kNoControlId, G, "Configure axes controlled by jog stick.", 7, 7, 245, 51, kFrame},
            {ZDL_IDC_REVERSE_1, C, "Reverse dir", 9, 44, 53, 10, kCheck},
            {ZDL_IDC_REVERSE_2, C, "Reverse dir", 70, 44, 53, 10, kCheck},
            {ZDL_IDC_REVERSE_3, C, "Reverse dir", 131, 44, 53, 10, kCheck},
            {ZDL_IDC_REVERSE_4, C, "Reverse dir", 192, 44, 53, 10, kCheck},
            {ZDL_IDC_CONNECTION, P, "Connection...", 76, 295, 54, 14, kPush},
        }},
        {ZDL_IDD_CONNECTION, "Pendant Connection", 215, 86, {
            {platform::kIdOk, P, "OK", 104, 65, 50, 14, kDefault},
            {platform::kIdCancel, P, "Cancel", 158, 65, 50, 14, kPush},
            {platform::kNoControlId, G, "Select the hardware your pendant is connected to.", 7, 7, 201, 55, kFrame},
            {ZDL_IDC_CONNECTION_A, R, "RX4400 (A series only)", 30, 25, 91, 10, kRadio},
            {ZDL_IDC_CONNECTION_B, R, "RX4400-B series, Tandem Rack, Link2 Board", 30, 39, 154, 10, kRadio},
        }},
        {ZDL_IDD_LAYOUT, "Default Layout", 206, 112, {
            {platform::kIdOk, P, "OK", 95, 91, 50, 14, kDefault},
            {platform::kIdCancel, P, "Cancel", 149, 91, 50, 14, kPush},
            {platform::kNoControlId, S, "Select one of the following options to set the button functions and jog axes "
                    "to the factory default function set.\nWarning: If you have custom settings "
                    "they will be overwritten.", 7, 7, 192, 42, kText},
            {platform::kNoControlId, G, "Select Layout...", 7, 52, 192, 33, kFrame},
            {ZDL_IDC_ROUTER_MILL, R, "Router/Mill", 29, 67, 51, 10, kRadio},
            {ZDL_IDC_PLASMA_TORCH, R, "Plasma Torch", 113, 67, 61, 10, kRadio},
        }},
    };
    // clang-format on
    return all;
}

TEST(DialogTemplates, FourDialogsInResourceOrder) {
    ASSERT_EQ(std::size(dialogs::kAllTemplates), 4u);
    EXPECT_EQ(dialogs::kAllTemplates[0], &dialogs::kTemplateCommands);
    EXPECT_EQ(dialogs::kAllTemplates[1], &dialogs::kTemplateConfig);
    EXPECT_EQ(dialogs::kAllTemplates[2], &dialogs::kTemplateConnection);
    EXPECT_EQ(dialogs::kAllTemplates[3], &dialogs::kTemplateLayout);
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
        EXPECT_EQ(got.x, 0);
        EXPECT_EQ(got.y, 0);
        EXPECT_EQ(got.width, want.w);
        EXPECT_EQ(got.height, want.h);
        EXPECT_EQ(got.style, kDialogStyle);
        EXPECT_EQ(got.fontName, "MS Shell Dlg");
        EXPECT_EQ(got.fontSize, 8);
        ASSERT_EQ(got.controls.size(), want.controls.size());
        for (std::size_t i = 0; i < want.controls.size(); ++i) {
            const ExpectedControl& w = want.controls[i];
            const platform::ControlTemplate& g = got.controls[i];
            SCOPED_TRACE(testing::Message() << "control " << i << " (" << w.id << ")");
            EXPECT_EQ(g.id, w.id);
            EXPECT_EQ(g.kind, w.kind);
            EXPECT_EQ(g.text, w.text);
            EXPECT_EQ(g.x, w.x);
            EXPECT_EQ(g.y, w.y);
            EXPECT_EQ(g.width, w.w);
            EXPECT_EQ(g.height, w.h);
            EXPECT_EQ(g.style, w.style) << std::hex << g.style << " != " << w.style;
        }
    }
}

}  // namespace
