// The standard Windows style values of dialogs and their controls, written here once more in the
// tests' own words, so that the product's shared style header is checked as well: the reviewed
// dialog layouts (tests/lists/dialogs.inc) name a style by these values.
#pragma once

#include <cstdint>

namespace testsupport {

namespace dialog_style {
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
inline constexpr std::uint32_t kPlainRadio = 0x4;
inline constexpr std::uint32_t kAutoRadio = 0x9;
inline constexpr std::uint32_t kMultiLine = 0x2000;
inline constexpr std::uint32_t kDropDownList = 0x3;
inline constexpr std::uint32_t kComboNoIntegralHeight = 0x400;
inline constexpr std::uint32_t kListNotify = 0x1;
inline constexpr std::uint32_t kListSort = 0x2;
inline constexpr std::uint32_t kListNoIntegralHeight = 0x100;
inline constexpr std::uint32_t kListDisableNoScroll = 0x1000;

}  // namespace dialog_style

}  // namespace testsupport
