// The plug-in's history of what it read and did: the outcomes of the Updates and ticks that
// mattered, with their times and the calls between them counted, in a fixed buffer that keeps the
// newest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pendant/history.h"
#include "pendant/outcome.h"
#include "platform/sim/sim_control.h"
#include "plugin/lifecycle.h"
#include "plugin/module_state.h"
#include "tests/pendant/host_fixture.h"

namespace {

using pendant::Did;
using pendant::ReadBy;
using pendant::Reason;

class HistoryTest : public pendant_test::HostFixture {
  protected:
    // Each event as "time by code did/why (updates, ticks between)".
    static std::vector<std::string> Events() {
        const pendant::History& h = plugin::Module().history;
        std::vector<std::string> out;
        for (std::size_t i = 0; i < h.Size(); ++i) {
            const pendant::HistoryEvent& e = h.At(i);
            const pendant::Outcome& o = e.outcome;
            out.push_back(
                std::to_string(e.atMs) + (o.by == ReadBy::kTick ? " tick " : " update ") +
                std::to_string(o.code) + " did " + std::to_string(static_cast<int>(o.did)) +
                " why " + std::to_string(static_cast<int>(o.why)) + " (" +
                std::to_string(e.updatesBetween) + ", " + std::to_string(e.ticksBetween) + ")");
        }
        return out;
    }
    static std::string Event(std::uint64_t at, ReadBy by, unsigned code, Did did, Reason why,
                             int updates, int ticks) {
        return std::to_string(at) + (by == ReadBy::kTick ? " tick " : " update ") +
               std::to_string(code) + " did " + std::to_string(static_cast<int>(did)) + " why " +
               std::to_string(static_cast<int>(why)) + " (" + std::to_string(updates) + ", " +
               std::to_string(ticks) + ")";
    }
    // The host's Update every 100 ms of the virtual clock, for n Updates.
    void Updates(int n) {
        for (int i = 0; i < n; ++i) {
            sim::AdvanceClock(100);
            Update();
        }
    }
};

// A press held, released and pressed again: the routing, each press and each release kept with
// its time, the held Updates and the watching ticks between them only counted.
TEST_F(HistoryTest, KeepsWhatMatteredAndCountsTheRest) {
    RouteLines();  // at 0 ms
    Present(5);
    Updates(10);  // the press at 100 ms, then held
    Present(0);
    Updates(2);
    Present(5);
    Updates(1);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"DoButton 1022", "DoButton 1022"}));
    // The ticks see each new code first (watching for the stick); the Update after acts on it.
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            Event(0, ReadBy::kUpdate, 0, Did::kRoutedLines, Reason::kActed, 0, 0),
                            Event(20, ReadBy::kTick, 5, Did::kNothing, Reason::kWatching, 0, 0),
                            Event(100, ReadBy::kUpdate, 5, Did::kHostButton, Reason::kActed, 0, 4),
                            Event(1020, ReadBy::kTick, 0, Did::kNothing, Reason::kWatching, 9, 45),
                            Event(1220, ReadBy::kTick, 5, Did::kNothing, Reason::kWatching, 2, 9),
                            Event(1300, ReadBy::kUpdate, 5, Did::kHostButton, Reason::kActed, 0, 4),
                        }));
}

// The lines change and change back between two Updates of a held button: the tick that saw the
// other code is kept, and so is the Update after it, though it found what the Update before found.
TEST_F(HistoryTest, AHeldButtonIsKeptAgainAfterATickSawAnotherCode) {
    RouteLines();  // at 0 ms
    Present(5);
    Update();  // the press at 0 ms
    Update();
    Update();  // held
    Present(6);
    sim::AdvanceClock(20);  // the tick watches 6
    Present(5);
    Update();  // held, at 20 ms
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"DoButton 1022"}));
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            Event(0, ReadBy::kUpdate, 0, Did::kRoutedLines, Reason::kActed, 0, 0),
                            Event(0, ReadBy::kUpdate, 5, Did::kHostButton, Reason::kActed, 0, 0),
                            Event(20, ReadBy::kTick, 6, Did::kNothing, Reason::kWatching, 2, 0),
                            Event(20, ReadBy::kUpdate, 5, Did::kNothing, Reason::kHeld, 0, 0),
                        }));
}

// The buffer keeps the newest events once it is full, oldest first.
TEST(History, KeepsTheNewestOnceFull) {
    pendant::History h;
    const std::size_t total = pendant::History::kCapacity + 300;
    for (std::size_t i = 0; i < total; ++i) {
        pendant::Outcome o;
        o.by = ReadBy::kUpdate;
        o.did = Did::kHostButton;
        o.code = static_cast<std::uint8_t>(i % 2 == 0 ? 5 : 6);
        h.Note(i, o);
        ASSERT_EQ(h.Wrapped(), i + 1 >= pendant::History::kCapacity) << i;
    }
    ASSERT_EQ(h.Size(), pendant::History::kCapacity);
    EXPECT_EQ(h.At(0).atMs, 300u);
    EXPECT_EQ(h.At(h.Size() - 1).atMs, total - 1);
    for (std::size_t i = 1; i < h.Size(); ++i) {
        ASSERT_EQ(h.At(i).atMs, h.At(i - 1).atMs + 1);
    }
}

}  // namespace
