// The pendant configuration dialog: the keypad as a 4 x 4 grid of buttons, each labelled with its
// function's name, on two pages (entries 0 to 15 and 16 to 31 of the button map, switched by the
// Run button), the stick's four slots with their axes and reverse flags, and the connection and
// factory-layout dialogs. It edits its own copy of the settings; the caller copies them in
// before the run and takes them back only after OK.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dialogs/command_catalog.h"
#include "dialogs/control_ids.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/pendant_access.h"
#include "pendant/code_space.h"
#include "pendant/pendant_settings.h"
#include "platform/dialog_kit/dialog.h"

namespace dialogs {

// The keypad button that can be given a function on the lower page only; on the upper page the
// dialog keeps it disabled.
inline constexpr int kLowerPageOnlyKey = ZDL_IDC_KEY_LOAD_MATERIAL;

// Whether the dialog lets the user give button-map entry `entry` (0 to 31) a function: its
// keypad button is one the template leaves enabled, other than Run (which switches the page), and
// on the upper page other than the lower-page-only button.
constexpr bool LetsTheUserChange(int entry) {
    if (entry < 0 || entry >= pendant::codes::kEntryCount) {
        return false;
    }
    const int id = kKeypadIds[static_cast<std::size_t>(entry % pendant::codes::kPageSize)];
    if (id == ZDL_IDC_KEY_RUN || (entry >= pendant::codes::kPageSize && id == kLowerPageOnlyKey)) {
        return false;
    }
    for (const platform::ControlTemplate& c : kTemplateConfig.controls) {
        if (c.id == id) {
            return (c.style & ZDL_WS_DISABLED) == 0;
        }
    }
    return false;
}

// The entries whose function the dialog does not let the user change: each keeps its own, the
// one both factory layouts give it.
inline constexpr pendant::EntrySet kFixedEntries = [] {
    pendant::EntrySet fixed;
    for (int entry = 0; entry < pendant::codes::kEntryCount; ++entry) {
        if (!LetsTheUserChange(entry)) {
            fixed = fixed.With(entry);
        }
    }
    return fixed;
}();

// The control of this dialog that edits a setting: a keypad button, a stick slot's axis combo or
// 'Reverse dir' box, or the button that opens the dialog choosing it.
constexpr int ControlOf(const pendant::SettingKey& key) {
    const auto i = static_cast<std::size_t>(key.index);
    switch (key.holds) {
        case pendant::Holds::kButton:
            return kKeypadIds[i % kKeypadIds.size()];
        case pendant::Holds::kSlotAxis:
            return kAxisComboIds[i - 1];
        case pendant::Holds::kSlotReversed:
            return kReverseIds[i - 1];
        case pendant::Holds::kConnection:
            return ZDL_IDC_CONNECTION;
        case pendant::Holds::kLayout:
            break;
    }
    return ZDL_IDC_RESET_DEFAULTS;
}

class Vrk420ConfigDlg : public platform::Dialog {
  public:
    explicit Vrk420ConfigDlg(platform::WindowHandle parent = nullptr);

    // The names of the functions, for the captions and the picker.
    const CommandCatalog& m_catalog = CommandCatalog::Everything();
    // The page shown, bound to the Shift box: the lower page (entries 0 to 15, every opening) or
    // the upper page.
    static constexpr std::int32_t kUpperPageShown = 0;
    static constexpr std::int32_t kLowerPageShown = 1;
    std::int32_t m_shiftMode = kLowerPageShown;
    // Any state of the box but the upper page's shows the lower page.
    bool ShowsLowerPage() const { return m_shiftMode != kUpperPageShown; }
    // The settings edited: the button map, the stick slots' axes and reverse flags (0 or 1 as
    // the boxes show them), the connection as the connection dialog offers it and the factory
    // layout applied last.
    pendant::Settings m_settings;
    // The running plug-in, set by the caller: a key pressed on the pendant while the dialog is
    // open shows its cell, and the pendant test reads the lines through it. None: neither.
    PendantAccess* m_pendant = nullptr;

    // How often the dialog looks at the pendant's lines.
    static constexpr unsigned kKeyWatchPeriodMs = 20;

    // Labels the editable grid buttons that show a function with the functions of the page shown.
    void RefreshCaptions();
    // Runs the command picker for a lower-page entry, moved to the upper page (plus 16) when that
    // is shown. True after OK, with the chosen code stored; index holds the entry edited.
    bool PickCommand(std::int32_t& index);
    // Writes the factory layout m_settings.defaultLayout into the button map; any other value
    // leaves the map as it is.
    void ApplyFactoryLayout();

    // The caption of a function: its catalogue name, or its code as a number for a code the
    // catalogue does not hold (a profile written by other means), so that no button is blank.
    std::string CaptionOf(std::int32_t code) const;
    // The line that names a button-map entry's key for the operator: its legend on the keypad,
    // its page and what it does ("Zero X, upper page: THC On/Off Toggle").
    std::string LegendOf(std::int32_t entry) const;

  protected:
    bool OnInitDialog() override;
    void OnTimer() override;

  private:
    void DoDataExchange(platform::DataExchange& dx) override;
    void OnOK() override;
    static const platform::MessageMap* ThisMessageMap();
    void OnRun();
    void OnPickButton(int controlId);
    void OnResetEstop();
    void OnResetDefaults();
    void OnConnection();
    void OnPendantTest();
    void SelectAxisCombos();
    void SwitchPage();
    // A key pressed on the pendant: its cell is shown (the page switched if need be) and takes
    // the focus. Nothing acts.
    void FindKey();
    // The legend line for the focused cell, or for the key pressed last when its cell cannot take
    // the focus.
    void ShowLegend();
    // The keys are not watched while another window of the dialog's runs over it (the picker,
    // the connection and layout dialogs, a message box, the pendant test): a page switched
    // behind the picker would label a button with the other page's function. While one lives
    // the watch pauses; afterwards what is on the lines counts as seen.
    class KeyWatchPause;
    void ResumeKeyWatch();

    // The code on the lines when the dialog last looked, -1 before the first look.
    std::int32_t m_lastLines = -1;
    // The entry of the key pressed last and the control focused just after, while the focus
    // stays there; -1 when the focus has moved since.
    std::int32_t m_keyEntry = -1;
    int m_keyFocus = platform::kNoControlId;
    std::string m_legendShown;

    std::array<platform::ComboBox, pendant::codes::kSlotCount> m_axisCombo;
};

}  // namespace dialogs
