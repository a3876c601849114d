#include "dialogs/vrk420_choice_dlgs.h"

#include "dialogs/dialog_templates.h"

namespace dialogs {

namespace {
constexpr int kConnectionAId = 4035;
constexpr int kConnectionBId = 4036;
constexpr int kRouterMillId = 4166;
constexpr int kPlasmaTorchId = 4033;
}  // namespace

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
    : ChoiceDlg(kTemplate4019, kConnectionAId, kConnectionBId, parent) {}

const platform::MessageMap* Vrk420ConnectDlg::ThisMessageMap() {
    static constexpr platform::MessageMapEntry kEntries[] = {
        {kConnectionAId, platform::OnClicked<&Vrk420ConnectDlg::OnFirstChoice>},
        {kConnectionBId, platform::OnClicked<&Vrk420ConnectDlg::OnSecondChoice>},
    };
    static constexpr platform::MessageMap kMap{&platform::Dialog::ThisMessageMap, kEntries};
    return &kMap;
}

Vrk420DefLayoutDlg::Vrk420DefLayoutDlg(platform::WindowHandle parent)
    : ChoiceDlg(kTemplate4020, kRouterMillId, kPlasmaTorchId, parent) {}

const platform::MessageMap* Vrk420DefLayoutDlg::ThisMessageMap() {
    static constexpr platform::MessageMapEntry kEntries[] = {
        {kRouterMillId, platform::OnClicked<&Vrk420DefLayoutDlg::OnFirstChoice>},
        {kPlasmaTorchId, platform::OnClicked<&Vrk420DefLayoutDlg::OnSecondChoice>},
    };
    static constexpr platform::MessageMap kMap{&platform::Dialog::ThisMessageMap, kEntries};
    return &kMap;
}

}  // namespace dialogs
