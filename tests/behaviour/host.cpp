/*
 * Plays the host's part in a test: lays out the records, receives the plug-in's callbacks and
 * compares memory afterwards. The C callbacks get no context pointer, so they write into one
 * process-wide log and DRO map, which the Host constructor empties; TakeCalls later turns the
 * stored entries into text. The constructor copies the laid-out records as baselines, and the
 * host's later stores go into record and baseline alike, so that a difference between them points
 * to the plug-in. Load has to succeed before Start, and the destructor stops and unloads the
 * plug-in before the last comparisons.
 */
#include "tests/behaviour/host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "dialogs/control_ids.h"
#include "pendant/outcome_words.h"
#include "tests/support/behaviour_values.h"
#include "tests/support/jog_cases.h"

namespace pendant {
// The number is printed even when the reason has no keyword; the brackets follow only where there
// is one.
void PrintTo(Reason reason, std::ostream* os) {
    *os << static_cast<int>(reason);
    if (const char* keyword = WordsOf(reason).keyword) {
        *os << " (" << keyword << ")";
    }
}
void PrintTo(Did did, std::ostream* os) {
    *os << static_cast<int>(did) << " (" << WordsOf(did) << ")";
}
}  // namespace pendant

namespace behaviour {

namespace {

// Indexed by the axis number that JogFields counts through, so the order of the letters matters.
constexpr char kAxisLetters[] = "XYZABC";
// Room past the records' last fields: every field of the engine record then lies in a whole page
// of the record, which the store trace can make read-only.
constexpr std::size_t kTraceRoom = 8192;

// One call to a callback as it came: kept in storage of its own, so that a callback allocates
// nothing; the calls are spelt out only when a test takes them.
struct CallEntry {
    enum class Kind { kDoButton, kGetDro, kSetDro, kCode, kNullCode };
    Kind kind;
    std::int32_t number;
    double value;
    std::array<char, 128> line;  // a code line, cut (and told) where it is longer
    bool cut;
};

// A fixed array of 16384 entries, so logging a call needs no heap. The counts run on beside it and
// stay right even when the entries are full.
struct CallLog {
    static constexpr std::size_t kCapacity = 1 << 14;
    std::array<CallEntry, kCapacity> entries;
    std::size_t count = 0;
    long dropped = 0;
    CallCounts counts;

