// The host links (callbacks and record addresses) and the operations the pendant logic uses on
// them. Every field is read or written in place through the record table, at the moment of use.
#include "host/interface.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/records.h"
#include "host/strings.h"

namespace host {
namespace {

namespace engine = records::engine;
namespace planner = records::planner;
namespace view = records::view;

}  // namespace

// Starts with every pointer null, and the inline EngineIdle and ReadPendantCode read this same
// object.
detail::HostLinks detail::links;

namespace {

// Call it only after a range check: a negative number would wrap to a huge index.
std::size_t Index(int i) {
    return static_cast<std::size_t>(i);
}

// One plain store of the field. The engine reads these fields on its own schedule, so the
// stores stay in program order: the compiler may not move one across the next.
template <typename T>
void Write(void* record, records::Field<T> field, T value) {
    // T is deduced from both the field and the value, so the two must match exactly; hence
    // std::uint8_t{1} at the callers instead of a plain 1.
    records::Store(record, field, value);
#if defined(ZDL_HOST_WRITE_TRACE)
    trace::NoteStore(record, field.offset, sizeof(T));
#endif
    // Orders the compiler only; it emits no processor barrier.
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Does no null or range check, so callers test the record and the axis first.
template <typename T>
T Read(const void* record, records::Field<T> field) {
    return records::Load(record, field);
}

// The field of an axis in a record, or fallback for a record not handed over or an axis the
// host does not have.
template <typename T>
T ReadAxis(const void* record, int axis, records::Field<T> (*field)(std::size_t), T fallback) {
    if (record == nullptr || !IsMachineAxis(axis)) {
        return fallback;
    }
    // The offset function runs only after the axis check. JogActive for axis 2 gives 163956 + 96 *
    // 2 = 164148.
    return Read(record, field(Index(axis)));
}

}  // namespace

// A null fn is accepted and turns DoButton back into a no-op.
void SetDoButtonCallback(DoButtonFn fn) noexcept {
    detail::links.doButton = fn;
}
void SetGetDroCallback(GetDroFn fn) noexcept {
    detail::links.getDro = fn;
}
void SetSetDroCallback(SetDroFn fn) noexcept {
    detail::links.setDro = fn;
}
void SetGetLedCallback(LedFn fn) noexcept {
    detail::links.getLed = fn;
}
void SetSetLedCallback(LedFn fn) noexcept {
    detail::links.setLed = fn;
}
void SetCodeCallback(CodeFn fn) noexcept {
    detail::links.code = fn;
}

void ForgetHost() noexcept {
    // Clears the records along with the callbacks, so later operations do nothing or return their
    // fallback values.
    detail::links = detail::HostLinks{};
}

void SetRecords(void* engineRecord, void* setupRecord, void* plannerRecord,
                void* viewRecord) noexcept {
    // Keeps the addresses only. Each may be null, as every operation tests the record it uses.
    detail::links.records = RecordPointers{engineRecord, setupRecord, plannerRecord, viewRecord};
}

RecordPointers Records() noexcept {
    return detail::links.records;
}

void DoButton(std::int32_t code) {
    if (detail::links.doButton != nullptr) {
        detail::links.doButton(code);
    }
}

void SendLine(const char* line) {
    if (detail::links.code != nullptr && line != nullptr) {
        detail::links.code(line);
    }
}

double GetDro(std::int32_t dro) {
    if (detail::links.getDro == nullptr) {
        // NaN cannot be mistaken for a real reading as 0 could, but it compares unequal even to
        // itself, so test it with isnan.
        return std::numeric_limits<double>::quiet_NaN();
    }
    return detail::links.getDro(dro);
}

void SetDro(std::int32_t dro, double value) {
    if (detail::links.setDro != nullptr) {
        detail::links.setDro(dro, value);
    }
}

void StartJog(int axis, std::int32_t direction) {
    void* e = detail::links.records.engine;
    const void* p = detail::links.records.planner;
    // Both records are checked before the first store, so a jog is never left half set up.
    if (e == nullptr || p == nullptr || !IsMachineAxis(axis)) {
        return;
    }
    const std::size_t i = Index(axis);
    Write(e, engine::JogValueB(i), Read(p, planner::SecondTable(i)));
    Write(e, engine::JogValueA(i), Read(p, planner::VelocityTable(i)));
    // Clears any request left by RequestStop before the active flag goes up; otherwise the new jog
    // would begin with a stop already pending.
    Write(e, engine::JogStopRequest(i), std::uint8_t{0});
    Write(e, engine::JogActive(i), std::uint8_t{1});
    Write(e, engine::JogDirection(i), direction);
}

// The value is stored as given, with no clamp to FullScaleVelocity. StartJog does not write this
// field.
void SetJogVelocity(int axis, std::int32_t velocity) {
    void* e = detail::links.records.engine;
    if (e != nullptr && IsMachineAxis(axis)) {
        Write(e, engine::JogVelocity(Index(axis)), velocity);
    }
}

// Raises the request only; the active flag is untouched, so IsJogging can still be true
// afterwards.
void RequestStop(int axis) {
    void* e = detail::links.records.engine;
    if (e != nullptr && IsMachineAxis(axis)) {
        Write(e, engine::JogStopRequest(Index(axis)), std::uint8_t{1});
    }
}

void StopAllJogs() {
    for (int axis = 0; axis < kAxisCount; ++axis) {
        RequestStop(axis);
    }
}

bool IsJogging(int axis) {
    return ReadAxis(detail::links.records.engine, axis, engine::JogActive, std::uint8_t{0}) != 0;
}

std::int32_t JogDirection(int axis) {
    // The fallback 0 is also the positive direction, so the result means something only while
    // IsJogging is true.
    return ReadAxis(detail::links.records.engine, axis, engine::JogDirection, std::int32_t{0});
}

bool StopRequested(int axis) {
    return ReadAxis(detail::links.records.engine, axis, engine::JogStopRequest, std::uint8_t{0}) !=
           0;
}

void SetupInputEntry(int entry, std::uint8_t port, std::uint8_t pin) {
    void* e = detail::links.records.engine;
    if (e == nullptr || entry < 0 || Index(entry) >= engine::kInputEntryCount) {
        return;
    }
    // For entry 2 the base is 165200 + 16 * 2 = 165232: the port goes to 165234, then the pin to
    // 165233. The state byte at 165240 is left alone.
    const std::size_t k = Index(entry);
    Write(e, engine::InputInUse(k), std::uint8_t{1});
    Write(e, engine::InputPort(k), port);
    Write(e, engine::InputPin(k), pin);
    Write(e, engine::InputSecondFlag(k), std::uint8_t{1});
}

void ClearEntry104(int entry) {
    void* e = detail::links.records.engine;
    // Entry 6 is the last accepted, at 165592 + 104 * 6 = 166216.
    if (e != nullptr && entry >= 0 && Index(entry) < engine::kEntry104Count) {
        Write(e, engine::Entry104First(Index(entry)), std::uint8_t{0});
    }
}

void SetPendantFlag(std::uint8_t value) {
    void* e = detail::links.records.engine;
    if (e != nullptr) {
        Write(e, engine::kPendantFlag, value);
    }
}

std::int32_t FullScaleVelocity(int axis) {
    // Returns 0 without a planner record or for a bad axis, so check before dividing by it.
    return ReadAxis(detail::links.records.planner, axis, planner::VelocityTable, std::int32_t{0});
}

double AxisPosition(int axis) {
    return ReadAxis(detail::links.records.planner, axis, planner::AxisPosition,
                    std::numeric_limits<double>::quiet_NaN());
}

double StepIncrement() {
    const void* p = detail::links.records.planner;
    if (p == nullptr) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return Read(p, planner::kStepIncrement);
}

bool SetScriptText(std::string_view text) {
    auto* p = static_cast<unsigned char*>(detail::links.records.planner);
    if (p == nullptr) {
        return false;
    }
    // The field is the string object itself: take its one pointer, assign through the host's
    // own string storage, and put the (possibly new) pointer back with one store.
    HostString field;
    static_assert(sizeof(field) == planner::kScriptTextWidth);
    // Copies the pointer, not the characters, and leaves the reference count unchanged.
    std::memcpy(&field, p + planner::kScriptText, sizeof(field));
    const char* before = field.data;
    if (!AssignHostString(field, text)) {
        return false;
    }
    // With room for 20 characters in an unshared block, a text of 12 is written in place and the
    // pointer stays the same, so the record needs no store. A text of 30, or a shared block,
    // brings a new pointer.
    if (field.data != before) {
        // The old block's reference has already been released, so the record must not keep the old
        // pointer.
        std::memcpy(p + planner::kScriptText, &field, sizeof(field));
#if defined(ZDL_HOST_WRITE_TRACE)
        trace::NoteStore(p, planner::kScriptText, sizeof(field));
#endif
    }
    return true;
}

platform::WindowHandle MainWindow() {
    const void* v = detail::links.records.view;
    if (v == nullptr) {
        return nullptr;
    }
    // Widens the 32-bit handle without sign extension before the cast; a stored 0 comes back as a
    // null handle.
    return reinterpret_cast<platform::WindowHandle>(
        static_cast<std::uintptr_t>(Read(v, view::kMainWindow)));
}

}  // namespace host
