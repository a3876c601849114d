// Fuzz target: the pendant's code stream as the host delivers it. Each input is a session of the
// host: stored settings (any integers, missing or empty keys, in every key) written into a
// profile before the host names it, host table, position and DRO values, then a sequence of host
// events: codes on the six lines with Update, 20 ms timer ticks, the engine turning busy and idle,
// the host changing its tables and jog fields, configurations with OK or Cancel, stops and
// restarts. Beside raw codes, the events speak the pendant's own grammar: stick gestures as the
// pendant sends them (a selection, deflections, maybe another selection or the reset, then the
// centre) and keypad presses from a centred pendant, each code held under the host's own timing
// (Update calls close together or far apart, pauses past the jog timer's idle limit).
//
// The core is linked into the target and driven through the same functions the exports call, so
// that each input starts from the state at load without loading the library again.
//
// Whatever the input, the host must see only this:
//  - every store into the engine record hits a field the plug-in may write, with its width, and
//    leaves a value that field may hold (jog directions 0 or 1, start values from the same
//    axis's tables, no velocity beyond the axis's full scale); nothing else of any record
//    changes (the planner's other pages are read-only, so a stray store stops at once);
//  - no axis outside 0 to 5 is touched (its fields lie outside the writable ones);
//  - DoButton receives only Run, Reset or a host code from the button map, at most once per
//    Update and once per tick; GetLED and SetLED are never called;
//  - posted messages are the torch keys, down then up, to the host's main window;
//  - at most one jog timer runs, and every host string block goes back to the host;
//  - from a stick selection the plug-in read (at an Update or a jog tick) until it reads 0, no
//    keypad action: no DoButton but the reset code's Reset, no G-code line, no DRO read or
//    written, no key posted, no pendant flag written;
//  - after a time in which nothing read the lines (the jog timer stopped: for want of Update
//    calls, at InitControl or at StopPlug), no keypad action until the plug-in reads 0;
//  - once 21 jog ticks have passed without an Update, every axis whose jog the plug-in started
//    has been asked to stop (unless the host stopped it);
//  - no axis keeps its jog once the stick is centred and the engine idle: after three ticks of
//    a running timer with the lines at 0 and the engine idle, every axis whose jog the plug-in
//    started has been asked to stop (unless the host stopped it).
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/control_ids.h"
#include "fuzz/fuzz_input.h"
#include "host/interface.h"
#include "host/records.h"
#include "host/strings.h"
#include "pendant/code_space.h"
#include "pendant/controller.h"
#include "pendant/decoder_state.h"
#include "pendant/own_functions.h"
#include "platform/dialog_kit/sim/sim_dialogs.h"
#include "platform/sim/sim_control.h"
#include "plugin/lifecycle.h"
#include "plugin/module_state.h"
#include "plugin/shell.h"
#include "profile/settings.h"
#include "tests/support/files.h"
#include "tests/support/guarded_record.h"
#include "tests/support/write_set.h"
#include "tools/common/heap_string_manager.h"
#include "tools/common/host_records.h"

namespace {

namespace rec = host::records;
using fuzz::FuzzInput;

constexpr std::int32_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t kMainWindow = 0x1234;
constexpr int kMaxEvents = 4096;
// Event bytes from here on are the pendant's own gestures; below, raw events.
constexpr std::uint8_t kGrammarEvents = 0xC0;

// Values that sit on the edges of what the settings and the host's tables mean: the plug-in's own
// functions come from their table, with the host button codes on either side of them.
constexpr std::int32_t kBeforeOwn[] = {0, 1, 2, 3, 4, 5, 6, 7, -1, -2, 100, 1000, 1021, 1022};
constexpr std::int32_t kAfterOwn[] = {255, 65536, 31, 124, kI32Min, kI32Max};
constexpr auto kInterestingInts = [] {
    std::array<std::int32_t,
               std::size(kBeforeOwn) + pendant::kOwnFunctionCount + 2 + std::size(kAfterOwn)>
        values{};
    std::size_t n = 0;
    for (const std::int32_t v : kBeforeOwn) {
        values[n++] = v;
    }
    values[n++] = pendant::kFirstOwnFunction - 1;
    for (const pendant::OwnFunction& f : pendant::kOwnFunctions) {
        values[n++] = f.value;
    }
    values[n++] = pendant::kPastOwnFunctions;
    for (const std::int32_t v : kAfterOwn) {
        values[n++] = v;
    }
    return values;
}();
constexpr std::array<double, 12> kInterestingDoubles = {
    0.0,
    0.1,
    -0.1,
    1e300,
    -1e300,
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::max(),
    2147483648.0,
    12.5,
};
// The DROs the macro actions read.
constexpr std::array<std::int32_t, 5> kDros = {54, 1010, 1017, 1018, 1019};

[[noreturn]] void Violation(const std::string& what) {
    std::fprintf(stderr, "write-set or host-contract violation: %s\n", what.c_str());
    std::abort();
}

// The host's side of the session.
struct Host {
    Host()
        : engine(rec::engine::kMinSize, 0),
          engineBase(rec::engine::kMinSize, 0),
          planner(rec::planner::kMinSize, rec::planner::kScriptText,
                  rec::planner::kScriptTextWidth),
          view(rec::view::kMinSize, 0),
          writable(testsupport::EngineWritableFields()),
          protectedRanges(testsupport::EngineProtectedRanges()),
          folder(fuzz::ScratchBase()),
          profilePath(folder.File("profile.xml")) {
        if (folder.path().empty()) {
            Violation("no scratch folder for the profile");
        }
        tools::SetScriptField(planner, strings.Make(""));
    }

