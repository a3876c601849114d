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
#include "pendant/code_space.h"
#include "pendant/pendant_settings.h"
#include "platform/dialog.h"

namespace dialogs {

// The keypad button that can be given a function on the lower page only; on the upper page the
// dialog keeps it disabled.
inline constexpr int kLowerPageOnlyKey = ZDL_IDC_KEY_LOAD_MATERIAL;

class Vrk420ConfigDlg : public platform::Dialog {
  public:
    explicit Vrk420ConfigDlg(platform::WindowHandle parent = nullptr);

    // The names of the functions, for the captions and the picker.
    const CommandCatalog& m_catalog = CommandCatalog::Everything();
    // The page shown: 1 the lower page (entries 0 to 15, every opening), 0 the upper page.
    std::int32_t m_shiftMode = 1;
    // The settings edited: the button map, the stick slots' axes and reverse flags (0 or 1 as
    // the boxes show them), the connection as the connection dialog offers it and the factory
    // layout applied last.
    pendant::Settings m_settings;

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

  protected:
    bool OnInitDialog() override;

  private:
    void DoDataExchange(platform::DataExchange& dx) override;
    void OnOK() override;
    static const platform::MessageMap* ThisMessageMap();
    void OnRun();
    void OnPickButton(int controlId);
    void OnResetEstop();
    void OnResetDefaults();
    void OnConnection();
    void SelectAxisCombos();

    std::array<platform::ComboBox, pendant::codes::kSlotCount> m_axisCombo;
};

}  // namespace dialogs
