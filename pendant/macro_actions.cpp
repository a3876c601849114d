// The plug-in's own button functions and the stick's step move: short sequences of G-code lines,
// DRO changes and key presses that no single host button does.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "host/interface.h"
#include "pendant/code_space.h"
#include "pendant/controller.h"
#include "pendant/own_functions.h"
#include "pendant/saturate.h"
#include "platform/platform.h"

namespace pendant {
namespace {

constexpr const char* kReferenceXY = "G28.1 X1Y1";
constexpr const char* kSpindleStop = "M05";
// The host's plug-in notification that follows a change of the tip voltage.
constexpr const char* kTipVoltsNotify = "NotifyPlugins(25501)";

// Virtual-key codes of the host's torch height keys.
constexpr std::uintptr_t kKeyTorchUp = 85;    // U
constexpr std::uintptr_t kKeyTorchDown = 68;  // D

void Empty(std::stringstream& buffer) {
    buffer.str(std::string());
    buffer.clear();
}

// The tip voltage one volt up or down from its whole number, and the host told of the change.
void AdjustTipVolts(bool up) {
    const double volts = host::GetDro(kDroTipVolts);
    if (!std::isfinite(volts)) {
        return;
    }
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    std::int32_t setting = TruncateToInt32(volts);
    if (up && setting < kMax) {
        ++setting;
    } else if (!up && setting > kMin) {
        --setting;
    }
    host::SetDro(kDroTipVolts, static_cast<double>(setting));
    host::SetScriptText(kTipVoltsNotify);
}

void PressKey(std::uintptr_t key) {
    // The key goes to the host's main window as it is now: the handle is read for each message.
    platform::PostWindowMessage(host::MainWindow(), platform::kWmKeyDown, key, 0);
    platform::PostWindowMessage(host::MainWindow(), platform::kWmKeyUp, key, 0);
}

}  // namespace

void RefXY(PendantController& c) {
    Empty(c.lineBuffer);
    const double height = host::GetDro(kDroRefZHeight);
    c.lineBuffer << "G00 Z" << height;
    host::SendLine(c.lineBuffer.str().c_str());
    host::SendLine(kReferenceXY);
}

void LoadMaterial(PendantController& c) {
    for (std::size_t i = 0; i < c.loadPosition.size(); ++i) {
        c.loadPosition[i] = host::GetDro(kDroLoadPosition[i]);
    }
    const auto& [x, y, z] = c.loadPosition;
    // Only a load position with all three values above zero is travelled to (NaN fails too).
    if (!(x > 0.0 && y > 0.0 && z > 0.0)) {
        return;
    }
    // Stop the spindle, bring Z to the load height on its own, then travel X and Y.
    host::SendLine(kSpindleStop);
    Empty(c.lineBuffer);
    c.lineBuffer << "G00 Z" << z;
    host::SendLine(c.lineBuffer.str().c_str());
    Empty(c.lineBuffer);
    c.lineBuffer << "G00 X" << x << " Y" << y;
    host::SendLine(c.lineBuffer.str().c_str());
}

void TipVoltsUp(PendantController& /*c*/) {
    AdjustTipVolts(true);
}

void TipVoltsDown(PendantController& /*c*/) {
    AdjustTipVolts(false);
}

void TorchUp(PendantController& /*c*/) {
    PressKey(kKeyTorchUp);
}

void TorchDown(PendantController& /*c*/) {
    PressKey(kKeyTorchDown);
}

Outcome StepMove(const Settings& settings, std::uint16_t code) {
    Outcome o = Read(ReadBy::kUpdate, code, Reason::kActed);
    if (!codes::kStep.Holds(code)) {
        o.why = Reason::kNoMeaning;
        return o;
    }
    o.slot = static_cast<std::int8_t>(codes::SlotOf(code));
    o.direction = static_cast<std::int8_t>(DirectionOfCode(settings, code));
    // A step asked for while the engine is busy is dropped, not kept for later.
    if (!host::EngineIdle()) {
        o.why = Reason::kEngineBusy;
        return o;
    }
    const std::int32_t a = AxisOfCode(settings, code);
    if (!host::IsMachineAxis(a)) {
        o.why = Reason::kNoAxis;
        return o;
    }
    o.axis = static_cast<std::int8_t>(a);
    const double position = host::AxisPosition(a);
    const double increment = host::StepIncrement();
    const double target = o.direction == 1 ? position - increment : position + increment;
    if (!std::isfinite(position) || !std::isfinite(increment) || !std::isfinite(target)) {
        o.why = Reason::kNoNumber;
        return o;
    }
    // Letter, target with four decimals, " G1". Room for the longest finite double in fixed
    // notation (309 digits, sign, point and decimals).
    std::array<char, 400> line{};
    line[0] = host::kAxisLetters[static_cast<std::size_t>(a)];
    char* const end = line.data() + line.size() - 4;  // keep room for " G1" and the NUL
    const auto result = std::to_chars(line.data() + 1, end, target, std::chars_format::fixed, 4);
    if (result.ec != std::errc()) {
        o.why = Reason::kNoNumber;
        return o;
    }
    char* p = result.ptr;
    for (const char c : {' ', 'G', '1', '\0'}) {
        *p++ = c;
    }
    host::SendLine(line.data());
    o.did = Did::kStep;
    return o;
}

}  // namespace pendant
