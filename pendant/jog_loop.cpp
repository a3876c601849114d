// The stick's jog loop: at each 20 ms tick in stick mode, the code on the lines selects an axis and
// direction, sets the jog's velocity from the deflection, or stops the jogs. Outside stick mode
// the tick watches for the stick being pushed.
#include <cstdint>

#include "host/interface.h"
#include "pendant/code_space.h"
#include "pendant/controller.h"
#include "pendant/decoder_state.h"
#include "pendant/outcome.h"
#include "pendant/saturate.h"
#include "platform/platform.h"

namespace pendant {
namespace {

// Full deflection gives the axis's full-scale velocity, or a quarter of it at slow speed.
constexpr double kNormalFactor = 1.0 / codes::kFullDeflection;
constexpr double kSlowShare = 0.25;
constexpr double kSlowFactor = kNormalFactor * kSlowShare;

// One sample of the stick by the jog loop, which owns the pendant; its outcome is the tick's.
void JogSample(const Settings& settings, DecoderState& d, std::uint16_t code);

}  // namespace

namespace {

// Whether the jog loop samples a tick's code (kActed), or why not. In stick mode it owns the
// pendant, unless the lines went unseen. Outside stick mode the tick watches the lines for the
// stick, so that the host's timing does not decide what the stick means: a push that no Update saw
// hands the pendant to the jog loop just as the decoder would have (the repeat rule included), and
// this very sample then starts the jog. Keypad buttons, steps, Run and Reset are left to the
// decoder.
Reason ToTheJogLoop(const DecoderState& d, std::uint16_t code) {
    if (d.stickMode) {
        return d.linesUnseen ? Reason::kHeldAfterPause : Reason::kActed;
    }
    if (!codes::IsSelection(code)) {
        return Reason::kWatching;
    }
    // Until the next Update has routed the lines afresh, the code on them is only followed.
    if (!d.inputSetupDone) {
        return Reason::kNotRouted;
    }
    if (d.linesUnseen) {
        return Reason::kHeldAfterPause;
    }
    if (decoder::Repeats(d, code)) {
        return Reason::kHeld;
    }
    return Reason::kActed;
}

// Every tick but the few that find the stick held still in stick mode, with no stop owed.
void Tick(const Settings& settings, DecoderState& d, std::uint16_t code, Outcome& o) {
    using namespace decoder;
    // A release while the engine was busy still stops the jogs, as soon as the engine is idle.
    const std::uint8_t owed = SendOwedStop(d);
    FollowLines(d, code);
    if (const Reason why = ToTheJogLoop(d, code); why != Reason::kActed) {
        Put(o, ReadBy::kTick, code, why);
    } else {
        // A push that no Update saw is taken up here; the sample then starts its jog.
        if (!d.stickMode) {
            d.currentCode = code;
            TakeUpSelection(d, code);
        }
        JogSample(settings, d, code);
    }
    if (owed != 0) {
        o.stopped |= owed;
        if (o.did == Did::kNothing) {
            o.did = Did::kStop;
        }
    }
}

}  // namespace

const Outcome& JogTick(const Settings& settings, DecoderState& d, std::uint16_t code) {
    if (decoder::StickHeldStill(d, code)) {
        return decoder::HoldStill(d, code);
    }
    Outcome& o = d.outcomes.tick;
    Tick(settings, d, code, o);
    return o;
}

std::uint8_t SendOwedStop(DecoderState& d) {
    if (d.stopOwed && host::EngineIdle()) {
        host::StopAllJogs();
        d.stopOwed = false;
        return kAllAxes;
    }
    return 0;
}

std::uint8_t StopStickJogs(DecoderState& d) {
    if ((d.stickMode || d.stopOwed) && host::HasEngine()) {
        host::StopAllJogs();
        d.stopOwed = false;
        return kAllAxes;
    }
    return 0;
}

namespace {

void JogSample(const Settings& settings, DecoderState& d, std::uint16_t code) {
    const std::uint16_t prev = d.currentCode;
    Outcome& o = d.outcomes.tick;
    if (code == prev && code != codes::kNone && code != codes::kReset) {
        Put(o, ReadBy::kTick, code, Reason::kSameCode);  // nothing changed
        return;
    }
    Put(o, ReadBy::kTick, code, Reason::kActed);
    o.slow = d.slowStick;

    // Released: two samples of the stick centred end stick mode, and every axis is asked to
    // stop; while the engine is busy the stop is owed until it is idle.
    if (prev == codes::kNone && code == codes::kNone) {
        d.slowStick = false;
        d.stickMode = false;
        if (host::EngineIdle()) {
            host::StopAllJogs();
            d.stopOwed = false;
            o.did = Did::kRelease;
            o.stopped = kAllAxes;
        } else {
            d.stopOwed = true;
            o.why = Reason::kStopOwed;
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
        o.did = Did::kReset;
        o.stopped = kAllAxes;
        return;
    }
    d.lastCode = prev;
    d.currentCode = code;
    const codes::Block& selections = d.slowStick ? codes::kSlowJog : codes::kJog;
    if (!host::EngineIdle()) {
        // A selection the busy engine keeps from acting leaves no axis for the deflections that
        // follow: they must not drive the axis the operator has just moved away from.
        if (selections.Holds(code)) {
            d.jogAxis = kNoAxis;
            d.axisChosen = false;
        }
        o.why = Reason::kEngineBusy;
        return;
    }

    // Deflection: the latest selected axis's velocity follows the stick.
    if (code >= codes::kFirstDeflection && code <= codes::kFullDeflection) {
        if (!d.axisChosen) {
            o.why = Reason::kNoSelection;
            return;
        }
        if (!host::IsMachineAxis(d.jogAxis)) {
            o.why = Reason::kNoAxis;
            return;
        }
        const platform::DoublePrecision exact;
        const double factor = d.slowStick ? kSlowFactor : kNormalFactor;
        const double fullScale = host::FullScaleVelocity(d.jogAxis);
        o.value = TruncateToInt32(code * (fullScale * factor));
        host::SetJogVelocity(d.jogAxis, o.value);
        o.did = Did::kVelocity;
        o.axis = static_cast<std::int8_t>(d.jogAxis);
        return;
    }

    // Selection, of the speed stick mode was entered with. The stick just centred waits for a
    // second sample.
    if (!selections.Holds(code)) {
        o.why = code == codes::kNone ? Reason::kNothingPressed : Reason::kOtherBlock;
        return;
    }
    o.slot = static_cast<std::int8_t>(codes::SlotOf(code));
    d.jogAxis = AxisOfCode(settings, code);
    d.axisChosen = true;
    const std::int32_t dir = DirectionOfCode(settings, code);
    o.direction = static_cast<std::int8_t>(dir);
    if (host::IsMachineAxis(d.jogAxis)) {
        // The selected axis and the one selected before keep jogging; any other stops. An axis
        // asked to reverse is stopped, not reversed, and a pending stop is left to finish.
        o.axis = static_cast<std::int8_t>(d.jogAxis);
        for (int i = 0; i < host::kAxisCount; ++i) {
            const auto bit = static_cast<std::uint8_t>(1u << i);
            if (i != d.jogAxis) {
                if (host::IsJogging(i) && i != d.prevJogAxis) {
                    host::RequestStop(i);
                    o.stopped |= bit;
                }
            } else if (host::IsJogging(i) && host::JogDirection(i) != dir) {
                host::RequestStop(i);
                o.stopped |= bit;
                o.did = Did::kStop;
                o.why = Reason::kReverse;
            } else if (!host::StopRequested(i)) {
                host::StartJog(i, dir);
                o.did = Did::kJogStart;
            } else {
                o.why = Reason::kStopPending;
            }
        }
    } else {
        o.why = Reason::kNoAxis;
    }
    d.prevJogAxis = static_cast<std::uint16_t>(d.jogAxis);
}

}  // namespace

}  // namespace pendant