    // The engine record with the copy the write-set check compares it with.
    tools::CheckedRecord EngineRecord() { return {engine.data(), engineBase.data()}; }
    template <typename T>
    void EngineStore(rec::Field<T> field, T value) {
        tools::HostStore(EngineRecord(), field, value);
    }

    std::vector<std::uint8_t> engine;
    std::vector<std::uint8_t> engineBase;
    testsupport::GuardedRecord planner;
    // A copy of the planner record's bytes, for the host's writes of its tables.
    std::vector<std::uint8_t> plannerImage = std::vector<std::uint8_t>(rec::planner::kMinSize);
    std::vector<std::uint8_t> view;
    std::vector<testsupport::WritableField> writable;
    std::vector<std::pair<std::size_t, std::size_t>> protectedRanges;
    tools::HeapStringManager strings;
    testsupport::ScratchDir folder;
    std::string profilePath;

    std::array<double, kDros.size()> droValues{};
    int buttonsThisStep = 0;

    // What the host knows of the pendant and of the plug-in's reading of it.
    unsigned lines = 0;
    bool engineBusy = false;
    // The lines are routed: the first Update after the start and after a configuration's OK
    // routes them and reads no code.
    bool routed = false;
    // A stick selection read, and no 0 read since.
    bool offCentre = false;
    // A read of the lines is under way while the stick is off centre: no keypad action may come.
    bool stickHolds = false;
    // Jog ticks since the last Update.
    int ticksSinceUpdate = 0;
    // The lines went unread: the jog timer stopped, or the thread dispatched nothing for longer
    // than its idle limit while it ran, and the plug-in has read no 0 since.
    bool unseen = false;
    // Ticks of a running timer in a row with the lines at 0 and the engine idle.
    int centredIdleTicks = 0;
    // Axes whose jog the plug-in started and has not asked to stop since.
    std::array<bool, rec::engine::kAxisCount> jogStarted{};
};

Host& TheHost() {
    static Host host;
    return host;
}

// A keypad action while the stick is off centre, or on lines nobody read for a while, may be a
// deflection taken for a button.
void KeypadAction(const Host& h, const std::string& what) {
    if (h.stickHolds) {
        Violation(what + (h.offCentre
                              ? " with the stick off centre (code " + std::to_string(h.lines) +
                                    " after a selection, no 0 read since)"
                              : " on lines nobody read while the jog timer was stopped "
                                "(code " +
                                    std::to_string(h.lines) + ", no 0 read since)"));
    }
}

// Host callbacks.
extern "C" void OnDoButton(std::int32_t code) {
    Host& h = TheHost();
    if (++h.buttonsThisStep > 1) {
        Violation("more than one host button for one Update or one tick");
    }
    if (!(code == pendant::kHostReset && h.lines == pendant::codes::kReset)) {
        KeypadAction(h, "DoButton(" + std::to_string(code) + ")");
    }
    if (code == pendant::kHostRun || code == pendant::kHostReset) {
        return;
    }
    const pendant::PendantController* c = plugin::Controller();
    if (c == nullptr) {
        Violation("DoButton without a controller");
    }
    for (std::int32_t value : c->settings.buttonMap) {
        if (value == code && value != 0) {
            return;
        }
    }
    Violation("DoButton(" + std::to_string(code) + "), a code the button map does not hold");
}

extern "C" double OnGetDro(std::int32_t dro) {
    KeypadAction(TheHost(), "GetDRO(" + std::to_string(dro) + ")");
    for (std::size_t i = 0; i < kDros.size(); ++i) {
        if (kDros[i] == dro) {
            return TheHost().droValues[i];
        }
    }
    Violation("GetDRO(" + std::to_string(dro) + ")");
}

extern "C" void OnSetDro(std::int32_t dro, double /*value*/) {
    KeypadAction(TheHost(), "SetDRO(" + std::to_string(dro) + ")");
    if (dro != 1010) {
        Violation("SetDRO(" + std::to_string(dro) + ")");
    }
}

extern "C" void OnCode(const char* line) {
    if (line == nullptr || std::strlen(line) > 400) {
        Violation("a G-code line that is no short text");
    }
    KeypadAction(TheHost(), std::string("the G-code line \"") + line + "\"");
}

extern "C" void OnLed() {
    Violation("GetLED or SetLED called");
}

}  // namespace

