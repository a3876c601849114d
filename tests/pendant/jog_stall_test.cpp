// A host that stops calling Update while the stick jogs (a modal window, a long load): once the
// jog timer gives up, nobody reads the stick, so every axis is asked to stop. Stick mode is kept,
// so that a deflection still held when Update comes back is never taken for a keypad button.
#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/pendant/host_fixture.h"

namespace pendant_test {
namespace {

using Calls = std::vector<std::string>;

constexpr std::int32_t kFullScale = 1000;
// Longer than the timer's idle limit (the 21st tick without an Update stops it), with room.
constexpr std::uint64_t kStallMs = 20 * 30;

class JogStallTest : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        for (std::size_t i = 0; i < 6; ++i) {
            HostPlannerI32(kVelocityTable + 4 * i, kFullScale);
        }
        RouteLines();
    }

    // The host calls Update with the code on the lines, then one jog tick samples them.
    void UpdateAndTick(unsigned code) {
        Present(code);
        Update();
        Tick();
    }

    // Slot 1 pushed forward (X) and deflected.
    void JogX(unsigned deflection) {
        UpdateAndTick(32);
        UpdateAndTick(32);
        UpdateAndTick(deflection);
    }

    // X jogging, and the stick released while the engine is busy: stick mode ends, the stop is
    // owed.
    void JogXAndReleaseWhileBusy() {
        JogX(16);
        SetBusy(true);
        UpdateAndTick(0);
        UpdateAndTick(0);
        EXPECT_FALSE(plugin::Module().decoder.stickMode);
        EXPECT_EQ(StopRequests(), 0) << "the engine is busy: the stop waits";
    }

    // The host's engine, once an axis has stopped: the request and the jogging flag are cleared.
    void HostStopsAxes() {
        for (std::size_t i = 0; i < 6; ++i) {
            HostClearStop(i);
            HostU8(kJogging + kAxisStride * i, 0);
        }
    }

    void Stall() {
        sim::AdvanceClock(kStallMs);
        ASSERT_EQ(sim::RunningTimerCount(), 0) << "the jog timer should have given up";
    }

  public:
    void StallForTest() { Stall(); }
    void UpdateForTest(unsigned code) {
        Present(code);
        Update();
    }

  protected:
    int StopRequests() const {
        int n = 0;
        for (std::size_t i = 0; i < 6; ++i) {
            n += StopRequest(i);
        }
        return n;
    }
};

struct StallCase {
    const char* what;
    std::vector<unsigned> codes;  // each one Update and one tick, before the host stalls
    bool busyDuringStall;
    int stopRequestsAfter;  // 6: every axis asked to stop; 0: nothing written
};

void PrintTo(const StallCase& c, std::ostream* os) {
    *os << c.what;
}

const StallCase kStallCases[] = {
    {"jogging one axis", {32, 32, 16}, false, 6},
    {"jogging two axes", {32, 32, 16, 0, 34, 20}, false, 6},
    {"jogging at slow speed", {40, 40, 16}, false, 6},
    {"jogging, then the engine busy", {32, 32, 16}, true, 6},
    {"stick selected, not yet deflected", {36, 36}, false, 6},
    {"not in stick mode", {0, 5, 0}, false, 0},
};

class JogStallCaseTest : public JogStallTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(JogStallCaseTest, AStalledHostEndsWithEveryAxisAskedToStopInStickMode) {
    const StallCase& c = GetParam();
    for (unsigned code : c.codes) {
        UpdateAndTick(code);
    }
    const bool stick = plugin::Module().decoder.stickMode;
    const std::uint16_t code = plugin::Module().decoder.currentCode;
    ASSERT_EQ(StopRequests(), 0) << "nothing was stopped before the stall";
    SetBusy(c.busyDuringStall);
    Stall();
    EXPECT_EQ(StopRequests(), c.stopRequestsAfter);
    EXPECT_EQ(plugin::Module().decoder.stickMode, stick) << "stick mode is kept";
    EXPECT_EQ(plugin::Module().decoder.currentCode, code) << "the code last seen is kept";
}

