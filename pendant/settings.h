// The pendant's settings: what the user configures and the host's profile keeps. The factory
// values stand here once, as the initialisers: a default-constructed Settings is the factory
// state the controller starts in.
#pragma once

#include <array>
#include <cstdint>

#include "pendant/factory_layouts.h"

namespace pendant {

struct Settings {
    // The function of each pendant code 0 to 31: 0 none, the value of one of the plug-in's own
    // functions (own_functions.h), anything else a host button code.
    ButtonLayout buttonMap = kPlasmaTorchLayout;
    // The axis (0 to 5: X, Y, Z, A, B, C) that stick slot 1 to 4 drives.
    std::array<std::int32_t, 4> axis = kFactoryAxes;
    // The reverse flag of stick slot 1 to 4: nonzero reverses the slot.
    std::array<std::int32_t, 4> axisNeg = kFactoryAxisNeg;
    // Which hardware carries the pendant's lines: 0 the A series receiver, 1 the B series
    // receiver, tandem rack or link board.
    std::int32_t hardwareConnection = 1;
    // The factory layout chosen last: 0 router/mill, 1 plasma torch. Only recorded.
    std::int32_t defaultLayout = kLayoutPlasmaTorch;

    bool operator==(const Settings&) const = default;
};

}  // namespace pendant