// The traced core reports each of its stores into a host record here, right after the store.
namespace host::trace {
void NoteStore(const void* record, std::size_t offset, std::size_t width) {
    Host& h = TheHost();
    if (record == h.engine.data()) {
        const std::string error = testsupport::CheckEngineStore(h.writable, h.engine.data(),
                                                                h.planner.data(), offset, width);
        if (!error.empty()) {
            Violation(error);
        }
        if (offset == rec::engine::kPendantFlag.offset) {
            KeypadAction(h, "the pendant flag written");
        }
        for (std::size_t axis = 0; axis < rec::engine::kAxisCount; ++axis) {
            const std::uint8_t* e = h.engine.data();
            if (offset == rec::engine::JogActive(axis).offset &&
                rec::Load(e, rec::engine::JogActive(axis)) != 0) {
                h.jogStarted[axis] = true;
            } else if (offset == rec::engine::JogStopRequest(axis).offset &&
                       rec::Load(e, rec::engine::JogStopRequest(axis)) != 0) {
                h.jogStarted[axis] = false;
            }
        }
        return;
    }
    if (record == h.planner.data() && offset == rec::planner::kScriptText &&
        width == rec::planner::kScriptTextWidth) {
        return;
    }
    Violation("store of width " + std::to_string(width) + " at offset " + std::to_string(offset) +
              " of a record the plug-in may not write there");
}
}  // namespace host::trace

namespace {

// The settings' texts in the profile, as any other program may have left them.
std::string SettingText(FuzzInput& in, bool& present) {
    present = true;
    switch (in.Byte() % 8) {
        case 0:
            present = false;
            return {};
        case 1:
            return {};
        case 2:
            return std::to_string(static_cast<std::int8_t>(in.Byte()));
        case 3:
            return std::to_string(in.I32());
        default:
            return std::to_string(in.Pick(kInterestingInts));
    }
}

// Written with the system's own calls from one string: a file stream's buffer is a large block
// of its own at every input.
void WriteProfile(FuzzInput& in, const std::string& path) {
    std::string xml;
    xml.reserve(2048);
    xml.append("<profile><Machine>1</Machine><ZdlVrk420>");
    for (int i = 0; i < pendant::kSettingCount; ++i) {
        bool present = false;
        const std::string text = SettingText(in, present);
        if (present) {
            const std::string& key = pendant::kSettingKeys[i].name;
            xml.append("<").append(key).append(">").append(text).append("</").append(key).append(
                ">");
        }
    }
    xml.append("</ZdlVrk420></profile>");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, xml.data(), xml.size()) != static_cast<ssize_t>(xml.size())) {
        Violation("the host could not write its profile");
    }
    ::close(fd);
}

std::int32_t HostInt(FuzzInput& in) {
    return in.Byte() % 4 == 0 ? in.I32() : in.Pick(kInterestingInts);
}
double HostDouble(FuzzInput& in) {
    return in.Byte() % 4 == 0 ? in.F64() : in.Pick(kInterestingDoubles);
}

