/*
 * Simulates the machine behind the host: it reads G-code lines, queues their moves and follows
 * axis positions one millisecond at a time. RunLine and HostButton put moves in a queue, StartNext
 * takes one out when none is under way, and Advance carries it forward and adds the jog of each
 * axis on top. Positions, limits and velocities are shared by all of these, and what happens is
 * reported by appending to the caller's notes. Advance has to be called once for every simulated
 * millisecond, because its steps are worked out for exactly that time.
 */
#include "tools/pendant-sim/host/machine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "tools/pendant-sim/dialogs.h"

namespace pendant_sim {

namespace {

// The host buttons that act on the machine: reference an axis (it travels to its home, 0), or
// zero its position where it stands.
struct AxisButton {
    int code;
    std::size_t axis;
    bool reference;
};
constexpr std::array<AxisButton, 6> kAxisButtons = {{
    {1022, 0, true},
    {1023, 1, true},
    {1024, 2, true},
    {1008, 0, false},
    {1009, 1, false},
    {1010, 2, false},
}};

// One word of a G-code line: a letter and its number ("X1.1000", "G28.1").
struct Word {
    char letter;
    double value;
    // The text is kept beside the value because RunLine compares G and M numbers as written.
    std::string number;
};

// Splits a line such as "g1 X-2.5" into G with 1 and X with -2.5. One bad word makes the whole
// line unreadable: a letter without a number, a number that does not parse to its end such as
// 1.2.3, or a character that is no letter. An empty or blank line is readable and gives no words.
std::optional<std::vector<Word>> Words(const std::string& line) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (c < 'A' || c > 'Z') {
            return std::nullopt;
        }
        std::size_t j = i + 1;
        while (j < line.size() && (std::isdigit(static_cast<unsigned char>(line[j])) ||
                                   line[j] == '.' || line[j] == '-' || line[j] == '+')) {
            ++j;
        }
        const std::string number = line.substr(i + 1, j - i - 1);
        double value = 0;
        // std::from_chars does not accept a leading plus sign, so it is stepped over here.
        const char* first = number.data() + (number.starts_with('+') ? 1 : 0);
        const auto [end, ec] = std::from_chars(first, number.data() + number.size(), value);
        if (number.empty() || ec != std::errc{} || end != number.data() + number.size()) {
            return std::nullopt;
        }
        words.push_back(Word{c, value, number});
        i = j;
    }
    return words;
}

