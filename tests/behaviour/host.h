// The host of the behaviour tests: it loads the plug-in library by file name, reaches it only
// through its exports, hands it records laid out as the host's and callbacks that log every call,
// and checks after each step that the plug-in wrote only where it may. The same tests run on two
// such hosts:
//  - natively, on the native plug-in library and the simulated platform, whose virtual clock
//    gives the jog timer exactly the ticks a test asks for;
//  - under wine, on zdl_pendant.dll with its real thread timer, which ticks only while the host's
//    own message loop dispatches messages, so a test waits for each tick it needs (with a bound)
//    and nothing depends on how fast the machine is.
// What differs between the two is the few virtual members each platform's host defines
// (tests/behaviour/native_host.cpp, tests/behaviour/wine_host.cpp).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/records.h"
#include "pendant/decoder_state.h"
#include "tests/dialogs/dialog_steps.h"
#include "tests/support/behaviour_values.h"
#include "tests/support/write_set.h"
#include "tools/common/heap_string_manager.h"
#include "tools/common/host_records.h"
#include "tools/common/plugin_library.h"

namespace pendant {
// A reason and a doing in a failure's message: the number with its words.
void PrintTo(Reason reason, std::ostream* os);
void PrintTo(Did did, std::ostream* os);
}  // namespace pendant

namespace behaviour {

namespace rec = host::records;

// The user's steps in the plug-in's dialogs during a Config call, from the configuration dialog's
// opening until the last dialog closes: the dialog tests' list of steps.
using DialogScript = dialog_steps::Steps;

// A key message the plug-in posted to a window.
struct KeyPost {
    std::uint32_t window;
    unsigned message;  // 256 key down, 257 key up
    std::uintptr_t key;
    std::intptr_t lParam;
    bool operator==(const KeyPost&) const = default;
};

// What the host's callbacks received, counted: the counts cost no allocation, so that a test
// may count the heap allocations around the plug-in's calls.
struct CallCounts {
    long buttons = 0;
    std::int32_t lastButton = 0;
    long droReads = 0;
    long droWrites = 0;
    long lines = 0;
    long leds = 0;
};

// A record in the host's memory: its bytes, and the host's own writes into them. Natively the
// pages the plug-in may not write are read-only, so that a stray store stops the process at the
// instruction that made it; under wine it is plain memory, compared afterwards.
class HostMemory {
  public:
    virtual ~HostMemory() = default;
    virtual std::uint8_t* data() = 0;
    virtual const std::uint8_t* data() const = 0;
    virtual std::size_t size() const = 0;
    virtual void HostWrite(std::size_t offset, const void* from, std::size_t n) = 0;
};
// A record of size bytes in which the plug-in may write [writableOffset, + writableWidth) only.
using MakeMemory = std::function<std::unique_ptr<HostMemory>(
    std::size_t size, std::size_t writableOffset, std::size_t writableWidth)>;
// Plain memory, for a platform without guarded pages.
std::unique_ptr<HostMemory> PlainMemory(std::size_t size, std::size_t writableOffset,
                                        std::size_t writableWidth);

class Host {
  public:
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Which of the two hosts runs, for the messages of the tests.
    virtual const char* Name() const = 0;

    // --- The plug-in's life ------------------------------------------------------------------
    // The host's start: the six callbacks, InitControl with the records, SetProName with the
    // profile (written first when profileText is not empty). Returns the display name.
    std::string Start(const std::string& profileText = "");
    // The host is restarted: StopPlug, the library unloaded and loaded afresh, Start with the
    // profile as it now is.
    void Restart();
    void Update() { library_->update(); }
    void StopPlug();
    // Config, with the user pressing OK in the configuration dialog at once.
    void ConfigOk();
    // Config, with the user choosing Reset Defaults, the Router/Mill or the Plasma Torch layout
    // and OK there, then OK in the configuration dialog.
    void ConfigResetDefaultsOk(bool routerMill);
    // Config, with the user taking these steps in the dialogs as they open.
    virtual void Config(const DialogScript& script) = 0;

    // The host's calls one by one, as Start makes them: the six callbacks, InitControl with the
    // host's records, SetProName with the profile (or another path), which returns the display
    // name; and PostInitControl.
    void RegisterCallbacks();
    bool InitControl();
    std::string SetProName() { return SetProName(profilePath_); }
    std::string SetProName(const std::string& path);
    // After a StopPlug, PostInitControl makes a fresh controller on the records it has.
    void PostInitControl() {
        library_->postInitControl();
        running_ = true;
    }
    // An export of the library by its name, or nullptr.
    void* Symbol(const char* name) const { return library_->Symbol(name); }
    const std::string& ProfilePath() const { return profilePath_; }

