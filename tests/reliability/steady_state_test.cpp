// The pendant costs the host no heap allocation in steady state: not at an Update, whether the
// pendant is idle, a button is held or a new press goes to the host, and not at a jog tick,
// whether the stick is held or its deflection changes. Counted through the exports, with the
// process's operator new.
#include <gtest/gtest.h>

#include "tests/reliability/alloc_counter.h"
#include "tests/reliability/reliability_support.h"

namespace reliability {
namespace {

constexpr int kRounds = 2000;

class SteadyState : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(host, nullptr);
        host->SetProName(dir.File("profile.xml"));
        UpdateWith(*host, 0, 3);  // the lines are routed and the jog timer runs
        Ticks(*host, 2);
    }

    // Allocations made by work(), run kRounds times after a few rounds of warming up.
    template <typename Work>
    long AllocationsOf(Work work) {
        for (int i = 0; i < 8; ++i) {
            work(i);
        }
        const long before = AllocationCount();
        for (int i = 0; i < kRounds; ++i) {
            work(i);
        }
        return AllocationCount() - before;
    }

    std::unique_ptr<Host> host = StartedHost();
    ScratchDir dir;
};

TEST_F(SteadyState, UpdateAllocatesNothing) {
    EXPECT_EQ(AllocationsOf([&](int) { host->Update(); }), 0) << "idle pendant";

    host->UpdateWith(5);
    EXPECT_EQ(AllocationsOf([&](int) { host->Update(); }), 0) << "a held button";

    const long pressesBefore = Calls().buttons;
    EXPECT_EQ(AllocationsOf([&](int i) { host->UpdateWith(i % 2 == 0 ? 5 : 6); }), 0)
        << "a new press at every Update, handed to DoButton";
    EXPECT_GE(Calls().buttons - pressesBefore, kRounds);
}

TEST_F(SteadyState, TheCounterSeesTheLibrarysOwnAllocations) {
    // Naming the profile builds strings and a document inside the library.
    const long before = AllocationCount();
    host->SetProName(dir.File("profile.xml"));
    EXPECT_GT(AllocationCount() - before, 0);
}

TEST_F(SteadyState, JogTickAllocatesNothing) {
    // Update keeps the timer alive; every round is one tick.
    const auto tickWith = [&](unsigned code) {
        host->Present(code);
        host->Update();
        host->Tick();
    };
    EXPECT_EQ(AllocationsOf([&](int) { tickWith(0); }), 0) << "no stick";

    host->UpdateWith(32);  // stick mode; the next tick starts the jog on X
    host->Tick();
    ASSERT_EQ(host->Engine(rec::engine::JogActive(0)), 1);
    EXPECT_EQ(AllocationsOf([&](int) { tickWith(32); }), 0) << "stick held";
    EXPECT_EQ(AllocationsOf([&](int i) { tickWith(i % 2 == 0 ? 16u : 17u); }), 0)
        << "deflection changing at every tick";
    EXPECT_NE(host->Engine(rec::engine::JogVelocity(0)), 0);
    EXPECT_EQ(host->TakeWriteSetViolation(), "");
}

}  // namespace
}  // namespace reliability
