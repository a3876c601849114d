// The write-set rule of the host's records, as a host of our own checks it: the fields of the
// engine record the plug-in may write, with the values each may receive, and a check of every
// other byte against what the host last put there.
//
// The field table is built from host/records.h, the one offset table that hosts include.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/records.h"

namespace testsupport {

namespace rec = host::records;

enum class FieldKind : std::uint8_t {
    kInputInUse,
    kInputPin,
    kInputPort,
    kInputSecondFlag,
    kPendantFlag,
    kEntry104,
    kJogVelocity,
    kJogValueA,
    kJogValueB,
    kJogStop,
    kJogActive,
    kJogDirection,
};

struct WritableField {
    std::size_t offset;
    std::size_t width;
    FieldKind kind;
    std::size_t index;  // input entry, 104-byte entry or axis
};

inline std::vector<WritableField> EngineWritableFields() {
    namespace e = rec::engine;
    std::vector<WritableField> fields;
    for (std::size_t k = 0; k < e::kInputEntryCount; ++k) {
        fields.push_back({e::InputInUse(k).offset, 1, FieldKind::kInputInUse, k});
        fields.push_back({e::InputPin(k).offset, 1, FieldKind::kInputPin, k});
        fields.push_back({e::InputPort(k).offset, 1, FieldKind::kInputPort, k});
        fields.push_back({e::InputSecondFlag(k).offset, 1, FieldKind::kInputSecondFlag, k});
    }
    fields.push_back({e::kPendantFlag.offset, 1, FieldKind::kPendantFlag, 0});
    for (std::size_t j = 0; j < e::kEntry104Count; ++j) {
        fields.push_back({e::Entry104First(j).offset, 1, FieldKind::kEntry104, j});
    }
    for (std::size_t i = 0; i < e::kAxisCount; ++i) {
        fields.push_back({e::JogVelocity(i).offset, 4, FieldKind::kJogVelocity, i});
        fields.push_back({e::JogValueA(i).offset, 4, FieldKind::kJogValueA, i});
        fields.push_back({e::JogValueB(i).offset, 4, FieldKind::kJogValueB, i});
        fields.push_back({e::JogStopRequest(i).offset, 1, FieldKind::kJogStop, i});
        fields.push_back({e::JogActive(i).offset, 1, FieldKind::kJogActive, i});
        fields.push_back({e::JogDirection(i).offset, 4, FieldKind::kJogDirection, i});
    }
    return fields;
}

// One flag per engine byte: true where the plug-in may write.
inline std::vector<bool> EngineWritableMask() {
    std::vector<bool> mask(rec::engine::kMinSize, false);
    for (const WritableField& f : EngineWritableFields()) {
        for (std::size_t b = 0; b < f.width; ++b) {
            mask[f.offset + b] = true;
        }
    }
    return mask;
}

// The value a store of the plug-in left in a writable field is one the field may hold: flags
// 0 or 1, directions 0 or 1, ports 1 or 2, a jog's start values copied from the planner's tables
// of the same axis, a velocity no faster than the axis's full scale. Empty when it is.
inline std::string CheckFieldValue(const WritableField& f, const void* engine,
                                   const void* planner) {
    namespace p = rec::planner;
    const auto u8 = [&](std::size_t at) { return rec::Load(engine, rec::Field<std::uint8_t>{at}); };
    const auto i32 = [&](std::size_t at) {
        return rec::Load(engine, rec::Field<std::int32_t>{at});
    };
    bool ok = true;
    switch (f.kind) {
        case FieldKind::kInputInUse:
        case FieldKind::kInputSecondFlag:
        case FieldKind::kJogActive:
            ok = u8(f.offset) == 1;
            break;
        case FieldKind::kInputPin:
            ok = u8(f.offset) >= 8 && u8(f.offset) <= 15;
            break;
        case FieldKind::kInputPort:
            ok = u8(f.offset) == 1 || u8(f.offset) == 2;
            break;
        case FieldKind::kPendantFlag:
        case FieldKind::kJogStop:
            ok = u8(f.offset) <= 1;
            break;
        case FieldKind::kEntry104:
            ok = u8(f.offset) == 0;
            break;
        case FieldKind::kJogDirection:
            ok = i32(f.offset) == 0 || i32(f.offset) == 1;
            break;
        case FieldKind::kJogValueA:
            ok = i32(f.offset) == rec::Load(planner, p::VelocityTable(f.index));
            break;
        case FieldKind::kJogValueB:
            ok = i32(f.offset) == rec::Load(planner, p::SecondTable(f.index));
            break;
        case FieldKind::kJogVelocity: {
            const std::int64_t v = i32(f.offset);
            const std::int64_t full = rec::Load(planner, p::VelocityTable(f.index));
            ok = (v < 0 ? -v : v) <= (full < 0 ? -full : full);
            break;
        }
    }
    if (ok) {
        return {};
    }
    char text[160];
    std::snprintf(text, sizeof text,
                  "engine field at %zu (width %zu, index %zu) holds a value it "
                  "must never be given",
                  f.offset, f.width, f.index);
    return text;
}

// One store of the plug-in into the engine record, as the traced build reports it: it must hit
// one writable field exactly, with the field's width, and leave a value the field may hold.
inline std::string CheckEngineStore(const std::vector<WritableField>& fields, const void* engine,
                                    const void* planner, std::size_t offset, std::size_t width) {
    for (const WritableField& f : fields) {
        if (f.offset == offset) {
            if (f.width != width) {
                char text[120];
                std::snprintf(text, sizeof text,
                              "store of width %zu into the %zu-byte field at %zu", width, f.width,
                              offset);
                return text;
            }
            return CheckFieldValue(f, engine, planner);
        }
    }
    char text[120];
    std::snprintf(text, sizeof text,
                  "store of width %zu at engine offset %zu, which is no field "
                  "the plug-in may write",
                  width, offset);
    return text;
}

// The stretches of the engine record the plug-in must never change: everything between its
// writable fields, as (offset, length).
inline std::vector<std::pair<std::size_t, std::size_t>> EngineProtectedRanges() {
    const std::vector<bool> writable = EngineWritableMask();
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t at = 0;
    while (at < writable.size()) {
        if (writable[at]) {
            ++at;
            continue;
        }
        const std::size_t begin = at;
        while (at < writable.size() && !writable[at]) {
            ++at;
        }
        ranges.emplace_back(begin, at - begin);
    }
    return ranges;
}

// The first byte outside the writable fields that differs from what the host put there, or -1.
inline long FirstStrayByte(const std::vector<std::pair<std::size_t, std::size_t>>& protectedRanges,
                           const std::uint8_t* now, const std::uint8_t* base) {
    for (const auto& [offset, length] : protectedRanges) {
        if (std::memcmp(now + offset, base + offset, length) != 0) {
            for (std::size_t at = offset; at < offset + length; ++at) {
                if (now[at] != base[at]) {
                    return static_cast<long>(at);
                }
            }
        }
    }
    return -1;
}

// The write-set check as a host of our own runs it between its calls into the plug-in: base holds
// what the host last put into the engine record (its own writes go into both).
class EngineWriteSet {
  public:
    EngineWriteSet() : writable_(EngineWritableFields()), protected_(EngineProtectedRanges()) {}

    // What the plug-in changed in the engine record since the last call: empty when every
    // changed byte lies in a field it may write and holds a value that field may hold; otherwise
    // what is wrong. The changes are then taken into base as the record's new state.
    std::string TakeViolation(const std::uint8_t* engine, std::uint8_t* base,
                              const void* planner) const {
        std::string error;
        const long stray = FirstStrayByte(protected_, engine, base);
        if (stray >= 0) {
            error = "engine byte " + std::to_string(stray) + " changed outside the writable fields";
        }
        for (const WritableField& f : writable_) {
            if (error.empty() && std::memcmp(engine + f.offset, base + f.offset, f.width) != 0) {
                error = CheckFieldValue(f, engine, planner);
            }
        }
        std::memcpy(base, engine, rec::engine::kMinSize);
        return error;
    }

  private:
    std::vector<WritableField> writable_;
    std::vector<std::pair<std::size_t, std::size_t>> protected_;
};

}  // namespace testsupport
