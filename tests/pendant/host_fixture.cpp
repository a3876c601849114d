/*
 * Gives each pendant test a host of its own and afterwards checks what the plug-in did to it.
 * SetUp hands the plug-in raw pointers to byte buffers, plus callbacks that append to one shared
 * log, then copies the buffers as baselines. The Host* writers change buffer and baseline alike,
 * so a byte that differs in TearDown was not written through them and must lie in a writable
 * field. Tests drive the plug-in between those two points and read the log through TakeCalls,
 * which empties it.
 */
#include "tests/pendant/host_fixture.h"

#include <algorithm>
#include <cstdio>

namespace pendant_test {

// The log is a function-local static because the callbacks are plain functions without a context
// argument and so cannot reach the fixture.
std::vector<std::string>& CallLog() {
    static std::vector<std::string> log;
    return log;
}

std::map<std::int32_t, double>& DroValues() {
    static std::map<std::int32_t, double> values;
    return values;
}

namespace {

// Seventeen significant digits let a double be read back exactly, so a test sees any rounding:
// 50.0 is logged as 50, but 0.1 as 0.10000000000000001.
std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The bytes of the engine record the plug-in may write: the pendant input entries' first four
// bytes, the pendant flag byte, the first byte of each 104-byte entry and each axis's jog fields.
bool EngineByteWritable(std::size_t at) {
    // For k = 1 this admits bytes 165216 to 165219; the entry's state byte at 165224 stays
    // outside, since only the host sets it.
    for (std::size_t k = 0; k < 6; ++k) {
        const std::size_t entry = kInputEntry0 + 16 * k;
        if (at >= entry && at < entry + 4) {
            return true;
        }
    }
    if (at == kPendantFlag) {
        return true;
    }
    for (std::size_t j = 0; j < 7; ++j) {
        if (at == kEntry104First + 104 * j) {
            return true;
        }
    }
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t base = kAxisStride * i;
        // The gaps between the fields count as stray. For axis 0, value B ends at 163951 and the
        // stop byte is 163954, so a write to 163952 fails the test.
        const bool inField = (at >= kJogVelocity + base && at < kJogVelocity + base + 4) ||
                             (at >= kJogValueA + base && at < kJogValueA + base + 4) ||
                             (at >= kJogValueB + base && at < kJogValueB + base + 4) ||
                             at == kJogStop + base || at == kJogging + base ||
                             (at >= kJogDirection + base && at < kJogDirection + base + 4);
        if (inField) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" {

void LogDoButton(std::int32_t code) {
    CallLog().push_back("DoButton " + std::to_string(code));
}

double LogGetDro(std::int32_t dro) {
    CallLog().push_back("GetDRO " + std::to_string(dro));
    // Looking up with find keeps an unset DRO out of the map; it simply reads as 0.0.
    const auto it = DroValues().find(dro);
    return it == DroValues().end() ? 0.0 : it->second;
}

// The value is only logged, not stored in DroValues, so a later GetDRO still returns what the test
// put there.
void LogSetDro(std::int32_t dro, double value) {
    CallLog().push_back("SetDRO " + std::to_string(dro) + " " + Number(value));
}

void LogCode(const char* line) {
    CallLog().push_back(std::string("Code ") + line);
}

void NeverCalledLed() {
    CallLog().push_back("LED");
}

}  // extern "C"

void HostFixture::SetUp() {
    sim::Reset();
    plugin::ResetModule();
    CallLog().clear();
    DroValues().clear();

    // The buffers must keep their size until TearDown is done, because SetRecords gets their raw
    // addresses and a reallocation would leave those dangling.
    engine_.assign(kEngineSize, 0);
    planner_.assign(kPlannerSize, 0);
    view_.assign(kViewSize, 0);
    // The host's script-text field starts as its shared empty string.
    tools::SetScriptField(tools::PlainRecord{planner_.data()}, strings_.Make(""));

    // The setup record is never touched: an address that cannot be read proves it.
    host::SetRecords(engine_.data(), reinterpret_cast<void*>(std::uintptr_t{8}), planner_.data(),
                     view_.data());
    host::SetDoButtonCallback(&LogDoButton);
    host::SetGetDroCallback(&LogGetDro);
    host::SetSetDroCallback(&LogSetDro);
    host::SetCodeCallback(&LogCode);
    host::SetGetLedCallback(&NeverCalledLed);
    host::SetSetLedCallback(&NeverCalledLed);

    // Taken after the last setup write, so the script field's initial pointer belongs to the
    // baseline.
    engineBase_ = engine_;
    plannerBase_ = planner_;
    viewBase_ = view_;
}

void HostFixture::TearDown() {
    // Resetting before the comparison means that writes made during the reset are checked too.
    plugin::ResetModule();

    // Every byte the plug-in changed lies in a field it may write; the first stray one is named.
    for (std::size_t at = 0; at < engine_.size(); ++at) {
        if (engine_[at] != engineBase_[at] && !EngineByteWritable(at)) {
            ADD_FAILURE() << "stray write to engine byte " << at;
            break;
        }
    }
    for (std::size_t at = 0; at < planner_.size(); ++at) {
        const bool scriptText = at >= kScriptTextOffset && at < kScriptTextOffset + sizeof(char*);
        if (planner_[at] != plannerBase_[at] && !scriptText) {
            ADD_FAILURE() << "stray write to planner byte " << at;
            break;
        }
    }
    EXPECT_EQ(view_, viewBase_) << "the view record changed";
    EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), "LED"), 0);

    // The planner is raw bytes that own one string reference. It has to be released here, or its
    // block would still count as live below.
    host::HostString field;
    std::memcpy(&field, planner_.data() + kScriptTextOffset, sizeof field);
    host::ReleaseHostString(field);
    EXPECT_EQ(strings_.Live(), 0) << "a host string block was lost";
    EXPECT_EQ(strings_.NilFrees(), 0) << "the shared empty string was freed";

    sim::Reset();
}

