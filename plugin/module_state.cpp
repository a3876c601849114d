/*
 * Holds the plug-in's one state and its reset.
 */
#include "plugin/module_state.h"

#include "host/interface.h"
#include "plugin/lifecycle.h"

namespace plugin {
ModuleState detail::module;

void ResetModule() noexcept {
    // Comes first because clearing the timer record drops a running timer's id.
    DestroyController();
    detail::module.decoder = pendant::DecoderState{};
    detail::module.timer = TimerState{};
    detail::module.shell = ShellState{};
    detail::module.history = pendant::History{};
    host::ForgetHost();
}

}  // namespace plugin
