// The pendant code decoder: routes the input lines and acts on each new code once. The read of
// the six lines at each Update (PollPendant) and the repeat test are inline in controller.h.
#include <array>
#include <cstdint>

#include "host/interface.h"
#include "pendant/code_space.h"
#include "pendant/controller.h"
#include "pendant/decoder_state.h"

namespace pendant {
namespace {

// What a pendant code asks for outside stick mode.
enum class CodeAction : std::uint8_t {
    kNothing,
    kButton,     // a keypad button: run its button-map entry
    kClearFlag,  // the Spindle button on either page: pendant flag byte 0
    kSetFlag,    // pendant flag byte 1
    kStick,      // the stick pushed: the jog loop takes over
    kSlowStick,  // the stick pushed at slow speed
    kStep,       // one step of a stick axis
    kRun,        // the host's Run button
    kReset,      // the host's Reset button
};

struct CodeRange {
    std::uint16_t first;
    std::uint16_t last;
    CodeAction action;
};

// What each code of the pendant's code space asks for outside stick mode.
constexpr CodeRange kCodeSpace[] = {
    {codes::kNone, codes::kNone, CodeAction::kNothing},
    {codes::kFirstKey, codes::kSpindleLower - 1, CodeAction::kButton},  // lower page
    {codes::kSpindleLower, codes::kSpindleLower, CodeAction::kClearFlag},
    {codes::kSpindleLower + 1, codes::kPageSize - 1, CodeAction::kButton},  // lower page
    {codes::kPageSize, codes::kSpindleUpper - 1, CodeAction::kButton},      // upper page
    {codes::kSpindleUpper, codes::kSpindleUpper, CodeAction::kClearFlag},
    {codes::kSpindleUpper + 1, codes::kLastKey, CodeAction::kButton},  // upper page
    {codes::kJog.first, codes::kJog.last, CodeAction::kStick},
    {codes::kSlowJog.first, codes::kSlowJog.last, CodeAction::kSlowStick},
    {codes::kStep.first, codes::kStep.last, CodeAction::kStep},
    {codes::kStep.last + 1, codes::kFlagOn - 1, CodeAction::kNothing},  // unused
    {codes::kFlagOn, codes::kFlagOn, CodeAction::kSetFlag},
    {codes::kRun, codes::kRun, CodeAction::kRun},
    {codes::kReset, codes::kReset, CodeAction::kReset},
};

CodeAction ActionOf(std::uint16_t code) {
    for (const CodeRange& range : kCodeSpace) {
        if (code >= range.first && code <= range.last) {
            return range.action;
        }
    }
    return CodeAction::kNothing;
}

// What the pendant may ask for while its stick is off centre: another selection, or its reset.
// Every other code there is the stick's (a deflection) or a code that came without the stick
// being centred first, and is not taken up.
bool TakenOffCentre(CodeAction action) {
    return action == CodeAction::kStick || action == CodeAction::kSlowStick ||
           action == CodeAction::kReset;
}

// The plug-in's own button functions, by button-map value.
struct OwnFunction {
    std::int32_t value;
    void (*run)(PendantController&);
};

constexpr OwnFunction kOwnFunctions[] = {
    {kRefXY, [](PendantController& c) { c.RefXY(); }},
    {kLoadMaterial, [](PendantController& c) { c.LoadMaterial(); }},
    {kTipVoltsUp, [](PendantController& c) { c.AdjustTipVolts(true); }},
    {kTipVoltsDown, [](PendantController& c) { c.AdjustTipVolts(false); }},
    {kTorchUp, [](PendantController& c) { c.TorchUp(); }},
    {kTorchDown, [](PendantController& c) { c.TorchDown(); }},
};

// The port and pin that carry one bit of the pendant code.
struct InputLine {
    std::uint8_t port;
    std::uint8_t pin;
};

// Entry k carries bit k, for connection 0 (A series board) and connection 1 (B series board,
// tandem rack, link board).
constexpr std::array<std::array<InputLine, 6>, 2> kConnectionLines = {{
    {{{1, 11}, {2, 10}, {2, 8}, {1, 12}, {1, 13}, {1, 15}}},
    {{{2, 13}, {2, 10}, {2, 9}, {2, 15}, {2, 11}, {2, 12}}},
}};

constexpr int kEntry104Count = 7;

}  // namespace

void PendantController::SetupInputLines() {
    if (hardwareConnection == 0 || hardwareConnection == 1) {
        const auto& lines = kConnectionLines[static_cast<std::size_t>(hardwareConnection)];
        for (std::size_t k = 0; k < lines.size(); ++k) {
            host::SetupInputEntry(static_cast<int>(k), lines[k].port, lines[k].pin);
        }
    }
    for (int j = 0; j < kEntry104Count; ++j) {
        host::ClearEntry104(j);
    }
}

void PendantController::TakeUp(std::uint16_t code) {
    DecoderState& d = decoderState;
    if (d.stickPushed && !TakenOffCentre(ActionOf(code))) {
        return;
    }
    d.lastCode = code;
    if (code == codes::kNone) {
        ++d.repeatCount;
        return;
    }
    d.repeatCount = 0;
    ActOnCode(code);
    ++d.repeatCount;
}

void PendantController::ActOnCode(std::uint16_t code) {
    DecoderState& d = decoderState;
    switch (ActionOf(code)) {
        case CodeAction::kNothing:
            break;
        case CodeAction::kButton:
            RunButtonValue(buttonMap[code]);
            break;
        case CodeAction::kClearFlag:
            host::SetPendantFlag(0);
            break;
        case CodeAction::kSetFlag:
            host::SetPendantFlag(1);
            break;
        case CodeAction::kStick:
            d.currentCode = 0;
            d.stickMode = true;
            break;
        case CodeAction::kSlowStick:
            d.slowStick = true;
            d.stickMode = true;
            d.currentCode = 0;
            break;
        case CodeAction::kStep:
            StepMove(code);
            break;
        case CodeAction::kRun:
            host::DoButton(kHostRun);
            break;
        case CodeAction::kReset:
            host::DoButton(kHostReset);
            break;
    }
}

void PendantController::RunButtonValue(std::int32_t value) {
    if (value == 0) {
        return;
    }
    for (const OwnFunction& own : kOwnFunctions) {
        if (own.value == value) {
            own.run(*this);
            return;
        }
    }
    // Any other value is a host button code, even one the host may not know.
    host::DoButton(value);
}

}  // namespace pendant