// Offset and width are not checked, so the caller must keep them inside the record.
void HostFixture::HostWriteEngine(std::size_t offset, const void* value, std::size_t width) {
    std::memcpy(engine_.data() + offset, value, width);
    std::memcpy(engineBase_.data() + offset, value, width);
}

void HostFixture::HostPlannerI32(std::size_t offset, std::int32_t v) {
    std::memcpy(planner_.data() + offset, &v, sizeof v);
    std::memcpy(plannerBase_.data() + offset, &v, sizeof v);
}

void HostFixture::HostPlannerF64(std::size_t offset, double v) {
    std::memcpy(planner_.data() + offset, &v, sizeof v);
    std::memcpy(plannerBase_.data() + offset, &v, sizeof v);
}

void HostFixture::HostWindow(std::uint32_t handle) {
    std::memcpy(view_.data() + kMainWindow, &handle, sizeof handle);
    std::memcpy(viewBase_.data() + kMainWindow, &handle, sizeof handle);
}

void HostFixture::Present(unsigned code) {
    tools::PresentCode(tools::CheckedRecord{engine_.data(), engineBase_.data()}, code);
}

// Unequal values mean busy, equal ones idle, whatever the number. The idle flag and idle count are
// left alone, so a test that set either must clear it itself.
void HostFixture::SetBusy(bool busy) {
    HostI32(kIdleA, 7);
    HostI32(kIdleB, busy ? 8 : 7);
}

std::int32_t HostFixture::EngineI32(std::size_t offset) const {
    std::int32_t v;
    std::memcpy(&v, engine_.data() + offset, sizeof v);
    return v;
}

std::string HostFixture::ScriptText() const {
    // Only the pointer is copied and no reference is taken, so this copy must not be released.
    host::HostString field;
    std::memcpy(&field, planner_.data() + kScriptTextOffset, sizeof field);
    return std::string(host::HostStringText(field));
}

void HostFixture::RouteLines() {
    // The controller has to exist first, because Update does nothing without one.
    Controller();
    Update();
}

std::vector<std::string> HostFixture::TakeCalls() {
    std::vector<std::string> calls;
    calls.swap(CallLog());
    return calls;
}

}  // namespace pendant_test