void SetIdle(Host& h, FuzzInput& in) {
    const std::uint8_t how = in.Byte();
    h.engineBusy = (how & 7) != 0;
    h.EngineStore(rec::engine::kIdleValueA, std::int32_t{7});
    h.EngineStore(rec::engine::kIdleValueB, std::int32_t{(how & 1) != 0 ? 8 : 7});
    h.EngineStore(rec::engine::kIdleFlag, static_cast<std::uint8_t>((how & 2) != 0 ? 1 : 0));
    h.EngineStore(rec::engine::kIdleCount, std::int32_t{(how & 4) != 0 ? 3 : 0});
}

// The six lines show the code; now and then a host leaves more than the lowest bit set.
void Present(Host& h, unsigned code, bool wide) {
    h.lines = code;
    tools::PresentCode(h.EngineRecord(), code, wide ? std::uint8_t{0xFE} : std::uint8_t{0});
}

// Whether the stick is off centre once the plug-in has read the lines: a selection pushes it,
// 0 centres it, any other code leaves it as it was.
bool OffCentreAfterReading(const Host& h) {
    const auto code = static_cast<pendant::codes::Code>(h.lines);
    if (code == pendant::codes::kNone) {
        return false;
    }
    return h.offCentre || pendant::codes::IsSelection(code);
}

// What the host sees after each event: posted messages and timers as the contract allows.
void CheckAfterEvent(Host& h) {
    for (const sim::PostedMessage& m : sim::TakePostedMessages()) {
        const bool key = m.wParam == 85 || m.wParam == 68;
        const bool kind = m.message == 256 || m.message == 257;
        if (!key || !kind || m.lParam != 0 ||
            m.window != reinterpret_cast<platform::WindowHandle>(static_cast<std::uintptr_t>(
                            rec::Load(h.view.data(), rec::view::kMainWindow)))) {
            Violation("a posted message other than a torch key to the main window");
        }
    }
    if (sim::RunningTimerCount() > 1) {
        Violation("more than one jog timer running");
    }
    sim::TakeMessageBoxes();
}

// Once 21 ticks have passed without an Update the plug-in watches the stick no more: no jog it
// started may run on.
void CheckNoJogRunsOn(const Host& h, const char* when) {
    for (std::size_t axis = 0; axis < rec::engine::kAxisCount; ++axis) {
        if (h.jogStarted[axis]) {
            Violation("axis " + std::to_string(axis) + " left jogging " + when);
        }
    }
}

// The host's view of whether the lines went unread, and of a centred stick with the engine idle,
// around one read of the lines (at an Update or a tick of a running timer): a read of 0 ends the
// time in which nothing read them; a timer that stopped (running before, gone after) begins one.
// While the lines count as unread a read of any other code may bring no keypad action.
bool UnseenAtRead(Host& h, bool reads) {
    if (reads && h.lines == 0) {
        h.unseen = false;
    }
    return reads && h.unseen;
}
void NoteTimerStop(Host& h, bool runningBefore) {
    if (runningBefore && sim::RunningTimerCount() == 0) {
        h.unseen = true;
    }
}
void NoteCentredTick(Host& h, bool ranTheLoop) {
    if (!ranTheLoop || h.lines != 0 || h.engineBusy) {
        h.centredIdleTicks = 0;
        return;
    }
    // Two samples of 0 release the stick, and the next tick sends a stop the release owed.
    constexpr int kTicksToStop = 3;
    if (++h.centredIdleTicks >= kTicksToStop) {
        CheckNoJogRunsOn(h, "with the stick centred and the engine idle");
    }
}

// An Update call. While a dialog of the plug-in holds the pendant (held), the plug-in neither
// routes nor reads the lines at it: the dialog reads them itself.
void Update(Host& h, bool held = false) {
    h.buttonsThisStep = 0;
    // The routing Update reads no code; every later one reads the lines.
    const bool reads = h.routed && !held;
    if (reads) {
        h.offCentre = OffCentreAfterReading(h);
    }
    h.stickHolds = (reads && h.offCentre) || UnseenAtRead(h, reads);
    const std::size_t posted = sim::PostedMessages().size();
    plugin::UpdatePendant();
    if (sim::PostedMessages().size() != posted) {
        KeypadAction(h, "a key posted");
    }
    h.stickHolds = false;
    h.routed = h.routed || !held;
    h.ticksSinceUpdate = 0;
}

