// The pendant's settings in the host's profile: every key of the table in
// pendant/pendant_settings.h, read and written in the table's order in the settings section.
#pragma once

#include "pendant/pendant_settings.h"

namespace profile {

class XmlProfile;

// Reads every key of the section into settings, by the rule of its kind. The entries of fixed
// (the buttons the configuration dialog does not let the user change) always take their factory
// function, whatever the profile holds for them: a greyed Stop stops.
void LoadSettings(XmlProfile& store, pendant::Settings& settings, const pendant::EntrySet& fixed);

// Writes every key, in order.
void StoreSettings(XmlProfile& store, const pendant::Settings& settings);

}  // namespace profile
