// The stick's jog loop on the 20 ms timer: selection, deflection, the two-axis rule, reversal,
// release, reset, a busy engine.
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/pendant/jog_loop_fixture.h"
#include "tests/support/jog_cases.h"

namespace pendant_test {
namespace {

using Calls = std::vector<std::string>;

TEST_F(JogLoopTest, SelectionStartsTheJogAndDeflectionSetsItsVelocity) {
    EnterStick(32);
    EXPECT_EQ(plugin::Module().decoder.currentCode, 0u);
    ExpectNoJogFieldWritten();  // the decoder itself moves nothing
    Sample(32);
    ExpectJog(0, 0);
    EXPECT_EQ(Velocity(0), 0);
    Sample(16);
    EXPECT_EQ(Velocity(0), 516);
    Sample(1);
    EXPECT_EQ(Velocity(0), 32);
    // A deflection neither starts nor stops anything else.
    for (std::size_t i = 1; i < 6; ++i) {
        EXPECT_EQ(Jogging(i), 0);
        EXPECT_EQ(Velocity(i), 0);
    }
    EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(JogLoopTest, ReversedSlotJogsNegative) {
    Controller().settings.axisNeg[0] = 1;
    EnterStick(32);
    Sample(32);
    ExpectJog(0, 1);
}

TEST_F(JogLoopTest, SlotsDriveTheirAssignedAxes) {
    Controller().settings.axis = {5, 4, 3, 2};
    EnterStick(38);
    Sample(38);  // slot 4 forward: axis 2 (Z)
    ExpectJog(2, 0);
    Sample(0);
    Sample(35);  // slot 2 backward: axis 4 (B)
    ExpectJog(4, 1);
}

TEST_F(JogLoopTest, VelocityIsDeflectionTimesFullScaleOver31OrOver124) {
    for (const behaviour::VelocityCase& k : behaviour::kVelocityCases) {
        plugin::Module().decoder = pendant::DecoderState{};
        plugin::Module().decoder.inputSetupDone = true;
        HostPlannerI32(kVelocityTable, k.fullScale);
        HostI32(kJogVelocity, -12345);
        const unsigned selection = k.slow ? 40 : 32;
        EnterStick(selection);
        Sample(selection);
        Sample(k.deflection);
        EXPECT_EQ(Velocity(0), k.velocity)
            << (k.slow ? "slow " : "normal ") << k.deflection << " x " << k.fullScale;
        Sample(0);
        Sample(0);
    }
}

// Centred once, then another slot: the axis before keeps jogging; a third selection stops any
// axis that is neither the new one nor the one before.
TEST_F(JogLoopTest, AtMostTheSelectedAxisAndTheOneBeforeKeepJogging) {
    EnterStick(32);
    Sample(32);
    Sample(16);
    Sample(0);
    EXPECT_TRUE(plugin::Module().decoder.stickMode);
    EXPECT_EQ(StopRequest(0), 0);
    Sample(34);
    ExpectJog(1, 0);
    EXPECT_EQ(StopRequest(0), 0) << "X, the axis before, keeps jogging";
    Sample(8);
    EXPECT_EQ(Velocity(1), 516);
    EXPECT_EQ(Velocity(0), 516) << "each axis keeps its own velocity";
    Sample(0);
    Sample(36);
    ExpectJog(2, 0);
    EXPECT_EQ(StopRequest(0), 1) << "X is neither the selected axis nor the one before";
    EXPECT_EQ(StopRequest(1), 0) << "Y, the axis before, keeps jogging";
}

TEST_F(JogLoopTest, AnyOtherJoggingAxisIsStoppedAtASelection) {
    HostU8(kJogging + kAxisStride * 5, 1);  // C jogs, started by the host
    HostU8(kJogging + kAxisStride * 0, 0);
    EnterStick(34);  // prevJogAxis is X at load
    Sample(34);
    ExpectJog(1, 0);
    EXPECT_EQ(StopRequest(5), 1);
    EXPECT_EQ(StopRequest(0), 0);
}

TEST_F(JogLoopTest, OppositeDirectionStopsTheAxisInsteadOfReversingIt) {
    EnterStick(32);
    Sample(32);
    Sample(16);
    Sample(33);
    EXPECT_EQ(StopRequest(0), 1);
    EXPECT_EQ(Jogging(0), 1);
    EXPECT_EQ(Direction(0), 0) << "no jog was started backward";
    // While the stop is pending, the same selection leaves the axis alone.
    HostU8(kJogging, 0);
    Sample(0);
    HostPlannerI32(kVelocityTable, 7777);
    Sample(33);
    EXPECT_EQ(ValueA(0), 1000) << "a pending stop is left to finish";
    EXPECT_EQ(Direction(0), 0);
    // Once the host has stopped the axis, the backward selection starts it.
    HostClearStop(0);
    Sample(0);
    Sample(33);
    EXPECT_EQ(ValueA(0), 7777);
    EXPECT_EQ(Direction(0), 1);
    EXPECT_EQ(Jogging(0), 1);
}

TEST_F(JogLoopTest, SameSelectionAgainRewritesTheStartFieldsButNotTheVelocity) {
    EnterStick(32);
    Sample(32);
    Sample(16);
    HostPlannerI32(kVelocityTable, 1500);
    HostPlannerI32(kSecondTable, 99);
    Sample(0);
    Sample(32);
    EXPECT_EQ(ValueA(0), 1500);
    EXPECT_EQ(ValueB(0), 99);
    EXPECT_EQ(Velocity(0), 516);
    EXPECT_EQ(StopRequest(0), 0);
}

TEST_F(JogLoopTest, TwoCentredSamplesReleaseTheStickAndStopAllAxes) {
    EnterStick(40);
    Sample(40);
    Sample(16);
    Sample(0);
    EXPECT_TRUE(plugin::Module().decoder.stickMode);
    EXPECT_EQ(StopRequest(0), 0);
    Sample(0);
    EXPECT_FALSE(plugin::Module().decoder.stickMode);
    EXPECT_FALSE(plugin::Module().decoder.slowStick);
    ExpectAllStopsRequested();
    EXPECT_EQ(TakeCalls(), Calls{});
    // The decoder reads the pendant again.
    Present(5);
    Update();
    EXPECT_EQ(TakeCalls(), Calls{"DoButton 1022"});
}

TEST_F(JogLoopTest, StickAlreadyCentredAtTheFirstTickEndsStickModeAtOnce) {
    EnterStick(32);
    Sample(0);
    EXPECT_FALSE(plugin::Module().decoder.stickMode);
    ExpectAllStopsRequested();
}

TEST_F(JogLoopTest, PendantResetStopsEverythingAndSendsResetOnce) {
    EnterStick(32);
    Sample(32);
    Sample(16);
    Sample(63);
    ExpectAllStopsRequested();
    EXPECT_EQ(TakeCalls(), Calls{"DoButton 1021"});
    EXPECT_FALSE(plugin::Module().decoder.stickMode);
    EXPECT_EQ(plugin::Module().decoder.lastCode, 63u);
    EXPECT_EQ(plugin::Module().decoder.repeatCount, 0);
    // 63 stays on the lines: neither the decoder nor the loop sends Reset again.
    Update();
    Tick();
    Update();
    EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(JogLoopTest, BusyEngineFollowsTheCodesButCommandsNothing) {
    SetBusy(true);
    EnterStick(32);
    Sample(32);
    Sample(16);
    EXPECT_EQ(plugin::Module().decoder.currentCode, 16u);
    EXPECT_EQ(plugin::Module().decoder.lastCode, 32u);
    Sample(0);
    Sample(0);  // released while busy: no stop requests
    EXPECT_FALSE(plugin::Module().decoder.stickMode);
    ExpectNoJogFieldWritten();
    EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(JogLoopTest, EachWayOfBeingBusyHoldsTheJogs) {
    struct Busy {
        std::size_t offset;
        std::size_t width;
        std::int32_t value;
    };
    for (const Busy b :
         {Busy{kIdleB, 4, 1}, Busy{kIdleA, 4, -1}, Busy{kIdleFlag, 1, 1}, Busy{kIdleCount, 4, 3}}) {
        plugin::Module().decoder = pendant::DecoderState{};
        plugin::Module().decoder.inputSetupDone = true;
        HostWriteEngine(b.offset, &b.value, b.width);
        EnterStick(32);
        Sample(32);
        Sample(16);
        EXPECT_EQ(Jogging(0), 0) << "busy at " << b.offset;
        EXPECT_EQ(Velocity(0), 0) << "busy at " << b.offset;
        const std::int32_t zero = 0;
        HostWriteEngine(b.offset, &zero, b.width);
    }
}

TEST_F(JogLoopTest, ResetStopsTheAxesEvenWhileTheEngineIsBusy) {
    EnterStick(32);
    Sample(32);
    SetBusy(true);
    Sample(63);
    ExpectAllStopsRequested();
    EXPECT_EQ(TakeCalls(), Calls{"DoButton 1021"});
}

TEST_F(JogLoopTest, CodesOfTheOtherSpeedAndStepCodesAreIgnored) {
    EnterStick(32);
    for (const unsigned code : {40u, 47u, 48u, 55u, 56u, 62u}) {
        Sample(code);
        EXPECT_TRUE(plugin::Module().decoder.stickMode);
        EXPECT_EQ(plugin::Module().decoder.currentCode, code);
    }
    ExpectNoJogFieldWritten();
    plugin::Module().decoder = pendant::DecoderState{};
    plugin::Module().decoder.inputSetupDone = true;
    EnterStick(40);
    Sample(32);
    Sample(39);
    ExpectNoJogFieldWritten();
    Sample(47);
    ExpectJog(3, 1);
    EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(JogLoopTest, SlotOnAnAxisTheMachineDoesNotHaveDrivesNothing) {
    HostU8(kJogging + kAxisStride * 3, 1);  // A jogs, started by the host
    Controller().settings.axis[0] = 9;
    EnterStick(32);
    Sample(32);
    Sample(16);
    Sample(31);
    EXPECT_EQ(plugin::Module().decoder.jogAxis, 100);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Velocity(i), 0);
        EXPECT_EQ(StopRequest(i), 0);
        EXPECT_EQ(ValueA(i), 0);
    }
    // Another slot still works afterwards.
    Sample(0);
    Sample(34);
    ExpectJog(1, 0);
    EXPECT_EQ(StopRequest(3), 1);
}

// After a configuration's OK the lines are routed again at the next Update. Until then a tick
// takes up no stick push, but what it reads still keeps the push's deflection from being a keypad
// button.
TEST_F(JogLoopTest, UntilTheLinesAreRoutedAgainATickOnlyFollowsTheStick) {
    plugin::Module().decoder.inputSetupDone = false;  // as the configuration's OK leaves it
    Sample(32);
    EXPECT_FALSE(plugin::Module().decoder.stickMode);
    ExpectNoJogFieldWritten();
    Sample(5);
    Update();  // routes the lines, reads no code
    Update();
    EXPECT_EQ(TakeCalls(), Calls{});
    Sample(0);
    Present(5);
    Update();
    EXPECT_EQ(TakeCalls(), Calls{"DoButton 1022"});
}

}  // namespace
}  // namespace pendant_test