void Ticks(Host& h, unsigned n) {
    constexpr int kTicksUntilTheTimerStops = 22;  // the one that sees the Update, then 21 more
    for (unsigned t = 0; t < n; ++t) {
        h.buttonsThisStep = 0;
        // A tick of a timer that runs on reads the lines; the one that stops the timer does not.
        const bool running = sim::RunningTimerCount() > 0;
        const bool offCentre = OffCentreAfterReading(h);
        const bool unseenBefore = h.unseen;
        h.stickHolds = (running && offCentre) || UnseenAtRead(h, running);
        sim::AdvanceClock(20);
        h.stickHolds = false;
        const bool ranTheLoop = running && sim::RunningTimerCount() > 0;
        if (ranTheLoop) {
            h.offCentre = offCentre;
        } else {
            h.unseen = unseenBefore;  // the tick that stops the timer reads nothing
        }
        NoteTimerStop(h, running);
        NoteCentredTick(h, ranTheLoop);
        if (++h.ticksSinceUpdate == kTicksUntilTheTimerStops) {
            CheckNoJogRunsOn(h, "once 21 jog ticks passed without an Update");
        }
    }
}

// The host's thread dispatches nothing (no tick, no Update) for longer than the jog timer's idle
// limit, before the timer has ticked to stop itself: whatever is on the lines next went unread.
void StallThread(Host& h) {
    constexpr std::uint64_t kOverTheIdleLimitMs = 500;
    if (sim::RunningTimerCount() > 0) {
        h.unseen = true;
    }
    sim::StallThread(kOverTheIdleLimitMs);
}

// The host's timing around one code of the pendant: maybe a time in which its thread dispatched
// nothing, jog ticks (none, a few, or past the idle limit) and maybe an Update call after them.
void HostTiming(Host& h, FuzzInput& in) {
    static constexpr std::array<unsigned, 8> kTicks = {0, 1, 2, 3, 5, 10, 22, 30};
    const std::uint8_t how = in.Byte();
    if ((how & 0x40) != 0) {
        StallThread(h);
    }
    Ticks(h, kTicks[how & 7]);
    if ((how & 0x18) != 0) {
        Update(h);
    }
    if ((how & 0x20) != 0) {
        Ticks(h, 1);
    }
}

// A code held on the lines under the host's timing.
void Hold(Host& h, FuzzInput& in, unsigned code, bool wide) {
    Present(h, code, wide);
    HostTiming(h, in);
}

// The stick as the pendant moves it: a selection, then deflections, now and then another
// selection or the reset, and the centre at the end.
void StickGesture(Host& h, FuzzInput& in, bool wide) {
    using namespace pendant::codes;
    const auto selection = [&in] { return static_cast<unsigned>(kJog.first + in.Byte() % 16); };
    Hold(h, in, selection(), wide);
    const unsigned moves = 1 + in.Byte() % 6;
    for (unsigned m = 0; m < moves; ++m) {
        const std::uint8_t move = in.Byte();
        if (move % 8 == 0) {
            Hold(h, in, selection(), wide);
        } else if (move % 8 == 1) {
            Hold(h, in, kReset, wide);
        } else {
            Hold(h, in, kFirstDeflection + move % kFullDeflection, wide);
        }
    }
    Hold(h, in, kNone, wide);
}

// A keypad button pressed from a centred pendant and let go: a key code 1 to 31, or a step, the
// flag, Run or Reset.
void KeypadPress(Host& h, FuzzInput& in, bool wide) {
    using namespace pendant::codes;
    const std::uint8_t which = in.Byte();
    const unsigned code = (which & 0x80) != 0 ? kStep.first + which % (kReset - kStep.first + 1)
                                              : kFirstKey + which % kLastKey;
    Hold(h, in, kNone, wide);
    Hold(h, in, code, wide);
    Hold(h, in, kNone, wide);
}

// What InitControl does.
void InitControl(Host& h) {
    const bool running = sim::RunningTimerCount() > 0;
    plugin::StopStickJogs();
    host::SetRecords(h.engine.data(), reinterpret_cast<void*>(std::uintptr_t{8}), h.planner.data(),
                     h.view.data());
    plugin::ResetTimerState();
    plugin::EnsureController();
    NoteTimerStop(h, running);
}

