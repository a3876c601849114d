// The machine behind the simulated host: six axes whose positions follow the jogs that the
// plug-in commands through the engine's jog fields and the G-code lines that it sends, with the
// soft limits a session may set. The host engine counts as busy while a line's move runs.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "tools/pendant-sim/axes.h"
#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

inline constexpr std::size_t kMachineAxes = kAxisCount;

// How the simulated machine turns the host's numbers into motion.
struct MachineRates {
    // Units a second per count of jog velocity: the velocity table's 1000 is 1 unit a second.
    double jogUnitsPerCount = 0.001;
    // G00 and reference moves, and G1 moves (the host's feed rate in force), in units a second.
    double rapid = 10.0;
    double feed = 1.0;
};

// What the engine's jog fields of one axis say at this millisecond.
struct JogFields {
    bool jogging = false;      // the jogging flag
    bool stopRequest = false;  // a stop request the host has not cleared yet
    std::int32_t velocity = 0;
    std::int32_t direction = 0;  // 0 positive, 1 negative
};

// Something the machine did that the timeline shows: kind "move", "position", "limit" or
// "machine".
using MachineNote = EventNote;

// The axes' state at a moment, for the session report's plots.
struct MotionSample {
    std::uint64_t timeMs = 0;
    std::array<double, kMachineAxes> position{};
    std::array<double, kMachineAxes> velocity{};  // units a second, signed, from then on
    std::array<double, kMachineAxes> jog{};       // the part of velocity that is the jog's
};

class Machine {
  public:
    explicit Machine(MachineRates rates = {}) : rates_(rates) {}

    void SetPosition(std::size_t axis, double value);
    double Position(std::size_t axis) const { return position_[axis]; }
    const std::array<double, kMachineAxes>& Positions() const { return position_; }
    // Units a second, signed, at the last millisecond.
    double Velocity(std::size_t axis) const { return velocity_[axis]; }

    // Soft limits of an axis; a jog stops at them and a line that would cross one is refused.
    void SetLimits(std::size_t axis, double low, double high);
    void ClearLimits(std::size_t axis);

    // The host takes a G-code line; its move runs after the moves before it.
    void RunLine(const std::string& line, std::vector<MachineNote>& notes);
    // A host button that moves or zeroes an axis (Ref X/Y/Z, Zero X/Y/Z); others do nothing here.
    void HostButton(int code, std::vector<MachineNote>& notes);

    // One millisecond of motion ending at time nowMs: each jogging axis at its jog velocity, and
    // the move under way.
    void Advance(std::uint64_t nowMs, const std::array<JogFields, kMachineAxes>& jogs,
                 std::vector<MachineNote>& notes);

    // A G-code move is under way or waiting.
    bool Busy() const { return current_.has_value() || !queue_.empty(); }

    // Each moment at which an axis's velocity changed, with positions and velocities then; the
    // positions between two samples change linearly.
    const std::vector<MotionSample>& History() const { return history_; }
    // Adds a sample at the end of the session.
    void CloseHistory(std::uint64_t nowMs);
    // Without a use for it (no report), the history holds the last sample only.
    void SetKeepHistory(bool keep) { keepHistory_ = keep; }

  private:
    struct Move {
        std::string line;
        std::string motion;  // "rapid", "feed", "reference"
        std::array<std::optional<double>, kMachineAxes> target{};
    };
    struct Running {
        Move move;
        std::array<double, kMachineAxes> from{};
        double length = 0;
        double done = 0;
    };
    struct Limits {
        double low, high;
    };

    void StartNext(std::vector<MachineNote>& notes);
    // One millisecond of the move under way, added to `moved`.
    void AdvanceMove(std::array<double, kMachineAxes>& moved, std::vector<MachineNote>& notes);
    // One millisecond of an axis's jog, stopped at a soft limit.
    double JogStep(std::size_t axis, const JogFields& jog, std::vector<MachineNote>& notes);
    // A change of motion at timeMs: the positions then, the velocities from then on.
    void Sample(std::uint64_t timeMs, const std::array<double, kMachineAxes>& position);
    std::string Refusal(const Move& move) const;

    MachineRates rates_;
    std::array<double, kMachineAxes> position_{};
    std::array<double, kMachineAxes> velocity_{};
    std::array<double, kMachineAxes> jogVelocity_{};
    std::array<std::optional<Limits>, kMachineAxes> limits_{};
    std::array<bool, kMachineAxes> jogMoving_{};
    std::array<bool, kMachineAxes> atLimit_{};
    std::string motionMode_ = "G0";
    std::deque<Move> queue_;
    std::optional<Running> current_;
    std::vector<MotionSample> history_;
    bool keepHistory_ = true;
};

// A position as the timeline writes it: four decimals.
std::string PositionText(double value);

}  // namespace pendant_sim
