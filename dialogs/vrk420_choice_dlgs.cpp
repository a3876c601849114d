#include "dialogs/vrk420_choice_dlgs.h"

#include "dialogs/dialog_templates.h"

namespace dialogs {

bool ChoiceDlg::OnInitDialog() {
    platform::Dialog::OnInitDialog();
    if (m_selection == 0) {
        SetCheck(firstRadioId_, platform::kChecked);
    } else if (m_selection == 1) {
        SetCheck(secondRadioId_, platform::kChecked);
    }
    return true;
}

Vrk420ConnectDlg::Vrk420ConnectDlg(platform::WindowHandle parent)
    : ChoiceDlg(kTemplateConnection, ZDL_IDC_CONNECTION_A, ZDL_IDC_CONNECTION_B, parent) {}

const platform::MessageMap* Vrk420ConnectDlg::ThisMessageMap() {
    static constexpr platform::MessageMapEntry kEntries[] = {
        {ZDL_IDC_CONNECTION_A, platform::OnClicked<&Vrk420ConnectDlg::OnFirstChoice>},
        {ZDL_IDC_CONNECTION_B, platform::OnClicked<&Vrk420ConnectDlg::OnSecondChoice>},
    };
    static constexpr platform::MessageMap kMap{&platform::Dialog::ThisMessageMap, kEntries};
    return &kMap;
}

Vrk420DefLayoutDlg::Vrk420DefLayoutDlg(platform::WindowHandle parent)
    : ChoiceDlg(kTemplateLayout, ZDL_IDC_ROUTER_MILL, ZDL_IDC_PLASMA_TORCH, parent) {}

const platform::MessageMap* Vrk420DefLayoutDlg::ThisMessageMap() {
    static constexpr platform::MessageMapEntry kEntries[] = {
        {ZDL_IDC_ROUTER_MILL, platform::OnClicked<&Vrk420DefLayoutDlg::OnFirstChoice>},
        {ZDL_IDC_PLASMA_TORCH, platform::OnClicked<&Vrk420DefLayoutDlg::OnSecondChoice>},
    };
    static constexpr platform::MessageMap kMap{&platform::Dialog::ThisMessageMap, kEntries};
    return &kMap;
}

}  // namespace dialogs
