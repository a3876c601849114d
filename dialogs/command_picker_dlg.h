// The command picker ("Key Commands"): lists every function of the catalogue by name, with the
// button's present function selected, and hands back the code the user chose.
#pragma once

#include <cstdint>

#include "dialogs/command_catalog.h"
#include "platform/dialog_kit/dialog.h"

namespace dialogs {

class MpgCommandsDlg final : public platform::Dialog {
  public:
    // catalog is read while the dialog runs and must outlive it; initialCode is the button's
    // present function.
    MpgCommandsDlg(const CommandCatalog& catalog, std::int32_t initialCode,
                   platform::WindowHandle parent = nullptr);

    std::int32_t InitialCode() const { return initialCode_; }
    // After OK: the code of the entry selected, or the initial code when none was. Equal to the
    // initial code until then.
    std::int32_t ChosenCode() const { return chosenCode_; }

  private:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    static const platform::MessageMap* ThisMessageMap();

    const CommandCatalog& catalog_;
    const std::int32_t initialCode_;
    std::int32_t chosenCode_;
    platform::ListBox commandList_;
};

}  // namespace dialogs
