// The pendant configuration dialog: the keypad as a 4 x 4 grid of buttons, each labelled with its
// function's name, on two pages (entries 0 to 15 and 16 to 31 of the button map, switched by the
// Run button), the stick's four slots with their axes and reverse flags, and the connection and
// factory-layout dialogs. It edits its own copies of the settings; the caller copies them in
// before the run and takes them back only after OK.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dialogs/command_catalog.h"
#include "platform/dialog.h"

namespace dialogs {

class Vrk420ConfigDlg : public platform::Dialog {
  public:
    static constexpr platform::RuntimeClass kRuntimeClass{"Vrk420ConfigDlg",
                                                          &platform::Dialog::kRuntimeClass};

    explicit Vrk420ConfigDlg(platform::WindowHandle parent = nullptr);

    const platform::RuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    // The names of the functions, for the captions and the picker.
    CommandCatalog m_catalog;
    // The page shown: 1 the lower page (entries 0 to 15, every opening), 0 the upper page.
    std::int32_t m_shiftMode = 1;
    // Stick slots 1 to 4: reverse flag (0 or 1) and axis (0 X, 1 Y, 2 Z, 3 A, 4 B, 5 C).
    std::array<std::int32_t, 4> m_axisNeg{0, 0, 0, 0};
    std::array<std::int32_t, 4> m_axis{0, 1, 2, 3};
    // 0 or 1, as the connection dialog offers them.
    std::int32_t m_hardwareConnection = 1;
    // The factory layout applied last: 0 Router/Mill, 1 Plasma Torch.
    std::int32_t m_defaultLayout = 0;
    // The function of each pendant code 0 to 31.
    std::array<std::int32_t, 32> m_buttonMap{};

    // Labels the nine editable grid buttons with the functions of the page shown.
    void RefreshCaptions();
    // Runs the command picker for a lower-page entry, moved to the upper page (plus 16) when that
    // is shown. True after OK, with the chosen code stored; index holds the entry edited.
    bool PickCommand(std::int32_t& index);
    // Writes the factory layout m_defaultLayout into the button map; any other value leaves the
    // map as it is.
    void ApplyFactoryLayout();

    // The caption of a function: its catalogue name, or its code as a number for a code the
    // catalogue does not hold (a profile written by other means), so that no button is blank.
    std::string CaptionOf(std::int32_t code) const;

  protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    const platform::MessageMap* GetMessageMap() const override { return ThisMessageMap(); }
    static const platform::MessageMap* ThisMessageMap();

  private:
    void OnRun();
    void OnPickButton(int controlId);
    void OnResetEstop();
    void OnResetDefaults();
    void OnConnection();
    void SelectAxisCombos();

    std::array<platform::ComboBox, 4> m_axisCombo;
};

}  // namespace dialogs
