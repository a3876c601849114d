// The host's records as a host of our own lays them out before it hands them over, and the
// pendant's code as the host shows it on the six input lines. Every field is placed through
// host/records.h, the one offset table. Used by the host simulator, the test hosts, the benchmark
// host and the fuzz targets, in plain memory or in a record that guards its pages.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "host/records.h"
#include "host/strings.h"
#include "tools/common/heap_string_manager.h"

namespace tools {

// A record in the host's plain memory: the host writes its fields in place.
struct PlainRecord {
    void* bytes;
    void* data() const { return bytes; }
    void HostWrite(std::size_t offset, const void* from, std::size_t n) const {
        std::memcpy(static_cast<unsigned char*>(bytes) + offset, from, n);
    }
};

// A record and the copy of it that a write-set check compares it with: what the host writes goes
// into both, so that only the plug-in's own stores make the two differ.
struct CheckedRecord {
    void* bytes;
    void* base;
    void* data() const { return bytes; }
    void HostWrite(std::size_t offset, const void* from, std::size_t n) const {
        std::memcpy(static_cast<unsigned char*>(bytes) + offset, from, n);
        std::memcpy(static_cast<unsigned char*>(base) + offset, from, n);
    }
};

// What the host reads and writes its own record through: PlainRecord, CheckedRecord, or a record
// of its own that opens its read-only pages for the host's writes.
template <typename R>
concept HostWritable = requires(R& record, std::size_t offset, const void* from, std::size_t n) {
    record.HostWrite(offset, from, n);
    { record.data() } -> std::convertible_to<const void*>;
};

template <HostWritable R, typename T>
void HostStore(R&& record, host::records::Field<T> field, std::type_identity_t<T> value) {
    record.HostWrite(field.offset, &value, sizeof value);
}

// What the host holds in its planner and view records when it hands them over: each axis's
// full-scale jog velocity, second table and position, the step increment and the handle of its
// main window.
struct HostValues {
    std::array<std::int32_t, host::records::planner::kAxisCount> velocity{1000, 1000, 1000,
                                                                          1000, 1000, 1000};
    std::array<std::int32_t, host::records::planner::kAxisCount> second{500, 500, 500,
                                                                        500, 500, 500};
    std::array<double, host::records::planner::kAxisCount> position{};
    double stepIncrement = 0.1;
    std::uint32_t mainWindow = 0x1234;
};

// The planner's per-axis tables and positions and its step increment.
template <HostWritable R>
void StorePlannerValues(R&& planner, const HostValues& values) {
    namespace p = host::records::planner;
    for (std::size_t axis = 0; axis < p::kAxisCount; ++axis) {
        HostStore(planner, p::VelocityTable(axis), values.velocity[axis]);
        HostStore(planner, p::SecondTable(axis), values.second[axis]);
        HostStore(planner, p::AxisPosition(axis), values.position[axis]);
    }
    HostStore(planner, p::kStepIncrement, values.stepIncrement);
}

// The planner's script-text field: one host string object.
inline host::HostString ScriptField(const void* planner) {
    host::HostString field{};
    std::memcpy(&field,
                static_cast<const unsigned char*>(planner) + host::records::planner::kScriptText,
                sizeof field);
    return field;
}
template <HostWritable R>
void SetScriptField(R&& planner, host::HostString field) {
    planner.HostWrite(host::records::planner::kScriptText, &field, sizeof field);
}
// The field's text as the host's string holds it; empty when the string has no data.
inline std::string ScriptText(const void* planner) {
    const host::HostString field = ScriptField(planner);
    if (field.data == nullptr) {
        return {};
    }
    const std::intptr_t length = host::HeaderOf(field)->dataLength;
    return std::string(field.data, length > 0 ? static_cast<std::size_t>(length) : 0);
}
// The host's string class lets go of the field's string: the count goes down, and at zero the
// block goes back to the manager named in its header. The field then holds no data.
template <HostWritable R>
void ReleaseScriptField(R&& planner) {
    const host::HostString field = ScriptField(planner.data());
    if (field.data != nullptr) {
        host::HostStringHeader* header = host::HeaderOf(field);
        if (--header->refs <= 0) {
            header->manager->Free(header);
        }
    }
    SetScriptField(planner, host::HostString{nullptr});
}

// The records as the host hands them over: the planner's values, its script-text field holding
// the host's shared empty string, and the main window in the view record. The engine record is
// the host's own business (zero in a fresh one).
template <HostWritable P, HostWritable V>
void LayOutRecords(P&& planner, V&& view, const HostValues& values, HeapStringManager& strings) {
    StorePlannerValues(planner, values);
    SetScriptField(planner, strings.Make(""));
    HostStore(view, host::records::view::kMainWindow, values.mainWindow);
}

// The pendant shows code on its six lines: the state byte of input entry k carries bit k of the
// code. A host may leave other bits of the state bytes set (otherBits); only the lowest counts.
template <HostWritable R>
void PresentCode(R&& engine, unsigned code, std::uint8_t otherBits = 0) {
    namespace e = host::records::engine;
    for (std::size_t k = 0; k < e::kInputEntryCount; ++k) {
        HostStore(engine, e::InputState(k),
                  static_cast<std::uint8_t>(((code >> k) & 1u) | otherBits));
    }
}

// The four records in the host's plain memory, laid out with the host's values; the script-text
// field's string goes back to the host's string manager when the records go. room is what the
// records have beyond their last field, as a real host's larger records do.
class HostRecords {
  public:
    explicit HostRecords(HeapStringManager& strings, const HostValues& values = {},
                         std::size_t room = 0)
        : engine_(host::records::engine::kMinSize + room),
          setup_(64),
          planner_(host::records::planner::kMinSize + room),
          view_(host::records::view::kMinSize) {
        LayOutRecords(PlainRecord{planner_.data()}, PlainRecord{view_.data()}, values, strings);
    }
    ~HostRecords() { ReleaseScriptField(PlainRecord{planner_.data()}); }
    HostRecords(const HostRecords&) = delete;
    HostRecords& operator=(const HostRecords&) = delete;

    std::vector<std::uint8_t>& Engine() { return engine_; }
    std::vector<std::uint8_t>& Setup() { return setup_; }
    std::vector<std::uint8_t>& Planner() { return planner_; }
    std::vector<std::uint8_t>& View() { return view_; }
    const std::vector<std::uint8_t>& Engine() const { return engine_; }
    const std::vector<std::uint8_t>& Planner() const { return planner_; }
    const std::vector<std::uint8_t>& View() const { return view_; }

    // The pendant's six lines show code.
    void Present(unsigned code) { PresentCode(PlainRecord{engine_.data()}, code); }
    std::string ScriptText() const { return tools::ScriptText(planner_.data()); }

  private:
    std::vector<std::uint8_t> engine_;
    std::vector<std::uint8_t> setup_;
    std::vector<std::uint8_t> planner_;
    std::vector<std::uint8_t> view_;
};

}  // namespace tools
