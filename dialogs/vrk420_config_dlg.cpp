#include "dialogs/vrk420_config_dlg.h"

#include <algorithm>
#include <cstddef>

#include "dialogs/command_picker_dlg.h"
#include "dialogs/connection_and_layout_dlgs.h"
#include "dialogs/control_ids.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/messages.h"
#include "dialogs/pendant_test_dlg.h"
#include "dialogs/pendant_words.h"
#include "host/interface.h"
#include "pendant/code_space.h"
#include "pendant/factory_layouts.h"
#include "pendant/pendant_settings.h"
#include "platform/platform.h"

namespace dialogs {

namespace {

// The upper page's entries are the lower page's plus this.
constexpr std::int32_t kUpperPage = pendant::codes::kPageSize;

// A keypad button whose click opens the picker.
struct GridButton {
    int controlId;
    // The button-map entry it edits on the lower page.
    std::int32_t lowerEntry;
    // Whether its caption is its entry's function; the others keep their keypad legend.
    bool showsFunction;
};

// The keypad's editable buttons. Run (entry 0) switches the page and Reset/Estop (entry 15) only
// explains itself; both keep their legends.
constexpr GridButton kGrid[] = {
    {ZDL_IDC_KEY_JOG_SPEED, 1, false},     {ZDL_IDC_KEY_JOG_TYPE, 2, false},
    {ZDL_IDC_KEY_AXIS_SELECT, 3, false},   {ZDL_IDC_KEY_REF_XY, 4, true},
    {ZDL_IDC_KEY_REF_X, 5, true},          {ZDL_IDC_KEY_REF_Y, 6, true},
    {ZDL_IDC_KEY_REF_Z, 7, true},          {ZDL_IDC_KEY_OUTPUT_2, 8, true},
    {ZDL_IDC_KEY_ZERO_X, 9, true},         {ZDL_IDC_KEY_ZERO_Y, 10, true},
    {ZDL_IDC_KEY_ZERO_Z, 11, true},        {ZDL_IDC_KEY_SPINDLE, 12, false},
    {ZDL_IDC_KEY_LOAD_MATERIAL, 13, true}, {ZDL_IDC_KEY_STOP, 14, false},
};

// Each grid button edits the entry of its place on the keypad.
static_assert([] {
    for (const GridButton& button : kGrid) {
        if (kKeypadIds[static_cast<std::size_t>(button.lowerEntry)] != button.controlId) {
            return false;
        }
    }
    return true;
}());

// The buttons the dialog keeps from the picker hold the same function in both factory layouts, so
// Reset Defaults never changes them either.
static_assert([] {
    for (int entry = 0; entry < pendant::codes::kEntryCount; ++entry) {
        const auto n = static_cast<std::size_t>(entry);
        if (kFixedEntries.Has(entry) &&
            pendant::kRouterMillLayout[n] != pendant::kPlasmaTorchLayout[n]) {
            return false;
        }
    }
    return true;
}());

// Every setting has its control in the template.
static_assert([] {
    for (const pendant::SettingKey& key : pendant::kSettingKeys) {
        bool found = false;
        for (const platform::ControlTemplate& c : kTemplateConfig.controls) {
            found = found || c.id == ControlOf(key);
        }
        if (!found) {
            return false;
        }
    }
    return true;
}());

// The position of a keypad cell on the keypad, -1 for a control that is none.
int KeypadPosition(int controlId) {
    for (std::size_t i = 0; i < kKeypadIds.size(); ++i) {
        if (kKeypadIds[i] == controlId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// While the pendant test is open, the pendant acts on nothing; whatever way the test ends, the
// pendant is back as before.
class TestHold {
  public:
    explicit TestHold(PendantAccess* access) : access_(access) {
        if (access_ != nullptr) {
            access_->BeginTest();
        }
    }
    ~TestHold() {
        if (access_ != nullptr) {
            access_->EndTest();
        }
    }
    TestHold(const TestHold&) = delete;
    TestHold& operator=(const TestHold&) = delete;

  private:
    PendantAccess* access_;
};

// True when no two entries of a message map handle the same control.
template <std::size_t N>
constexpr bool EachControlOnce(const std::array<platform::MessageMapEntry, N>& entries) {
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = i + 1; j < N; ++j) {
            if (entries[i].controlId == entries[j].controlId) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

Vrk420ConfigDlg::Vrk420ConfigDlg(platform::WindowHandle parent)
    : platform::Dialog(kTemplateConfig, *ThisMessageMap(), parent) {}

const platform::MessageMap* Vrk420ConfigDlg::ThisMessageMap() {
    using platform::MessageMapEntry;
    using platform::OnClicked;
    static constexpr MessageMapEntry kButtons[] = {
        {ZDL_IDC_KEY_RUN, OnClicked<&Vrk420ConfigDlg::OnRun>},
        {ZDL_IDC_KEY_RESET_ESTOP, OnClicked<&Vrk420ConfigDlg::OnResetEstop>},
        {platform::kIdCancel, OnClicked<&Vrk420ConfigDlg::OnCancel>},
        {platform::kIdOk, OnClicked<&Vrk420ConfigDlg::OnOK>},
        {ZDL_IDC_RESET_DEFAULTS, OnClicked<&Vrk420ConfigDlg::OnResetDefaults>},
        {ZDL_IDC_CONNECTION, OnClicked<&Vrk420ConfigDlg::OnConnection>},
        {ZDL_IDC_PENDANT_TEST, OnClicked<&Vrk420ConfigDlg::OnPendantTest>},
    };
    // The buttons above, then every editable keypad button to the picker.
    static constexpr auto kEntries = [] {
        std::array<MessageMapEntry, std::size(kButtons) + std::size(kGrid)> entries{};
        std::size_t n = 0;
        for (const MessageMapEntry& entry : kButtons) {
            entries[n++] = entry;
        }
        for (const GridButton& button : kGrid) {
            entries[n++] = {button.controlId, OnClicked<&Vrk420ConfigDlg::OnPickButton>};
        }
        return entries;
    }();
    static_assert(EachControlOnce(kEntries));
    static constexpr platform::MessageMap kMap{&platform::Dialog::ThisMessageMap, kEntries};
    return &kMap;
}

void Vrk420ConfigDlg::DoDataExchange(platform::DataExchange& dx) {
    platform::Dialog::DoDataExchange(dx);
    dx.Check(ZDL_IDC_SHIFT_MODE, m_shiftMode);
    // The stick's settings by their rows: each reverse flag bound to its box, in order, then each
    // slot's combo attached.
    for (const pendant::SettingKey& key : pendant::kSettingKeys) {
        if (key.holds == pendant::Holds::kSlotReversed) {
            dx.Check(ControlOf(key), key.Value(m_settings));
        }
    }
    for (const pendant::SettingKey& key : pendant::kSettingKeys) {
        if (key.holds == pendant::Holds::kSlotAxis) {
            dx.Control(ControlOf(key), m_axisCombo[static_cast<std::size_t>(key.index - 1)]);
        }
    }
}

class Vrk420ConfigDlg::KeyWatchPause {
  public:
    explicit KeyWatchPause(Vrk420ConfigDlg& dialog) : dialog_(dialog) { dialog_.StopTimer(); }
    ~KeyWatchPause() { dialog_.ResumeKeyWatch(); }
    KeyWatchPause(const KeyWatchPause&) = delete;
    KeyWatchPause& operator=(const KeyWatchPause&) = delete;

  private:
    Vrk420ConfigDlg& dialog_;
};

void Vrk420ConfigDlg::ResumeKeyWatch() {
    if (m_pendant == nullptr || !IsOpen()) {
        return;
    }
    // What is on the lines was pressed before: only a change shows a key.
    std::uint16_t code = 0;
    if (m_pendant->ReadLines(code)) {
        m_lastLines = code;
    }
    StartTimer(kKeyWatchPeriodMs);
}

bool Vrk420ConfigDlg::OnInitDialog() {
    platform::Dialog::OnInitDialog();
    RefreshCaptions();
    EnableItem(kLowerPageOnlyKey, ShowsLowerPage());
    // Positions in an axis combo are axis numbers.
    for (platform::ComboBox& combo : m_axisCombo) {
        for (const char& letter : host::kAxisLetters) {
            combo.AddString(std::string_view(&letter, 1));
        }
    }
    SelectAxisCombos();
    ResumeKeyWatch();
    return true;
}

void Vrk420ConfigDlg::OnTimer() {
    FindKey();
    ShowLegend();
}

void Vrk420ConfigDlg::FindKey() {
    std::uint16_t code = 0;
    if (m_pendant == nullptr || !m_pendant->ReadLines(code) ||
        static_cast<std::int32_t>(code) == m_lastLines) {
        return;
    }
    m_lastLines = code;
    if (code < pendant::codes::kFirstKey || code > pendant::codes::kLastKey ||
        m_pendant->StickOffCentre()) {
        return;
    }
    const bool upper = code >= kUpperPage;
    if (upper == ShowsLowerPage()) {
        SwitchPage();
    }
    const int cell = kKeypadIds[static_cast<std::size_t>(code % kUpperPage)];
    // A fixed key's cell is disabled and cannot take the focus; its legend still shows.
    if (IsItemEnabled(cell)) {
        FocusItem(cell);
    }
    m_keyEntry = code;
    m_keyFocus = FocusedItem();
}

std::string Vrk420ConfigDlg::LegendOf(std::int32_t entry) const {
    if (entry <= 0 || entry >= pendant::codes::kEntryCount) {
        return {};  // code 0 is no key: the lines at rest
    }
    const auto position = static_cast<std::size_t>(entry % kUpperPage);
    std::string text = KeyName(static_cast<std::uint16_t>(entry)) + ": ";
    const bool editable = std::any_of(std::begin(kGrid), std::end(kGrid), [&](const auto& b) {
        return b.showsFunction && b.lowerEntry == static_cast<std::int32_t>(position) &&
               (b.controlId != kLowerPageOnlyKey || entry < kUpperPage);
    });
    if (!editable) {
        return text + "a fixed key, not set here";
    }
    return text + CaptionOf(m_settings.buttonMap[static_cast<std::size_t>(entry)]);
}

void Vrk420ConfigDlg::ShowLegend() {
    const int focused = FocusedItem();
    std::int32_t entry = -1;
    if (m_keyEntry >= 0 && focused == m_keyFocus) {
        entry = m_keyEntry;
    } else {
        m_keyEntry = -1;
        const int position = KeypadPosition(focused);
        if (position >= 0) {
            entry = (ShowsLowerPage() ? 0 : kUpperPage) + position;
        }
    }
    std::string text = LegendOf(entry);
    if (text != m_legendShown) {
        SetItemText(ZDL_IDC_KEY_LEGEND, text);
        m_legendShown = std::move(text);
    }
}

void Vrk420ConfigDlg::OnPendantTest() {
    const KeyWatchPause pause(*this);
    const TestHold hold(m_pendant);
    PendantTestDlg test(m_settings, m_catalog, m_pendant);
    test.DoModal();
}

void Vrk420ConfigDlg::SelectAxisCombos() {
    // An axis outside X to C (from a profile written by other means) shows no selection.
    for (std::size_t i = 0; i < m_axisCombo.size(); ++i) {
        const std::int32_t axis = m_settings.axis[i];
        m_axisCombo[i].SetCurSel(host::IsMachineAxis(axis) ? axis : -1);
    }
}

std::string Vrk420ConfigDlg::CaptionOf(std::int32_t code) const {
    const auto name = m_catalog.Find(code);
    return name ? std::string(*name) : std::to_string(code);
}

void Vrk420ConfigDlg::RefreshCaptions() {
    const std::int32_t base = ShowsLowerPage() ? 0 : kUpperPage;
    for (const GridButton& button : kGrid) {
        if (button.showsFunction) {
            SetItemText(
                button.controlId,
                CaptionOf(
                    m_settings.buttonMap[static_cast<std::size_t>(base + button.lowerEntry)]));
        }
    }
}

bool Vrk420ConfigDlg::PickCommand(std::int32_t& index) {
    if (!ShowsLowerPage()) {
        index += kUpperPage;
    }
    if (index < 0 || index >= static_cast<std::int32_t>(m_settings.buttonMap.size())) {
        return false;
    }
    std::int32_t& entry = m_settings.buttonMap[static_cast<std::size_t>(index)];
    const KeyWatchPause pause(*this);
    MpgCommandsDlg picker(m_catalog, entry);
    if (picker.DoModal() != platform::kIdOk) {
        return false;
    }
    entry = picker.ChosenCode();
    return true;
}

void Vrk420ConfigDlg::OnPickButton(int controlId) {
    const auto* button =
        std::find_if(std::begin(kGrid), std::end(kGrid),
                     [controlId](const GridButton& b) { return b.controlId == controlId; });
    if (button == std::end(kGrid)) {
        return;
    }
    std::int32_t index = button->lowerEntry;
    if (PickCommand(index)) {
        SetItemText(controlId, CaptionOf(m_settings.buttonMap[static_cast<std::size_t>(index)]));
    }
}

void Vrk420ConfigDlg::OnRun() {
    SwitchPage();
}

void Vrk420ConfigDlg::SwitchPage() {
    // Keep the 'Reverse dir' ticks made on this page: read the boxes before they are shown again.
    UpdateData(true);
    m_shiftMode = ShowsLowerPage() ? kUpperPageShown : kLowerPageShown;
    RefreshCaptions();
    EnableItem(kLowerPageOnlyKey, ShowsLowerPage());
    UpdateData(false);
}

void Vrk420ConfigDlg::OnResetEstop() {
    const KeyWatchPause pause(*this);
    platform::ShowMessageBox(messages::not_shown::kResetEstopOnly);
}

void Vrk420ConfigDlg::OnOK() {
    UpdateData(true);
    // A combo with no selection (an axis that was outside X to C) keeps the slot's stored value;
    // the jog loop drives no axis for it.
    for (std::size_t i = 0; i < m_axisCombo.size(); ++i) {
        const int selected = m_axisCombo[i].GetCurSel();
        if (host::IsMachineAxis(selected)) {
            m_settings.axis[i] = selected;
        }
    }
    platform::Dialog::OnOK();
}

void Vrk420ConfigDlg::ApplyFactoryLayout() {
    if (const pendant::ButtonLayout* layout = pendant::ChosenLayout(m_settings)) {
        m_settings.buttonMap = *layout;
    }
}

void Vrk420ConfigDlg::OnResetDefaults() {
    Vrk420DefLayoutDlg layoutDlg;
    layoutDlg.m_selection = m_settings.defaultLayout;
    {
        const KeyWatchPause pause(*this);
        if (layoutDlg.DoModal() != platform::kIdOk) {
            return;
        }
    }
    m_settings.defaultLayout = layoutDlg.m_selection;
    ApplyFactoryLayout();
    m_settings.axis = pendant::kFactoryAxes;
    m_settings.axisNeg = pendant::kFactoryAxisNeg;
    SelectAxisCombos();
    RefreshCaptions();
    UpdateData(false);
}

void Vrk420ConfigDlg::OnConnection() {
    Vrk420ConnectDlg connectDlg;
    connectDlg.m_selection = m_settings.hardwareConnection;
    const KeyWatchPause pause(*this);
    if (connectDlg.DoModal() == platform::kIdOk) {
        m_settings.hardwareConnection = connectDlg.m_selection;
    }
}

}  // namespace dialogs
