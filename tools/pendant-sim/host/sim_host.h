// A host of our own: it loads the plug-in library by file name, hands it callbacks and four
// records laid out as the host's, and calls its exports in the host's order. What the plug-in
// does to the host - callbacks, writes into the records, posted key messages, message boxes,
// profile saves - goes to the timeline in the host's terms.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pendant/own_functions.h"
#include "pendant/pendant_settings.h"
#include "plugin/exports.h"
#include "plugin/lifecycle.h"
#include "tools/common/heap_string_manager.h"
#include "tools/common/plugin_library.h"
#include "tools/pendant-sim/host/explain.h"
#include "tools/pendant-sim/host/machine.h"
#include "tools/pendant-sim/host/profile_watcher.h"
#include "tools/pendant-sim/host/record_watcher.h"
#include "tools/pendant-sim/timeline.h"
#include "tools/settings-file/settings_text.h"

namespace sim {
class OpenDialog;
}

namespace pendant_sim {

using PluginLibrary = tools::PluginLibrary;

// The host's values at start: what a machine set up for a plasma table would hold.
struct HostSetupValues {
    std::array<std::int32_t, 6> velocity = {1000, 1000, 500, 360, 360, 360};
    std::array<std::int32_t, 6> second = {250, 250, 120, 90, 90, 90};
    double stepIncrement = 0.1;
    std::array<double, 6> position = {1.0, 2.0, 0.5, 0.0, 0.0, 0.0};
    std::map<int, double> dros = {{pendant::kDroRefZHeight, 1.5},
                                  {pendant::kDroTipVolts, 120.0},
                                  {pendant::kDroLoadPosition[0], 10.0},
                                  {pendant::kDroLoadPosition[1], 5.5},
                                  {pendant::kDroLoadPosition[2], 1.0}};
    std::uint32_t mainWindow = 0x000A0F2C;
    std::int32_t idleValue = 4096;
};

// The keypad as the configuration dialog captions it, on both pages.
struct KeypadCaptions {
    struct Button {
        std::string caption;
        bool enabled = false;
        // A button whose function the dialog does not let the user change (Run among them).
        bool fixed = false;
        // The caption as every view shows it: a fixed button's marked as fixed.
        std::string Shown() const;
    };
    std::array<Button, 16> lower;
    std::array<Button, 16> upper;
};

class SimHost {
  public:
    // The plug-in's jog timer ticks at this period.
    static constexpr std::uint64_t kJogPeriodMs = plugin::kJogPeriodMs;

    SimHost(PluginLibrary& library, Timeline& timeline, HostSetupValues values = {});
    ~SimHost();
    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;

    // The host's start: callbacks, InitControl, SetProName with the profile. Returns the display
    // name.
    std::string Start(const std::string& profilePath);
    // The host's periodic call, after the engine has dealt with the stop requests.
    void Update();
    // Moves the virtual clock on by ms: the plug-in's jog timer ticks as it is due.
    void AdvanceClock(std::uint64_t ms);
    // The host's Config call; the driver acts as the user in each dialog it shows.
    void Config(const std::function<void(sim::OpenDialog&)>& driver);
    // Opens the configuration dialog, reads its keypad captions on both pages and cancels.
    KeypadCaptions ReadKeypad();
    // The host's StopPlug call.
    void Stop();
    // The host starts again without unloading the plug-in: StopPlug, then InitControl with the
    // same records and SetProName on the same profile.
    void Restart();
    // The same, with the settings written into the profile while the host is stopped, as
    // zdl-settings apply writes them; the timeline shows what became of the profile.
    void RestartWithSettings(const settings_file::SettingsChange& settings);

    // The six input lines: the pendant presents a code.
    void SetLines(int code);
    int Lines() const { return lines_; }

    // The engine as the session sets it; it is busy too while the machine runs a G-code move.
    void SetEngineBusy(bool busy);
    bool EngineBusy() const { return busy_ || machine_.Busy(); }
    void SetDro(int dro, double value);
    double Dro(int dro) const;
    void SetPosition(int axis, double value);
    void SetStepIncrement(double value);
    void SetLimits(int axis, double low, double high);
    void ClearLimits(int axis);
    // How often the host calls Update, for the timeline's reasons.
    void SetUpdateRate(int perSecond) { updatesPerSecond_ = perSecond; }

