// The operator in the dialogs of one Config call, acting out the configuration steps of a
// script, with what each dialog shows going to the timeline.
#pragma once

#include <deque>

#include "tools/pendant-sim/host/sim_host.h"
#include "tools/pendant-sim/script/script.h"

namespace sim {
class OpenDialog;
}

namespace pendant_sim {

class ConfigDriver {
  public:
    ConfigDriver(SimHost& host, std::deque<Step> steps) : host_(host), steps_(std::move(steps)) {}
    // Acts in one dialog as it is shown, until it closes or the steps run out (Cancel).
    void operator()(sim::OpenDialog& dialog);

  private:
    // One step in the dialog shown; false for a step refused before it reached the dialog.
    bool Take(sim::OpenDialog& d, const Step& step);
    void Click(sim::OpenDialog& d, const Step& step, const ConfigClickAction& click);
    bool Pick(sim::OpenDialog& d, const Step& step, const ConfigPickAction& pick);
    void Axis(sim::OpenDialog& d, const Step& step, const ConfigAxisAction& axis);
    void Close(sim::OpenDialog& d, const Step& step, const ConfigCloseAction& close);
    // The operator's step, by its script line, and a step the dialog refuses.
    void Say(const Step& step, const std::string& text, std::vector<EventField> fields);
    void Refused(const Step& step, const std::string& why);
    // What the configuration dialog shows after a step: the page, or the captions that changed.
    void NoteShown(sim::OpenDialog& d, const Step& step, const std::array<std::string, 16>& before);

    SimHost& host_;
    std::deque<Step> steps_;
};

}  // namespace pendant_sim
