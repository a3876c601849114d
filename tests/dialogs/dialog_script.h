// A scripted user for the headless dialogs: one handler per dialog template, called each time a
// dialog of that template opens (nested ones included), with a count of the openings.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/control_ids.h"
#include "platform/dialog_kit/sim/sim_dialogs.h"
#include "platform/sim/sim_control.h"

namespace dialogs_test {

using Handler = std::function<void(sim::OpenDialog&)>;

class DialogScript {
  public:
    DialogScript() {
        sim::Reset();
        sim::SetDialogDriver([this](sim::OpenDialog& d) {
            ++opened_[d.TemplateId()];
            const auto it = handlers_.find(d.TemplateId());
            if (it != handlers_.end() && it->second) {
                it->second(d);
            }
        });
    }
    ~DialogScript() { sim::Reset(); }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    // What the user does in each dialog of templateId; a dialog without a handler is left open,
    // which ends it as Cancel.
    void On(int templateId, Handler handler) { handlers_[templateId] = std::move(handler); }
    int Opened(int templateId) const {
        const auto it = opened_.find(templateId);
        return it != opened_.end() ? it->second : 0;
    }

  private:
    std::map<int, Handler> handlers_;
    std::map<int, int> opened_;
};

// Position of text in a list, -1 if absent.
inline int IndexOf(const std::vector<std::string>& items, std::string_view text) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The user picks the list entry named text in the command picker and presses OK.
inline void ChooseCommand(sim::OpenDialog& picker, std::string_view text) {
    const int at = IndexOf(picker.ListItems(ZDL_IDC_COMMAND_LIST), text);
    ASSERT_GE(at, 0) << text;
    ASSERT_TRUE(picker.SelectList(ZDL_IDC_COMMAND_LIST, at));
    ASSERT_TRUE(picker.PressOk());
}

}  // namespace dialogs_test
