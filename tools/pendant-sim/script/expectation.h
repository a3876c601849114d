// One "expect" line of a script, as read: what the check looks for. Those about calls and jogs
// look at what happened since the expect lines of an earlier moment (or the session's start);
// those about a value look at it now.
#pragma once

#include <optional>
#include <string>

namespace pendant_sim {

struct Expectation {
    enum class Kind {
        kDoButton,    // expect [no] DoButton [CODE | NAME]
        kGcode,       // expect [no] gcode [LINE]
        kJog,         // expect [no] jog [AXIS [+|-]]
        kStop,        // expect [no] stop [AXIS]
        kKey,         // expect [no] key [LETTER]
        kNothing,     // expect nothing: the plug-in did nothing at all
        kPosition,    // expect position AXIS VALUE [within TOLERANCE]
        kVelocity,    // expect velocity AXIS N: the axis's jog velocity field
        kDro,         // expect dro N VALUE [within TOLERANCE]
        kFlag,        // expect flag 0 | 1
        kProfileKey,  // expect profile key KEY VALUE
    };
    Kind kind = Kind::kNothing;
    bool none = false;  // "expect no ..."
    std::optional<long long> number;
    std::string text;  // a button name, a G-code line, a key letter or a profile key
    std::optional<int> axis;
    std::optional<int> direction;  // 0 for +, 1 for -
    double value = 0;
    double tolerance = 0.0001;
};

}  // namespace pendant_sim
