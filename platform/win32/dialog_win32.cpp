// The dialog layer on Windows. Until the dialog resources are in the library, no dialog opens:
// DoModal reports that the dialog could not be opened, and the control operations act on no
// control, as they do while a dialog is closed.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dialog.h"

namespace platform {

Dialog::~Dialog() = default;

int Dialog::DoModal() {
    return kDialogFailed;
}

void Dialog::EndDialog(int /*result*/) {}

std::string Dialog::GetItemText(int /*controlId*/) const {
    return {};
}
void Dialog::SetItemText(int /*controlId*/, std::string_view /*text*/) {}
void Dialog::EnableItem(int /*controlId*/, bool /*enable*/) {}
bool Dialog::IsItemEnabled(int /*controlId*/) const {
    return false;
}
void Dialog::SetCheck(int /*controlId*/, int /*state*/) {}
int Dialog::GetCheck(int /*controlId*/) const {
    return kUnchecked;
}
int Dialog::ComboAddString(int /*controlId*/, std::string_view /*text*/) {
    return -1;
}
bool Dialog::ComboSetCurSel(int /*controlId*/, int /*index*/) {
    return false;
}
int Dialog::ComboGetCurSel(int /*controlId*/) const {
    return -1;
}
int Dialog::ComboGetCount(int /*controlId*/) const {
    return -1;
}
int Dialog::ListAddString(int /*controlId*/, std::string_view /*text*/) {
    return -1;
}
bool Dialog::ListSetItemData(int /*controlId*/, int /*index*/, std::intptr_t /*data*/) {
    return false;
}
std::intptr_t Dialog::ListGetItemData(int /*controlId*/, int /*index*/) const {
    return -1;
}
int Dialog::ListSelectString(int /*controlId*/, int /*startAfter*/, std::string_view /*prefix*/) {
    return -1;
}
int Dialog::ListGetCurSel(int /*controlId*/) const {
    return -1;
}
bool Dialog::ListSetCurSel(int /*controlId*/, int /*index*/) {
    return false;
}
int Dialog::ListGetCount(int /*controlId*/) const {
    return -1;
}

}  // namespace platform