// A thread that dispatched nothing for longer than the idle limit (no tick, no Update) while the
// stick jogged: the first tick afterwards asks every axis to stop, as the timer's own stop does,
// since the stick may have been let go or moved meanwhile.
TEST_P(JogStallCaseTest, AThreadThatDispatchedNothingEndsWithEveryAxisAskedToStopInStickMode) {
    const StallCase& c = GetParam();
    for (unsigned code : c.codes) {
        UpdateAndTick(code);
    }
    const bool stick = plugin::Module().decoder.stickMode;
    ASSERT_EQ(StopRequests(), 0) << "nothing was stopped before the stall";
    SetBusy(c.busyDuringStall);
    sim::StallThread(plugin::kUnwatchedGapMs + 1);
    Tick();
    EXPECT_EQ(StopRequests(), c.stopRequestsAfter);
    EXPECT_EQ(plugin::Module().decoder.stickMode, stick) << "stick mode is kept";
}

// The case's description, letters and digits only, names the test.
std::string CaseName(const ::testing::TestParamInfo<StallCase>& param) {
    std::string name;
    for (const char* p = param.param.what; *p != '\0'; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += *p;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Situations, JogStallCaseTest, ::testing::ValuesIn(kStallCases), CaseName);

TEST_F(JogStallTest, AfterTheStallAHeldDeflectionIsNoButtonAndStartsNoJog) {
    JogX(5);  // deflection 5: with the factory map, code 5 is Ref X as a button
    ASSERT_EQ(Velocity(0), 161);
    TakeCalls();
    Stall();
    HostStopsAxes();

    // Update comes back; the stick is still deflected.
    for (int i = 0; i < 10; ++i) {
        UpdateAndTick(5);
    }
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_EQ(StopRequests(), 0);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Jogging(i), 0) << "axis " << i;
    }
    EXPECT_TRUE(plugin::Module().decoder.stickMode);

    // Centred: stick mode ends as usual, and a keypad press then acts once.
    UpdateAndTick(0);
    UpdateAndTick(0);
    EXPECT_FALSE(plugin::Module().decoder.stickMode);
    for (int i = 0; i < 3; ++i) {
        UpdateAndTick(9);  // Zero X
    }
    UpdateAndTick(0);
    EXPECT_EQ(TakeCalls(), Calls{"DoButton 1008"});
}

TEST_F(JogStallTest, ANewPushAfterTheStallJogsAgain) {
    JogX(16);
    Stall();
    HostStopsAxes();
    UpdateAndTick(0);
    UpdateAndTick(34);  // slot 2 forward, straight from the centre
    UpdateAndTick(16);
    EXPECT_EQ(Jogging(1), 1);
    EXPECT_EQ(Velocity(1), 516);
    EXPECT_EQ(StopRequest(1), 0);
}

// A thread that dispatched nothing for longer than the timer's idle limit (no tick, no Update):
// the first tick afterwards finds lines nobody read, and a deflection on them is no button, whether
// the last call before the stall was a tick or an Update.
TEST_F(JogStallTest, ATickLongAfterTheOneBeforeFindsTheLinesUnseen) {
    for (const bool updateLast : {false, true}) {
        SCOPED_TRACE(updateLast ? "an Update last before the stall" : "a tick last");
        UpdateAndTick(0);
        if (updateLast) {
            Update();
        } else {
            Tick();  // sees no Update
        }
        TakeCalls();
        Present(4);  // Ref XY as a button
        sim::StallThread(plugin::kUnwatchedGapMs + 1);
        Tick();
        Update();
        EXPECT_EQ(TakeCalls(), Calls{});
        UpdateAndTick(0);
        UpdateAndTick(4);
        EXPECT_EQ(TakeCalls().size(), 3u) << "from 0, Ref XY acts";
        UpdateAndTick(0);
    }
}

// The timer's callback is handed a time, which the system takes from the timer's message: it may
// be the time before a pause (a loop that dispatches the message late), none at all, or one that
// wrapped. The watch of the lines goes by the clock alone, so whatever time the tick after a pause
// is handed, it finds the pause and asks every axis the stick jogs to stop.
TEST_F(JogStallTest, ATickFindsThePauseWhateverTimeItIsHanded) {
    for (const char* handed :
         {"the time of the tick before", "no time", "a time that wrapped", "the time now"}) {
        SCOPED_TRACE(handed);
        JogX(16);
        ASSERT_EQ(StopRequests(), 0);
        const auto before = static_cast<unsigned long>(platform::ClockMs());
        sim::StallThread(plugin::kUnwatchedGapMs + 1);
        const auto now = static_cast<unsigned long>(platform::ClockMs());
        const std::string_view h = handed;
        const unsigned long timeMs = h == "no time"               ? 0ul
                                     : h == "a time that wrapped" ? 0xFFFFFFF0ul
                                     : h == "the time now"        ? now
                                                                  : before;
        plugin::JogTimerProc(nullptr, platform::kWmTimer, plugin::Module().timer.timerId, timeMs);
        EXPECT_EQ(StopRequests(), 6);
        // Centred: stick mode ends, and the next push jogs again.
        HostStopsAxes();
        UpdateAndTick(0);
        UpdateAndTick(0);
        HostStopsAxes();
        ASSERT_FALSE(plugin::Module().decoder.stickMode);
    }
}