    // Hands out the next free entry, or nullptr when the log is full; the loss is counted for
    // TakeCalls to report. An entry may still hold an earlier call's fields, so the caller sets
    // those that Spelt reads for its kind.
    CallEntry* Next() {
        if (count == kCapacity) {
            ++dropped;
            return nullptr;
        }
        return &entries[count++];
    }
    void Clear() {
        count = 0;
        dropped = 0;
        counts = CallCounts{};
    }
};

// One log for the whole process, shared by whichever Host exists. Constructing a second Host
// clears what the first has logged.
CallLog& Log() {
    static CallLog log;
    return log;
}

// Seventeen significant digits tell any two doubles apart, so 0.1 is spelt 0.10000000000000001 and
// a test's expected text has to be made the same way.
std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string Spelt(const CallEntry& e) {
    using K = CallEntry::Kind;
    switch (e.kind) {
        case K::kDoButton:
            return "DoButton " + std::to_string(e.number);
        case K::kGetDro:
            return "GetDRO " + std::to_string(e.number);
        case K::kSetDro:
            return "SetDRO " + std::to_string(e.number) + " " + Number(e.value);
        case K::kCode:
            return "Code " + std::string(e.line.data());
        case K::kNullCode:
            return "Code (null)";
    }
    // Reached only by a kind outside the enum; the switch has no default, so a compiler can warn
    // when a new kind is not handled.
    return {};
}

void Keep(CallEntry::Kind kind, std::int32_t number, double value = 0) {
    if (CallEntry* e = Log().Next()) {
        e->kind = kind;
        e->number = number;
        e->value = value;
        e->cut = false;
    }
}

// The host's callbacks: plain C functions, as the host's are.
extern "C" void LogDoButton(std::int32_t code) {
    ++Log().counts.buttons;
    Log().counts.lastButton = code;
    Keep(CallEntry::Kind::kDoButton, code);
}
extern "C" double LogGetDro(std::int32_t dro) {
    ++Log().counts.droReads;
    Keep(CallEntry::Kind::kGetDro, dro);
    // Looks up with find, as operator[] would insert the missing number into the map, which
    // allocates.
    const auto it = Host::Dros().find(dro);
    return it == Host::Dros().end() ? 0.0 : it->second;
}
extern "C" void LogSetDro(std::int32_t dro, double value) {
    ++Log().counts.droWrites;
    Keep(CallEntry::Kind::kSetDro, dro, value);
    // The written value is what LogGetDro answers with from now on.
    Host::Dros()[dro] = value;
}
extern "C" void LogCode(const char* line) {
    ++Log().counts.lines;
    // A null line gets an entry kind of its own, as strlen below must not see it; it still counts
    // as a line.
    if (line == nullptr) {
        Keep(CallEntry::Kind::kNullCode, 0);
        return;
    }
    if (CallEntry* e = Log().Next()) {
        e->kind = CallEntry::Kind::kCode;
        const std::size_t length = std::strlen(line);
        // The array holds the terminating zero too: a line of 127 characters fits whole, while one
        // of 128 is kept as its first 127 and marked as cut.
        e->cut = length >= e->line.size();
        const std::size_t kept = e->cut ? e->line.size() - 1 : length;
        std::memcpy(e->line.data(), line, kept);
        e->line[kept] = '\0';
    }
}
// GetLED and SetLED are kept by the plug-in, never called.
extern "C" void LogLed() {
    // Counted without an entry in the log; the Host destructor expects the count to be zero.
    ++Log().counts.leds;
}

tools::HostValues ValuesWith(std::uint32_t mainWindow) {
    tools::HostValues values = HostTables();
    values.mainWindow = mainWindow;
    return values;
}

// A record as HostWritable takes it, through the record's memory.
struct MemoryRecord {
    // Writes the record alone and no baseline, unlike Host's CheckedMemory. That suits the
    // constructor, which copies the baselines afterwards, and the destructor, which has finished
    // comparing by then.
    HostMemory* memory;
    void* data() const { return memory->data(); }
    void HostWrite(std::size_t offset, const void* from, std::size_t n) const {
        memory->HostWrite(offset, from, n);
    }
};

// Starts as zeros, and HostWrite does no bounds check: offset + n must stay within size().
class VectorMemory final : public HostMemory {
  public:
    explicit VectorMemory(std::size_t size) : bytes_(size) {}
    std::uint8_t* data() override { return bytes_.data(); }
    const std::uint8_t* data() const override { return bytes_.data(); }
    std::size_t size() const override { return bytes_.size(); }
    void HostWrite(std::size_t offset, const void* from, std::size_t n) override {
        std::memcpy(bytes_.data() + offset, from, n);
    }

