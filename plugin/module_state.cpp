#include "plugin/module_state.h"

#include "host/interface.h"
#include "plugin/lifecycle.h"

namespace plugin {
namespace {

ModuleState module;

}  // namespace

ModuleState& Module() noexcept {
    return module;
}

void ResetModule() noexcept {
    DestroyController();
    module.decoder = pendant::DecoderState{};
    module.timer = TimerState{};
    module.shell = ShellState{};
    module.history = pendant::History{};
    host::ForgetHost();
}

}  // namespace plugin
