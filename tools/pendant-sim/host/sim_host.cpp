/*
 * Plays the host to a loaded plug-in: it owns the record blocks that the plug-in reads and writes,
 * calls the plug-in's exports in the host's order, and tells the timeline what each call did.
 * Start hands over the callbacks and loads the profile; after that SetLines presents a code,
 * Update gives the plug-in its turn, and AdvanceClock moves simulated time on, which is when the
 * jog timer ticks. Facts are gathered before a call and outcomes read after it, so that an
 * explanation speaks of the state the plug-in met. Stop ends the session.
 */
#include "tools/pendant-sim/host/sim_host.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "host/records.h"
#include "pendant/code_space.h"
#include "platform/dialog_kit/sim/sim_dialogs.h"
#include "platform/sim/sim_control.h"
#include "tools/common/host_records.h"
#include "tools/pendant-sim/dialogs.h"
#include "tools/pendant-sim/host/profile_check.h"
#include "tools/pendant-sim/names.h"
#include "tools/pendant-sim/text.h"
#include "tools/settings-file/profile_settings.h"

namespace pendant_sim {

namespace rec = host::records;

// ---- the host -------------------------------------------------------------------------------

SimHost* SimHost::current_ = nullptr;

SimHost::SimHost(PluginLibrary& library, Timeline& timeline, HostSetupValues values)
    : lib_(library),
      timeline_(timeline),
      values_(std::move(values)),
      engine_(rec::engine::kMinSize),
      setup_(64),
      planner_(rec::planner::kMinSize),
      view_(rec::view::kMinSize),
      dros_(values_.dros) {
    using namespace rec;
    // The planner's tables, the script-text field as the host's empty string, the main window.
    tools::HostValues records;
    // The records start from the same values_ that the machine's positions and the DROs are set
    // from, so the three agree at the start.
    records.velocity = values_.velocity;
    records.second = values_.second;
    records.position = values_.position;
    records.stepIncrement = values_.stepIncrement;
    records.mainWindow = values_.mainWindow;
    tools::LayOutRecords(tools::PlainRecord{planner_.data()}, tools::PlainRecord{view_.data()},
                         records, strings_);
    Store(engine_.data(), engine::kIdleValueA, values_.idleValue);
    Store(engine_.data(), engine::kIdleValueB, values_.idleValue);
    // The host's own use of the entries that the pendant's input set-up takes over.
    for (std::size_t j = 0; j < engine::kEntry104Count; ++j) {
        Store(engine_.data(), engine::Entry104First(j), std::uint8_t{1});
    }
    for (std::size_t i = 0; i < kMachineAxes; ++i) {
        machine_.SetPosition(i, values_.position[i]);
    }
    // Taken once the tables are laid out, so that the host's own starting values do not count as
    // changes later.
    last_ = Snapshot();
    current_ = this;
}

SimHost::~SimHost() {
    // Give the script text's block back to its manager, as the host does with its own strings.
    ReleaseScriptText();
    // Another host may have become the current one since; its pointer has to stay.
    if (current_ == this) {
        current_ = nullptr;
    }
}

std::uint64_t SimHost::Now() const {
    return sim::Now();
}

std::string SimHost::ButtonName(int code) const {
    const auto it = buttonNames_.find(code);
    return it == buttonNames_.end() ? std::string() : it->second;
}

// Stamps the event with the present time and the lines held now, so a note has to be made before
// either moves on.
void SimHost::Note(std::string kind, std::string text, std::vector<EventField> fields,
                   bool fromScript) {
    Event ev;
    ev.timeMs = Now();
    ev.lines = lines_;
    ev.kind = std::move(kind);
    ev.text = std::move(text);
    ev.fields = std::move(fields);
    ev.fromScript = fromScript;
    timeline_.Add(std::move(ev));
}

// Takes the notes by value so that their strings can be moved into the events; they keep their
// order.
void SimHost::Note(std::vector<EventNote> notes, bool fromScript) {
    for (EventNote& n : notes) {
        Note(std::move(n.kind), std::move(n.text), std::move(n.fields), fromScript);
    }
}

std::string SimHost::Start(const std::string& profilePath) {
    profilePath_ = profilePath;
    // Recording is on and the profile read before the plug-in is first called, so that its first
    // save is caught and has a section to be compared with.
    sim::RecordProfileSaves(true);
    profile_ = ReadProfileSection(profilePath);
    lib_.setDoButton(&CbDoButton);
    lib_.setGetDro(&CbGetDro);
    lib_.setSetDro(&CbSetDro);
    lib_.setGetLed(&CbLed);
    lib_.setSetLed(&CbLed);
    lib_.setCode(&CbCode);
    Note("call", "SetDoButton, SetGetDRO, SetSetDRO, SetGetLED, SetSetLED, SetCode",
         {{"name", std::string("callbacks")}});
    InitAndName();
    return displayName_;
}

// Shared by the first start and both restarts. The records are looked at after each of the two
// calls, so that the changes one call made follow that call's line in the timeline.
void SimHost::InitAndName() {
    const bool ok = lib_.initControl(engine_.data(), setup_.data(), planner_.data(), view_.data());
    Note("call",
         std::string("InitControl(engine, setup, planner, view) -> ") + (ok ? "true" : "false"),
         {{"name", std::string("InitControl")}, {"result", ok}});
    Observe();
    // What the plug-in cannot use in the profile it is about to load, told after the load.
    std::vector<EventNote> findings = FindingNotes(LookAtProfile(profilePath_));
    const host::HostString name = strings_.Make(profilePath_);
    const char* shown = lib_.setProName(name);
    // A null name becomes an empty one, since a std::string may not be built from a null pointer.
    displayName_ = shown != nullptr ? shown : "";
    Note("call", "SetProName(\"" + BaseName(profilePath_) + "\") -> \"" + displayName_ + "\"",
         {{"name", std::string("SetProName")},
          {"profile", BaseName(profilePath_)},
          {"result", displayName_}});
    Note(std::move(findings), true);
    Observe();
    ObserveProfile();
}

void SimHost::Restart() {
    StopForRestart();
    InitAndName();
}

// The file is changed between StopPlug and the new SetProName, so the plug-in loads the new
// settings. profile_ moves on to the written section as well, which keeps this change from being
// told again at the next save.
void SimHost::RestartWithSettings(const settings_file::SettingsChange& settings) {
    StopForRestart();
    const settings_file::ApplyResult applied =
        settings_file::ApplyToProfile(profilePath_, settings, false);
    std::vector<platform::ProfileSave> saves = sim::TakeProfileSaves();
    if (saves.empty()) {
        // Refused before any write: no profile there, or none that loads.
        saves.push_back({profilePath_, platform::ProfileSave::Outcome::kFailed, applied.reason});
    }
    // The host's own doing, not the plug-in's.
    Note(ProfileSaveNotes(saves, profilePath_, profile_), true);
    InitAndName();
}

void SimHost::StopForRestart() {
    // Read before the call: only a timer that ran before StopPlug and does not run after it was
    // ended by it.
    const bool timerRan = sim::RunningTimerCount() > 0;
    lib_.stopPlug();
    Note("call", "StopPlug()", {{"name", std::string("StopPlug")}});
    if (timerRan && sim::RunningTimerCount() == 0) {
        timerStart_.reset();
        timerGaveUp_ = true;
        Note("timer", "jog timer ended by StopPlug; nothing reads the stick until the next Update",
             {{"state", std::string("ended")}}, false);
        timerEnd_ = "StopPlug ended the jog timer";
        // Kept just for a session in stick mode, where lines held from here on go unread; the
        // first tick that reads them again clears it.
        if (PluginReading().stickMode) {
            heldSinceTimerEnd_ = timerEnd_;
        }
    }
    Observe();
    ObserveProfile();
    // The plug-in keeps its reading of the pendant across the restart; only its settings are
    // loaded again.
}

// The host's part between two plug-in calls, run at the start of each Update: it answers the stop
// requests and takes the script that the plug-in left in the records.
void SimHost::EngineCycle() {
    using namespace rec::engine;
    // The host's engine brings each axis with a stop request to rest and clears the request, so
    // that the axis may jog again.
    for (std::size_t i = 0; i < kAxisCount; ++i) {
        if (Load(engine_.data(), JogStopRequest(i)) == 0) {
            continue;
        }
        // Read before the flag is cleared below; a stop request on an axis at rest is cleared
        // without a note.
        const bool wasJogging = Load(engine_.data(), JogActive(i)) != 0;
        Store(engine_.data(), JogStopRequest(i), std::uint8_t{0});
        Store(engine_.data(), JogActive(i), std::uint8_t{0});
        if (wasJogging) {
            Note("host-stop", AxisLetter(i) + " jog ends (the host engine stops the axis)",
                 {{"axis", AxisLetter(i)}});
        }
    }
    // The host runs a script placed in its script-text field and empties the field, so that the
    // next script the plug-in places there is seen afresh.
    host::HostString text{};
    std::memcpy(&text, planner_.data() + rec::planner::kScriptText, sizeof text);
    // The null test comes first because the length lies in a header found from the data pointer.
    // The text is copied out before its block is released.
    if (text.data != nullptr && host::HeaderOf(text)->dataLength > 0) {
        const std::string script(text.data,
                                 static_cast<std::size_t>(host::HeaderOf(text)->dataLength));
        // The old block goes back before the field is overwritten; the other way round, the only
        // pointer to it would be lost.
        ReleaseScriptText();
        const host::HostString empty = strings_.Make("");
        std::memcpy(planner_.data() + rec::planner::kScriptText, &empty, sizeof empty);
        Note("host-script", "the host runs the script \"" + script + "\"", {{"script", script}});
    }
    // The host's own clearing becomes the new base, so that it is not taken for something the
    // plug-in did.
    last_ = Snapshot();
}

void SimHost::ReleaseScriptText() {
    tools::ReleaseScriptField(tools::PlainRecord{planner_.data()});
}

// One Update call as the host makes it, with the engine's cycle first. pressUpdates_ counts the
// calls since the code last changed, which lets a code that is passed over be explained at the
// first of them only.
void SimHost::Update() {
    EngineCycle();
    ++updates_;
    lastUpdateMs_ = Now();
    ++pressUpdates_;
    const HostFacts facts = Facts();
    const bool timerWasRunning = sim::RunningTimerCount() > 0;
    // Marks where the timeline ends now, so that the explanation looks only at the kinds of event
    // this call adds.
    const std::size_t before = timeline_.Events().size();
    lib_.update();
    const pendant::Outcome outcome = PluginReading().outcomes.update;
    if (UpdateReadThePress(outcome)) {
        pressRead_ = true;
    }
    Observe();
    if (!timerWasRunning && sim::RunningTimerCount() > 0) {
        // The ticks are counted from this moment; AdvanceClock works out from it which
        // milliseconds are due.
        timerStart_ = Now();
        if (timerGaveUp_) {
            timerGaveUp_ = false;
            Note("timer", "the jog timer starts again with this Update",
                 {{"state", std::string("started")}}, false);
        }
    }
    // A code the stick holds off centre is passed over at every Update; it is explained once.
    const bool passedOver = outcome.why == pendant::Reason::kOffCentre ||
                            outcome.why == pendant::Reason::kHeldAfterPause;
    if (!passedOver || pressUpdates_ == 1) {
        NoteExplanation(ExplainUpdate(outcome, facts, PluginKindsSince(before), pressRepeated_),
                        lines_);
    }
    // A repeated press counts for one Update; later calls with the same code see it as held.
    pressRepeated_ = false;
}

// Goes one millisecond at a time so that each timer tick and each step of motion gets its own
// time. A step ends in one of three ways: the timer stopped itself, it ticked, or no tick was due.
void SimHost::AdvanceClock(std::uint64_t ms) {
    for (std::uint64_t i = 0; i < ms; ++i) {
        const bool running = sim::RunningTimerCount() > 0;
        // Asks about the millisecond the clock is about to reach. With a period of 10, say, and a
        // start at 100, the step from 109 to 110 is due, as 10 % 10 is 0, and the step from 108 to
        // 109 is not.
        const bool tickDue =
            running && timerStart_ && (Now() + 1 - *timerStart_) % kJogPeriodMs == 0;
        const HostFacts facts = Facts();
        const std::size_t before = timeline_.Events().size();
        sim::AdvanceClock(1);
        if (tickDue && sim::RunningTimerCount() == 0) {
            // The timer stopped itself: no Update for 21 ticks. What it asked on its way out
            // follows this line.
            timerStart_.reset();
            timerGaveUp_ = true;
            // Compared with last_ before Observe runs, so that only stop requests made during this
            // very tick count.
            const RecordSnapshot now = Snapshot();
            bool stops = false;
            std::string jogsOn;
            for (std::size_t a = 0; a < now.axes.size(); ++a) {
                stops = stops || (now.axes[a].stopRequest && !last_.axes[a].stopRequest);
                // An axis that still jogs with no stop request keeps moving although the timer is
                // gone, so the note names it.
                if (now.axes[a].jogging && !now.axes[a].stopRequest) {
                    jogsOn += (jogsOn.empty() ? "" : ", ") + AxisLetter(a);
                }
            }
            const std::string idle = std::to_string(Now() - lastUpdateMs_);
            std::string text = "jog timer stopped: no Update for " + idle + " ms";
            if (stops) {
                text += ", the plug-in asked every axis to stop";
            } else {
                text += "; nothing reads the stick until the next Update";
                if (!jogsOn.empty()) {
                    text += ", and " + jogsOn + " jogs on";
                }
            }
            Note("timer", text,
                 {{"state", std::string("stopped")},
                  {"idle_ms", static_cast<long long>(Now() - lastUpdateMs_)},
                  {"stop_requests", stops},
                  {"jogs_on", jogsOn}},
                 false);
            Observe();
            timerEnd_ = "the jog timer stopped for want of Update calls";
            if (PluginReading().stickMode) {
                heldSinceTimerEnd_ = timerEnd_;
            }
        } else if (tickDue) {
            const pendant::Outcome outcome = PluginReading().outcomes.tick;
            // Uses the mode from before the tick, since the tick itself may have changed it.
            if (TickReadTheCode(outcome, facts.stickMode)) {
                pressRead_ = true;
            }
            Observe();
            NoteExplanation(ExplainTick(outcome, facts, PluginKindsSince(before)), lines_);
            // Said once, at the first tick that reads the lines again.
            heldSinceTimerEnd_.clear();
        } else {
            Observe();
        }
        // Runs in each millisecond, whichever branch was taken, and after the tick, so the motion
        // comes after what the tick wrote.
        MachineStep();
    }
}

// The driver is installed for this one call and taken out again, because the lambda refers to the
// caller's function and must not outlive it.
void SimHost::Config(const std::function<void(sim::OpenDialog&)>& driver) {
    sim::SetDialogDriver([&](sim::OpenDialog& d) { driver(d); });
    lib_.config();
    sim::SetDialogDriver({});
    Observe();
    ObserveProfile();
}

std::string KeypadCaptions::Button::Shown() const {
    return fixed ? caption + " " + std::string(settings_file::kFixedMark) : caption;
}

// Opens the configuration dialog once and reads both pages from it. The same driver answers each
// dialog that opens, so it tells them apart by template: the picker opens from within the
// configuration dialog's own turn and is cancelled before that turn goes on.
KeypadCaptions SimHost::ReadKeypad() {
    KeypadCaptions keypad;
    auto read = [](sim::OpenDialog& d, std::array<KeypadCaptions::Button, 16>& page,
                   int firstCode) {
        for (std::size_t i = 0; i < kKeypad.size(); ++i) {
            // Both pages use the same controls, so only firstCode tells them apart: the button at
            // index 3 has code 3 on the lower page and kUpperPageOffset + 3 on the upper one.
            page[i].caption = d.Text(kKeypad[i].control);
            page[i].enabled = d.Enabled(kKeypad[i].control);
            page[i].fixed = dialogs::kFixedEntries.Has(firstCode + static_cast<int>(i));
        }
    };
    Note("call", "Config() to read the keypad captions and the catalogue; Cancel",
         {{"name", std::string("Config")}});
    sim::SetDialogDriver([&](sim::OpenDialog& d) {
        if (d.TemplateId() == kPickerDialog) {
            // The picker lists the whole catalogue with each function's code.
            const auto items = d.ListItems(kPickerList);
            for (std::size_t i = 0; i < items.size(); ++i) {
                LearnButtonName(static_cast<int>(d.ListItemData(kPickerList, static_cast<int>(i))),
                                items[i]);
            }
            d.PressCancel();
            return;
        }
        // A dialog that is neither of the two is cancelled, so that it cannot keep Config from
        // returning.
        if (d.TemplateId() != kConfigDialog) {
            d.PressCancel();
            return;
        }
        // The lower page has to be read before the page button is clicked, as the controls show
        // the upper page's captions afterwards.
        read(d, keypad.lower, 0);
        d.Click(FirstEditableKey());  // the picker, cancelled
        d.Click(kPageButton);         // the upper page
        read(d, keypad.upper, kUpperPageOffset);
        d.PressCancel();
    });
    lib_.config();
    sim::SetDialogDriver({});
    Observe();
    ObserveProfile();
    return keypad;
}

// The session is closed before StopPlug, while the plug-in still runs; its last record and profile
// changes are looked at after the call.
void SimHost::Stop() {
    EndSession();
    lib_.stopPlug();
    Note("call", "StopPlug()", {{"name", std::string("StopPlug")}});
    Observe();
    ObserveProfile();
}

// A new code ends the press before it and starts the count and the reading afresh. The same code
// again keeps the press and its start time and, unless it is 0, is marked as repeated.
void SimHost::SetLines(int code) {
    code &= pendant::codes::kHighest;  // six lines
    if (code == lines_) {
        // The same code pressed again without a release in between.
        pressRepeated_ = lines_ != 0;
    } else {
        // Comes before the fields below are reset, while they still describe the press that ends.
        EndPress();
        pressSince_ = Now();
        pressRead_ = false;
        pressUpdates_ = 0;
        // Only changes enter the history, so a code holds from its entry's time until the next
        // entry.
        if (keepHistory_) {
            codeHistory_.emplace_back(Now(), code);
        }
    }
    lines_ = code;
    tools::PresentCode(tools::PlainRecord{engine_.data()}, static_cast<unsigned>(lines_));
}

// Sets the session's own busy flag and carries it into the record at once, so the plug-in meets it
// at its next look.
void SimHost::SetEngineBusy(bool busy) {
    busy_ = busy;
    SyncEngineIdle();
}

void SimHost::SyncEngineIdle() {
    // A busy engine has a move under way: its idle-test count is up.
    rec::Store(engine_.data(), rec::engine::kIdleCount,
               EngineBusy() ? std::int32_t{1} : std::int32_t{0});
}

void SimHost::SetDro(int dro, double value) {
    dros_[dro] = value;
}

// A DRO that was never set reads 0. It is looked up with find, because the [] operator would add
// an entry for each number asked for.
double SimHost::Dro(int dro) const {
    const auto it = dros_.find(dro);
    return it == dros_.end() ? 0.0 : it->second;
}

// The position lives both in the machine, which moves it, and in the planner's record, which the
// plug-in sees; both are written so that they agree at once. The axis must be from 0 to
// kMachineAxes - 1.
void SimHost::SetPosition(int axis, double value) {
    const auto a = static_cast<std::size_t>(axis);
    machine_.SetPosition(a, value);
    rec::Store(planner_.data(), rec::planner::AxisPosition(a), value);
}

void SimHost::SetLimits(int axis, double low, double high) {
    machine_.SetLimits(static_cast<std::size_t>(axis), low, high);
}

void SimHost::ClearLimits(int axis) {
    machine_.ClearLimits(static_cast<std::size_t>(axis));
}

// Goes straight into the planner's record; values_ keeps the increment of the start.
void SimHost::SetStepIncrement(double value) {
    rec::Store(planner_.data(), rec::planner::kStepIncrement, value);
}

}  // namespace pendant_sim
