// The two small dialogs of the configuration: the pendant's connection hardware and the factory
// layout to reset to. Each offers one radio button a choice; m_selection is the number of the
// choice, counted from 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dialogs/control_ids.h"
#include "platform/dialog.h"

namespace dialogs {

// What the two dialogs share: the choice, ticked at opening and set by each radio click.
class ChoiceDlg : public platform::Dialog {
  public:
    // Preset by the caller before the run, read back after OK. A value that is no choice's number
    // ticks no button and stays as it is unless the user clicks one.
    std::int32_t m_selection = 0;

  protected:
    // choiceIds: the radio button of each choice, in the order of their numbers.
    ChoiceDlg(const platform::DialogTemplate& dialogTemplate, std::span<const int> choiceIds,
              platform::WindowHandle parent)
        : platform::Dialog(dialogTemplate, parent), m_choiceIds(choiceIds) {}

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

// "Pendant Connection": one choice for each connection of pendant/connections.h.
class Vrk420ConnectDlg : public ChoiceDlg {
  public:
    explicit Vrk420ConnectDlg(platform::WindowHandle parent = nullptr);

  protected:
    const platform::MessageMap* GetMessageMap() const override { return ThisMessageMap(); }
    static const platform::MessageMap* ThisMessageMap();
};

// "Default Layout": 0 Router/Mill, 1 Plasma Torch.
class Vrk420DefLayoutDlg : public ChoiceDlg {
  public:
    explicit Vrk420DefLayoutDlg(platform::WindowHandle parent = nullptr);

  protected:
    const platform::MessageMap* GetMessageMap() const override { return ThisMessageMap(); }
    static const platform::MessageMap* ThisMessageMap();
};

}  // namespace dialogs