    // --- The pendant's lines and the jog timer --------------------------------------------------
    // The pendant's six lines show code.
    void Present(unsigned code);
    // Present the code, then Update.
    void UpdateWith(unsigned code) {
        Present(code);
        Update();
    }
    // The jog timer samples the lines once more. Natively the virtual clock moves on by one
    // period; under wine the host's loop dispatches messages until the plug-in's timer has
    // ticked once more. False when no tick came (no timer runs, or none within the bound).
    virtual bool Tick() = 0;
    // Present the code and let the jog timer sample it once.
    bool Sample(unsigned code) {
        Present(code);
        return Tick();
    }
    // The host's thread dispatches nothing for at least ms (a long load): no Update, no tick.
    // Natively the virtual clock moves on without firing a timer; under wine the host's thread
    // waits that long on the clock without looking at its messages. What a test makes happen, not
    // a wait for an outcome.
    virtual void Stall(unsigned ms) = 0;
    // Whether the plug-in's jog timer still runs. Under wine the only way to ask is to end it,
    // so the tests ask only where it must already be gone.
    virtual bool JogTimerStillRuns() = 0;
    // The plug-in's own reading of the pendant, with what its latest Update and jog tick read and
    // did: natively as the library publishes it to the simulated platform; under wine read in the
    // DLL's own memory, at the place the build read from the DLL. nullptr (a failure noted) when
    // it cannot be read, or before the library is loaded.
    virtual const pendant::DecoderState* PluginReading() const = 0;

    // --- The host's side of the machine ----------------------------------------------------------
    // The host's engine idle (0), or busy in one of its four ways: its value B (1) or its value A
    // (2) moved away from the other, its flag set (3), its count up (4).
    void SetBusy(int way);
    // The host's engine has stopped every axis it was asked to stop.
    void EngineStopsRequestedAxes();
    // The host writes a field of its own record (the write-set check takes it as the host's).
    template <typename T>
    void EngineStore(rec::Field<T> field, std::type_identity_t<T> value) {
        tools::HostStore(EngineRecord(), field, value);
    }
    template <typename T>
    void PlannerStore(rec::Field<T> field, std::type_identity_t<T> value) {
        tools::HostStore(PlannerRecord(), field, value);
    }
    template <typename T>
    T Engine(rec::Field<T> field) const {
        return rec::Load(engine_.data(), field);
    }
    // Whether the host's engine is idle: its two values alike, its flag clear, its count zero.
    bool EngineIdle() const;
    // The DRO values GetDRO answers with (0 for any other).
    static std::map<std::int32_t, double>& Dros();

    // --- What the host saw ---------------------------------------------------------------------
    // Every call since the last TakeCalls (or the host's start), in order.
    static Calls TakeCalls();
    // The calls counted since the host's start.
    static const CallCounts& Counts();
    // The texts of the message boxes the plug-in showed since the last call; each was answered
    // with OK.
    virtual std::vector<std::string> TakeMessageBoxes() = 0;
    // The engine record's bytes now.
    std::vector<std::uint8_t> EngineBytes() const { return engine_; }
    // The key messages posted since the last call, in posting order.
    virtual std::vector<KeyPost> TakeKeys() = 0;
    // The main window's handle as the view record holds it.
    std::uint32_t MainWindow() const { return mainWindow_; }
    std::string ScriptText() const { return tools::ScriptText(planner_->data()); }
    // The host puts a string into its script-text field, giving up the one there.
    void SetScriptText(host::HostString text);
    tools::HeapStringManager& Strings() { return strings_; }

    // The plug-in's stores into the engine record while work runs, in their order: for each store,
    // the offset of the field it writes (a store into no field the plug-in may write is given by
    // its own offset). The host's engine reads the jog fields on its own schedule and relies on
    // the order. work must not write the record itself.
    std::vector<std::size_t> TraceEngineStores(const std::function<void()>& work);

