// A file of the pendant layer that calls up into the profile layer: the pendant layer's link check
// (only the layers below it to link with) must refuse it.
#include "pendant/pendant_settings.h"
#include "profile/settings.h"

namespace pendant {

void LoadFromTheLayerAbove(profile::XmlProfile& store, Settings& settings) {
    profile::LoadSettings(store, settings, {});
}

}  // namespace pendant
