// The four dialog templates as const tables, expanded from dialog_templates.inc (which the
// Windows library's resource compiler reads as well, so that both stay one description).
#pragma once

#include <cstdint>

#include "dialogs/control_ids.h"
#include "pendant/connections.h"
#include "platform/dialog_kit/dialog.h"

namespace dialogs {

// clang-format off

// The controls of each dialog: kControlsCommands, kControlsConfig, ...
#define ZDL_DIALOG_BEGIN(name, id, title, x, y, w, h, style) \
    inline constexpr platform::ControlTemplate kControls##name[] = {
#define ZDL_CONTROL(id, kind, text, x, y, w, h, style) \
    {id, platform::ControlKind::kind, text, x, y, w, h, \
     static_cast<std::uint32_t>(ZDL_KIND_STYLE_##kind | (style))},
#define ZDL_DIALOG_END(name) };
#include "dialogs/dialog_templates.inc"
#undef ZDL_DIALOG_BEGIN
#undef ZDL_CONTROL
#undef ZDL_DIALOG_END

// The dialogs: kTemplateCommands (command picker), kTemplateConfig (configuration),
// kTemplateConnection (connection), kTemplateLayout (default layout).
#define ZDL_DIALOG_BEGIN(name, id, title, x, y, w, h, style) \
    inline constexpr platform::DialogTemplate kTemplate##name{ \
        id, title, x, y, w, h, static_cast<std::uint32_t>(style), \
        ZDL_DIALOG_FONT_NAME, ZDL_DIALOG_FONT_SIZE, kControls##name};
#define ZDL_CONTROL(id, kind, text, x, y, w, h, style)
#define ZDL_DIALOG_END(name)
#include "dialogs/dialog_templates.inc"
#undef ZDL_DIALOG_BEGIN
#undef ZDL_CONTROL
#undef ZDL_DIALOG_END

// Every template, in the order of the file.
#define ZDL_DIALOG_BEGIN(name, id, title, x, y, w, h, style) &kTemplate##name,
#define ZDL_CONTROL(id, kind, text, x, y, w, h, style)
#define ZDL_DIALOG_END(name)
inline constexpr const platform::DialogTemplate* kAllTemplates[] = {
#include "dialogs/dialog_templates.inc"
};
#undef ZDL_DIALOG_BEGIN
#undef ZDL_CONTROL
#undef ZDL_DIALOG_END

// clang-format on

}  // namespace dialogs
