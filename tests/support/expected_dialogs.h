// Every dialog as it must be: title, frame, style, font and each control's ID, kind, text,
// rectangle and style, in tab order, written out here for the tests on their own. The native tests
// hold the core's templates to it, the Windows tests the DLL's dialog resources and its running
// dialogs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dialog.h"

namespace testsupport {

namespace dialog_style {
// The standard Windows style values, written here once more so that the shared style header is
// checked as well.
inline constexpr std::uint32_t kPopup = 0x80000000;
inline constexpr std::uint32_t kChild = 0x40000000;
inline constexpr std::uint32_t kVisible = 0x10000000;
inline constexpr std::uint32_t kDisabled = 0x08000000;
inline constexpr std::uint32_t kCaption = 0x00C00000;
inline constexpr std::uint32_t kBorder = 0x00800000;
inline constexpr std::uint32_t kVScroll = 0x00200000;
inline constexpr std::uint32_t kSysMenu = 0x00080000;
inline constexpr std::uint32_t kGroup = 0x00020000;
inline constexpr std::uint32_t kTabStop = 0x00010000;
inline constexpr std::uint32_t kSetFont = 0x40;
inline constexpr std::uint32_t kModalFrame = 0x80;
inline constexpr std::uint32_t kDefPushButton = 0x1;
inline constexpr std::uint32_t kAutoCheckBox = 0x3;
inline constexpr std::uint32_t kGroupBox = 0x7;
inline constexpr std::uint32_t kAutoRadio = 0x9;
inline constexpr std::uint32_t kPlainRadio = 0x4;
inline constexpr std::uint32_t kMultiLine = 0x2000;
inline constexpr std::uint32_t kDropDownList = 0x3;
inline constexpr std::uint32_t kComboNoIntegralHeight = 0x400;
inline constexpr std::uint32_t kListNotify = 0x1;
inline constexpr std::uint32_t kListSort = 0x2;
inline constexpr std::uint32_t kListNoIntegralHeight = 0x100;
inline constexpr std::uint32_t kListDisableNoScroll = 0x1000;

inline constexpr std::uint32_t kDialogStyle = kSetFont | kModalFrame | kPopup | kCaption | kSysMenu;
inline constexpr std::uint32_t kBase = kChild | kVisible;

inline constexpr std::uint32_t kPush = kBase | kTabStop;
inline constexpr std::uint32_t kDefault = kBase | kTabStop | kDefPushButton;
inline constexpr std::uint32_t kGrid = kBase | kTabStop | kMultiLine;
inline constexpr std::uint32_t kGridOff = kGrid | kDisabled;
inline constexpr std::uint32_t kCheck = kBase | kTabStop | kAutoCheckBox;
inline constexpr std::uint32_t kRadio = kBase | kAutoRadio;
inline constexpr std::uint32_t kFrame = kBase | kGroupBox;
inline constexpr std::uint32_t kText = kBase;
inline constexpr std::uint32_t kCombo = kBase | kTabStop | kVScroll | kDropDownList;
inline constexpr std::uint32_t kLamp = kBase | kPlainRadio;

}  // namespace dialog_style

inline constexpr std::string_view kDialogFontName = "MS Shell Dlg";
inline constexpr int kDialogFontSize = 8;

struct ExpectedDialog {
    int id;
    std::string_view title;
    int width, height;
    std::vector<platform::ControlTemplate> controls;

