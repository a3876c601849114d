// The plug-in's module-wide state, in one owner: the pendant's run-time state, the jog timer's
// life, the one controller and the shell's records, all as at load when the library is loaded.
// The host's callbacks and records are the host layer's own (host/interface.h); the reset below
// forgets them too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pendant/controller.h"
#include "pendant/decoder_state.h"
#include "pendant/history.h"
#include "pendant/outcome.h"
#include "platform/platform.h"
#include "profile/xml_profile.h"

namespace plugin {

// The jog timer's life.
struct TimerState {
    // Set by every Update; cleared by the tick that sees it.
    bool updateSeen = false;
    // Ticks since the last one that saw an Update.
    std::int32_t idleTicks = 0;
    // The running jog timer, 0 when none runs; at most one ever does.
    platform::TimerId timerId = 0;
};

// Who has the pendant's attention while a dialog of the plug-in is open. The decoder: the
// plug-in acts on what the pendant presents. The configuration dialog: a key pressed shows its
// cell there and acts on nothing (a jog that the stick started before the dialog opened still
// ends as the jog loop ends it). The pendant test: nothing acts at all.
enum class PendantHold { kNone, kConfiguration, kTest };

// The shell's records: where the host's profile is, the store while one of the profile calls
// runs, the profiles whose leftovers have been looked for, and the display name reported to the
// host.
struct ShellState {
    std::string profilePath;
    std::unique_ptr<profile::XmlProfile> openStore;
    profile::LeftoverLooks leftoverLooks;
    std::string banner;
    std::string displayName;
    PendantHold hold = PendantHold::kNone;
};

struct ModuleState {
    // What the decoder and the jog loop remember; kept across StopPlug and a new InitControl.
    pendant::DecoderState decoder;
    TimerState timer;
    // The controller, from InitControl (or PostInitControl) until StopPlug.
    std::unique_ptr<pendant::PendantController> controller;
    ShellState shell;
    // The recent reads and doings that mattered, for the diagnostics file; always kept.
    pendant::History history;
};

namespace detail {
// Defined in plugin/module_state.cpp; reached through Module() only.
extern ModuleState module;
}  // namespace detail

// The one module state. Inline: Update and the jog timer reach it at every call.
inline ModuleState& Module() noexcept {
    return detail::module;
}

// Everything as when the library is loaded, for tests and fuzzers that run one session after
// another: the jog timer stopped, the controller destroyed, the run-time state, the timer's and
// the shell's records cleared, and the host's callbacks and records forgotten.
void ResetModule() noexcept;

}  // namespace plugin
