// The two small dialogs of the configuration: the pendant's connection hardware and the factory
// layout to reset to. Each offers one radio button a choice; m_selection is the number of the
// choice, counted from 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dialogs/control_ids.h"
#include "dialogs/dialog_templates.h"
#include "pendant/connections.h"
#include "platform/dialog_kit/dialog.h"

namespace dialogs {

// What the choice dialogs share: the choice, ticked at opening and set by each radio click.
class ChoiceDlg : public platform::Dialog {
  public:
    // Preset by the caller before the run, read back after OK. A value that is no choice's number
    // ticks no button and stays as it is unless the user clicks one.
    std::int32_t m_selection = 0;

  protected:
    // choiceIds: the radio button of each choice, in the order of their numbers.
    ChoiceDlg(const platform::DialogTemplate& dialogTemplate,
              const platform::MessageMap& messageMap, std::span<const int> choiceIds,
              platform::WindowHandle parent)
        : platform::Dialog(dialogTemplate, messageMap, parent), m_choiceIds(choiceIds) {}

    bool OnInitDialog() override;
    void OnChoice(int controlId);

    // A message map entry for each choice's radio button, all to OnChoice.
    template <std::size_t N>
    static constexpr std::array<platform::MessageMapEntry, N> ChoiceEntries(
        const std::array<int, N>& choiceIds) {
        std::array<platform::MessageMapEntry, N> entries{};
        for (std::size_t i = 0; i < N; ++i) {
            entries[i] = {choiceIds[i], platform::OnClicked<&ChoiceDlg::OnChoice>};
        }
        return entries;
    }

  private:
    std::span<const int> m_choiceIds;
};

// The choice dialog of a template, with one radio button for each choice.
template <const platform::DialogTemplate& kDialog, const auto& kChoiceIds>
class ChoiceDialogOf : public ChoiceDlg {
  public:
    explicit ChoiceDialogOf(platform::WindowHandle parent = nullptr)
        : ChoiceDlg(kDialog, *ThisMessageMap(), kChoiceIds, parent) {}

  private:
    static const platform::MessageMap* ThisMessageMap() {
        static constexpr auto kEntries = ChoiceEntries(kChoiceIds);
        static constexpr platform::MessageMap kMap{&platform::Dialog::ThisMessageMap, kEntries};
        return &kMap;
    }
};

// The connection dialog's radio button of each connection of pendant/connections.h.
inline constexpr auto kConnectionChoiceIds = [] {
    std::array<int, pendant::kConnectionCount> ids{};
    for (int n = 0; n < pendant::kConnectionCount; ++n) {
        ids[static_cast<std::size_t>(n)] = ConnectionChoiceId(n);
    }
    return ids;
}();

// The layout dialog's radio button of each factory layout, by its DEFAULT_LAYOUT number.
inline constexpr std::array<int, 2> kLayoutChoiceIds = {
    ZDL_IDC_ROUTER_MILL,   // pendant::kLayoutRouterMill
    ZDL_IDC_PLASMA_TORCH,  // pendant::kLayoutPlasmaTorch
};

// "Pendant Connection": one choice for each connection.
using Vrk420ConnectDlg = ChoiceDialogOf<kTemplateConnection, kConnectionChoiceIds>;

// "Default Layout": 0 Router/Mill, 1 Plasma Torch.
using Vrk420DefLayoutDlg = ChoiceDialogOf<kTemplateLayout, kLayoutChoiceIds>;

}  // namespace dialogs
