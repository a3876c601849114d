/*
 * Turns raw engine and planner memory into a snapshot, and two snapshots into timeline notes.
 * ReadRecords copies every field it needs, so a snapshot stays valid while the plug-in goes on
 * changing the records. RecordChanges then compares an older snapshot with a newer one and writes
 * to neither. What changes and changes back between two readings leaves no trace, so how often the
 * caller reads decides how fine the notes are.
 */
#include "tools/pendant-sim/host/record_watcher.h"

#include <cstring>

#include "host/records.h"
#include "host/strings.h"
#include "tools/pendant-sim/axes.h"

namespace pendant_sim {

namespace rec = host::records;

namespace {

void InputChanges(const RecordSnapshot& before, const RecordSnapshot& after,
                  std::vector<EventNote>& notes) {
    // The same index is used on both snapshots, so they must have equal sizes. It also serves as
    // the code bit shown in the note.
    for (std::size_t k = 0; k < after.inputs.size(); ++k) {
        const auto& a = after.inputs[k];
        const auto& b = before.inputs[k];
        // The second flag counts as a change too, though it shows only in the note's fields and
        // not in its text.
        if (a.inUse == b.inUse && a.pin == b.pin && a.port == b.port && a.second == b.second) {
            continue;
        }
        notes.push_back({"input-line",
                         "input line " + std::to_string(k) + " (code bit " + std::to_string(k) +
                             "): port " + std::to_string(a.port) + ", pin " +
                             std::to_string(a.pin) + (a.inUse ? ", in use" : ", not in use"),
                         {{"bit", static_cast<long long>(k)},
                          {"port", static_cast<long long>(a.port)},
                          {"pin", static_cast<long long>(a.pin)},
                          {"in_use", static_cast<long long>(a.inUse)},
                          {"second_flag", static_cast<long long>(a.second)}}});
    }
    for (std::size_t j = 0; j < after.entries.size(); ++j) {
        // Only the first byte of each entry is in the snapshot, so changes further inside an entry
        // go unnoticed. The text has the old and new byte, the field just the new one.
        if (after.entries[j] != before.entries[j]) {
            notes.push_back({"entry-cleared",
                             "104-byte entry " + std::to_string(j) + ": first byte " +
                                 std::to_string(before.entries[j]) + " -> " +
                                 std::to_string(after.entries[j]),
                             {{"entry", static_cast<long long>(j)},
                              {"value", static_cast<long long>(after.entries[j])}}});
        }
    }
}

// The older state comes before the newer one in the parameters. Both have the same type, so
// swapped arguments would compile and report every change backwards.
void AxisChanges(std::size_t i, const RecordSnapshot::Axis& b, const RecordSnapshot::Axis& a,
                 std::vector<EventNote>& notes) {
    const std::string axis = AxisLetter(i);
    // Only the step from not jogging to jogging counts, so a jog that goes on is not announced
    // again. The end of a jog has no note of its own here.
    if (a.jogging && !b.jogging) {
        notes.push_back({"jog-start",
                         axis + " jog starts, direction " + (a.direction == 0 ? "+" : "-") +
                             " (value A " + std::to_string(a.valueA) +
                             ", the full-scale jog velocity; value B " + std::to_string(a.valueB) +
                             ", from the second table)",
                         {{"axis", axis},
                          {"direction", std::string(a.direction == 0 ? "+" : "-")},
                          {"value_a", static_cast<long long>(a.valueA)},
                          {"value_b", static_cast<long long>(a.valueB)}}});
    } else if (a.jogging && a.direction != b.direction) {
        notes.push_back(
            {"jog-direction",
             axis + " jog direction " + (a.direction == 0 ? "+" : "-"),
             {{"axis", axis}, {"direction", std::string(a.direction == 0 ? "+" : "-")}}});
    }
    // Tested apart from the jogging flag, so a jog that starts with a new velocity gives two
    // notes, the start first.
    if (a.velocity != b.velocity) {
        notes.push_back({"jog-velocity",
                         axis + " jog velocity " + std::to_string(a.velocity),
                         {{"axis", axis}, {"velocity", static_cast<long long>(a.velocity)}}});
    }
    // Reports the request when it appears; its clearing passes silently. A request still standing
    // in the next snapshot is not repeated.
    if (a.stopRequest && !b.stopRequest) {
        notes.push_back({"stop-request", axis + " stop request", {{"axis", axis}}});
    }
}

}  // namespace

RecordSnapshot ReadRecords(const unsigned char* e, const unsigned char* planner) {
    using namespace rec;
    RecordSnapshot s;
    for (std::size_t i = 0; i < engine::kAxisCount; ++i) {
        // The braces fill the axis by position, so this order must follow the order of its
        // members. Some of them could be swapped without a compile error.
        s.axes[i] = {Load(e, engine::JogVelocity(i)),    Load(e, engine::JogValueA(i)),
                     Load(e, engine::JogValueB(i)),      Load(e, engine::JogDirection(i)),
                     Load(e, engine::JogStopRequest(i)), Load(e, engine::JogActive(i))};
    }
    for (std::size_t k = 0; k < engine::kInputEntryCount; ++k) {
        s.inputs[k] = {Load(e, engine::InputInUse(k)), Load(e, engine::InputPin(k)),
                       Load(e, engine::InputPort(k)), Load(e, engine::InputSecondFlag(k))};
    }
    for (std::size_t j = 0; j < engine::kEntry104Count; ++j) {
        s.entries[j] = Load(e, engine::Entry104First(j));
    }
    s.flag = Load(e, engine::kPendantFlag);
    host::HostString text{};
    // Copies the string's handle, not its characters, out of the planner's bytes. memcpy makes no
    // demand on the alignment of that address.
    std::memcpy(&text, planner + planner::kScriptText, sizeof text);
    // A null handle leaves the script text empty; the header may be looked up only when there is
    // data.
    if (text.data != nullptr) {
        const auto length = host::HeaderOf(text)->dataLength;
        // The length comes from the header and not from a closing zero, so zero bytes inside the
        // text are kept. A negative length counts as 0, since the cast would make it enormous.
        // assign copies the characters, which frees the snapshot from the host's string.
        s.scriptText.assign(text.data, length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    return s;
}

// The order of the notes is fixed by the order of these checks, not by when the changes happened:
// input lines and entries, the flag, the axes by number, then the script text. Equal snapshots
// give an empty list.
std::vector<EventNote> RecordChanges(const RecordSnapshot& before, const RecordSnapshot& after) {
    std::vector<EventNote> notes;
    InputChanges(before, after, notes);
    if (after.flag != before.flag) {
        notes.push_back({"flag",
                         "pendant flag byte " + std::to_string(before.flag) + " -> " +
                             std::to_string(after.flag),
                         {{"value", static_cast<long long>(after.flag)}}});
    }
    for (std::size_t i = 0; i < after.axes.size(); ++i) {
        AxisChanges(i, before.axes[i], after.axes[i], notes);
    }
    if (after.scriptText != before.scriptText) {
        notes.push_back({"script-text",
                         "script text \"" + after.scriptText + "\"",
                         {{"text", after.scriptText}}});
    }
    return notes;
}

}  // namespace pendant_sim
