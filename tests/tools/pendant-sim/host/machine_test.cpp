// The simulated machine: G-code lines move the axes at their rates, jogs follow the engine's jog
// fields, soft limits stop a jog and refuse a line, and the history holds each change of motion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/pendant-sim/host/machine.h"

namespace pendant_sim {
namespace {

constexpr std::array<JogFields, kMachineAxes> kNoJogs{};

// Runs the machine for ms milliseconds from time *now, collecting its notes.
void RunFor(Machine& m, std::uint64_t& now, std::uint64_t ms, std::vector<MachineNote>& notes,
            const std::array<JogFields, kMachineAxes>& jogs = kNoJogs) {
    for (std::uint64_t i = 0; i < ms; ++i) {
        m.Advance(++now, jogs, notes);
    }
}

std::vector<std::string> Kinds(const std::vector<MachineNote>& notes) {
    std::vector<std::string> kinds;
    for (const auto& n : notes) {
        kinds.push_back(n.kind);
    }
    return kinds;
}

struct LineCase {
    const char* line;
    std::array<double, 3> after;  // X, Y, Z once the move is done
    std::uint64_t busyMs;         // how long the engine is busy with it
    std::vector<std::string> kinds;
};

// The lines the plug-in sends, from X 1, Y 2, Z 0.5 with X limited to 0 to 50.
TEST(SimulatedMachine, GcodeLinesMoveTheAxes) {
    const LineCase cases[] = {
        {"G00 Z1.5", {1, 2, 1.5}, 100, {"move", "position"}},
        {"G28.1 X1Y1", {0, 0, 0.5}, 224, {"move", "position", "position"}},
        {"X1.1000 G1", {1.1, 2, 0.5}, 100, {"move", "position"}},
        {"Z-2.7500 G1", {1, 2, -2.75}, 3250, {"move", "position"}},
        {"G00 X10 Y5.5", {10, 5.5, 0.5}, 966, {"move", "position", "position"}},
        {"M05", {1, 2, 0.5}, 0, {"machine"}},
        {"X60.0000 G1", {1, 2, 0.5}, 0, {"limit"}},
        {"G4 P1", {1, 2, 0.5}, 0, {"machine"}},
        {"G00 Z1 (comment", {1, 2, 0.5}, 0, {"machine"}},
    };
    for (const auto& c : cases) {
        Machine m;
        m.SetPosition(0, 1.0);
        m.SetPosition(1, 2.0);
        m.SetPosition(2, 0.5);
        m.SetLimits(0, 0, 50);
        std::vector<MachineNote> notes;
        std::uint64_t now = 0;
        m.RunLine(c.line, notes);
        std::uint64_t busy = 0;
        while (m.Busy() && busy < 10000) {
            RunFor(m, now, 1, notes);
            ++busy;
        }
        EXPECT_NEAR(static_cast<double>(busy), static_cast<double>(c.busyMs), 1.0) << c.line;
        for (std::size_t a = 0; a < 3; ++a) {
            EXPECT_DOUBLE_EQ(m.Position(a), c.after[a]) << c.line << " axis " << a;
        }
        EXPECT_EQ(Kinds(notes), c.kinds) << c.line;
    }
}

// Lines taken while a move runs wait for it; the engine stays busy until the last is done.
TEST(SimulatedMachine, LinesRunOneAfterTheOther) {
    Machine m;
    std::vector<MachineNote> notes;
    std::uint64_t now = 0;
    m.RunLine("G00 Z1", notes);
    m.RunLine("G00 X1", notes);
    RunFor(m, now, 100, notes);
    EXPECT_DOUBLE_EQ(m.Position(2), 1.0);
    EXPECT_DOUBLE_EQ(m.Position(0), 0.0);  // X's move starts only now
    EXPECT_TRUE(m.Busy());
    RunFor(m, now, 100, notes);
    EXPECT_DOUBLE_EQ(m.Position(0), 1.0);
    EXPECT_FALSE(m.Busy());
}

// A jog moves its axis at the jog velocity (1000 is one unit a second) in its direction, stops
// at a stop request, and stops at a soft limit with one note; the history has the corners.
TEST(SimulatedMachine, JogsFollowTheJogFieldsAndStopAtLimits) {
    Machine m;
    m.SetLimits(1, -0.3, 10);
    std::vector<MachineNote> notes;
    std::uint64_t now = 0;
    std::array<JogFields, kMachineAxes> jogs{};
    jogs[0] = JogFields{true, false, 500, 0};
    jogs[1] = JogFields{true, false, 1000, 1};
    RunFor(m, now, 200, notes, jogs);
    EXPECT_NEAR(m.Position(0), 0.1, 1e-9);
    EXPECT_NEAR(m.Position(1), -0.2, 1e-9);
    EXPECT_NEAR(m.Velocity(0), 0.5, 1e-9);
    EXPECT_NEAR(m.Velocity(1), -1.0, 1e-9);
    jogs[0].stopRequest = true;
    RunFor(m, now, 300, notes, jogs);
    EXPECT_NEAR(m.Position(0), 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(m.Position(1), -0.3);
    std::vector<std::string> expected = {"position", "limit", "position"};
    EXPECT_EQ(Kinds(notes), expected);
    EXPECT_EQ(notes[1].text, "Y reaches the soft limit Y min -0.3: the host stops the jog there");

    m.CloseHistory(now);
    const auto& h = m.History();
    ASSERT_EQ(h.size(), 4u);  // the start, X's stop, Y's stop, the end
    EXPECT_EQ(h[0].timeMs, 0u);
    EXPECT_NEAR(h[0].velocity[0], 0.5, 1e-9);
    EXPECT_EQ(h[1].timeMs, 200u);
    EXPECT_NEAR(h[1].position[0], 0.1, 1e-9);
    EXPECT_EQ(h[1].velocity[0], 0.0);
    EXPECT_EQ(h[2].timeMs, 300u);
    EXPECT_NEAR(h[2].position[1], -0.3, 1e-9);
    EXPECT_EQ(h[3].timeMs, 500u);
}

// A soft limit stops only a jog toward it: from inside, at and beyond each limit, a jog of 100 ms
// at one unit a second in each direction, with X limited to 0 to 5.
TEST(SimulatedMachine, SoftLimitStopsOnlyAJogTowardIt) {
    struct Case {
        double from;
        int direction;  // 0 forward (+), 1 back (-)
        double after;
        const char* note;  // the limit's note, "" for none
    };
    const Case cases[] = {
        {2.5, 0, 2.6, ""},
        {2.5, 1, 2.4, ""},
        {4.95, 0, 5.0, "X reaches the soft limit X max 5: the host stops the jog there"},
        {0.05, 1, 0.0, "X reaches the soft limit X min 0: the host stops the jog there"},
        {5.0, 0, 5.0, "X reaches the soft limit X max 5: the host stops the jog there"},
        {5.0, 1, 4.9, ""},
        {0.0, 1, 0.0, "X reaches the soft limit X min 0: the host stops the jog there"},
        {0.0, 0, 0.1, ""},
        {10.0, 0, 10.0,
         "X at 10.0000 lies beyond the soft limit X max 5: the host does not jog it further that "
         "way"},
        {10.0, 1, 9.9, ""},
        {-3.0, 1, -3.0,
         "X at -3.0000 lies beyond the soft limit X min 0: the host does not jog it further that "
         "way"},
        {-3.0, 0, -2.9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + (c.direction == 0 ? " +" : " -"));
        Machine m;
        m.SetPosition(0, c.from);
        m.SetLimits(0, 0, 5);
        std::vector<MachineNote> notes;
        std::uint64_t now = 0;
        std::array<JogFields, kMachineAxes> jogs{};
        jogs[0] = JogFields{true, false, 1000, c.direction};
        RunFor(m, now, 100, notes, jogs);
        EXPECT_NEAR(m.Position(0), c.after, 1e-9);
        std::vector<std::string> limits;
        for (const auto& n : notes) {
            if (n.kind == "limit") {
                limits.push_back(n.text);
            }
        }
        EXPECT_EQ(limits,
                  *c.note == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.note});
    }
}

// The history tells a jog's velocity apart from a line's, so that the report can plot the slow
// jogs at a scale of their own beside the rapid moves.
TEST(SimulatedMachine, HistoryKeepsTheJogsPartOfTheVelocity) {
    Machine m;
    std::vector<MachineNote> notes;
    std::uint64_t now = 0;
    std::array<JogFields, kMachineAxes> jogs{};
    jogs[1] = JogFields{true, false, 250, 0};
    m.RunLine("G00 X1", notes);
    RunFor(m, now, 50, notes, jogs);
    jogs[1] = JogFields{};
    RunFor(m, now, 100, notes, jogs);
    m.CloseHistory(now);
    const auto& h = m.History();
    ASSERT_EQ(h.size(), 4u);  // the start, Y's stop, X's arrival, the end
    EXPECT_NEAR(h[0].velocity[0], 10.0, 1e-9);
    EXPECT_EQ(h[0].jog[0], 0.0);
    EXPECT_NEAR(h[0].velocity[1], 0.25, 1e-9);
    EXPECT_NEAR(h[0].jog[1], 0.25, 1e-9);
    EXPECT_EQ(h[1].timeMs, 50u);
    EXPECT_EQ(h[1].jog[1], 0.0);
    EXPECT_NEAR(h[1].velocity[0], 10.0, 1e-9);
}

}  // namespace
}  // namespace pendant_sim