std::optional<std::size_t> AxisOf(char letter) {
    for (std::size_t a = 0; a < kAxisLetters.size(); ++a) {
        if (kAxisLetters[a] == letter) {
            return a;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string PositionText(double value) {
    char buf[48];
    // Negative zero compares equal to 0 and is replaced, otherwise it would print as -0.0000.
    std::snprintf(buf, sizeof buf, "%.4f", value == 0 ? 0.0 : value);
    return buf;
}

void Machine::SetPosition(std::size_t axis, double value) {
    position_[axis] = value;
    // Clearing the flag lets the next jog that meets a limit report it again, since the old report
    // belonged to another position.
    atLimit_[axis] = false;
}

void Machine::SetLimits(std::size_t axis, double low, double high) {
    // The bounds may come in either order: 50 and -10 are stored as low -10 and high 50, which
    // Refusal and JogStep rely on.
    limits_[axis] = Limits{std::min(low, high), std::max(low, high)};
    atLimit_[axis] = false;
}

void Machine::ClearLimits(std::size_t axis) {
    limits_[axis].reset();
    atLimit_[axis] = false;
}

// An empty string means the move may run. Only axes that have both a target and limits are
// checked, a target exactly on a limit is allowed, and the first axis out of range is the one
// named.
std::string Machine::Refusal(const Move& move) const {
    if (move.motion == "reference") {
        return {};  // a reference move goes to the home switch whatever the limits say
    }
    for (std::size_t a = 0; a < kMachineAxes; ++a) {
        if (!move.target[a] || !limits_[a]) {
            continue;
        }
        const double t = *move.target[a];
        if (t > limits_[a]->high || t < limits_[a]->low) {
            const bool high = t > limits_[a]->high;
            return AxisLetter(a) + " " + Timeline::Number(t) + " lies beyond the soft limit " +
                   AxisLetter(a) + (high ? " max " : " min ") +
                   Timeline::Number(high ? limits_[a]->high : limits_[a]->low);
        }
    }
    return {};
}

void Machine::RunLine(const std::string& line, std::vector<MachineNote>& notes) {
    const auto words = Words(line);
    auto note = [&](const std::string& text) {
        notes.push_back({"machine", text, {{"line", line}, {"text", text}}});
    };
    if (!words) {
        note("the host cannot read the line \"" + line + "\": the machine does not move");
        return;
    }
    Move move;
    move.line = line;
    bool reference = false;
    bool spindleStop = false;
    std::string other;
    for (const auto& w : *words) {
        // The motion mode outlives the line. After "G1 X5", a bare "X8" still runs at the feed
        // rate until a G0 comes.
        if (w.letter == 'G' && (w.number == "0" || w.number == "00")) {
            motionMode_ = "G0";
        } else if (w.letter == 'G' && (w.number == "1" || w.number == "01")) {
            motionMode_ = "G1";
        } else if (w.letter == 'G' && w.number == "28.1") {
            reference = true;
        } else if (w.letter == 'M' && (w.number == "5" || w.number == "05")) {
            spindleStop = true;
        } else if (const auto axis = AxisOf(w.letter)) {
            // Targets are absolute positions, and a letter given twice keeps its last number.
            move.target[*axis] = w.value;
        } else {
            other += (other.empty() ? "" : " ") + std::string(1, w.letter) + w.number;
        }
    }
    if (!other.empty()) {
        // Words the simulation does not know are reported, and the rest of the line still runs: an
        // axis word beside them moves its axis.
        note("the simulated machine does not run " + other + " of the line \"" + line + "\"");
    }
    if (spindleStop) {
        note("M05: the host stops the spindle");
    }
    // Tests whether a target is present, not its value, so X0 counts as a move to 0.
    const bool anyAxis =
        std::any_of(move.target.begin(), move.target.end(), [](const auto& t) { return t; });
    if (!anyAxis) {
        return;
    }
    if (reference) {
        // G28.1 with axis words references those axes: each travels to its home, 0.
        move.motion = "reference";
        // The number after the axis letter only selects the axis: G28.1 X5 sends X to 0, not to 5.
        for (auto& t : move.target) {
            if (t) {
                t = 0.0;
            }
        }
    } else {
        move.motion = motionMode_ == "G0" ? "rapid" : "feed";
    }
    // Limits are checked when the line is queued and not again when its move starts. A refused
    // line leaves the queue as it was, but a G0 or G1 in it has already changed the motion mode.
    if (const std::string why = Refusal(move); !why.empty()) {
        notes.push_back({"limit",
                         "the host refuses the line \"" + line + "\": " + why,
                         {{"line", line}, {"what", std::string("line")}, {"why", why}}});
        return;
    }
    queue_.push_back(std::move(move));
    // With a move under way the new one waits its turn; AdvanceMove starts it when those before it
    // are done.
    if (!current_) {
        StartNext(notes);
    }
}

// A reference button queues a move and waits behind earlier ones, while a zero button sets the
// position at once without any travel. A code that is not in the table does nothing.
void Machine::HostButton(int code, std::vector<MachineNote>& notes) {
    for (const auto& b : kAxisButtons) {
        if (b.code != code) {
            continue;
        }
        if (b.reference) {
            Move move;
            move.line = "Ref " + AxisLetter(b.axis);
            move.motion = "reference";
            move.target[b.axis] = 0.0;
            queue_.push_back(std::move(move));
            if (!current_) {
                StartNext(notes);
            }
        } else {
            position_[b.axis] = 0;
            atLimit_[b.axis] = false;
            notes.push_back({"position",
                             AxisLetter(b.axis) + " reads 0: the host zeroes it",
                             {{"axis", AxisLetter(b.axis)},
                              {"position", 0.0},
                              {"after", std::string("zero")}}});
        }
    }
}

// Call this only when no move is under way, since it overwrites current_.
void Machine::StartNext(std::vector<MachineNote>& notes) {
    if (queue_.empty()) {
        return;
    }
    Running r;
    r.move = std::move(queue_.front());
    queue_.pop_front();
    // The start point is taken now and not when the move was queued, so the move begins where
    // earlier moves and jogs have left the axes.
    r.from = position_;
    double squares = 0;
    std::string axes;
    std::string path;
    for (std::size_t a = 0; a < kMachineAxes; ++a) {
        if (!r.move.target[a]) {
            continue;
        }
        const double d = *r.move.target[a] - position_[a];
        squares += d * d;
        axes += AxisLetter(a);
        path += (path.empty() ? "" : ", ") + AxisLetter(a) + " " + PositionText(position_[a]) +
                " -> " + PositionText(*r.move.target[a]);
    }
    // The rate applies along the straight path, not to each axis. X from 0 to 3 with Y from 0 to 4
    // is a length of 5, which at 10 units a second takes 500 ms; a part of a millisecond is
    // rounded up.
    r.length = std::sqrt(squares);
    const double rate = r.move.motion == "feed" ? rates_.feed : rates_.rapid;
    const auto durationMs = static_cast<long long>(std::ceil(r.length / rate * 1000.0));
    const std::string how = r.move.motion == "reference"
                                ? "references " + axes + " at the rapid rate"
                            : r.move.motion == "rapid" ? "moves at the rapid rate"
                                                       : "moves at the feed rate";
    notes.push_back({"move",
                     "the host " + how + " (" + r.move.line + "): " + path + ", " +
                         std::to_string(durationMs) + " ms",
                     {{"line", r.move.line},
                      {"motion", r.move.motion},
                      {"axes", axes},
                      {"duration_ms", durationMs}}});
    current_ = std::move(r);
}

void Machine::AdvanceMove(std::array<double, kMachineAxes>& moved,
                          std::vector<MachineNote>& notes) {
    // The move under way, along a straight line at its rate.
    if (!current_) {
        return;
    }
    Running& r = *current_;
    const double rate = r.move.motion == "feed" ? rates_.feed : rates_.rapid;
    const double step = rate / 1000.0;
    r.done = std::min(r.length, r.done + step);
    // A move to the place where the axes already stand has length 0; it counts as complete at once
    // and the division by zero is avoided.
    const double part = r.length > 0 ? r.done / r.length : 1.0;
    for (std::size_t a = 0; a < kMachineAxes; ++a) {
        if (r.move.target[a]) {
            // Worked out from the start point and the share done, not by adding steps, so rounding
            // errors do not pile up over a long move.
            const double next = r.from[a] + (*r.move.target[a] - r.from[a]) * part;
            moved[a] = next - position_[a];
            position_[a] = next;
        }
    }
    if (r.done < r.length) {
        return;
    }
    for (std::size_t a = 0; a < kMachineAxes; ++a) {
        if (r.move.target[a]) {
            // Sets the exact target, so the last interpolation leaves no rounding error behind.
            position_[a] = *r.move.target[a];
            notes.push_back({"position",
                             AxisLetter(a) + " at " + PositionText(position_[a]) + " (" +
                                 r.move.line + " done)",
                             {{"axis", AxisLetter(a)},
                              {"position", position_[a]},
                              {"after", std::string("move")}}});
        }
    }
    // r refers into current_ and must not be used after this. The next move starts here but first
    // advances in the following millisecond.
    current_.reset();
    StartNext(notes);
}

double Machine::JogStep(std::size_t a, const JogFields& j, std::vector<MachineNote>& notes) {
    const bool jogging = j.jogging && !j.stopRequest && j.velocity != 0;
    if (!jogging) {
        return 0;
    }
    // The signed distance for one millisecond. A velocity of 500 at 0.1 units a count is 50 units
    // a second, so 0.05 a step, or -0.05 with direction 1.
    double step = static_cast<double>(j.velocity) * rates_.jogUnitsPerCount / 1000.0 *
                  (j.direction == 1 ? -1.0 : 1.0);
    if (!limits_[a]) {
        return step;
    }
    // Only a jog toward a limit stops at it: an axis that stands beyond a limit (put there, or
    // the limit set past it) stays where it is for a jog toward that limit, and moves freely for
    // a jog away from it.
    const bool high = step > 0;
    const double limit = high ? limits_[a]->high : limits_[a]->low;
    const double position = position_[a];
    const double next = position + step;
    if (high ? next <= limit : next >= limit) {
        atLimit_[a] = false;
        return step;
    }
    const bool beyond = high ? position > limit : position < limit;
    // The last step is cut to end on the limit: from 9.98 toward 10 a step of 0.05 becomes 0.02.
    // From 12 the same sum would give -2 and pull the axis back in one jump, so an axis already
    // beyond gets 0.
    step = beyond ? 0.0 : limit - position;
    // Reported once per arrival, not every millisecond the stick is held. The flag survives a
    // pause in the jog and is cleared by a step that stays within the limit, or when the position
    // or limits are set.
    if (!atLimit_[a]) {
        atLimit_[a] = true;
        const std::string bound = "the soft limit " + AxisLetter(a) + (high ? " max " : " min ") +
                                  Timeline::Number(limit);
        const std::string why =
            beyond ? AxisLetter(a) + " at " + PositionText(position) + " lies beyond " + bound
                   : AxisLetter(a) + " reaches " + bound;
        notes.push_back({"limit",
                         why + (beyond ? ": the host does not jog it further that way"
                                       : ": the host stops the jog there"),
                         {{"axis", AxisLetter(a)}, {"what", std::string("jog")}, {"why", why}}});
    }
    return step;
}

void Machine::Advance(std::uint64_t nowMs, const std::array<JogFields, kMachineAxes>& jogs,
                      std::vector<MachineNote>& notes) {
    // The first call records where the axes stood before anything moved. nowMs must be at least 1,
    // as it is unsigned and one is subtracted from it.
    if (history_.empty()) {
        Sample(nowMs - 1, position_);
    }
    const std::array<double, kMachineAxes> before = velocity_;
    const std::array<double, kMachineAxes> jogBefore = jogVelocity_;
    // Both moves and jogs change position_ below, so the start of the millisecond has to be copied
    // before they run.
    const std::array<double, kMachineAxes> start = position_;
    std::array<double, kMachineAxes> moved{};
    AdvanceMove(moved, notes);
    // Each axis the engine jogs: the jog velocity's units a second, in its direction.
    for (std::size_t a = 0; a < kMachineAxes; ++a) {
        const double step = JogStep(a, jogs[a], notes);
        position_[a] += step;
        moved[a] += step;
        jogVelocity_[a] = step * 1000.0;
        const bool moving = step != 0;
        // Also true when a limit has brought the jog to a halt, because JogStep then returns 0
        // although the stick is still held.
        if (jogMoving_[a] && !moving) {
            notes.push_back({"position",
                             AxisLetter(a) + " at " + PositionText(position_[a]) + " (jog ends)",
                             {{"axis", AxisLetter(a)},
                              {"position", position_[a]},
                              {"after", std::string("jog")}}});
        }
        jogMoving_[a] = moving;
    }
    bool changed = false;
    for (std::size_t a = 0; a < kMachineAxes; ++a) {
        velocity_[a] = moved[a] * 1000.0;
        // The small tolerance keeps rounding noise in the position differences from counting as a
        // change of speed.
        changed = changed || std::fabs(velocity_[a] - before[a]) > 1e-9 ||
                  std::fabs(jogVelocity_[a] - jogBefore[a]) > 1e-9;
    }
    if (changed) {
        // The motion changed at the start of this millisecond.
        Sample(nowMs - 1, start);
    }
}

void Machine::Sample(std::uint64_t timeMs, const std::array<double, kMachineAxes>& position) {
    MotionSample s;
    s.timeMs = timeMs;
    s.position = position;
    s.velocity = velocity_;
    s.jog = jogVelocity_;
    // A second sample for the same time replaces the first, so times do not repeat. With
    // keepHistory_ off, the history holds one sample, the latest.
    if (!history_.empty() && (history_.back().timeMs == timeMs || !keepHistory_)) {
        history_.back() = s;
        return;
    }
    history_.push_back(s);
}

// Samples are otherwise taken when a velocity changes, so this adds the end point of the last
// steady stretch. An Advance for the next millisecond may replace it, as it samples at the same
// time.
void Machine::CloseHistory(std::uint64_t nowMs) {
    Sample(nowMs, position_);
}

}  // namespace pendant_sim
