/*
 * Ticks the preset choice's radio button when a choice dialog opens, and turns a clicked button
 * back into its choice number.
 */
#include "dialogs/connection_and_layout_dlgs.h"

#include <algorithm>

#include "pendant/factory_layouts.h"

namespace dialogs {

static_assert(kLayoutChoiceIds.size() == pendant::kLayoutCount, "a choice for each layout");

bool ChoiceDlg::OnInitDialog() {
    platform::Dialog::OnInitDialog();
    if (m_selection >= 0 && m_selection < static_cast<std::int32_t>(m_choiceIds.size())) {
        SetCheck(m_choiceIds[static_cast<std::size_t>(m_selection)], platform::kChecked);
    }
    return true;
}

void ChoiceDlg::OnChoice(int controlId) {
    // The position in m_choiceIds is the choice number, so the second id gives 1.
    const auto it = std::find(m_choiceIds.begin(), m_choiceIds.end(), controlId);
    if (it != m_choiceIds.end()) {
        m_selection = static_cast<std::int32_t>(it - m_choiceIds.begin());
    }
}

}  // namespace dialogs
