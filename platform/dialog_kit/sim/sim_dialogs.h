// Driving the simulated platform's modal dialogs, for tests and the host simulator.
//
// A modal run on the simulated platform builds the template's controls in memory, runs the
// dialog's OnInitDialog and then hands the open dialog to the driver, which acts as the user:
// reads captions, clicks buttons, selects items, presses OK or Cancel. A click that opens another
// dialog (the command picker, the connection dialog) runs that dialog's modal run from inside the
// click, which calls the driver again with the new dialog; the driver tells them apart by
// TemplateId(). When the driver returns while its dialog is still open, or when no
// driver is set, the run ends as the system menu's close does: Cancel.
//
// The plug-in itself never includes this header.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog_kit/dialog.h"

namespace sim {

// An open dialog as the user sees it. Valid only inside the driver call that received it.
// Controls are addressed by ID; on an ID the dialog does not have, the queries return an empty
// text, false or -1 and the actions return false. Every action returns false once the dialog has
// ended.
class OpenDialog {
  public:
    // The dialog template's number (4016, 4017, ...) and title.
    int TemplateId() const;
    std::string Title() const;
    // The dialog object itself.
    platform::Dialog& Object() const;

    bool HasControl(int id) const;
    std::string Text(int id) const;
    bool Enabled(int id) const;
    bool Checked(int id) const;

    // A user's click: refused (false) if the control is disabled or is not a push button, check
    // box or radio button. A check box toggles and a radio button is ticked (clearing the others
    // of its group) before the click reaches the dialog's handler. May run a nested modal dialog.
    bool Click(int id);

    std::vector<std::string> ComboItems(int id) const;
    int ComboSelection(int id) const;  // -1: none
    // The user picks an item of a drop-down list; refused for a disabled combo or a bad index.
    bool SelectCombo(int id, int index);

    std::vector<std::string> ListItems(int id) const;
    int ListSelection(int id) const;  // -1: none
    std::intptr_t ListItemData(int id, int index) const;
    // The user clicks an item of a list box; refused for a disabled list or a bad index.
    bool SelectList(int id, int index);

    // Enter: clicks the default button (kIdOk when the dialog has none); refused if it is
    // disabled.
    bool PressOk();
    // A click on the Cancel button.
    bool PressCancel();
    // Escape and the close of the system menu: Cancel, whether or not a Cancel button is there.
    bool PressEscape();
    bool CloseFromSystemMenu();

    // The control with the keyboard focus (a click gives it to the control clicked), and the
    // user moving it (Tab, a click beside a control): refused for a disabled control.
    int Focused() const;
    bool Focus(int id);

    bool Ended() const;
    // The ID the dialog ended with; 0 while it is open.
    int Result() const;

  private:
    friend class platform::DialogBackend;
    OpenDialog(platform::Dialog& dialog, platform::ModalState& state)
        : dialog_(&dialog), state_(&state) {}

    platform::Dialog* dialog_;
    platform::ModalState* state_;
};

using DialogDriver = std::function<void(OpenDialog&)>;

// The driver for every modal run from now on; an empty one makes each run end as Cancel.
void SetDialogDriver(DialogDriver driver);

// The user's answer to each standard save dialog from now on: the path chosen, or none for
// Cancel. Without one every save dialog is cancelled.
using SaveFileAnswer = std::function<std::optional<std::string>(const platform::SaveFileRequest&)>;
void SetSaveFileAnswer(SaveFileAnswer answer);

// No driver and no save answer (called by sim::Reset()).
void ResetDialogs();

}  // namespace sim