// What SetProName does with the host's string argument.
void SetProName(Host& h) {
    host::HostString name = h.strings.Make(h.profilePath);
    std::string path(host::HostStringText(name));
    host::ReleaseHostString(name);
    const char* displayName = plugin::NameProfile(std::move(path));
    if (displayName == nullptr) {
        Violation("SetProName returned no name");
    }
}

// A configuration run: the user may change a stick slot while Update calls and ticks go on, and
// ends with OK or Cancel.
void Config(Host& h, FuzzInput& in) {
    const std::uint8_t script = in.Byte();
    const int slot = script % 4;
    const int axisChoice = (script >> 2) % 6;
    const unsigned ticks = (script >> 5) % 4;
    const bool ok = (script & 0x80) != 0 || (script & 0x10) != 0;
    sim::SetDialogDriver([&h, slot, axisChoice, ticks, ok, script](sim::OpenDialog& d) {
        if (d.TemplateId() != ZDL_IDD_CONFIG) {
            d.PressOk();
            return;
        }
        if ((script & 0x02) != 0) {
            d.SelectCombo(dialogs::kAxisComboIds[static_cast<std::size_t>(slot)], axisChoice);
        }
        if ((script & 0x01) != 0) {
            d.Click(dialogs::kReverseIds[static_cast<std::size_t>(slot)]);
        }
        // The host keeps calling Update while the dialog is open, and the modal loop dispatches
        // the jog timer's ticks.
        if ((script & 0x04) != 0) {
            Update(h, true);
        }
        Ticks(h, ticks);
        if (ok) {
            d.PressOk();
        } else {
            d.PressCancel();
        }
    });
    plugin::RunConfig();
    sim::SetDialogDriver({});
    if (ok) {
        h.routed = false;  // the next Update routes the lines for the stored connection
    }
}

void ResetSession(Host& h) {
    plugin::ResetModule();
    sim::Reset();

    std::fill(h.engine.begin(), h.engine.end(), std::uint8_t{0});
    std::fill(h.engineBase.begin(), h.engineBase.end(), std::uint8_t{0});
    std::fill(h.view.begin(), h.view.end(), std::uint8_t{0});
    tools::HostStore(tools::PlainRecord{h.view.data()}, rec::view::kMainWindow, kMainWindow);

    tools::ReleaseScriptField(h.planner);
    tools::SetScriptField(h.planner, h.strings.Make(""));

    h.lines = 0;
    h.engineBusy = false;
    h.routed = false;
    h.offCentre = false;
    h.stickHolds = false;
    h.ticksSinceUpdate = 0;
    h.unseen = false;
    h.centredIdleTicks = 0;
    h.jogStarted.fill(false);

    host::SetDoButtonCallback(&OnDoButton);
    host::SetGetDroCallback(&OnGetDro);
    host::SetSetDroCallback(&OnSetDro);
    host::SetGetLedCallback(&OnLed);
    host::SetSetLedCallback(&OnLed);
    host::SetCodeCallback(&OnCode);
}

void HostTables(Host& h, FuzzInput& in) {
    tools::HostValues values;
    for (std::size_t i = 0; i < rec::planner::kAxisCount; ++i) {
        values.velocity[i] = HostInt(in);
        values.second[i] = HostInt(in);
        values.position[i] = HostDouble(in);
    }
    values.stepIncrement = HostDouble(in);
    // Stored into a copy of the record first, then written to it a span at a time: the record's
    // pages are opened for the host twice, not once for each of the 19 fields.
    namespace p = rec::planner;
    const std::array<std::pair<std::size_t, std::size_t>, 2> spans = {{
        {p::VelocityTable(0).offset, rec::EndOf(p::kStepIncrement)},
        {p::AxisPosition(0).offset, rec::EndOf(p::AxisPosition(p::kAxisCount - 1))},
    }};
    for (const auto& [first, end] : spans) {
        std::memcpy(h.plannerImage.data() + first, h.planner.data() + first, end - first);
    }
    tools::StorePlannerValues(tools::PlainRecord{h.plannerImage.data()}, values);
    for (const auto& [first, end] : spans) {
        h.planner.HostWrite(first, h.plannerImage.data() + first, end - first);
    }
    for (double& value : h.droValues) {
        value = HostDouble(in);
    }
}