    // As a template at the origin, with the dialogs' style and font.
    platform::DialogTemplate Template() const {
        return {id,
                title,
                0,
                0,
                width,
                height,
                dialog_style::kDialogStyle,
                kDialogFontName,
                kDialogFontSize,
                controls};
    }
};

// The five dialogs in resource order.
inline const std::vector<ExpectedDialog>& ExpectedDialogs() {
    using platform::ControlKind;
    using namespace dialog_style;
    constexpr auto P = ControlKind::PushButton;
    constexpr auto C = ControlKind::AutoCheckBox;
    constexpr auto R = ControlKind::AutoRadioButton;
    constexpr auto G = ControlKind::GroupBox;
    constexpr auto S = ControlKind::StaticText;
    constexpr auto CB = ControlKind::ComboBox;
    constexpr auto LB = ControlKind::ListBox;
    constexpr auto L = ControlKind::Lamp;
    // clang-format off
    static const std::vector<ExpectedDialog> all = {
        {4016, "Key Commands", 210, 270, {
            {1, P, "OK", 156, 6, 50, 14, kDefault},
            {2, P, "Cancel", 156, 23, 50, 14, kPush},
            {4165, LB, "", 7, 7, 143, 256, kBase | kBorder | kVScroll | kTabStop | kListSort |
                                               kListNotify | kListNoIntegralHeight},
        }},
        {4017, "Zandrel VRK-420 Config", 259, 316, {
            {4155, P, "Run", 13, 101, 54, 42, kGrid | kGroup},
            {4029, P, "Jog Speed", 73, 101, 54, 42, kGridOff},
            {4156, P, "Jog Type", 133, 101, 54, 42, kGridOff},
            {4162, P, "Axis Select", 193, 101, 54, 42, kGridOff},
            {4165, P, "Ref XY", 13, 149, 54, 42, kGrid},
            {4158, P, "Ref X", 73, 149, 54, 42, kGrid},
            {4159, P, "Ref Y", 133, 149, 54, 42, kGrid},
            {4161, P, "Ref Z", 193, 149, 54, 42, kGrid},
            {4157, P, "Output 2", 13, 197, 54, 42, kGrid},
            {4160, P, "Zero X", 73, 197, 54, 42, kGrid},
            {4163, P, "Zero Y", 133, 197, 54, 42, kGrid},
            {4036, P, "Zero Z", 193, 197, 54, 42, kGrid},
            {4171, P, "Spindle", 13, 245, 54, 42, kGridOff},
            {4170, P, "Load Material", 73, 245, 54, 42, kGrid},
            {4035, P, "Stop", 133, 245, 54, 42, kGridOff},
            {4169, P, "Reset/Estop", 193, 245, 54, 42, kGridOff},
            {1, P, "OK", 202, 295, 50, 14, kDefault},
            {2, P, "Cancel", 148, 295, 50, 14, kPush},
            {-1, S, "Click any button to change it's function.\nClick the Run button to toggle shift mode.",
                 7, 63, 156, 18, kText},
            {4164, C, "Shift Mode", 13, 89, 51, 10, kCheck | kDisabled},
            {-1, G, "", 7, 77, 246, 216, kFrame},
            {4172, CB, "", 9, 31, 57, 60, kCombo},
            {4173, CB, "", 70, 31, 57, 60, kCombo | kComboNoIntegralHeight},
            {4174, CB, "", 131, 31, 57, 60, kCombo},
            {4175, CB, "", 192, 31, 57, 60, kCombo},
            {-1, S, "Axis1", 28, 21, 18, 8, kText},
            {-1, S, "Axis2", 89, 21, 18, 8, kText},
            {-1, S, "Axis3", 150, 21, 18, 8, kText},
            {-1, S, "Axis4", 211, 21, 18, 8, kText},
            {4176, P, "Reset Defaults", 7, 295, 65, 14, kPush},
            {-1, G, "Configure axes controlled by jog stick.", 7, 7, 245, 51, kFrame},
            {4178, C, "Reverse dir", 9, 44, 53, 10, kCheck},
            {4179, C, "Reverse dir", 70, 44, 53, 10, kCheck},
            {4180, C, "Reverse dir", 131, 44, 53, 10, kCheck},
            {4181, C, "Reverse dir", 192, 44, 53, 10, kCheck},
            {4182, P, "Connection...", 76, 295, 54, 14, kPush},
            {4183, P, "Pendant Test...", 170, 62, 82, 14, kPush},
            {4184, S, "", 70, 89, 178, 9, kText},
        }},
        {4019, "Pendant Connection", 215, 86, {
            {1, P, "OK", 104, 65, 50, 14, kDefault},
            {2, P, "Cancel", 158, 65, 50, 14, kPush},
            {-1, G, "Select the hardware your pendant is connected to.", 7, 7, 201, 55, kFrame},
            {4035, R, "RX4400 (A series only)", 30, 25, 91, 10, kRadio},
            {4036, R, "RX4400-B series, Tandem Rack, Link2 Board", 30, 39, 154, 10, kRadio},
        }},
        {4020, "Default Layout", 206, 112, {
            {1, P, "OK", 95, 91, 50, 14, kDefault},
            {2, P, "Cancel", 149, 91, 50, 14, kPush},
            {-1, S, "Select one of the following options to set the button functions and jog axes "
                    "to the factory default function set.\nWarning: If you have custom settings "
                    "they will be overwritten.", 7, 7, 192, 42, kText},
            {-1, G, "Select Layout...", 7, 52, 192, 33, kFrame},
            {4166, R, "Router/Mill", 29, 67, 51, 10, kRadio},
            {4033, R, "Plasma Torch", 113, 67, 61, 10, kRadio},
        }},
        {4021, "Pendant Test", 259, 310, {
            {-1, S, "The pendant acts on nothing while this window is open.", 7, 7, 245, 9, kText},
            {-1, G, "The six lines", 7, 19, 245, 64, kFrame},
            {4200, L, "bit 0", 14, 31, 112, 10, kLamp},
            {4201, L, "bit 1", 134, 31, 112, 10, kLamp},
            {4202, L, "bit 2", 14, 43, 112, 10, kLamp},
            {4203, L, "bit 3", 134, 43, 112, 10, kLamp},
            {4204, L, "bit 4", 14, 55, 112, 10, kLamp},
            {4205, L, "bit 5", 134, 55, 112, 10, kLamp},
            {4210, S, "", 14, 66, 234, 16, kText},
            {-1, S, "Code:", 7, 89, 40, 9, kText},
            {4211, S, "", 50, 89, 202, 9, kText},
            {-1, S, "Meaning:", 7, 100, 40, 9, kText},
            {4212, S, "", 50, 100, 202, 18, kText},
            {-1, S, "The last twenty codes, the newest first:", 7, 121, 245, 9, kText},
            {4213, LB, "", 7, 131, 245, 150, kBase | kBorder | kVScroll | kTabStop |
                                                kListNoIntegralHeight | kListDisableNoScroll},
            {4214, P, "Save diagnostics...", 7, 289, 80, 14, kPush},
            {2, P, "Close", 202, 289, 50, 14, kDefault},
        }},
    };
    // clang-format on
    return all;
}

// The dialog of that resource number (the first one for a number there is none of).
inline const ExpectedDialog& ExpectedDialogOf(int id) {
    for (const ExpectedDialog& d : ExpectedDialogs()) {
        if (d.id == id) {
            return d;
        }
    }
    return ExpectedDialogs().front();
}

// A control as some build holds it (a template line, a resource entry) has the expected ID,
// text, rectangle and style; its kind or window class is the caller's to check.
template <typename Control>
void ExpectControlIs(const Control& got, const platform::ControlTemplate& want) {
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.style, want.style) << std::hex << got.style << " != " << want.style;
}

}  // namespace testsupport
