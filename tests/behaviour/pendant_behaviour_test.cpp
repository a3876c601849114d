// The pendant's behaviour tables (tests/support/code_space_cases.h, jog_cases.h, macro_cases.h)
// through the plug-in's exports only, in the host of this build: natively on the virtual clock,
// under wine on the DLL with its real thread timer and the host's message loop
// (tests/behaviour/host.h). After every step the engine record shows only what the plug-in may
// write.
//
// A sample of the jog timer is one tick natively; under wine the host's loop waits (with a bound)
// until the plug-in's timer has ticked once more, so each step sees exactly one sample in both.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/behaviour/host.h"
#include "tests/support/code_space_cases.h"
#include "tests/support/jog_cases.h"
#include "tests/support/macro_cases.h"

namespace behaviour {

namespace {

namespace e = rec::engine;
namespace p = rec::planner;

void RunStep(Host& h, const JogStep& step, const std::string& where) {
    const auto axis = static_cast<std::size_t>(step.axis);
    switch (step.act) {
        case Act::kUpdate:
            h.UpdateWith(static_cast<unsigned>(step.value));
            break;
        case Act::kSample:
            ASSERT_TRUE(h.Sample(static_cast<unsigned>(step.value)))
                << where << ": the jog timer did not tick";
            break;
        case Act::kEngineStops:
            h.EngineStopsRequestedAxes();
            break;
        case Act::kBusy:
            h.SetBusy(step.value);
            break;
        case Act::kHostJogging:
            h.EngineStore(e::JogActive(axis), static_cast<std::uint8_t>(step.value));
            break;
        case Act::kHostStop:
            h.EngineStore(e::JogStopRequest(axis), static_cast<std::uint8_t>(step.value));
            break;
        case Act::kHostFullScale:
            h.PlannerStore(p::VelocityTable(axis), step.value);
            break;
        case Act::kHostSecond:
            h.PlannerStore(p::SecondTable(axis), step.value);
            break;
    }
    EXPECT_EQ(h.TakeWriteSetViolation(), "") << where;
    EXPECT_EQ(Host::TakeCalls(), step.calls) << where;
    if (step.told) {
        ExpectTold(h, step.act == Act::kUpdate ? pendant::ReadBy::kUpdate : pendant::ReadBy::kTick,
                   static_cast<unsigned>(step.value), *step.told, where);
    }
    if (step.jogs != nullptr) {
        EXPECT_EQ(JogFields(h), step.jogs) << where;
    }
}

// --- The code space and the repeat rule ----------------------------------------------------------

// What the plug-in says it did with a code of the table, beside what the host saw: a keypad code
// with no call has a map entry of None, one whose first call is DoButton ran a host button, any
// other an own function; the flag codes wrote the flag, a step that sent its line stepped.
void ExpectOutcomeOfTheTable(const Host& h, unsigned code, const CodeCase& expected) {
    const pendant::DecoderState* reading = h.PluginReading();
    ASSERT_NE(reading, nullptr) << "no reading of the plug-in's outcome, " << h.Name();
    using pendant::Did;
    using pendant::Reason;
    const pendant::Outcome& o = reading->outcomes.update;
    EXPECT_EQ(o.by, pendant::ReadBy::kUpdate);
    EXPECT_EQ(o.code, code);
    Did did = Did::kNothing;
    Reason why = Reason::kActed;
    if (code == 0) {
        why = Reason::kNothingPressed;
    } else if (code == 12 || code == 28 || code == 61) {
        did = Did::kFlag;
    } else if (code <= 31) {
        did = expected.calls.empty()                      ? Did::kNothing
              : expected.calls[0].starts_with("DoButton") ? Did::kHostButton
                                                          : Did::kOwnFunction;
        why = expected.calls.empty() ? Reason::kMapNone : Reason::kActed;
        EXPECT_EQ(o.page, code >= 16 ? 1 : 0);
    } else if (code <= 47) {
        did = Did::kStickMode;
        EXPECT_EQ(o.slow, code >= 40);
        EXPECT_EQ(o.direction, expected.selection.direction);
    } else if (code <= 55) {
        did = expected.calls.empty() ? Did::kNothing : Did::kStep;
        why = expected.calls.empty() ? o.why : Reason::kActed;
    } else if (code <= 60) {
        why = Reason::kNoMeaning;
    } else {
        did = code == 62 ? Did::kRun : Did::kReset;
    }
    EXPECT_EQ(o.did, did);
    EXPECT_EQ(o.why, why);
}

// Each code once, from rest, with the factory map; a stick code is followed into the jog loop: its
// first sample starts the slot's axis, a deflection sets the velocity, two centred samples
// release it.
TEST(PendantBehaviour, EachCodeOfThePendantActsAsItsTableSays) {
    const auto h = Started();
    ASSERT_NE(h, nullptr);
    constexpr std::uint8_t kHostFlag = 0x5A;
    for (unsigned code = 0; code < 64; ++code) {
        SCOPED_TRACE(testing::Message() << "code " << code << ", " << h->Name());
        Host::Dros()[1010] = kTipVolts;
        h->EngineStore(e::kPendantFlag, kHostFlag);
        h->UpdateWith(code);

        const auto it = CodeSpace().find(code);
        const CodeCase none;
        const CodeCase& expected = it == CodeSpace().end() ? none : it->second;
        EXPECT_EQ(Host::TakeCalls(), expected.calls);
        ExpectOutcomeOfTheTable(*h, code, expected);
        EXPECT_EQ(h->Engine(e::kPendantFlag), expected.flag < 0 ? kHostFlag : expected.flag);
        if (expected.stick) {
            const StickSelection& s = expected.selection;
            const auto axis = static_cast<std::size_t>(s.axis);
            ASSERT_TRUE(h->Sample(code));
            ExpectTold(*h, pendant::ReadBy::kTick, code,
                       jog::Start(static_cast<jog::Axis>(s.axis), s.direction), "the first sample");
            for (std::size_t i = 0; i < e::kAxisCount; ++i) {
                EXPECT_EQ(h->Engine(e::JogActive(i)), i == axis ? 1 : 0) << "axis " << i;
            }
            EXPECT_EQ(h->Engine(e::JogDirection(axis)), s.direction);
            EXPECT_EQ(h->Engine(e::JogStopRequest(axis)), 0);
            EXPECT_EQ(h->Engine(e::JogValueA(axis)), HostTables().velocity[axis]);
            EXPECT_EQ(h->Engine(e::JogValueB(axis)), HostTables().second[axis]);
            ASSERT_TRUE(h->Sample(16));
            EXPECT_EQ(h->Engine(e::JogVelocity(axis)), s.velocityAt16);
            ASSERT_TRUE(h->Sample(0));
            ASSERT_TRUE(h->Sample(0));
            ExpectTold(*h, pendant::ReadBy::kTick, 0, jog::Released(), "centred twice");
            for (std::size_t i = 0; i < e::kAxisCount; ++i) {
                EXPECT_EQ(h->Engine(e::JogStopRequest(i)), 1) << "released: axis " << i;
            }
            h->EngineStopsRequestedAxes();
        }
        h->UpdateWith(0);
        EXPECT_EQ(Host::TakeCalls(), Calls{});
        EXPECT_EQ(h->TakeWriteSetViolation(), "");
        h->SetScriptText(h->Strings().Make(""));
    }
}

TEST(PendantBehaviour, HeldButtonActsOnceAndReleaseRearmsIt) {
    for (const RepeatCase& k : RepeatCases()) {
        const auto h = Started();
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(k.whys.size(), k.codes.size()) << k.name;
        for (std::size_t i = 0; i < k.codes.size(); ++i) {
            h->UpdateWith(k.codes[i]);
            const pendant::DecoderState* reading = h->PluginReading();
            ASSERT_NE(reading, nullptr) << "no reading of the plug-in's outcome, " << h->Name();
            EXPECT_EQ(reading->outcomes.update.why, k.whys[i])
                << k.name << ", Update " << i + 1 << ", " << h->Name();
        }
        EXPECT_EQ(Host::TakeCalls(), k.calls) << k.name << ", " << h->Name();
    }
}

// A stick selection pushed again right after its release acts only once the decoder's count has
// reached four; Updates while the jog loop owns the pendant are what count.
TEST(PendantBehaviour, SameSelectionIsTakenUpAgainOnceTheCountReachesFour) {
    for (const RecountCase& k : kRecountCases) {
        SCOPED_TRACE(testing::Message() << k.updatesInStickMode << " Updates in stick mode");
        const auto h = Started();
        ASSERT_NE(h, nullptr);
        h->UpdateWith(32);
        for (int i = 0; i < k.updatesInStickMode; ++i) {
            h->Update();
        }
        ASSERT_TRUE(h->Sample(0));  // centred at the first sample: released at once
        ASSERT_EQ(JogFields(*h), jog::kAllStop);
        h->EngineStopsRequestedAxes();
        // Not yet: the Update and the tick both hold the push back by the repeat rule.
        using enum pendant::Reason;
        h->UpdateWith(32);
        ExpectTold(*h, pendant::ReadBy::kUpdate, 32,
                   k.selectedAgain ? jog::Stick(1, jog::kFwd) : jog::Nothing(kHeld), h->Name());
        ASSERT_TRUE(h->Sample(32));
        ExpectTold(*h, pendant::ReadBy::kTick, 32,
                   k.selectedAgain ? jog::Start(jog::X, jog::kFwd) : jog::Nothing(kHeld),
                   h->Name());
        EXPECT_EQ(JogFields(*h), k.selectedAgain ? "X: jog a=1000 b=11" : "") << h->Name();
        EXPECT_EQ(h->TakeWriteSetViolation(), "");
    }
}

// Map values: 0 nothing, 10000 to 10005 the plug-in's own functions, anything else goes to the
// host unchanged.
TEST(PendantBehaviour, MapValuesRunOwnFunctionsOrGoToTheHost) {
    for (const auto& [value, calls] : MapValueCases()) {
        const auto h = Started("<BUTTON5>" + std::to_string(value) + "</BUTTON5>");
        ASSERT_NE(h, nullptr);
        h->UpdateWith(5);
        // The plug-in names the value it ran: None, its own function or the host's button.
        Told told = value == 0 ? jog::Nothing(pendant::Reason::kMapNone)
                    : value >= pendant::kFirstOwnFunction && value < pendant::kPastOwnFunctions
                        ? jog::Own()
                        : jog::Button();
        told.value = value;
        ExpectTold(*h, pendant::ReadBy::kUpdate, 5, told, "value " + std::to_string(value));
        h->UpdateWith(0);
        EXPECT_EQ(Host::TakeCalls(), calls) << "value " << value << ", " << h->Name();
        const std::vector<KeyPost> keys = h->TakeKeys();
        const std::uintptr_t key = value == 10004 ? 'U' : value == 10005 ? 'D' : 0;
        EXPECT_EQ(keys.size(), key != 0 ? 2u : 0u) << "value " << value;
        for (const KeyPost& k : keys) {
            EXPECT_EQ(k.key, key);
        }
    }
}

// The Spindle button on either page only clears the pendant flag, whatever its map entry says.
TEST(PendantBehaviour, SpindleCodesIgnoreTheirMapEntries) {
    const auto h = Started("<BUTTON12>1022</BUTTON12><BUTTON28>10004</BUTTON28>");
    ASSERT_NE(h, nullptr);
    h->EngineStore(e::kPendantFlag, 1);
    for (const unsigned code : {12u, 0u, 28u}) {
        h->UpdateWith(code);
        ExpectTold(*h, pendant::ReadBy::kUpdate, code,
                   code == 0 ? jog::Nothing(pendant::Reason::kNothingPressed) : jog::Flag(0),
                   "code " + std::to_string(code));
    }
    EXPECT_EQ(Host::TakeCalls(), Calls{});
    EXPECT_EQ(h->Engine(e::kPendantFlag), 0);
    EXPECT_TRUE(h->TakeKeys().empty());
}

// --- The input lines ---------------------------------------------------------------------------

// The host's own values in the entries that the pendant's input setup takes over.
void HostUsesTheEntries(Host& h) {
    for (std::size_t j = 0; j < e::kEntry104Count; ++j) {
        h.EngineStore(e::Entry104First(j), 0xA5);
    }
    for (std::size_t entry = 0; entry < e::kInputEntryCount; ++entry) {
        for (std::size_t b = 0; b < 4; ++b) {
            h.EngineStore(e::InputByte(entry, b), 0xEE);
        }
    }
}

TEST(PendantBehaviour, FirstUpdateRoutesTheLinesOfTheConnectionAndDecodesNothing) {
    for (const LineCase& k : kLineCases) {
        SCOPED_TRACE(testing::Message() << "connection " << k.connection);
        const auto h = MakeHost();
        ASSERT_NE(h, nullptr);
        HostUsesTheEntries(*h);
        h->Start(ProfileWith("<HARDWARE_CONNECTION>" + std::to_string(k.connection) +
                             "</HARDWARE_CONNECTION>"));
        h->UpdateWith(5);
        ExpectTold(*h, pendant::ReadBy::kUpdate, 0, Told{pendant::Did::kRoutedLines}, h->Name());
        for (std::size_t entry = 0; entry < e::kInputEntryCount; ++entry) {
            EXPECT_EQ(h->Engine(e::InputInUse(entry)), 1) << "entry " << entry;
            EXPECT_EQ(h->Engine(e::InputPort(entry)), k.portPin[entry][0]) << "entry " << entry;
            EXPECT_EQ(h->Engine(e::InputPin(entry)), k.portPin[entry][1]) << "entry " << entry;
            EXPECT_EQ(h->Engine(e::InputSecondFlag(entry)), 1) << "entry " << entry;
        }
        for (std::size_t j = 0; j < e::kEntry104Count; ++j) {
            EXPECT_EQ(h->Engine(e::Entry104First(j)), 0) << "104-byte entry " << j;
        }
        EXPECT_EQ(Host::TakeCalls(), Calls{});
        EXPECT_EQ(h->TakeWriteSetViolation(), "");
        h->UpdateWith(5);
        EXPECT_EQ(Host::TakeCalls(), Calls{"DoButton 1022"}) << h->Name();
        ExpectTold(*h, pendant::ReadBy::kUpdate, 5, jog::Button(1022), h->Name());
    }
}

TEST(PendantBehaviour, UnknownConnectionOnlyClearsThe104ByteEntries) {
    const auto h = MakeHost();
    ASSERT_NE(h, nullptr);
    HostUsesTheEntries(*h);
    h->Start(ProfileWith("<HARDWARE_CONNECTION>5</HARDWARE_CONNECTION>"));
    h->UpdateWith(0);
    ExpectTold(*h, pendant::ReadBy::kUpdate, 0, Told{pendant::Did::kRoutedLines}, h->Name());
    for (std::size_t entry = 0; entry < e::kInputEntryCount; ++entry) {
        for (std::size_t b = 0; b < 4; ++b) {
            EXPECT_EQ(h->Engine(e::InputByte(entry, b)), 0xEE) << entry << "." << b;
        }
    }
    for (std::size_t j = 0; j < e::kEntry104Count; ++j) {
        EXPECT_EQ(h->Engine(e::Entry104First(j)), 0) << "104-byte entry " << j;
    }
}

// --- The stick's jog loop ------------------------------------------------------------------------

TEST(PendantBehaviour, VelocityIsDeflectionTimesFullScaleOver31OrOver124) {
    for (const VelocityCase& k : kVelocityCases) {
        SCOPED_TRACE(testing::Message()
                     << (k.slow ? "slow " : "normal ") << k.deflection << " x " << k.fullScale);
        const auto h = Started();
        ASSERT_NE(h, nullptr);
        h->PlannerStore(p::VelocityTable(0), k.fullScale);
        h->EngineStore(e::JogVelocity(0), -12345);
        const unsigned selection = k.slow ? 40 : 32;
        h->UpdateWith(selection);
        ASSERT_TRUE(h->Sample(selection));
        ASSERT_TRUE(h->Sample(k.deflection));
        EXPECT_EQ(h->Engine(e::JogVelocity(0)), k.velocity) << h->Name();
        ExpectTold(*h, pendant::ReadBy::kTick, k.deflection, jog::Velocity(jog::X, k.velocity),
                   h->Name());
        EXPECT_EQ(h->TakeWriteSetViolation(), "");
    }
}

// Each sequence from a fresh start: the pendant's codes at Updates and jog samples, and what the
// host's engine does meanwhile, with what the plug-in told of the step, the jog fields and the
// host's calls checked after each step.
void RunSequences(const std::vector<JogSequence>& sequences) {
    for (const JogSequence& sequence : sequences) {
        const auto h = Started(sequence.settings);
        ASSERT_NE(h, nullptr);
        for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
            RunStep(*h, sequence.steps[i],
                    std::string(sequence.name) + ", step " + std::to_string(i + 1) + " (" +
                        h->Name() + ")");
            if (testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST(PendantBehaviour, JogSequencesLeaveTheJogFieldsTheTableSays) {
    RunSequences(JogSequences());
}

TEST(PendantBehaviour, TheStickAndTheKeypadMeanTheSameWhenTheJogTimerSamplesBetweenUpdates) {
    RunSequences(SamplingSequences());
}

// The jog fields of a quick host's stick push: the selection's axis jogging in its direction at
// the deflection's velocity (deflection x (full scale x 1/31, or x 1/124 at slow speed), each
// product in double precision whatever the x87 unit is set to, cut towards zero).
std::string JogOf(const StickSelection& s, unsigned deflection) {
    const auto axis = static_cast<std::size_t>(s.axis);
    const tools::HostValues tables = HostTables();
    const double factor = s.slow ? 1.0 / 124.0 : 1.0 / 31.0;
    const volatile double scale = tables.velocity[axis] * factor;
    const volatile double exact = deflection * scale;
    const auto velocity = static_cast<std::int32_t>(exact);
    return std::string(1, "XYZABC"[axis]) + ": jog" + (s.direction != 0 ? " dir-" : "") +
           " v=" + std::to_string(velocity) + " a=" + std::to_string(tables.velocity[axis]) +
           " b=" + std::to_string(tables.second[axis]);
}

// The operator pushes the stick just after an Update, and the host's next Update comes only after
// the selection has given way to the deflection. Whatever that code does as a keypad button, the
// stick jogs as at a quick host and nothing else happens; centred, the stick is released and a
// button then acts once.
void ExpectMissedSelectionsJog(const SelectionBlock& selections) {
    const auto h = Started(kDeflectionSettings);
    ASSERT_NE(h, nullptr);
    constexpr std::uint8_t kHostFlag = 0x5A;
    h->EngineStore(e::kPendantFlag, kHostFlag);
    for (const DeflectionClass& k : kDeflectionClasses) {
        for (unsigned selection = selections.first; selection <= selections.last; ++selection) {
            SCOPED_TRACE(testing::Message()
                         << "selection " << selection << ", deflection " << k.code
                         << " (as a button: " << k.asButton << "), " << h->Name());
            h->UpdateWith(0);
            h->Present(selection);
            for (int tick = 0; tick < kMissedUpdateGapTicks; ++tick) {
                if (tick == kMissedSelectionTicks) {
                    h->Present(k.code);
                }
                ASSERT_TRUE(h->Tick()) << "tick " << tick;
            }
            h->UpdateWith(k.code);
            ExpectTold(*h, pendant::ReadBy::kUpdate, k.code,
                       jog::Nothing(pendant::Reason::kStickOwned), "the late Update");
            EXPECT_EQ(Host::TakeCalls(), Calls{});
            EXPECT_TRUE(h->TakeKeys().empty());
            EXPECT_EQ(h->Engine(e::kPendantFlag), kHostFlag);
            EXPECT_EQ(h->ScriptText(), "");
            EXPECT_EQ(JogFields(*h), JogOf(CodeSpace().at(selection).selection, k.code));

            ASSERT_TRUE(h->Sample(0));
            ASSERT_TRUE(h->Sample(0));
            for (std::size_t axis = 0; axis < e::kAxisCount; ++axis) {
                EXPECT_EQ(h->Engine(e::JogStopRequest(axis)), 1) << "released: axis " << axis;
            }
            h->EngineStopsRequestedAxes();
            for (std::size_t axis = 0; axis < e::kAxisCount; ++axis) {
                h->EngineStore(e::JogVelocity(axis), 0);
                h->EngineStore(e::JogDirection(axis), 0);
                h->EngineStore(e::JogValueA(axis), 0);
                h->EngineStore(e::JogValueB(axis), 0);
            }
            h->UpdateWith(0);
            h->UpdateWith(5);
            h->UpdateWith(0);
            EXPECT_EQ(Host::TakeCalls(), Calls{"DoButton 1022"});
            EXPECT_EQ(h->TakeWriteSetViolation(), "");
        }
    }
}

TEST(PendantBehaviour, ADeflectionAfterANormalSelectionNoUpdateSawIsNoKeypadButton) {
    ExpectMissedSelectionsJog(kNormalSelections);
}

TEST(PendantBehaviour, ADeflectionAfterASlowSelectionNoUpdateSawIsNoKeypadButton) {
    ExpectMissedSelectionsJog(kSlowSelections);
}

// What the plug-in tells of the Update that finds the deflection after a stall, and of the tick
// after it: over the idle limit the lines went unread, so the Update holds the code back and the
// stick, never taken up, is only watched; under it the jog loop owns the pendant and the
// deflection drives the selection's axis.
Told UpdateAfterAStall(bool overTheLimit) {
    return jog::Nothing(overTheLimit ? pendant::Reason::kHeldAfterPause
                                     : pendant::Reason::kStickOwned);
}
Told TickAfterAStall(unsigned selection, bool overTheLimit) {
    if (overTheLimit) {
        return jog::Nothing(pendant::Reason::kWatching);
    }
    return {pendant::Did::kVelocity, pendant::Reason::kActed,
            CodeSpace().at(selection).selection.axis};
}

// What the Update and the tick after a stall did with a deflection on the lines: no keypad action,
// the stick's jog only where the timer saw its selection; then, centred, the stick is released
// (or was never taken up), and a press acts once.
void ExpectOnlyTheStickAfterAStall(Host& h, const DeflectionClass& k, unsigned selection,
                                   bool overTheLimit, std::uint8_t hostFlag) {
    EXPECT_EQ(Host::TakeCalls(), Calls{});
    ExpectTold(h, pendant::ReadBy::kUpdate, k.code, UpdateAfterAStall(overTheLimit),
               "the Update after the stall");
    EXPECT_TRUE(h.TakeKeys().empty());
    EXPECT_EQ(h.Engine(e::kPendantFlag), hostFlag);
    EXPECT_EQ(h.ScriptText(), "");
    ASSERT_TRUE(h.Sample(k.code));
    ExpectTold(h, pendant::ReadBy::kTick, k.code, TickAfterAStall(selection, overTheLimit),
               "the tick after the stall");
    EXPECT_EQ(Host::TakeCalls(), Calls{});
    EXPECT_EQ(JogFields(h), overTheLimit ? "" : JogOf(CodeSpace().at(selection).selection, k.code));

    ASSERT_TRUE(h.Sample(0));
    ASSERT_TRUE(h.Sample(0));
    h.EngineStopsRequestedAxes();
    for (std::size_t axis = 0; axis < e::kAxisCount; ++axis) {
        h.EngineStore(e::JogVelocity(axis), 0);
        h.EngineStore(e::JogDirection(axis), 0);
        h.EngineStore(e::JogValueA(axis), 0);
        h.EngineStore(e::JogValueB(axis), 0);
    }
    h.UpdateWith(0);
    h.UpdateWith(5);
    h.UpdateWith(5);
    h.UpdateWith(0);
    EXPECT_EQ(Host::TakeCalls(), Calls{"DoButton 1022"});
    EXPECT_EQ(h.TakeWriteSetViolation(), "");
}

// The host stalls and the operator pushes the stick during the stall; the next Update finds the
// deflection on the lines. Just under the timer's idle limit the timer sees the selection and the
// stick jogs as at a quick host; just over it nothing read the lines, and whatever the deflection
// does as a keypad button, nothing at all happens until the lines show 0. A press from 0 then acts
// once.
void ExpectStalledPushIsNoButton(const SelectionBlock& selections, bool overTheLimit) {
    const auto h = Started(kDeflectionSettings);
    ASSERT_NE(h, nullptr);
    constexpr std::uint8_t kHostFlag = 0x5A;
    h->EngineStore(e::kPendantFlag, kHostFlag);
    const int idleTicks = overTheLimit ? kIdleTicksUntilTheTimerStops : kIdleTicksJustUnderTheLimit;
    for (const DeflectionClass& k : kDeflectionClasses) {
        for (unsigned selection = selections.first; selection <= selections.last; ++selection) {
            SCOPED_TRACE(testing::Message()
                         << "selection " << selection << ", deflection " << k.code
                         << " (as a button: " << k.asButton << "), "
                         << (overTheLimit ? "over" : "under") << " the idle limit, " << h->Name());
            h->UpdateWith(0);
            ASSERT_TRUE(h->Tick()) << "the tick that sees the Update";
            for (int tick = 1; tick <= idleTicks; ++tick) {
                ASSERT_TRUE(h->Tick()) << "idle tick " << tick;
            }
            h->Present(selection);
            if (!overTheLimit) {
                ASSERT_TRUE(h->Tick()) << "the last idle tick before the limit sees the selection";
            }
            h->Present(k.code);
            h->Update();
            ExpectOnlyTheStickAfterAStall(*h, k, selection, overTheLimit, kHostFlag);
        }
    }
}

TEST(PendantBehaviour, ANormalPushDuringAStallJustUnderTheIdleLimitJogs) {
    ExpectStalledPushIsNoButton(kNormalSelections, false);
}

TEST(PendantBehaviour, ASlowPushDuringAStallJustUnderTheIdleLimitJogs) {
    ExpectStalledPushIsNoButton(kSlowSelections, false);
}

TEST(PendantBehaviour, ANormalPushAfterTheTimerStoppedIsNoButtonUntilTheLinesShowZero) {
    ExpectStalledPushIsNoButton(kNormalSelections, true);
}

TEST(PendantBehaviour, ASlowPushAfterTheTimerStoppedIsNoButtonUntilTheLinesShowZero) {
    ExpectStalledPushIsNoButton(kSlowSelections, true);
}

// The host's thread dispatches nothing at all for a while (a long load: no Update, no tick) while
// the operator pushes the stick, and the first call afterwards is an Update, before the timer has
// ticked again to stop itself. Longer than the timer's idle limit, nobody read the lines: whatever
// the deflection does as a keypad button, nothing happens until the lines show 0, and a press from
// 0 then acts once. Shorter, with the selection seen by a tick before it, the stick jogs.
void ExpectPushWhileNothingIsDispatched(const SelectionBlock& selections, bool overTheLimit) {
    const auto h = Started(kDeflectionSettings);
    ASSERT_NE(h, nullptr);
    constexpr std::uint8_t kHostFlag = 0x5A;
    constexpr unsigned kOverTheIdleLimitMs = 600;  // the limit: 21 periods of 20 ms
    constexpr unsigned kUnderTheIdleLimitMs = 100;
    h->EngineStore(e::kPendantFlag, kHostFlag);
    for (const DeflectionClass& k : kDeflectionClasses) {
        for (const unsigned selection : {selections.first, selections.last}) {
            SCOPED_TRACE(testing::Message()
                         << "selection " << selection << ", deflection " << k.code
                         << " (as a button: " << k.asButton << "), "
                         << (overTheLimit ? "over" : "under") << " the idle limit, " << h->Name());
            h->UpdateWith(0);
            ASSERT_TRUE(h->Tick()) << "the tick that sees the Update";
            h->Present(selection);
            if (!overTheLimit) {
                ASSERT_TRUE(h->Tick()) << "the tick that sees the selection";
            }
            h->Stall(overTheLimit ? kOverTheIdleLimitMs : kUnderTheIdleLimitMs);
            h->Present(k.code);
            h->Update();
            h->Update();
            ExpectOnlyTheStickAfterAStall(*h, k, selection, overTheLimit, kHostFlag);
        }
    }
}

TEST(PendantBehaviour, APushWhileNothingIsDispatchedOverTheIdleLimitIsNoButton) {
    ExpectPushWhileNothingIsDispatched(kNormalSelections, true);
    ExpectPushWhileNothingIsDispatched(kSlowSelections, true);
}

TEST(PendantBehaviour, APushTheTimerSawBeforeAShortStallJogs) {
    ExpectPushWhileNothingIsDispatched(kNormalSelections, false);
    ExpectPushWhileNothingIsDispatched(kSlowSelections, false);
}

// The jog timer stops itself on the tick after 20 ticks without an Update, and the next Update
// starts it again. Natively these are ticks of the virtual clock; under wine they are the
// plug-in's own timer messages as the host's loop dispatches them, each waited for with a bound:
// the timer that stops too early leaves a tick never coming, the one that stops too late is still
// there to be ended.
TEST(PendantBehaviour, JogTimerStopsAfterTwentyTicksWithoutAnUpdate) {
    const auto h = Started();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->Tick()) << "the tick that sees the Update";
    for (int idle = 1; idle <= 20; ++idle) {
        ASSERT_TRUE(h->Tick()) << "idle tick " << idle << " (" << h->Name() << ")";
    }
    ASSERT_TRUE(h->Tick()) << "the 21st idle tick, which stops the timer";
    ExpectTold(*h, pendant::ReadBy::kTick, 0, jog::Nothing(pendant::Reason::kTimerStopped),
               h->Name());
    EXPECT_FALSE(h->JogTimerStillRuns()) << h->Name();
    // An Update starts it again, and once the lines have shown 0 (nobody read them meanwhile) the
    // jog loop samples the stick.
    h->UpdateWith(0);
    h->UpdateWith(32);
    ASSERT_TRUE(h->Sample(32));
    EXPECT_EQ(JogFields(*h), "X: jog a=1000 b=11") << h->Name();
}

TEST(PendantBehaviour, NoJogTimerOutlivesStopPlug) {
    const auto h = Started();
    ASSERT_NE(h, nullptr);
    h->UpdateWith(0);
    ASSERT_TRUE(h->Tick());
    h->StopPlug();
    EXPECT_FALSE(h->JogTimerStillRuns()) << h->Name();
}

// The host's engine reads the records on its own schedule, so the order of the plug-in's stores
// matters: the input setup writes each entry in turn (in-use flag, port, pin, second flag) and
// then the 104-byte entries; a jog start writes value B, value A, the stop request, the jogging
// flag and the direction; a deflection only the velocity; a release the six stop requests in axis
// order. The stores are seen as they happen: the record's pages are read-only meanwhile.
TEST(PendantBehaviour, StoresReachTheEngineInTheOrderItReadsThem) {
    const auto h = MakeHost();
    ASSERT_NE(h, nullptr);
    h->Start(ProfileWith("<HARDWARE_CONNECTION>0</HARDWARE_CONNECTION>"));
    std::vector<std::size_t> setup;
    for (std::size_t k = 0; k < e::kInputEntryCount; ++k) {
        setup.insert(setup.end(), {e::InputInUse(k).offset, e::InputPort(k).offset,
                                   e::InputPin(k).offset, e::InputSecondFlag(k).offset});
    }
    for (std::size_t j = 0; j < e::kEntry104Count; ++j) {
        setup.push_back(e::Entry104First(j).offset);
    }
    EXPECT_EQ(h->TraceEngineStores([&] { h->Update(); }), setup) << h->Name();

    h->UpdateWith(36);  // slot 3 forward: Z
    h->Present(36);
    bool ticked = false;
    EXPECT_EQ(h->TraceEngineStores([&] { ticked = h->Tick(); }),
              (std::vector<std::size_t>{e::JogValueB(2).offset, e::JogValueA(2).offset,
                                        e::JogStopRequest(2).offset, e::JogActive(2).offset,
                                        e::JogDirection(2).offset}))
        << h->Name();
    ASSERT_TRUE(ticked);
    h->Present(20);
    EXPECT_EQ(h->TraceEngineStores([&] { ticked = h->Tick(); }),
              std::vector<std::size_t>{e::JogVelocity(2).offset});
    ASSERT_TRUE(ticked);
    ASSERT_TRUE(h->Sample(0));
    std::vector<std::size_t> stops;
    for (std::size_t axis = 0; axis < e::kAxisCount; ++axis) {
        stops.push_back(e::JogStopRequest(axis).offset);
    }
    EXPECT_EQ(h->TraceEngineStores([&] { ticked = h->Tick(); }), stops);
    ASSERT_TRUE(ticked);
    EXPECT_EQ(JogFields(*h),
              "X: stop; Y: stop; Z: jog stop v=1935 a=3000 b=33; A: stop; B: stop; C: stop");
}

// --- The macro functions ---------------------------------------------------------------------

TEST(PendantBehaviour, RefXYRaisesZThenReferencesXAndY) {
    const auto h = Started();
    ASSERT_NE(h, nullptr);
    for (const RefHeightCase& k : kRefHeightCases) {
        Host::Dros()[54] = k.height;
        h->UpdateWith(4);
        h->UpdateWith(0);
        EXPECT_EQ(Host::TakeCalls(),
                  (Calls{"GetDRO 54", std::string("Code ") + k.line, "Code G28.1 X1Y1"}))
            << k.height << ", " << h->Name();
    }
}

TEST(PendantBehaviour, LoadMaterialStopsTheSpindleAndTravelsZFirst) {
    const auto h = Started();
    ASSERT_NE(h, nullptr);
    for (const LoadMaterialCase& k : LoadMaterialCases()) {
        Host::Dros()[1017] = k.position[0];
        Host::Dros()[1018] = k.position[1];
        Host::Dros()[1019] = k.position[2];
        h->UpdateWith(13);
        h->UpdateWith(0);
        Calls expected = {"GetDRO 1017", "GetDRO 1018", "GetDRO 1019"};
        for (const std::string& line : k.lines) {
            expected.push_back("Code " + line);
        }
        EXPECT_EQ(Host::TakeCalls(), expected)
            << k.position[0] << " " << k.position[1] << " " << k.position[2] << ", " << h->Name();
    }
}

TEST(PendantBehaviour, TipVoltsMoveByOneFromTheWholeNumberAndNotifyTheHost) {
    const auto h = Started();
    ASSERT_NE(h, nullptr);
    for (const TipVoltsCase& k : TipVoltsCases()) {
        SCOPED_TRACE(testing::Message() << k.dro << (k.up ? " up" : " down") << ", " << h->Name());
        h->SetScriptText(h->Strings().Make(""));
        Host::Dros()[1010] = k.dro;
        h->UpdateWith(k.up ? 20 : 24);
        h->UpdateWith(0);
        const Calls expected = k.written == nullptr
                                   ? Calls{"GetDRO 1010"}
                                   : Calls{"GetDRO 1010", std::string("SetDRO 1010 ") + k.written};
        EXPECT_EQ(Host::TakeCalls(), expected);
        EXPECT_EQ(h->ScriptText(), k.written == nullptr ? "" : kTipVoltsScript);
    }
}

TEST(PendantBehaviour, StepMovesTheSlotAxisByTheIncrementWithFourDecimals) {
    for (const StepCase& k : StepCases()) {
        SCOPED_TRACE(testing::Message() << "code " << k.code << " " << k.settings << " from "
                                        << k.positions[0] << " by " << k.increment);
        const auto h = Started(k.settings);
        ASSERT_NE(h, nullptr);
        for (std::size_t i = 0; i < p::kAxisCount; ++i) {
            h->PlannerStore(p::AxisPosition(i), k.positions[i]);
        }
        h->PlannerStore(p::kStepIncrement, k.increment);
        h->UpdateWith(k.code);
        EXPECT_EQ(Host::TakeCalls(),
                  k.line == nullptr ? Calls{} : Calls{std::string("Code ") + k.line})
            << h->Name();
        const pendant::DecoderState* reading = h->PluginReading();
        ASSERT_NE(reading, nullptr) << "no reading of the plug-in's outcome, " << h->Name();
        const pendant::Outcome& o = reading->outcomes.update;
        EXPECT_EQ(o.why, k.why) << h->Name();
        EXPECT_EQ(o.did,
                  k.why == pendant::Reason::kActed ? pendant::Did::kStep : pendant::Did::kNothing);
    }
}

// Torch Up and Torch Down: the keys U and D, down then up, posted to the window the view record
// names as the host's main window.
TEST(PendantBehaviour, TorchKeysArePostedDownThenUpToTheMainWindow) {
    const auto h = Started("<BUTTON21>10004</BUTTON21><BUTTON22>10005</BUTTON22>");
    ASSERT_NE(h, nullptr);
    h->UpdateWith(21);
    h->UpdateWith(0);
    h->UpdateWith(22);
    const std::uint32_t w = h->MainWindow();
    EXPECT_EQ(h->TakeKeys(),
              (std::vector<KeyPost>{
                  {w, 256, 'U', 0}, {w, 257, 'U', 0}, {w, 256, 'D', 0}, {w, 257, 'D', 0}}))
        << h->Name();
    EXPECT_EQ(Host::TakeCalls(), Calls{});
}

// --- The host's strings ------------------------------------------------------------------------

// The script text goes into the host's own string through the manager its header names: the
// shared empty string and a block the host shares elsewhere are replaced by a new block, the
// plug-in's own block is reused, and the host's copy keeps its text.
TEST(PendantBehaviour, ScriptTextGoesThroughTheHostsStringStorage) {
    const auto h = Started();
    ASSERT_NE(h, nullptr);
    tools::HeapStringManager& strings = h->Strings();
    const long start = strings.Allocations();
    h->UpdateWith(20);
    EXPECT_EQ(h->ScriptText(), kTipVoltsScript);
    EXPECT_EQ(strings.Allocations(), start + 1) << "the shared empty string is not written";
    h->UpdateWith(0);
    h->UpdateWith(24);
    EXPECT_EQ(strings.Allocations(), start + 1) << "its own block is assigned in place";
    EXPECT_EQ(h->ScriptText(), kTipVoltsScript);

    const host::HostString shared = strings.Make("a much longer old script text");
    const host::HostString hostCopy = tools::HeapStringManager::Share(shared);
    h->SetScriptText(shared);
    const long before = strings.Allocations();
    h->UpdateWith(0);
    h->UpdateWith(20);
    EXPECT_EQ(h->ScriptText(), kTipVoltsScript);
    EXPECT_EQ(strings.Allocations(), before + 1) << "a shared block gets a new one";
    EXPECT_EQ(std::string(hostCopy.data), "a much longer old script text");
    EXPECT_EQ(host::HeaderOf(hostCopy)->refs, 1);
    host::HostStringHeader* header = host::HeaderOf(hostCopy);
    if (--header->refs <= 0) {
        strings.Free(header);
    }
    EXPECT_EQ(strings.NilFrees(), 0);
    Host::TakeCalls();
}

// A restart of the host loads the library afresh: the first Update routes the lines again and the
// settings come from the profile once more.
TEST(PendantBehaviour, RestartStartsFromTheStateAtLoad) {
    const auto h = Started("<BUTTON5>1003</BUTTON5>");
    ASSERT_NE(h, nullptr);
    h->UpdateWith(5);
    EXPECT_EQ(Host::TakeCalls(), Calls{"DoButton 1003"});
    h->EngineStore(e::InputInUse(0), 0);
    h->Restart();
    h->UpdateWith(5);
    EXPECT_EQ(h->Engine(e::InputInUse(0)), 1) << "routed again";
    EXPECT_EQ(Host::TakeCalls(), Calls{}) << h->Name();
    h->UpdateWith(5);
    EXPECT_EQ(Host::TakeCalls(), Calls{"DoButton 1003"});
}

}  // namespace
}  // namespace behaviour
