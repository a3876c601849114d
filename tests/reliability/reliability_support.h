// What the reliability tests share: the behaviour host (tests/behaviour/host.h), natively, with
// its callbacks and records handed over and every DRO the macro actions read set, and a few steps
// of the host repeated.
#pragma once

#include <memory>
#include <string>

#include "platform/dialog_kit/sim/sim_dialogs.h"
#include "platform/sim/sim_control.h"
#include "tests/behaviour/host.h"
#include "tests/support/files.h"

namespace reliability {

namespace rec = host::records;
using behaviour::Host;
using testsupport::FileText;
using testsupport::ScratchDir;
using testsupport::WriteFile;

// The calls the host's callbacks counted.
inline const behaviour::CallCounts& Calls() {
    return Host::Counts();
}

// The DROs the macro actions read all give this value.
inline constexpr double kDroValue = 12.5;

// A host whose plug-in has its callbacks and records (InitControl), no profile named yet;
// nullptr (and a test failure) when the library cannot be loaded.
inline std::unique_ptr<Host> StartedHost() {
    std::unique_ptr<Host> host = behaviour::MakeHost();
    if (host == nullptr) {
        return nullptr;
    }
    for (const int dro : {54, 1010, 1017, 1018, 1019}) {
        Host::Dros()[dro] = kDroValue;
    }
    host->RegisterCallbacks();
    EXPECT_TRUE(host->InitControl());
    return host;
}

// Update calls with the code on the lines.
inline void UpdateWith(Host& host, unsigned code, int times) {
    host.Present(code);
    for (int i = 0; i < times; ++i) {
        host.Update();
    }
}

// Ticks of the jog timer: 20 ms of the virtual clock each.
inline void Ticks(Host& host, int ticks) {
    for (int i = 0; i < ticks; ++i) {
        host.Tick();
    }
}

}  // namespace reliability