    const Machine& MachineState() const { return machine_; }
    const std::vector<Event>& Events() const { return timeline_.Events(); }
    // Lets go of the first n events held (see Timeline::DropFront).
    void DropEvents(std::size_t n) { timeline_.DropFront(n); }
    // Without a report to draw, the code and motion histories are not kept.
    void SetKeepHistory(bool keep) {
        keepHistory_ = keep;
        machine_.SetKeepHistory(keep);
    }
    // What the plug-in makes of the lines now, as far as the host can tell.
    // Whether the plug-in's jog loop owns the pendant now, as the plug-in keeps it.
    bool StickMode() const { return PluginReading().stickMode; }
    // Each change of the code on the lines: (time, code).
    const std::vector<std::pair<std::uint64_t, int>>& CodeHistory() const { return codeHistory_; }
    // A key of the plug-in's section as the profile file holds it now.
    std::optional<long long> ProfileKey(const std::string& key) const;
    // The session ends: the last press is accounted for and the motion history closed.
    void EndSession();

    // Adds an event at the current time; script events are marked as such.
    void Note(std::string kind, std::string text, std::vector<EventField> fields,
              bool fromScript = true);
    void Note(std::vector<EventNote> notes, bool fromScript);

    // Looks at the records, the posted messages and the message boxes, and adds what changed to
    // the timeline.
    void Observe();

    std::uint64_t Now() const;
    long long UpdateCount() const { return updates_; }
    const RecordSnapshot& Records() const { return last_; }
    const std::string& DisplayName() const { return displayName_; }

    // The name of a host button code, for the timeline; set by the caller once it knows the
    // catalogue.
    void SetButtonNames(std::map<int, std::string> names) { buttonNames_ = std::move(names); }
    void LearnButtonName(int code, const std::string& name) { buttonNames_.emplace(code, name); }
    std::string ButtonName(int code) const;
    const std::map<int, std::string>& ButtonNames() const { return buttonNames_; }

  private:
    // The host whose callbacks the plug-in calls: the callbacks are plain C functions without a
    // context argument, so they find their host here. One host runs at a time.
    static SimHost* current_;

    static void CbDoButton(std::int32_t code);
    static double CbGetDro(std::int32_t dro);
    static void CbSetDro(std::int32_t dro, double value);
    static void CbCode(const char* line);
    static void CbLed();

    // InitControl with the records and SetProName with the profile, each shown as it is made.
    void InitAndName();
    // StopPlug, and what it left of the jog timer and the profile, each shown.
    void StopForRestart();
    RecordSnapshot Snapshot() const;
    // The machine's part of a millisecond, the jog timer's life, and the reasons why the plug-in
    // did nothing with a code (see explain.h).
    void MachineStep();
    void NoteMachine(std::vector<MachineNote>& notes);
    void SyncEngineIdle();
    HostFacts Facts() const;
    std::set<std::string> PluginKindsSince(std::size_t event) const;
    void NoteExplanation(const std::optional<Explanation>& e, int code);
    void EndPress();
    void ObserveProfile();
    void EngineCycle();
    void ReleaseScriptText();

    PluginLibrary& lib_;
    Timeline& timeline_;
    HostSetupValues values_;
    tools::HeapStringManager strings_;
    std::vector<unsigned char> engine_, setup_, planner_, view_;
    std::map<int, double> dros_;
    RecordSnapshot last_;
    int lines_ = 0;
    bool busy_ = false;
    long long updates_ = 0;
    std::string profilePath_;
    std::string displayName_;
    // The pendant's section as the profile file held it at the last look.
    ProfileSection profile_;
    std::map<int, std::string> buttonNames_;

    Machine machine_;
    bool machineBusy_ = false;
    int updatesPerSecond_ = 10;
    std::uint64_t lastUpdateMs_ = 0;
    std::optional<std::uint64_t> timerStart_;
    bool timerGaveUp_ = false;
    // How the jog timer ended in stick mode, until the next tick reads the lines (see
    // HostFacts::heldSinceTimerEnd).
    std::string heldSinceTimerEnd_;
    // How the jog timer last ended, for the reason of a code read while the lines count as unseen.
    std::string timerEnd_;
    // The code on the lines since pressSince_, and whether the plug-in read it.
    std::uint64_t pressSince_ = 0;
    bool pressRead_ = false;
    int pressUpdates_ = 0;
    bool pressRepeated_ = false;
    std::vector<std::pair<std::uint64_t, int>> codeHistory_;
    bool keepHistory_ = true;
};

}  // namespace pendant_sim