  private:
    std::vector<std::uint8_t> bytes_;
};

std::vector<std::uint8_t> Bytes(const HostMemory& m) {
    return std::vector<std::uint8_t>(m.data(), m.data() + m.size());
}

// The setup record is never touched: an address that cannot be read proves it.
void* const kUntouchedSetup = reinterpret_cast<void*>(std::uintptr_t{8});

}  // namespace

tools::HostValues HostTables() {
    tools::HostValues values;
    values.velocity = {1000, 2000, 3000, 4000, 5000, 6000};
    values.second = {11, 22, 33, 44, 55, 66};
    values.position = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    values.stepIncrement = 0.1;
    return values;
}

// Shared by the callbacks and the tests, and emptied by the Host constructor, so values have to be
// set after the host is made.
std::map<std::int32_t, double>& Host::Dros() {
    static std::map<std::int32_t, double> dros;
    return dros;
}

// The writable range is ignored: nothing stops a stray store here, and CheckOtherRecords finds it
// only by comparing bytes.
std::unique_ptr<HostMemory> PlainMemory(std::size_t size, std::size_t /*writableOffset*/,
                                        std::size_t /*writableWidth*/) {
    return std::make_unique<VectorMemory>(size);
}

// Spells the entries out and empties the log. An overfull log or a cut line is a test failure, but
// the calls that were kept are still returned.
Calls Host::TakeCalls() {
    CallLog& log = Log();
    EXPECT_EQ(log.dropped, 0) << "more calls than the host's log holds";
    Calls calls;
    calls.reserve(log.count);
    for (std::size_t i = 0; i < log.count; ++i) {
        EXPECT_FALSE(log.entries[i].cut) << "a code line longer than the host's log holds";
        calls.push_back(Spelt(log.entries[i]));
    }
    // Not Clear(): the counts have to go on from the host's start, as Counts() promises.
    log.count = 0;
    log.dropped = 0;
    return calls;
}

const CallCounts& Host::Counts() {
    return Log().counts;
}

Host::Host(std::string libraryPath, std::string profilePath, std::uint32_t mainWindow,
           const MakeMemory& makeMemory)
    : libraryPath_(std::move(libraryPath)),
      profilePath_(std::move(profilePath)),
      mainWindow_(mainWindow),
      engine_(rec::engine::kMinSize + kTraceRoom),
      planner_(makeMemory(rec::planner::kMinSize + kTraceRoom, rec::planner::kScriptText,
                          rec::planner::kScriptTextWidth)),
      view_(makeMemory(rec::view::kMinSize, 0, 0)) {
    // Fills the records before the baselines below are copied; the other way round, the host's own
    // layout would show up as changes. The library is not loaded yet.
    tools::LayOutRecords(MemoryRecord{planner_.get()}, MemoryRecord{view_.get()},
                         ValuesWith(mainWindow), strings_);
    engineBase_ = engine_;
    plannerBase_ = Bytes(*planner_);
    viewBase_ = Bytes(*view_);
    Log().Clear();
    Dros().clear();
}

// Shutdown here is a fallback: by now the derived part is gone, so AfterUnload would resolve to
// the empty base version. When the platform's host has already called Shutdown, this second call
// finds no library and does nothing more to it.
Host::~Host() {
    Shutdown();
    EXPECT_EQ(TakeWriteSetViolation(), "");
    EXPECT_EQ(CheckOtherRecords(), "");
    EXPECT_EQ(Log().counts.leds, 0) << "GetLED or SetLED";
    // The host's string class lets go of the script-text field's string; then every block the
    // host's string manager handed out (the profile names passed to SetProName included) is back.
    tools::ReleaseScriptField(MemoryRecord{planner_.get()});
    EXPECT_EQ(strings_.Live(), 0) << "a host string block was not given back";
    EXPECT_EQ(strings_.NilFrees(), 0) << "the host's shared empty string was freed";
}

bool Host::Load() {
    std::string error;
    library_ = tools::PluginLibrary::Open(libraryPath_, error);
    EXPECT_NE(library_, nullptr) << error;
    return library_ != nullptr;
}

// The library goes first, so AfterUnload runs when none of its code can still be called through
// library_.
void Host::Unload() {
    library_.reset();
    AfterUnload();
}

void Host::Shutdown() {
    // The host stops the plug-in at exit, so that no timer of it outlives the library.
    if (library_ != nullptr && running_) {
        StopPlug();
    }
    Unload();
}

void Host::StopPlug() {
    library_->stopPlug();
    // Keeps Shutdown from stopping the plug-in a second time after a test has called StopPlug
    // itself.
    running_ = false;
}

// With an empty text the profile file stays as it is, which Restart relies on. A failed
// InitControl is noted as a test failure, yet SetProName is still called.
std::string Host::Start(const std::string& profileText) {
    if (!profileText.empty()) {
        WriteProfile(profileText);
    }
    RegisterCallbacks();
    EXPECT_TRUE(InitControl());
    return SetProName();
}

void Host::RegisterCallbacks() {
    library_->RegisterCallbacks({&LogDoButton, &LogGetDro, &LogSetDro, &LogLed, &LogLed, &LogCode});
}

bool Host::InitControl() {
    // Set before the call and whatever it returns, so that Shutdown sends StopPlug even after an
    // InitControl that reported failure.
    running_ = true;
    return library_->initControl(engine_.data(), kUntouchedSetup, planner_->data(), view_->data());
}

std::string Host::SetProName(const std::string& path) {
    // Taken before Make adds the name's block: the count is back at this value only if the plug-in
    // gave that block back during the call.
    const long live = strings_.Live();
    const char* name = library_->setProName(strings_.Make(path));
    EXPECT_EQ(strings_.Live(), live) << "the profile name's host string was not given back";
    return name != nullptr ? std::string(name) : std::string("(null)");
}

void Host::ConfigOk() {
    Config({dialog_steps::Ok()});
}

// The first Ok closes the layout dialog opened by Reset Defaults, the second the configuration
// dialog beneath it.
void Host::ConfigResetDefaultsOk(bool routerMill) {
    namespace steps = dialog_steps;
    Config({steps::Open(ZDL_IDC_RESET_DEFAULTS, ZDL_IDD_LAYOUT),
            steps::Click(routerMill ? ZDL_IDC_ROUTER_MILL : ZDL_IDC_PLASMA_TORCH), steps::Ok(),
            steps::Ok()});
}

// The records, the DROs and the call log carry over, since only the constructor resets them; the
// new plug-in meets the engine as the old one left it.
void Host::Restart() {
    StopPlug();
    Unload();
    if (Load()) {
        Start();
    }
}

void Host::Present(unsigned code) {
    tools::PresentCode(EngineRecord(), code);
}

// Makes the engine idle first (both values 7, flag and count zero) and then breaks one condition
// at most, so an earlier way never lingers. Way 2, for example, leaves A at -1 against B at 7; a
// number outside 1 to 4 leaves the engine idle.
void Host::SetBusy(int way) {
    namespace e = rec::engine;
    EngineStore(e::kIdleValueA, 7);
    EngineStore(e::kIdleValueB, 7);
    EngineStore(e::kIdleFlag, 0);
    EngineStore(e::kIdleCount, 0);
    switch (way) {
        case 1:
            EngineStore(e::kIdleValueB, 8);
            break;
        case 2:
            EngineStore(e::kIdleValueA, -1);
            break;
        case 3:
            EngineStore(e::kIdleFlag, 1);
            break;
        case 4:
            EngineStore(e::kIdleCount, 3);
            break;
        default:
            break;
    }
}

// An axis without a stop request keeps jogging. Clearing the request together with the active flag
// lets a later request be seen as new.
void Host::EngineStopsRequestedAxes() {
    for (std::size_t axis = 0; axis < rec::engine::kAxisCount; ++axis) {
        if (Engine(rec::engine::JogStopRequest(axis)) != 0) {
            EngineStore(rec::engine::JogActive(axis), 0);
            EngineStore(rec::engine::JogStopRequest(axis), 0);
        }
    }
}

bool Host::EngineIdle() const {
    namespace e = rec::engine;
    return Engine(e::kIdleValueA) == Engine(e::kIdleValueB) && Engine(e::kIdleFlag) == 0 &&
           Engine(e::kIdleCount) == 0;
}

void Host::SetScriptText(host::HostString text) {
    // The old string is released before its field is overwritten, while the field still leads to
    // it; otherwise its block would stay live and fail the destructor's count. Both steps also
    // update the planner's baseline.
    tools::ReleaseScriptField(PlannerRecord());
    tools::SetScriptField(PlannerRecord(), text);
}

// Turns the raw faulting offsets into one entry per field store. For a field of width 4 at offset
// 100, a store going byte by byte faults at 100, 101, 102 and 103, and only 100 is kept.
std::vector<std::size_t> Host::TraceEngineStores(const std::function<void()>& work) {
    const std::vector<testsupport::WritableField> fields = testsupport::EngineWritableFields();
    std::vector<std::size_t> stores;
    for (const std::size_t at : TrapWrites(engine_.data(), engine_.size(), work)) {
        const testsupport::WritableField* field = nullptr;
        for (const testsupport::WritableField& f : fields) {
            if (at >= f.offset && at < f.offset + f.width) {
                field = &f;
            }
        }
        // A write that faults inside a field past its first byte is the rest of a store that
        // went byte by byte, or ran over a page's end.
        if (field == nullptr || at == field->offset) {
            // A write outside the writable fields is kept at its own offset, so a stray store
            // shows up in the test's list instead of vanishing.
            stores.push_back(at);
        }
    }
    return stores;
}

std::string Host::TakeWriteSetViolation() {
    return writeSet_.TakeViolation(engine_.data(), engineBase_.data(), planner_->data());
}

// Compares three regions in turn and names the first difference: the planner outside the
// script-text field, the spare room behind the engine's last field, and the whole view record. The
// engine's fields themselves are left to TakeWriteSetViolation.
std::string Host::CheckOtherRecords() const {
    const std::uint8_t* planner = planner_->data();
    const std::size_t script = rec::planner::kScriptText;
    for (std::size_t at = 0; at < planner_->size(); ++at) {
        const bool scriptText = at >= script && at < script + rec::planner::kScriptTextWidth;
        if (!scriptText && planner[at] != plannerBase_[at]) {
            return "planner byte " + std::to_string(at) + " changed";
        }
    }
    for (std::size_t at = rec::engine::kMinSize; at < engine_.size(); ++at) {
        if (engine_[at] != engineBase_[at]) {
            return "engine byte " + std::to_string(at) + " past the record's last field changed";
        }
    }
    if (Bytes(*view_) != viewBase_) {
        return "the view record changed";
    }
    return {};
}

// The settings go in as they stand, without escaping, so they have to be well-formed XML elements.
std::string ProfileWith(const std::string& settings) {
    return "<?xml version=\"1.0\"?>\r\n<profile><Host><Units>1</Units></Host><ZdlVrk420>" +
           settings + "</ZdlVrk420></profile>\r\n";
}

std::unique_ptr<Host> Started(const std::string& settings) {
    std::unique_ptr<Host> host = MakeHost();
    if (host == nullptr) {
        return nullptr;
    }
    // Set after MakeHost, whose constructor clears the map, and before Start, so the values are
    // there from the plug-in's first call.
    Host::Dros()[54] = kRefHeight;
    Host::Dros()[1010] = kTipVolts;
    host->Start(ProfileWith(settings));
    host->UpdateWith(0);
    // Also empties the log, so a test's first TakeCalls holds only the calls of its own steps.
    EXPECT_EQ(Host::TakeCalls(), Calls{}) << "the first Update decodes nothing";
    return host;
}

// Fields at zero are left out, and an active, direction or stop value other than 1 is shown as a
// number so that it stands out. If only axis 2 is set, with active 1, direction 1 and velocity
// -500, the result is "Z: jog dir- v=-500".
std::string JogFields(const Host& h) {
    std::string out;
    for (std::size_t i = 0; i < rec::engine::kAxisCount; ++i) {
        std::string axis;
        // The space before each token also separates the first one from the axis's colon.
        auto add = [&](const std::string& token) { axis += " " + token; };
        const std::uint8_t active = h.Engine(rec::engine::JogActive(i));
        const std::int32_t direction = h.Engine(rec::engine::JogDirection(i));
        const std::uint8_t stop = h.Engine(rec::engine::JogStopRequest(i));
        if (active != 0) {
            add(active == 1 ? "jog" : "jog=" + std::to_string(active));
        }
        if (direction != 0) {
            add(direction == 1 ? "dir-" : "dir=" + std::to_string(direction));
        }
        if (stop != 0) {
            add(stop == 1 ? "stop" : "stop=" + std::to_string(stop));
        }
        if (const std::int32_t v = h.Engine(rec::engine::JogVelocity(i)); v != 0) {
            add("v=" + std::to_string(v));
        }
        if (const std::int32_t a = h.Engine(rec::engine::JogValueA(i)); a != 0) {
            add("a=" + std::to_string(a));
        }
        if (const std::int32_t b = h.Engine(rec::engine::JogValueB(i)); b != 0) {
            add("b=" + std::to_string(b));
        }
        if (!axis.empty()) {
            out += (out.empty() ? "" : "; ") + std::string(1, kAxisLetters[i]) + ":" + axis;
        }
    }
    return out;
}

void PrintTo(const Told& t, std::ostream* os) {
    *os << "did ";
    pendant::PrintTo(t.did, os);
    *os << ", why ";
    pendant::PrintTo(t.why, os);
    *os << ", axis " << t.axis << ", stopped 0x" << std::hex << int{t.stopped} << std::dec;
    // The optional parts appear only when they are set, which in an expected value means that the
    // test looks at them.
    if (t.slot) {
        *os << ", slot " << *t.slot;
    }
    if (t.direction) {
        *os << ", direction " << *t.direction;
    }
    if (t.value) {
        *os << ", value " << *t.value;
    }
}

// Copies slot, direction and value from the outcome only where expected sets them; elsewhere they
// stay empty on both sides and compare equal. What the plug-in did, why, the axis and the stopped
// mask are compared regardless.
void ExpectTold(const Host& h, pendant::ReadBy by, unsigned code, const Told& expected,
                const std::string& where) {
    const pendant::DecoderState* reading = h.PluginReading();
    // ASSERT rather than EXPECT, as it returns from here before the null reading is used.
    ASSERT_NE(reading, nullptr) << "no reading of the plug-in's outcome, " << where;
    const pendant::Outcome& o =
        by == pendant::ReadBy::kUpdate ? reading->outcomes.update : reading->outcomes.tick;
    // Checks who read and which code before the rest, so an outcome from another step is not
    // mistaken for this one.
    EXPECT_EQ(o.by, by) << where;
    EXPECT_EQ(unsigned{o.code}, code) << where;
    Told told{o.did, o.why, o.axis, o.stopped};
    if (expected.slot) {
        told.slot = o.slot;
    }
    if (expected.direction) {
        told.direction = o.direction;
    }
    if (expected.value) {
        told.value = o.value;
    }
    EXPECT_EQ(told, expected) << where;
}

}  // namespace behaviour
