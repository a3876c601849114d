// The pendant controller: the settings (button map, the stick's axis assignment, the hardware
// connection) and the operations that read the pendant and act for it on the machine through the
// host.
#pragma once

#include <array>
#include <cstdint>
#include <sstream>

#include "host/interface.h"
#include "pendant/code_space.h"
#include "pendant/decoder_state.h"
#include "pendant/settings.h"

namespace pendant {

// What AxisOfCode and DirectionOfCode give for a code that selects no axis.
inline constexpr std::int32_t kNoAxis = 100;
// Button-map values of the plug-in's own functions.
inline constexpr std::int32_t kRefXY = 10000;
inline constexpr std::int32_t kLoadMaterial = 10001;
inline constexpr std::int32_t kTipVoltsUp = 10002;
inline constexpr std::int32_t kTipVoltsDown = 10003;
inline constexpr std::int32_t kTorchUp = 10004;
inline constexpr std::int32_t kTorchDown = 10005;
// Host button codes the pendant sends itself.
inline constexpr std::int32_t kHostRun = 1000;
inline constexpr std::int32_t kHostReset = 1021;

// The controller holds its settings as its Settings part: the decoder, the jog loop and the
// macro actions read them by name (buttonMap, axis, ...), and the shell loads, edits and stores
// them as one value.
class PendantController : public Settings {
  public:
    // Starts with the factory settings.
    PendantController();
    virtual ~PendantController();
    PendantController(const PendantController&) = delete;
    PendantController& operator=(const PendantController&) = delete;

    // The load position (X, Y, Z) that Load Material read last.
    std::array<double, 3> loadPosition;
    // Where the macro actions build their G-code lines.
    std::stringstream lineBuffer;

    // For a stick code 32 to 55, the axis its slot drives; kNoAxis for any other code and for a
    // slot whose axis setting lies outside 0 to 5.
    std::int32_t AxisOfCode(std::uint16_t code) const;
    // For a stick code 32 to 55, the jog direction (0 positive, 1 negative): the even code of a
    // slot's pair moves forward unless the slot is reversed. kNoAxis for any other code.
    std::int32_t DirectionOfCode(std::uint16_t code) const;

    // The host's Update: reads the pendant code and acts on each new code once. Inline (below):
    // it runs at every Update, and an idle or held pendant costs only the read.
    void PollPendant();
    // Routes the host's six pendant input entries to the ports and pins of the connection.
    void SetupInputLines();
    // One 20 ms sample of the lines by the jog timer: the jog loop's while it owns the pendant;
    // otherwise a watch for the stick being pushed.
    void JogTick();

    // The plug-in's own button functions.
    void RefXY();
    void LoadMaterial();
    void AdjustTipVolts(bool up);
    void TorchUp();
    void TorchDown();
    // One step of the host's step increment on the axis of a step code 48 to 55.
    void StepMove(std::uint16_t code);

  private:
    // Reads the six lines as one code and notes whether the stick is off centre: a selection
    // pushes it, 0 centres it. Every read of the lines goes through here.
    static std::uint16_t ReadLines();
    // A held button acts once: the same code as last time is not taken up again until the lines
    // change or the count has reached its threshold.
    static bool Repeats(std::uint16_t code);
    // Takes up a code that is not a repeat, by the code space: a keypad button, a flag, a step,
    // Run or Reset acts, a selection hands the pendant to the jog loop. While the stick is off
    // centre only a selection or the reset code is taken up.
    void TakeUp(std::uint16_t code);
    void ActOnCode(std::uint16_t code);
    // One sample of the stick by the jog loop, which owns the pendant.
    void JogSample(std::uint16_t code);
    void RunButtonValue(std::int32_t value);
    void PressKey(std::uintptr_t key);
};

inline std::uint16_t PendantController::ReadLines() {
    const std::uint16_t code = host::ReadPendantCode();
    DecoderState& d = decoderState;
    if (code == codes::kNone) {
        d.stickPushed = false;
    } else if (codes::IsSelection(code)) {
        d.stickPushed = true;
    }
    return code;
}

inline bool PendantController::Repeats(std::uint16_t code) {
    const DecoderState& d = decoderState;
    return code == d.lastCode && d.repeatCount < kRepeatThreshold;
}

inline void PendantController::PollPendant() {
    DecoderState& d = decoderState;
    if (d.repeatCount > kRepeatCountLimit) {
        d.repeatCount = kRepeatCountRestart;
    }
    // Route the lines first; the code on them means nothing until the host samples them.
    if (!d.inputSetupDone) {
        SetupInputLines();
        ++d.repeatCount;
        d.inputSetupDone = true;
        return;
    }
    // The jog loop owns the pendant until the stick is released or reset; the lines are read
    // only to follow the stick.
    if (d.stickMode) {
        ReadLines();
        ++d.repeatCount;
        return;
    }
    const std::uint16_t code = ReadLines();
    d.currentCode = code;
    if (Repeats(code)) {
        return;
    }
    TakeUp(code);
}

}  // namespace pendant