    // What the plug-in changed in the engine record since the last call: empty when every
    // changed byte lies in a field it may write and holds a value that field may hold.
    std::string TakeWriteSetViolation();
    // The planner record outside its script-text field, the engine record past its last field
    // and the view record are as the host left them; empty when they are.
    std::string CheckOtherRecords() const;

    // The profile file, as the plug-in left it.
    std::string ReadProfile() const { return ReadFile(profilePath_); }
    void WriteProfile(const std::string& text) const { WriteFile(profilePath_, text); }

    // Loads the library; false (the error noted as a test failure) when that fails.
    bool Load();

    // Config as the host calls it, with whatever the platform's user then does (natively the
    // dialog driver a test has set).
    void CallConfig() { library_->config(); }

  protected:
    // The records hold the host's tables (HostTables()) and name mainWindow as the main window;
    // makeMemory gives the planner and view records their memory.
    Host(std::string libraryPath, std::string profilePath, std::uint32_t mainWindow,
         const MakeMemory& makeMemory);
    void Unload();
    // What the host does at exit: StopPlug if the plug-in runs, then the library unloaded. A
    // platform's host calls it first in its destructor, while its own parts still stand.
    void Shutdown();
    // After the library is unloaded: whatever the platform keeps of it goes (natively the
    // virtual clock's timers).
    virtual void AfterUnload() {}

    // Runs work with the whole pages of [record, record + size) read-only, and gives the offset
    // in the record of every write that faulted there, in order; each faulting write is let
    // through. Empty, with a test failure, where the platform cannot do it.
    virtual std::vector<std::size_t> TrapWrites(std::uint8_t* record, std::size_t size,
                                                const std::function<void()>& work) = 0;

    virtual std::string ReadFile(const std::string& path) const = 0;
    virtual void WriteFile(const std::string& path, const std::string& text) const = 0;

    tools::PluginLibrary& Library() { return *library_; }

  private:
    // A record of the host's, written through its memory and into the copy the checks compare
    // it with.
    struct CheckedMemory {
        HostMemory* memory;
        std::uint8_t* base;
        void* data() const { return memory->data(); }
        void HostWrite(std::size_t offset, const void* from, std::size_t n) const {
            memory->HostWrite(offset, from, n);
            std::memcpy(base + offset, from, n);
        }
    };
    tools::CheckedRecord EngineRecord() { return {engine_.data(), engineBase_.data()}; }
    CheckedMemory PlannerRecord() { return {planner_.get(), plannerBase_.data()}; }

    std::string libraryPath_;
    std::string profilePath_;
    std::uint32_t mainWindow_;
    tools::HeapStringManager strings_;
    std::vector<std::uint8_t> engine_;
    std::unique_ptr<HostMemory> planner_;
    std::unique_ptr<HostMemory> view_;
    std::vector<std::uint8_t> engineBase_;
    std::vector<std::uint8_t> plannerBase_;
    std::vector<std::uint8_t> viewBase_;
    testsupport::EngineWriteSet writeSet_;
    std::unique_ptr<tools::PluginLibrary> library_;
    bool running_ = false;
};

// The host of this build, with a fresh profile location of its own; nullptr (and a test failure)
// when the library cannot be loaded.
std::unique_ptr<Host> MakeHost();

// A host profile with the pendant's section holding these keys, e.g. "<AXIS1NEG>1</AXIS1NEG>".
std::string ProfileWith(const std::string& settings);

// A host of this build started with these settings in its profile, the DROs the tables assume
// (tests/support/behaviour_values.h) and the first Update done (it routes the input lines and
// decodes nothing); nullptr when the library cannot be loaded.
std::unique_ptr<Host> Started(const std::string& settings = "");

// The jog fields of every axis that has any set, as "<axis>: [jog] [dir-] [stop] [v=<velocity>]
// [a=<value A>] [b=<value B>]" joined by "; " ("" when none is).
std::string JogFields(const Host& h);

// The host's values in the planner record: each axis's full-scale velocity and second table
// differ, so that a value taken from the wrong axis shows.
tools::HostValues HostTables();

// What the plug-in tells of a step, as the tables write it (tests/support/jog_cases.h).
struct Told;
void PrintTo(const Told& told, std::ostream* os);
// Checks what the plug-in told of its latest Update (by kUpdate) or jog tick (kTick), which read
// code, as far as expected looks; where names the step in a failure.
void ExpectTold(const Host& h, pendant::ReadBy by, unsigned code, const Told& expected,
                const std::string& where);

}  // namespace behaviour
