// The host's records as the plug-in sees them: every field it reads or writes, named once, at its
// byte offset from the record's start, with its width given by its type.
//
// The records are raw memory owned by the host. Nothing here copies a record or lays a struct over
// it: each access reads or writes one field in place, with memcpy or a byte store, so that every
// read sees the host's current value and every write is one plain store of the field's width.
// A host of our own (the simulator, the test hosts) includes this header to lay out its records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host::records {

// One field of a record: where it lies and what it holds (its width is sizeof(T)).
template <typename T>
struct Field {
    std::size_t offset;
};

template <typename T>
inline T Load(const void* record, Field<T> field) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + field.offset, sizeof(T));
    return value;
}

template <typename T>
inline void Store(void* record, Field<T> field, T value) {
    std::memcpy(static_cast<unsigned char*>(record) + field.offset, &value, sizeof(T));
}

// The first byte after a field.
template <typename T>
constexpr std::size_t EndOf(Field<T> field) {
    return field.offset + sizeof(T);
}

// Both records have a field for each of the host's six axes, X, Y, Z, A, B, C.
inline constexpr std::size_t kAxisCount = 6;

// The engine record: the pendant's input signals, the per-axis jog areas and the idle test.
namespace engine {

// The engine is idle when value B equals value A and both the flag and the count are 0.
inline constexpr Field<std::int32_t> kIdleValueA{163840};
inline constexpr Field<std::int32_t> kIdleValueB{163844};
inline constexpr Field<std::uint8_t> kIdleFlag{166367};
inline constexpr Field<std::int32_t> kIdleCount{166492};

// The six input-signal entries that carry the pendant's lines; entry k is bit k of the code.
inline constexpr std::size_t kInputEntryCount = 6;
inline constexpr std::size_t kInputEntryStride = 16;
inline constexpr std::size_t kInputEntry0 = 165200;
inline constexpr std::size_t kInputInUseAt = 0;       // byte, written 1 by the input setup
inline constexpr std::size_t kInputPinAt = 1;         // byte, pin number of the line
inline constexpr std::size_t kInputPortAt = 2;        // byte, port number of the line (1 or 2)
inline constexpr std::size_t kInputSecondFlagAt = 3;  // byte, written 1 by the input setup
inline constexpr std::size_t kInputStateAt = 8;       // byte, the line's current state

constexpr Field<std::uint8_t> InputByte(std::size_t entry, std::size_t within) {
    return {kInputEntry0 + kInputEntryStride * entry + within};
}
constexpr Field<std::uint8_t> InputInUse(std::size_t entry) {
    return InputByte(entry, kInputInUseAt);
}
constexpr Field<std::uint8_t> InputPin(std::size_t entry) {
    return InputByte(entry, kInputPinAt);
}
constexpr Field<std::uint8_t> InputPort(std::size_t entry) {
    return InputByte(entry, kInputPortAt);
}
constexpr Field<std::uint8_t> InputSecondFlag(std::size_t entry) {
    return InputByte(entry, kInputSecondFlagAt);
}
constexpr Field<std::uint8_t> InputState(std::size_t entry) {
    return InputByte(entry, kInputStateAt);
}

// The flag byte that pendant code 61 sets and codes 12 and 28 clear.
inline constexpr Field<std::uint8_t> kPendantFlag{165479};

// Seven 104-byte entries whose first byte the input setup clears.
inline constexpr std::size_t kEntry104Count = 7;
inline constexpr std::size_t kEntry104Stride = 104;
constexpr Field<std::uint8_t> Entry104First(std::size_t entry) {
    return {165592 + kEntry104Stride * entry};
}

// The jog area of axis i (0 to 5 for X, Y, Z, A, B, C) lies 96 * i bytes after axis 0's.
using records::kAxisCount;
inline constexpr std::size_t kAxisStride = 96;
constexpr std::size_t AxisOffset(std::size_t axis0Offset, std::size_t axis) {
    return axis0Offset + kAxisStride * axis;
}
// The stick's speed for the axis.
constexpr Field<std::int32_t> JogVelocity(std::size_t axis) {
    return {AxisOffset(163940, axis)};
}
// Copied from the planner's velocity table when a jog starts.
constexpr Field<std::int32_t> JogValueA(std::size_t axis) {
    return {AxisOffset(163944, axis)};
}
// Copied from the planner's second table when a jog starts.
constexpr Field<std::int32_t> JogValueB(std::size_t axis) {
    return {AxisOffset(163948, axis)};
}
// 1 asks the host to stop the axis's jog.
constexpr Field<std::uint8_t> JogStopRequest(std::size_t axis) {
    return {AxisOffset(163954, axis)};
}
// 1 while the axis jogs.
constexpr Field<std::uint8_t> JogActive(std::size_t axis) {
    return {AxisOffset(163956, axis)};
}
// 0 for the positive direction, 1 for the negative.
constexpr Field<std::int32_t> JogDirection(std::size_t axis) {
    return {AxisOffset(163960, axis)};
}

// The smallest engine record that holds every field above.
inline constexpr std::size_t kMinSize = 166496;
static_assert(EndOf(kIdleValueA) <= kMinSize && EndOf(kIdleValueB) <= kMinSize);
static_assert(EndOf(kIdleFlag) <= kMinSize && EndOf(kIdleCount) <= kMinSize);
static_assert(EndOf(InputState(kInputEntryCount - 1)) <= kMinSize);
static_assert(EndOf(kPendantFlag) <= kMinSize);
static_assert(EndOf(Entry104First(kEntry104Count - 1)) <= kMinSize);
static_assert(EndOf(JogDirection(kAxisCount - 1)) <= kMinSize);

}  // namespace engine

// The planner record: per-axis tables, axis positions, the step increment and the script text.
namespace planner {

using records::kAxisCount;
// The axis's full-scale jog velocity.
constexpr Field<std::int32_t> VelocityTable(std::size_t axis) {
    return {801608 + 4 * axis};
}
// Copied into the axis's jog value B at a jog start.
constexpr Field<std::int32_t> SecondTable(std::size_t axis) {
    return {801632 + 4 * axis};
}
// The distance of one step move.
inline constexpr Field<double> kStepIncrement{801872};
// The axis's current position.
constexpr Field<double> AxisPosition(std::size_t axis) {
    return {1170496 + 8 * axis};
}
// The host string object (one pointer to its character data) that receives the script call.
inline constexpr std::size_t kScriptText = 2754304;
inline constexpr std::size_t kScriptTextWidth = sizeof(char*);

inline constexpr std::size_t kMinSize = kScriptText + kScriptTextWidth;
static_assert(EndOf(VelocityTable(kAxisCount - 1)) <= SecondTable(0).offset);
static_assert(EndOf(SecondTable(kAxisCount - 1)) <= kStepIncrement.offset);
static_assert(EndOf(AxisPosition(kAxisCount - 1)) <= kScriptText);

}  // namespace planner

// The view record: the host's main window.
namespace view {

// A 32-bit window handle: the window that receives the torch's key messages.
inline constexpr Field<std::uint32_t> kMainWindow{28};

inline constexpr std::size_t kMinSize = 32;
static_assert(EndOf(kMainWindow) <= kMinSize);

}  // namespace view

}  // namespace host::records
