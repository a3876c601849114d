// What each of the plug-in's settings keys holds and the names its values go by: the dialogs'
// own (dialogs/setting_names.h), under the names the settings file's code uses.
#pragma once

#include "dialogs/setting_names.h"

namespace settings_file {

using dialogs::settings_text::AllSettings;
using dialogs::settings_text::FixedFunction;
using dialogs::settings_text::Holds;
using dialogs::settings_text::InRange;
using dialogs::settings_text::KeypadLegend;
using dialogs::settings_text::kKeypadButtons;
using dialogs::settings_text::NameOfValue;
using dialogs::settings_text::Setting;
using dialogs::settings_text::ValueNamed;
using dialogs::settings_text::ValueNames;
using dialogs::settings_text::ValueNoun;

}  // namespace settings_file
