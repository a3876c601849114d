/*
 * Runs two radio button dialogs on one shared base, in which a choice's number is its position in
 * a list of control ids. The same list fills the message map, so a click leads back to the number
 * it was ticked by. Each list's order must therefore match the numbers the settings store.
 */
#include "dialogs/vrk420_choice_dlgs.h"

#include <algorithm>

#include "dialogs/dialog_templates.h"
#include "pendant/factory_layouts.h"

namespace dialogs {

namespace {

// The connection dialog's radio button of each connection.
constexpr auto kConnectionChoiceIds = [] {
    std::array<int, pendant::kConnectionCount> ids{};
    for (int n = 0; n < pendant::kConnectionCount; ++n) {
        ids[static_cast<std::size_t>(n)] = ConnectionChoiceId(n);
    }
    return ids;
}();

// The layout dialog's radio button of each factory layout, by its DEFAULT_LAYOUT number.
constexpr std::array<int, 2> kLayoutChoiceIds = {
    ZDL_IDC_ROUTER_MILL,   // pendant::kLayoutRouterMill
    ZDL_IDC_PLASMA_TORCH,  // pendant::kLayoutPlasmaTorch
};

}  // namespace

bool ChoiceDlg::OnInitDialog() {
    platform::Dialog::OnInitDialog();
    if (m_selection >= 0 && m_selection < static_cast<std::int32_t>(m_choiceIds.size())) {
        SetCheck(m_choiceIds[static_cast<std::size_t>(m_selection)], platform::kChecked);
    }
    return true;
}

void ChoiceDlg::OnChoice(int controlId) {
    // The position found is the choice: in the layout dialog a click on the second button sets
    // m_selection to 1. An id outside the list changes nothing.
    const auto it = std::find(m_choiceIds.begin(), m_choiceIds.end(), controlId);
    if (it != m_choiceIds.end()) {
        m_selection = static_cast<std::int32_t>(it - m_choiceIds.begin());
    }
}

Vrk420ConnectDlg::Vrk420ConnectDlg(platform::WindowHandle parent)
    : ChoiceDlg(kTemplateConnection, kConnectionChoiceIds, parent) {}

const platform::MessageMap* Vrk420ConnectDlg::ThisMessageMap() {
    static constexpr auto kEntries = ChoiceEntries(kConnectionChoiceIds);
    // The map is returned by address and so must be static. It lists only the radio buttons itself
    // and links to the base dialog's map.
    static constexpr platform::MessageMap kMap{&platform::Dialog::ThisMessageMap, kEntries};
    return &kMap;
}

Vrk420DefLayoutDlg::Vrk420DefLayoutDlg(platform::WindowHandle parent)
    : ChoiceDlg(kTemplateLayout, kLayoutChoiceIds, parent) {}

const platform::MessageMap* Vrk420DefLayoutDlg::ThisMessageMap() {
    static constexpr auto kEntries = ChoiceEntries(kLayoutChoiceIds);
    static constexpr platform::MessageMap kMap{&platform::Dialog::ThisMessageMap, kEntries};
    return &kMap;
}

}  // namespace dialogs