// The host's engine works on the jog fields: stops an axis, or leaves values of its own there.
void HostJogFields(Host& h, FuzzInput& in) {
    const std::size_t axis = in.Byte() % rec::engine::kAxisCount;
    switch (in.Byte() % 4) {
        case 0:  // the axis has stopped
            h.EngineStore(rec::engine::JogStopRequest(axis), std::uint8_t{0});
            h.EngineStore(rec::engine::JogActive(axis), std::uint8_t{0});
            h.jogStarted[axis] = false;
            break;
        case 1: {
            const std::uint8_t jogging = in.Byte();
            h.EngineStore(rec::engine::JogActive(axis), jogging);
            if (jogging == 0) {
                h.jogStarted[axis] = false;
            }
            break;
        }
        case 2:
            h.EngineStore(rec::engine::JogStopRequest(axis), in.Byte());
            break;
        default:
            h.EngineStore(rec::engine::JogDirection(axis), HostInt(in));
            break;
    }
}

void CheckAtEnd(Host& h) {
    const long stray =
        testsupport::FirstStrayByte(h.protectedRanges, h.engine.data(), h.engineBase.data());
    if (stray >= 0) {
        Violation("engine byte " + std::to_string(stray) + " changed outside the writable fields");
    }
    if (rec::Load(h.view.data(), rec::view::kMainWindow) != kMainWindow) {
        Violation("the view record changed");
    }
    for (std::size_t at = 0; at < h.view.size(); ++at) {
        if (at < rec::view::kMainWindow.offset || at >= rec::EndOf(rec::view::kMainWindow)) {
            if (h.view[at] != 0) {
                Violation("the view record changed");
            }
        }
    }
    plugin::DestroyController();
    tools::ReleaseScriptField(h.planner);
    tools::SetScriptField(h.planner, h.strings.Make(""));
    if (h.strings.Live() != 0 || h.strings.NilFrees() != 0) {
        Violation("a host string block was lost or the shared empty string freed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Host& h = TheHost();
    ResetSession(h);
    FuzzInput in(data, size);

    const std::uint8_t start = in.Byte();
    WriteProfile(in, h.profilePath);
    HostTables(h, in);
    SetIdle(h, in);

    // The host's start-up: usually InitControl first; now and then it names the profile first.
    if ((start & 1) == 0) {
        InitControl(h);
        SetProName(h);
    } else {
        SetProName(h);
        InitControl(h);
    }
    CheckAfterEvent(h);

    unsigned code = 0;
    bool wide = false;
    for (int event = 0; event < kMaxEvents && !in.Empty(); ++event) {
        const std::uint8_t kind = in.Byte();
        if (kind >= kGrammarEvents) {
            if ((kind & 1) != 0) {
                StickGesture(h, in, wide);
            } else {
                KeypadPress(h, in, wide);
            }
            CheckAfterEvent(h);
            continue;
        }
        switch (kind % 16) {
            case 0:
            case 1:
            case 2:
            case 3:  // a new code on the lines, then Update
                code = in.Byte() % 64u;
                Present(h, code, wide);
                Update(h);
                break;
            case 4:  // Update with the lines as they are
                Update(h);
                break;
            case 5:
            case 6:
            case 7:  // the lines change between timer ticks
                code = in.Byte() % 64u;
                Present(h, code, wide);
                Ticks(h, 1 + in.Byte() % 3u);
                break;
            case 8:
                Ticks(h, 1 + in.Byte() % 4u);
                break;
            case 9:
                SetIdle(h, in);
                break;
            case 10:
                HostJogFields(h, in);
                break;
            case 11:
                HostTables(h, in);
                break;
            case 12:  // the host stops sending Update for a while: the timer stops itself
                wide = (in.Byte() & 1) != 0;
                Ticks(h, 25);
                break;
            case 13:
                Config(h, in);
                break;
            case 14:  // the host names its profile again, or a second InitControl
                if ((in.Byte() & 1) != 0) {
                    SetProName(h);
                } else {
                    InitControl(h);
                }
                break;
            default: {  // StopPlug, a tick after it, then a new start
                const bool running = sim::RunningTimerCount() > 0;
                plugin::Stop();
                NoteTimerStop(h, running);
                Ticks(h, 1);
                InitControl(h);
                if ((in.Byte() & 1) != 0) {
                    SetProName(h);
                }
                break;
            }
        }
        CheckAfterEvent(h);
    }
    CheckAtEnd(h);
    return 0;
}
