#include "dialogs/vrk420_config_dlg.h"

#include <algorithm>
#include <cstddef>

#include "dialogs/dialog_templates.h"
#include "dialogs/mpg_commands_dlg.h"
#include "dialogs/vrk420_choice_dlgs.h"
#include "pendant/factory_layouts.h"
#include "platform/platform.h"

namespace dialogs {

namespace {

constexpr int kRunId = 4155;
constexpr int kLoadMaterialId = 4170;
constexpr int kResetEstopId = 4169;
constexpr int kShiftModeId = 4164;
constexpr int kResetDefaultsId = 4176;
constexpr int kConnectionId = 4182;
constexpr std::array<int, 4> kReverseIds = {4178, 4179, 4180, 4181};
constexpr std::array<int, 4> kAxisComboIds = {4172, 4173, 4174, 4175};

// Positions in an axis combo are axis numbers.
constexpr std::array<const char*, 6> kAxisNames = {"X", "Y", "Z", "A", "B", "C"};

// The upper page's entries are the lower page's plus this.
constexpr std::int32_t kUpperPage = 16;

struct GridButton {
    int controlId;
    std::int32_t lowerEntry;
};

// The grid buttons whose click opens the picker, with the lower-page entry each edits.
constexpr GridButton kPickButtons[] = {
    {4029, 1}, {4156, 2}, {4162, 3},  {4165, 4},  {4158, 5},  {4159, 6},  {4161, 7},
    {4157, 8}, {4160, 9}, {4163, 10}, {4036, 11}, {4171, 12}, {4170, 13}, {4035, 14},
};

// The grid buttons that show their entry's function; the others keep their keypad legend.
constexpr GridButton kCaptionButtons[] = {
    {4165, 4}, {4158, 5},  {4159, 6},  {4161, 7},  {4157, 8},
    {4160, 9}, {4163, 10}, {4036, 11}, {4170, 13},
};

// The factory layouts by DEFAULT_LAYOUT value.
constexpr const pendant::ButtonLayout* kFactoryLayouts[] = {
    &pendant::kRouterMillLayout,   // pendant::kLayoutRouterMill
    &pendant::kPlasmaTorchLayout,  // pendant::kLayoutPlasmaTorch
};

constexpr int kAxisCount = static_cast<int>(kAxisNames.size());

}  // namespace

Vrk420ConfigDlg::Vrk420ConfigDlg(platform::WindowHandle parent)
    : platform::Dialog(kTemplate4017, parent) {}

const platform::MessageMap* Vrk420ConfigDlg::ThisMessageMap() {
    using platform::OnClicked;
    static constexpr platform::MessageMapEntry kEntries[] = {
        {kRunId, OnClicked<&Vrk420ConfigDlg::OnRun>},
        {4029, OnClicked<&Vrk420ConfigDlg::OnPickButton>},
        {4156, OnClicked<&Vrk420ConfigDlg::OnPickButton>},
        {4162, OnClicked<&Vrk420ConfigDlg::OnPickButton>},
        {4165, OnClicked<&Vrk420ConfigDlg::OnPickButton>},
        {4158, OnClicked<&Vrk420ConfigDlg::OnPickButton>},
        {4159, OnClicked<&Vrk420ConfigDlg::OnPickButton>},
        {4161, OnClicked<&Vrk420ConfigDlg::OnPickButton>},
        {4157, OnClicked<&Vrk420ConfigDlg::OnPickButton>},
        {4160, OnClicked<&Vrk420ConfigDlg::OnPickButton>},
        {4163, OnClicked<&Vrk420ConfigDlg::OnPickButton>},
        {4036, OnClicked<&Vrk420ConfigDlg::OnPickButton>},
        {4171, OnClicked<&Vrk420ConfigDlg::OnPickButton>},
        {4170, OnClicked<&Vrk420ConfigDlg::OnPickButton>},
        {4035, OnClicked<&Vrk420ConfigDlg::OnPickButton>},
        {kResetEstopId, OnClicked<&Vrk420ConfigDlg::OnResetEstop>},
        {platform::kIdCancel, OnClicked<&Vrk420ConfigDlg::OnCancel>},
        {platform::kIdOk, OnClicked<&Vrk420ConfigDlg::OnOK>},
        {kResetDefaultsId, OnClicked<&Vrk420ConfigDlg::OnResetDefaults>},
        {kConnectionId, OnClicked<&Vrk420ConfigDlg::OnConnection>},
    };
    static constexpr platform::MessageMap kMap{&platform::Dialog::ThisMessageMap, kEntries};
    return &kMap;
}

void Vrk420ConfigDlg::DoDataExchange(platform::DataExchange& dx) {
    platform::Dialog::DoDataExchange(dx);
    dx.Check(kShiftModeId, m_shiftMode);
    for (std::size_t i = 0; i < kReverseIds.size(); ++i) {
        dx.Check(kReverseIds[i], m_axisNeg[i]);
    }
    for (std::size_t i = 0; i < kAxisComboIds.size(); ++i) {
        dx.Control(kAxisComboIds[i], m_axisCombo[i]);
    }
}

bool Vrk420ConfigDlg::OnInitDialog() {
    platform::Dialog::OnInitDialog();
    RefreshCaptions();
    // 'Load Material' is editable on the lower page only.
    EnableItem(kLoadMaterialId, m_shiftMode != 0);
    for (platform::ComboBox& combo : m_axisCombo) {
        for (const char* name : kAxisNames) {
            combo.AddString(name);
        }
    }
    SelectAxisCombos();
    return true;
}

void Vrk420ConfigDlg::SelectAxisCombos() {
    // An axis outside X to C (from a profile written by other means) shows no selection.
    for (std::size_t i = 0; i < m_axisCombo.size(); ++i) {
        const std::int32_t axis = m_axis[i];
        m_axisCombo[i].SetCurSel(axis >= 0 && axis < kAxisCount ? axis : -1);
    }
}

std::string Vrk420ConfigDlg::CaptionOf(std::int32_t code) const {
    const auto name = m_catalog.Find(code);
    return name ? std::string(*name) : std::to_string(code);
}

void Vrk420ConfigDlg::RefreshCaptions() {
    const std::int32_t base = m_shiftMode != 0 ? 0 : kUpperPage;
    for (const GridButton& button : kCaptionButtons) {
        SetItemText(button.controlId,
                    CaptionOf(m_buttonMap[static_cast<std::size_t>(base + button.lowerEntry)]));
    }
}

bool Vrk420ConfigDlg::PickCommand(std::int32_t& index) {
    if (m_shiftMode == 0) {
        index += kUpperPage;
    }
    if (index < 0 || index >= static_cast<std::int32_t>(m_buttonMap.size())) {
        return false;
    }
    std::int32_t& entry = m_buttonMap[static_cast<std::size_t>(index)];
    MpgCommandsDlg picker(m_catalog, entry);
    if (picker.DoModal() != platform::kIdOk) {
        return false;
    }
    entry = picker.ChosenCode();
    return true;
}

void Vrk420ConfigDlg::OnPickButton(int controlId) {
    const auto* button =
        std::find_if(std::begin(kPickButtons), std::end(kPickButtons),
                     [controlId](const GridButton& b) { return b.controlId == controlId; });
    if (button == std::end(kPickButtons)) {
        return;
    }
    std::int32_t index = button->lowerEntry;
    if (PickCommand(index)) {
        SetItemText(controlId, CaptionOf(m_buttonMap[static_cast<std::size_t>(index)]));
    }
}

void Vrk420ConfigDlg::OnRun() {
    // Keep the 'Reverse dir' ticks made on this page: read the boxes before they are shown again.
    UpdateData(true);
    m_shiftMode = m_shiftMode == 0 ? 1 : 0;
    RefreshCaptions();
    EnableItem(kLoadMaterialId, m_shiftMode != 0);
    UpdateData(false);
}

void Vrk420ConfigDlg::OnResetEstop() {
    platform::ShowMessageBox("This button is reserved for Reset/Estop only!");
}

void Vrk420ConfigDlg::OnOK() {
    UpdateData(true);
    // A combo with no selection (an axis that was outside X to C) keeps the slot's stored value;
    // the jog loop drives no axis for it.
    for (std::size_t i = 0; i < m_axisCombo.size(); ++i) {
        const int selected = m_axisCombo[i].GetCurSel();
        if (selected >= 0 && selected < kAxisCount) {
            m_axis[i] = selected;
        }
    }
    platform::Dialog::OnOK();
}

void Vrk420ConfigDlg::ApplyFactoryLayout() {
    if (m_defaultLayout >= 0 &&
        m_defaultLayout < static_cast<std::int32_t>(std::size(kFactoryLayouts))) {
        m_buttonMap = *kFactoryLayouts[static_cast<std::size_t>(m_defaultLayout)];
    }
}

void Vrk420ConfigDlg::OnResetDefaults() {
    Vrk420DefLayoutDlg layoutDlg;
    layoutDlg.m_selection = m_defaultLayout;
    if (layoutDlg.DoModal() != platform::kIdOk) {
        return;
    }
    m_defaultLayout = layoutDlg.m_selection;
    ApplyFactoryLayout();
    m_axis = pendant::kFactoryAxes;
    m_axisNeg = pendant::kFactoryAxisNeg;
    SelectAxisCombos();
    RefreshCaptions();
    UpdateData(false);
}

void Vrk420ConfigDlg::OnConnection() {
    Vrk420ConnectDlg connectDlg;
    connectDlg.m_selection = m_hardwareConnection;
    if (connectDlg.DoModal() == platform::kIdOk) {
        m_hardwareConnection = connectDlg.m_selection;
    }
}

}  // namespace dialogs
