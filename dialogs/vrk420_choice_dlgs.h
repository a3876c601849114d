// The two small dialogs of the configuration: the pendant's connection hardware and the factory
// layout to reset to. Each offers two radio buttons; m_selection is 0 for the first, 1 for the
// second.
#pragma once

#include <cstdint>

#include "platform/dialog.h"

namespace dialogs {

// What the two dialogs share: the choice, ticked at opening and set by each radio click.
class ChoiceDlg : public platform::Dialog {
  public:
    // Preset by the caller before the run, read back after OK. A value other than 0 or 1 ticks
    // neither button and stays as it is unless the user clicks one.
    std::int32_t m_selection = 0;

  protected:
    ChoiceDlg(const platform::DialogTemplate& dialogTemplate, int firstRadioId, int secondRadioId,
              platform::WindowHandle parent)
        : platform::Dialog(dialogTemplate, parent),
          firstRadioId_(firstRadioId),
          secondRadioId_(secondRadioId) {}

    bool OnInitDialog() override;
    void OnFirstChoice() { m_selection = 0; }
    void OnSecondChoice() { m_selection = 1; }

  private:
    int firstRadioId_;
    int secondRadioId_;
};

// "Pendant Connection": 0 RX4400 (A series only), 1 RX4400-B series, Tandem Rack, Link2 Board.
class Vrk420ConnectDlg : public ChoiceDlg {
  public:
    static constexpr platform::RuntimeClass kRuntimeClass{"Vrk420ConnectDlg",
                                                          &platform::Dialog::kRuntimeClass};

    explicit Vrk420ConnectDlg(platform::WindowHandle parent = nullptr);
    const platform::RuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

  protected:
    const platform::MessageMap* GetMessageMap() const override { return ThisMessageMap(); }
    static const platform::MessageMap* ThisMessageMap();
};

// "Default Layout": 0 Router/Mill, 1 Plasma Torch.
class Vrk420DefLayoutDlg : public ChoiceDlg {
  public:
    static constexpr platform::RuntimeClass kRuntimeClass{"Vrk420DefLayoutDlg",
                                                          &platform::Dialog::kRuntimeClass};

    explicit Vrk420DefLayoutDlg(platform::WindowHandle parent = nullptr);
    const platform::RuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

  protected:
    const platform::MessageMap* GetMessageMap() const override { return ThisMessageMap(); }
    static const platform::MessageMap* ThisMessageMap();
};

}  // namespace dialogs
