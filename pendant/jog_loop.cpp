// The stick's jog loop: at each 20 ms tick in stick mode, the code on the lines selects an axis and
// direction, sets the jog's velocity from the deflection, or stops the jogs. Outside stick mode
// the tick watches for the stick being pushed.
#include <cstdint>

#include "host/interface.h"
#include "pendant/code_space.h"
#include "pendant/controller.h"
#include "pendant/decoder_state.h"
#include "pendant/saturate.h"
#include "platform/platform.h"

namespace pendant {
namespace {

// Full deflection gives the axis's full-scale velocity, or a quarter of it at slow speed.
constexpr double kNormalFactor = 1.0 / codes::kFullDeflection;
constexpr double kSlowShare = 0.25;
constexpr double kSlowFactor = kNormalFactor * kSlowShare;

bool MachineAxis(std::int32_t a) {
    return a >= 0 && a < host::kAxisCount;
}

// One sample of the stick by the jog loop, which owns the pendant.
void JogSample(const Settings& settings, DecoderState& d, std::uint16_t code);

}  // namespace

void JogTick(const Settings& settings, DecoderState& d) {
    using namespace decoder;
    // A release while the engine was busy still stops the jogs, as soon as the engine is idle.
    if (d.stopOwed && host::EngineIdle()) {
        host::StopAllJogs();
        d.stopOwed = false;
    }
    if (d.stickMode) {
        const std::uint16_t code = ReadLines(d);
        if (!d.linesUnseen) {
            JogSample(settings, d, code);
        }
        return;
    }
    // Outside stick mode the tick watches the lines for the stick, so that the host's timing does
    // not decide what the stick means: a push that no Update saw hands the pendant to the jog loop
    // just as the decoder would have (the repeat rule included), and this very sample then starts
    // the jog. Keypad buttons, steps, Run and Reset are left to the decoder. Until the next Update
    // has routed the lines afresh, the code on them is only followed.
    const std::uint16_t code = ReadLines(d);
    if (!d.inputSetupDone || d.linesUnseen || !codes::IsSelection(code) || Repeats(d, code)) {
        return;
    }
    d.currentCode = code;
    TakeUpSelection(d, code);
    if (d.stickMode) {
        JogSample(settings, d, code);
    }
}

void StopStickJogs(DecoderState& d) {
    if ((d.stickMode || d.stopOwed) && host::HasEngine()) {
        host::StopAllJogs();
        d.stopOwed = false;
    }
}

namespace {

void JogSample(const Settings& settings, DecoderState& d, std::uint16_t code) {
    const std::uint16_t prev = d.currentCode;

    // Released: two samples of the stick centred end stick mode, and every axis is asked to
    // stop; while the engine is busy the stop is owed until it is idle.
    if (prev == codes::kNone && code == codes::kNone) {
        d.slowStick = false;
        d.stickMode = false;
        if (host::EngineIdle()) {
            host::StopAllJogs();
            d.stopOwed = false;
        } else {
            d.stopOwed = true;
        }
        return;
    }
    // The pendant's reset stops everything, whatever the engine is doing, and the decoder does
    // not send Reset again while the code stays on the lines.
    if (code == codes::kReset) {
        d.lastCode = codes::kReset;
        d.repeatCount = 0;
        d.slowStick = false;
        d.stickMode = false;
        host::StopAllJogs();
        d.stopOwed = false;
        host::DoButton(kHostReset);
        return;
    }
    if (code == prev) {
        return;
    }
    d.lastCode = prev;
    d.currentCode = code;
    if (!host::EngineIdle()) {
        // A selection the busy engine keeps from acting leaves no axis for the deflections that
        // follow: they must not drive the axis the operator has just moved away from.
        if ((d.slowStick ? codes::kSlowJog : codes::kJog).Holds(code)) {
            d.jogAxis = kNoAxis;
        }
        return;
    }

    // Deflection: the latest selected axis's velocity follows the stick.
    if (code >= codes::kFirstDeflection && code <= codes::kFullDeflection) {
        if (MachineAxis(d.jogAxis)) {
            const platform::DoublePrecision exact;
            const double factor = d.slowStick ? kSlowFactor : kNormalFactor;
            const double fullScale = host::FullScaleVelocity(d.jogAxis);
            host::SetJogVelocity(d.jogAxis, TruncateToInt32(code * (fullScale * factor)));
        }
        return;
    }

    // Selection, of the speed stick mode was entered with.
    if (!(d.slowStick ? codes::kSlowJog : codes::kJog).Holds(code)) {
        return;
    }
    d.jogAxis = AxisOfCode(settings, code);
    const std::int32_t dir = DirectionOfCode(settings, code);
    if (MachineAxis(d.jogAxis)) {
        // The selected axis and the one selected before keep jogging; any other stops. An axis
        // asked to reverse is stopped, not reversed, and a pending stop is left to finish.
        for (int i = 0; i < host::kAxisCount; ++i) {
            if (i != d.jogAxis) {
                if (host::IsJogging(i) && i != d.prevJogAxis) {
                    host::RequestStop(i);
                }
            } else if (host::IsJogging(i) && host::JogDirection(i) != dir) {
                host::RequestStop(i);
            } else if (!host::StopRequested(i)) {
                host::StartJog(i, dir);
            }
        }
    }
    d.prevJogAxis = static_cast<std::uint16_t>(d.jogAxis);
}

}  // namespace

}  // namespace pendant
