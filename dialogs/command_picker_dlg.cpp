#include "dialogs/command_picker_dlg.h"

#include "dialogs/dialog_templates.h"

namespace dialogs {

MpgCommandsDlg::MpgCommandsDlg(const CommandCatalog& catalog, std::int32_t initialCode,
                               platform::WindowHandle parent)
    : platform::Dialog(kTemplateCommands, *ThisMessageMap(), parent),
      catalog_(catalog),
      initialCode_(initialCode),
      chosenCode_(initialCode) {}

const platform::MessageMap* MpgCommandsDlg::ThisMessageMap() {
    static constexpr platform::MessageMapEntry kEntries[] = {
        {platform::kIdOk, platform::OnClicked<&MpgCommandsDlg::OnOK>},
    };
    static constexpr platform::MessageMap kMap{&platform::Dialog::ThisMessageMap, kEntries};
    return &kMap;
}

void MpgCommandsDlg::DoDataExchange(platform::DataExchange& dx) {
    platform::Dialog::DoDataExchange(dx);
    dx.Control(ZDL_IDC_COMMAND_LIST, commandList_);
}

bool MpgCommandsDlg::OnInitDialog() {
    platform::Dialog::OnInitDialog();
    // The list box sorts the names; each entry carries its code, whatever place it takes.
    for (const auto& [code, name] : catalog_) {
        const int at = commandList_.AddString(name);
        if (at >= 0) {
            commandList_.SetItemData(at, code);
        }
    }
    // Preselect the button's present function by its code, not by its name: two names differ
    // only in letter case, and a match by name would open on the other one, so that OK without a
    // change would quietly give the button the other function. A code the catalogue does not hold
    // opens with nothing selected, and OK then keeps it.
    const int count = commandList_.GetCount();
    for (int i = 0; i < count; ++i) {
        if (commandList_.GetItemData(i) == initialCode_) {
            commandList_.SetCurSel(i);
            break;
        }
    }
    return true;
}

void MpgCommandsDlg::OnOK() {
    const int selected = commandList_.GetCurSel();
    chosenCode_ =
        selected < 0 ? initialCode_ : static_cast<std::int32_t>(commandList_.GetItemData(selected));
    platform::Dialog::OnOK();
}

}  // namespace dialogs