// A release while the engine is busy owes its stop. Whichever way the plug-in then stops watching
// the stick, with the engine still busy, the owed stop goes out: every axis asked to stop, once.
struct OwedStopEnd {
    const char* what;
    void (*end)(JogStallTest&);
};

class OwedStopTest : public JogStallTest, public ::testing::WithParamInterface<OwedStopEnd> {};

TEST_P(OwedStopTest, AStopOwedWhileTheEngineIsBusyIsSentWhenTheStickIsNoLongerWatched) {
    JogXAndReleaseWhileBusy();
    GetParam().end(*this);
    EXPECT_EQ(StopRequests(), 6);
    HostStopsAxes();
    UpdateAndTick(0);
    SetBusy(false);
    UpdateAndTick(0);
    EXPECT_EQ(StopRequests(), 0) << "the owed stop was sent once";
}

const OwedStopEnd kOwedStopEnds[] = {
    {"the host stalls", [](JogStallTest& t) { t.StallForTest(); }},
    {"StopPlug",
     [](JogStallTest&) {
         plugin::StopStickJogs();
         plugin::DestroyController();
     }},
    {"InitControl",
     [](JogStallTest&) {
         plugin::StopStickJogs();
         plugin::ResetTimerState();
     }},
    {"the pendant's reset", [](JogStallTest& t) { t.UpdateForTest(63); }},
};

INSTANTIATE_TEST_SUITE_P(Ends, OwedStopTest, ::testing::ValuesIn(kOwedStopEnds),
                         [](const ::testing::TestParamInfo<OwedStopEnd>& param) {
                             std::string name;
                             for (const char* p = param.param.what; *p != '\0'; ++p) {
                                 if (std::isalnum(static_cast<unsigned char>(*p))) {
                                     name += *p;
                                 }
                             }
                             return name;
                         });

// A release while the engine is busy, and then a dialog of the plug-in opened before the engine
// is idle: the ticks behind the dialog read no lines, but the owed stop still goes out once the
// engine is idle, not when the dialog closes.
TEST_F(JogStallTest, AStopOwedIsSentBehindADialogOnceTheEngineIsIdle) {
    for (const plugin::PendantHold hold :
         {plugin::PendantHold::kConfiguration, plugin::PendantHold::kTest}) {
        SCOPED_TRACE(hold == plugin::PendantHold::kTest ? "the pendant test" : "configuration");
        JogXAndReleaseWhileBusy();
        plugin::Module().shell.hold = hold;
        UpdateAndTick(0);
        EXPECT_EQ(StopRequests(), 0) << "the engine is still busy";
        SetBusy(false);
        UpdateAndTick(0);
        EXPECT_EQ(StopRequests(), 6) << "the owed stop, behind the dialog";
        // ... and the tick says so, as the diagnostics and the pendant test read it.
        EXPECT_EQ(plugin::Module().decoder.outcomes.tick.did, pendant::Did::kStop);
        EXPECT_EQ(plugin::Module().decoder.outcomes.tick.stopped, 0x3f);
        HostStopsAxes();
        UpdateAndTick(0);
        EXPECT_EQ(StopRequests(), 0) << "sent once";
        plugin::Module().shell.hold = plugin::PendantHold::kNone;
    }
}

TEST_F(JogStallTest, AStickHeldForMinutesJogsOnWhileUpdateKeepsComing) {
    JogX(16);
    for (int i = 0; i < 5 * 60 * 10; ++i) {  // five minutes of Update at 10 a second
        Present(16);
        Update();
        sim::AdvanceClock(100);
    }
    EXPECT_EQ(StopRequests(), 0);
    EXPECT_EQ(Jogging(0), 1);
    EXPECT_EQ(Velocity(0), 516);
    EXPECT_EQ(sim::RunningTimerCount(), 1);
}

}  // namespace
}  // namespace pendant_test
