// The pendant code decoder: routes the input lines and acts on each new code once. The read of
// the six lines at each Update (PollPendant) and the repeat test are inline in controller.h.
#include <array>
#include <cstdint>

#include "host/interface.h"
#include "pendant/code_space.h"
#include "pendant/connections.h"
#include "pendant/controller.h"
#include "pendant/decoder_state.h"
#include "pendant/outcome.h"
#include "pendant/own_functions.h"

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

// The same for each code 0 to 63 in turn, made from the ranges when the plug-in is built: taking
// up a code looks its action up once, not range by range.
constexpr auto kActionOfCode = [] {
    std::array<CodeAction, codes::kHighest + 1> actions{};
    for (std::size_t code = 0; code < actions.size(); ++code) {
        actions[code] = CodeAction::kNothing;
        for (const CodeRange& range : kCodeSpace) {
            if (code >= range.first && code <= range.last) {
                actions[code] = range.action;
                break;
            }
        }
    }
    return actions;
}();

CodeAction ActionOf(std::uint16_t code) {
    return code < kActionOfCode.size() ? kActionOfCode[code] : CodeAction::kNothing;
}

// What the pendant may ask for while its stick is off centre: another selection, or its reset.
// Every other code there is the stick's (a deflection) or a code that came without the stick
// being centred first, and is not taken up.
bool TakenOffCentre(CodeAction action) {
    return action == CodeAction::kStick || action == CodeAction::kSlowStick ||
           action == CodeAction::kReset;
}

// Whether the stick's position rules the code out: off centre, only a selection or the reset.
bool RuledOutOffCentre(const DecoderState& d, std::uint16_t code) {
    return d.stickPushed && !TakenOffCentre(ActionOf(code));
}

// Notes a code that is not a repeat as taken up and says whether it is to act (kActed): a code
// the stick's position rules out is not taken up at all, and 0 only ends a press.
Reason Admits(DecoderState& d, std::uint16_t code) {
    if (RuledOutOffCentre(d, code)) {
        return Reason::kOffCentre;
    }
    d.lastCode = code;
    if (code == codes::kNone) {
        ++d.repeatCount;
        return Reason::kNothingPressed;
    }
    d.repeatCount = 0;
    return Reason::kActed;
}

// A selection hands the pendant to the jog loop, at slow speed for a slow selection.
void EnterStickMode(DecoderState& d, CodeAction selection) {
    if (selection == CodeAction::kSlowStick) {
        d.slowStick = true;
    }
    d.stickMode = true;
    d.axisChosen = false;
    d.currentCode = 0;
}

// The function of each own button-map value.
struct OwnHandler {
    std::int32_t value;
    void (*run)(PendantController&);
};

constexpr OwnHandler kOwnHandlers[] = {
#define ZDL_OWN_HANDLER(constant, value, name, function) {constant, &function},
    ZDL_OWN_FUNCTIONS(ZDL_OWN_HANDLER)
#undef ZDL_OWN_HANDLER
};

// The smallest and the largest own value: a host button code outside them is none of them, without
// a look at each.
constexpr std::int32_t kOwnFirst = [] {
    std::int32_t first = kOwnHandlers[0].value;
    for (const OwnHandler& own : kOwnHandlers) {
        first = own.value < first ? own.value : first;
    }
    return first;
}();
constexpr std::int32_t kOwnLast = [] {
    std::int32_t last = kOwnHandlers[0].value;
    for (const OwnHandler& own : kOwnHandlers) {
        last = own.value > last ? own.value : last;
    }
    return last;
}();

// The own function of a button-map value; nullptr for a host button code.
const OwnHandler* OwnHandlerOf(std::int32_t value) {
    if (value < kOwnFirst || value > kOwnLast) {
        return nullptr;
    }
    for (const OwnHandler& own : kOwnHandlers) {
        if (own.value == value) {
            return &own;
        }
    }
    return nullptr;
}

// Runs a button-map value: its own function, or the host button of its code; says which.
void RunButtonValue(PendantController& c, std::int32_t value, Outcome& o);

// A code taken up acts once.
void ActOnCode(PendantController& c, DecoderState& d, std::uint16_t code, Outcome& o);

// What the code itself gives an outcome before anything is done: a key's page and its button-map
// value, the flag a flag code writes.
void PutCodeFields(const Settings& settings, std::uint16_t code, CodeAction action, Outcome& o) {
    if (action == CodeAction::kButton || action == CodeAction::kClearFlag ||
        action == CodeAction::kSetFlag) {
        o.page = static_cast<std::int8_t>(code / codes::kPageSize);
    }
    if (action == CodeAction::kButton) {
        o.value = settings.buttonMap[code];
    } else if (action == CodeAction::kClearFlag || action == CodeAction::kSetFlag) {
        o.value = action == CodeAction::kSetFlag ? 1 : 0;
    }
}

}  // namespace

void SetupInputLines(const Settings& settings) {
    if (const Connection* connection = ChosenConnection(settings)) {
        const auto& lines = connection->lines;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            host::SetupInputEntry(static_cast<int>(k), lines[k].port, lines[k].pin);
        }
    }
    // Whatever the connection, the first byte of each 104-byte entry is cleared.
    for (std::size_t j = 0; j < host::records::engine::kEntry104Count; ++j) {
        host::ClearEntry104(static_cast<int>(j));
    }
}

