// The jog timer's life on the virtual clock: it stops on the 21st tick without an Update and an
// Update restarts it, one timer at most, none once the controller is gone.
#include <string>
#include <vector>

#include "tests/pendant/jog_loop_fixture.h"

namespace pendant_test {
namespace {

using Calls = std::vector<std::string>;

class JogTimerTest : public JogLoopTest {};

TEST_F(JogTimerTest, TimerStopsOnThe21stTickWithoutAnUpdateAndUpdateRestartsIt) {
    ASSERT_EQ(sim::RunningTimerCount(), 1);  // started by the first Update
    sim::AdvanceClock(20 * 21);              // the first tick saw the Update, then 20 idle ones
    EXPECT_EQ(sim::RunningTimerCount(), 1);
    EXPECT_NE(plugin::Module().timer.timerId, 0u);
    Tick();
    EXPECT_EQ(sim::RunningTimerCount(), 0);
    EXPECT_EQ(plugin::Module().timer.timerId, 0u);

    // Stick mode can still be entered, once the lines have shown 0 (nobody read them meanwhile);
    // the loop resumes with the timer that Update restarts.
    Present(0);
    Update();
    EnterStick(32);
    EXPECT_EQ(sim::RunningTimerCount(), 1);
    Sample(32);
    ExpectJog(0, 0);
}

TEST_F(JogTimerTest, NoJogTickRunsOnceTheTimerHasStopped) {
    EnterStick(32);
    sim::AdvanceClock(20 * 22);
    ASSERT_EQ(sim::RunningTimerCount(), 0);
    Present(34);
    sim::AdvanceClock(200);
    EXPECT_EQ(Jogging(1), 0);
}

TEST_F(JogTimerTest, UpdatesKeepOneTimerAlive) {
    Update();  // within the first period: still one timer
    EXPECT_EQ(sim::RunningTimerCount(), 1);
    for (int i = 0; i < 30; ++i) {
        sim::AdvanceClock(i % 2 == 0 ? 400 : 7);
        Update();
        ASSERT_EQ(sim::RunningTimerCount(), 1) << "after " << sim::Now() << " ms";
    }
}

TEST_F(JogTimerTest, InitControlLeavesNoSecondTimerRunning) {
    plugin::ResetTimerState();
    EXPECT_EQ(plugin::Module().timer.timerId, 0u);
    EXPECT_FALSE(plugin::Module().timer.updateSeen);
    EXPECT_EQ(sim::RunningTimerCount(), 0);
    Update();
    Update();
    EXPECT_EQ(sim::RunningTimerCount(), 1);
}

TEST_F(JogTimerTest, NoTickReachesTheRecordsAfterTheControllerIsDestroyed) {
    EnterStick(32);
    plugin::DestroyController();
    EXPECT_EQ(sim::RunningTimerCount(), 0);
    EXPECT_EQ(plugin::Module().timer.timerId, 0u);
    sim::AdvanceClock(1000);
    ExpectNoJogFieldWritten();
    // A new controller picks the stick up again at the next Update, once the lines have shown 0
    // (nobody read them meanwhile).
    Controller();
    Present(0);
    Update();
    EnterStick(32);
    Tick();
    ExpectJog(0, 0);
}

TEST_F(JogTimerTest, UpdateWithoutControllerOrEngineDoesNothing) {
    plugin::DestroyController();
    Present(5);
    Update();
    EXPECT_EQ(sim::RunningTimerCount(), 0);
    EXPECT_EQ(TakeCalls(), Calls{});

    Controller();
    host::SetRecords(nullptr, nullptr, planner_.data(), view_.data());
    Update();
    sim::AdvanceClock(100);
    EXPECT_EQ(sim::RunningTimerCount(), 0);
    EXPECT_EQ(TakeCalls(), Calls{});
}

}  // namespace
}  // namespace pendant_test
