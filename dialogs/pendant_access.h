// What the configuration dialog and the pendant test need of the running plug-in: the code on
// the pendant's lines as the plug-in reads them, and the pendant held still while the test is
// open. The shell hands an implementation to the configuration dialog; the dialogs never reach
// the controller or the plug-in's module state themselves.
#pragma once

#include <cstdint>
#include <string>

#include "pendant/history.h"
#include "pendant/outcome.h"
#include "pendant/pendant_settings.h"

namespace dialogs {

class PendantAccess {
  public:
    virtual ~PendantAccess() = default;

    // Reads the code on the six lines as the plug-in reads them (so that it notes the stick
    // pushed or centred), acting on nothing. False when the host has handed over no engine
    // record to read.
    virtual bool ReadLines(std::uint16_t& code) = 0;
    // Whether the lines carry the stick's deflection now (the stick is off centre, or the jog
    // loop owns the pendant): a code 1 to 31 is then no key.
    virtual bool StickOffCentre() const = 0;
    // What a code stands for with these settings (the ones being edited), as the decoder would
    // take it now, doing nothing.
    virtual pendant::Outcome Meaning(const pendant::Settings& settings,
                                     std::uint16_t code) const = 0;
    // The connection the host's input lines are routed for now (the one stored, not the one
    // being edited).
    virtual std::int32_t ConnectionInUse() const = 0;

    // What a diagnostics file holds besides the lines: the plug-in's version, the settings in
    // use (the stored ones), and the history of what the plug-in read and did. And the folder
    // the save dialog starts in: the host's.
    virtual std::string Version() const = 0;
    virtual const pendant::Settings& SettingsInUse() const = 0;
    virtual const pendant::History& History() const = 0;
    virtual std::string HostFolder() const = 0;

    // The pendant test opens: from now on nothing the pendant presents acts, and a jog that
    // runs is asked to stop. EndTest: the pendant is back as it was before BeginTest.
    virtual void BeginTest() = 0;
    virtual void EndTest() = 0;
};

}  // namespace dialogs
