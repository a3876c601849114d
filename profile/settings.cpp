// Loading the pendant's settings from the host's profile, and the configuration edit that stores
// them again after OK.
#include "profile/settings.h"

#include <array>

#include "dialogs/vrk420_config_dlg.h"
#include "pendant/controller.h"
#include "pendant/decoder_state.h"
#include "pendant/factory_layouts.h"
#include "platform/dialog.h"
#include "profile/xml_profile.h"

namespace profile {
namespace {

std::array<SettingKey, kSettingCount> BuildKeys() {
    std::array<SettingKey, kSettingCount> keys;
    std::size_t n = 0;
    for (int i = 0; i < 32; ++i) {
        keys[n++] = {"BUTTON" + std::to_string(i), 0, KeyKind::kButton};
    }
    for (std::size_t slot = 0; slot < 4; ++slot) {
        keys[n++] = {"AXIS" + std::to_string(slot + 1), pendant::kFactoryAxes[slot],
                     KeyKind::kScalar};
    }
    for (std::size_t slot = 0; slot < 4; ++slot) {
        keys[n++] = {"AXIS" + std::to_string(slot + 1) + "NEG", pendant::kFactoryAxisNeg[slot],
                     KeyKind::kScalar};
    }
    keys[n++] = {"HARDWARE_CONNECTION", 1, KeyKind::kScalar};
    keys[n++] = {"DEFAULT_LAYOUT", 1, KeyKind::kScalar};
    return keys;
}

// The setting that key number index stands for, among one set of settings fields: the
// controller's own, or the configuration dialog's working copy.
template <typename Buttons, typename Quad>
std::int32_t& FieldAt(int index, Buttons& buttons, Quad& axes, Quad& axisNeg,
                      std::int32_t& hardwareConnection, std::int32_t& defaultLayout) {
    if (index < 32) {
        return buttons[index];
    }
    if (index < 36) {
        return axes[index - 32];
    }
    if (index < 40) {
        return axisNeg[index - 36];
    }
    return index == 40 ? hardwareConnection : defaultLayout;
}

std::int32_t& ControllerField(pendant::PendantController& c, int index) {
    return FieldAt(index, c.buttonMap, c.axis, c.axisNeg, c.hardwareConnection, c.defaultLayout);
}

std::int32_t& DialogField(dialogs::Vrk420ConfigDlg& d, int index) {
    return FieldAt(index, d.m_buttonMap, d.m_axis, d.m_axisNeg, d.m_hardwareConnection,
                   d.m_defaultLayout);
}

}  // namespace

const SettingKey& SettingAt(int index) {
    static const std::array<SettingKey, kSettingCount> keys = BuildKeys();
    return keys[static_cast<std::size_t>(index)];
}

}  // namespace profile

namespace pendant {

void PendantController::LoadSettings(profile::XmlProfile& store) {
    for (int i = 0; i < profile::kSettingCount; ++i) {
        const profile::SettingKey& key = profile::SettingAt(i);
        const std::int32_t value =
            store.ReadInt(profile::kSettingsSection, key.name, key.defaultValue);
        // A button with no stored function keeps the one it has.
        if (key.kind == profile::KeyKind::kScalar || value != 0) {
            profile::ControllerField(*this, i) = value;
        }
    }
}

void PendantController::EditSettings(profile::XmlProfile& store) {
    dialogs::Vrk420ConfigDlg dialog;
    for (int i = 0; i < profile::kSettingCount; ++i) {
        profile::DialogField(dialog, i) = profile::ControllerField(*this, i);
    }
    if (dialog.DoModal() != platform::kIdOk) {
        return;  // Cancel, or a dialog that could not open: nothing changes, nothing is written
    }
    // The edited copies come back and are stored in one uninterrupted sequence.
    for (int i = 0; i < profile::kSettingCount; ++i) {
        std::int32_t& field = profile::ControllerField(*this, i);
        field = profile::DialogField(dialog, i);
        store.WriteInt(profile::kSettingsSection, profile::SettingAt(i).name, field);
    }
    // The next Update sets the input lines up for the connection just stored.
    decoderState.inputSetupDone = false;
}

}  // namespace pendant