void decoder::TakeUp(PendantController& c, DecoderState& d, std::uint16_t code, Outcome& o,
                     ClockOnce& clock) {
    // A code that would act, first read after the jog timer's watch of the lines lapsed (the
    // host's thread dispatched nothing, no tick, for longer than the idle limit), may be a
    // deflection: it is not acted on, and the pendant is ignored until the lines show 0. Only this
    // path reads the clock; the idle and held paths never get here.
    if (code != codes::kNone && !RuledOutOffCentre(d, code) && d.LinesWentUnwatched(clock())) {
        d.linesUnseen = true;
        Put(o, ReadBy::kUpdate, code, Reason::kHeldAfterPause);
        return;
    }
    const Reason admitted = Admits(d, code);
    if (admitted != Reason::kActed) {
        Put(o, ReadBy::kUpdate, code, admitted);
        return;
    }
    ActOnCode(c, d, code, o);
    ++d.repeatCount;
}

void decoder::TakeUpSelection(DecoderState& d, std::uint16_t code) {
    if (Admits(d, code) == Reason::kActed) {
        EnterStickMode(d, ActionOf(code));
        ++d.repeatCount;
    }
}

Outcome decoder::MeaningOf(const Settings& settings, const DecoderState& d, std::uint16_t code) {
    const CodeAction action = ActionOf(code);
    Outcome o = Read(ReadBy::kNone, code, Reason::kActed);
    if (code == codes::kNone) {
        o.why = Reason::kNothingPressed;
        return o;
    }
    if (RuledOutOffCentre(d, code)) {
        o.why = Reason::kOffCentre;
        if (code <= codes::kFullDeflection) {
            o.did = Did::kVelocity;
            o.value = code;
            o.slow = d.slowStick;
        }
        return o;
    }
    PutCodeFields(settings, code, action, o);
    switch (action) {
        case CodeAction::kNothing:
            o.why = Reason::kNoMeaning;
            break;
        case CodeAction::kButton:
            if (o.value == 0) {
                o.why = Reason::kMapNone;
                break;
            }
            o.did = OwnHandlerOf(o.value) != nullptr ? Did::kOwnFunction : Did::kHostButton;
            break;
        case CodeAction::kClearFlag:
        case CodeAction::kSetFlag:
            o.did = Did::kFlag;
            break;
        case CodeAction::kStick:
        case CodeAction::kSlowStick:
        case CodeAction::kStep:
            o.did = action == CodeAction::kStep ? Did::kStep : Did::kStickMode;
            o.slow = action == CodeAction::kSlowStick;
            o.slot = static_cast<std::int8_t>(codes::SlotOf(code));
            o.direction = static_cast<std::int8_t>(DirectionOfCode(settings, code));
            if (const std::int32_t axis = AxisOfCode(settings, code); axis != kNoAxis) {
                o.axis = static_cast<std::int8_t>(axis);
            } else {
                o.why = Reason::kNoAxis;
            }
            break;
        case CodeAction::kRun:
            o.did = Did::kRun;
            break;
        case CodeAction::kReset:
            o.did = Did::kReset;
            break;
    }
    return o;
}

namespace {

void ActOnCode(PendantController& c, DecoderState& d, std::uint16_t code, Outcome& o) {
    const CodeAction action = ActionOf(code);
    Put(o, ReadBy::kUpdate, code, Reason::kActed);
    PutCodeFields(c.settings, code, action, o);
    switch (action) {
        case CodeAction::kNothing:
            o.why = Reason::kNoMeaning;
            break;
        case CodeAction::kButton:
            RunButtonValue(c, o.value, o);
            break;
        case CodeAction::kClearFlag:
        case CodeAction::kSetFlag:
            host::SetPendantFlag(static_cast<std::uint8_t>(o.value));
            o.did = Did::kFlag;
            break;
        case CodeAction::kStick:
        case CodeAction::kSlowStick:
            EnterStickMode(d, action);
            o.did = Did::kStickMode;
            o.slow = d.slowStick;
            o.slot = static_cast<std::int8_t>(codes::SlotOf(code));
            o.direction = static_cast<std::int8_t>(DirectionOfCode(c.settings, code));
            break;
        case CodeAction::kStep:
            o = StepMove(c.settings, code);
            break;
        case CodeAction::kRun:
            host::DoButton(kHostRun);
            o.did = Did::kRun;
            break;
        case CodeAction::kReset:
            // A stop the stick still owes goes with the reset: every axis the stick jogged is
            // asked to stop, as at the reset in stick mode.
            if (d.stopOwed) {
                host::StopAllJogs();
                d.stopOwed = false;
                o.stopped = kAllAxes;
            }
            host::DoButton(kHostReset);
            o.did = Did::kReset;
            break;
    }
}

void RunButtonValue(PendantController& c, std::int32_t value, Outcome& o) {
    if (value == 0) {
        o.why = Reason::kMapNone;
        return;
    }
    if (const OwnHandler* own = OwnHandlerOf(value)) {
        own->run(c);
        o.did = Did::kOwnFunction;
        return;
    }
    // Any other value is a host button code, even one the host may not know.
    host::DoButton(value);
    o.did = Did::kHostButton;
}

}  // namespace

}  // namespace pendant
