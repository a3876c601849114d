#include "tools/pendant-sim/interactive.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <iostream>
#include <optional>
#include <string_view>

#include "pendant/code_space.h"
#include "tools/pendant-sim/dialogs.h"
#include "tools/pendant-sim/host/explain.h"
#include "tools/pendant-sim/raw_terminal.h"
#include "tools/pendant-sim/script/script.h"
#include "tools/pendant-sim/session/steps.h"

namespace pendant_sim {

namespace {

// Keys of the keypad, row by row as on the pendant.
constexpr std::string_view kButtonKeys = "1234qwerasdfzxcv";
// Stick slots 1 to 4: forward, back.
constexpr std::string_view kStickForward = "5678";
// Runs in parallel with kStickForward: index 1, the keys '6' and 'y', is slot 2.
constexpr std::string_view kStickBack = "tyui";

constexpr int kMinColumns = 80;
constexpr int kMinRows = 24;
// A terminal reports key presses but no releases, so a button counts as held for this long after
// its last key.
constexpr std::uint64_t kButtonHoldMs = 300;
constexpr std::uint64_t kPauseMs = 1000;
// The rows of the screen besides the log.
constexpr int kFixedRows = 18;

bool TooSmall(int columns, int rows) {
    return columns < kMinColumns || rows < kMinRows;
}

// Esc, Ctrl-C and Ctrl-D. OnKey returns false for the same three bytes and the two lists must
// agree, since RunScreen decides by this one and Step by the other.
bool IsQuitKey(unsigned char key) {
    return key == 27 || key == 3 || key == 4;
}

// Cuts as well as pads, so the result has exactly this width.
std::string Fit(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// The mark counts towards the width: "Spindle" at 5 becomes "Spin~". The width must be at least 1,
// or width - 1 wraps round.
std::string Shorten(const std::string& text, std::size_t width) {
    if (text.size() <= width) {
        return text;
    }
    return text.substr(0, width - 1) + "~";
}

// The live pendant: keys act as the pendant's buttons and stick; the screen shows the input lines
// as lamps, what the code means now, the keypad of the page, the axes and the latest events.
class Screen {
  public:
    Screen(SimHost& host, const UpdateSchedule& schedule, KeypadCaptions captions,
           ScriptRecorder* recorder)
        : host_(host),
          schedule_(schedule),
          hand_(host, schedule),
          captions_(std::move(captions)),
          recorder_(recorder),
          taker_(host, hand_, pause_) {}

    void OnEvent(const Event& e) {
        // The keys' own effect on the lines shows in the code line; the rest is the host's.
        if (e.kind == "pendant") {
            return;
        }
        log_.push_back(Timeline::Seconds(e.timeMs) + (e.fromScript ? " > " : "   ") + e.text);
        while (log_.size() > 200) {
            log_.pop_front();
        }
        dirty_ = true;
    }

    // The session's first millisecond, as a script's: the host's first Update.
    void Begin() {
        // Step moves the clock before it does anything else, so the starting millisecond is
        // handled only here; call this once, before the first Step.
        const std::uint64_t now = host_.Now();
        hand_.Tick(now);
        if (schedule_.IsDue(now) && pause_.Allows(host_, now)) {
            host_.Update();
        }
    }

    // A key of the terminal; it acts at the next millisecond of the host.
    void Key(unsigned char key) { keys_.push_back(key); }
    // A key that comes while the session is paused: told, not taken.
    void Ignore(unsigned char key) {
        ignored_ = key;
        dirty_ = true;
    }

    // One millisecond of the host, in the order a session script runs: the jog timer's tick, the
    // keys, the end of a button's hold, the stick's move to its deflection, the host's Update.
    // Returns false once the user has quit (the host then stops at this millisecond).
    bool Step() {
        host_.AdvanceClock(1);
        const std::uint64_t now = host_.Now();
        bool quit = false;
        // Keys act before the timed release is checked, so a repeat that arrives in the very
        // millisecond a hold ends extends it and the button stays down.
        while (!keys_.empty() && !quit) {
            quit = !OnKey(keys_.front(), now);
            keys_.pop_front();
        }
        // Only keys typed after a quit key are still here; they are dropped without acting.
        keys_.clear();
        if (quit) {
            End();
        }
        if (!quit && releaseAt_ && now >= *releaseAt_) {
            releaseAt_.reset();
            Act(now, "release", ReleaseAction{0});
        }
        hand_.Tick(now);
        // Asked in every millisecond, also when no Update is due or the user quits; placed behind
        // IsDue in the condition below, it would be skipped.
        const bool updates = pause_.Allows(host_, now);
        if (quit) {
            return false;
        }
        if (schedule_.IsDue(now) && updates) {
            host_.Update();
        }
        return true;
    }

    bool Dirty() const { return dirty_; }

    std::string Render(int columns, int rows) {
        dirty_ = false;
        if (TooSmall(columns, rows)) {
            return "\x1b[H\x1b[2J" + std::string("terminal too small: ") + std::to_string(columns) +
                   " x " + std::to_string(rows) + "; pendant-sim needs " +
                   std::to_string(kMinColumns) + " x " + std::to_string(kMinRows) +
                   "\r\nthe session and the host are paused at " + Timeline::Seconds(host_.Now()) +
                   " s (Esc quits)" +
                   (ignored_ ? "\r\nkey '" + std::string(1, static_cast<char>(*ignored_)) +
                                   "' not taken while paused"
                             : std::string());
        }
        ignored_.reset();
        const auto width = static_cast<std::size_t>(columns);
        std::vector<std::string> out;
        const std::uint64_t now = host_.Now();
        out.push_back(Fit("pendant-sim  " + host_.DisplayName(), width - 18) +
                      Fit("time " + Timeline::Seconds(now) + " s", 18));
        out.push_back(Lamps());
        out.push_back(CodeLine(width));
        Keypad(out, width);
        Axes(out);
        out.push_back(std::string(width, '-'));
        const int logRows = rows - kFixedRows;
        const std::size_t shown = std::min(log_.size(), static_cast<std::size_t>(logRows));
        for (int i = 0; i < logRows; ++i) {
            const std::size_t index = log_.size() - shown + static_cast<std::size_t>(i);
            out.push_back(static_cast<std::size_t>(i) < shown ? Shorten(log_[index], width) : "");
        }
        out.push_back(std::string(width, '-'));
        out.push_back(
            "keys 1-4 q-r a-f z-v  Tab shift  stick 5-8 fwd, t y u i back  - + deflection");
        out.push_back(
            "g slow  Space release  Bksp reset  Enter run  p host pause 1s  Esc/Ctrl-C quit");
        std::string text = "\x1b[H";
        for (std::size_t i = 0; i < out.size(); ++i) {
            text += Fit(out[i], width);
            if (i + 1 < out.size()) {
                text += "\r\n";
            }
        }
        return text;
    }

    // The session ends at this millisecond, as a recording's "end" line ends it.
    void End() {
        // The type is qualified because the member function Step hides it inside this class. The
        // step goes straight to taker_, not through Act, so the recorder gets no "end" line from
        // here.
        const pendant_sim::Step step{host_.Now(), 0, ScriptRecorder::Line(host_.Now(), "end"),
                                     EndAction{}};
        taker_.Take(step);
    }

  private:
    // A step of the operator's as a script's line would take it, told in the timeline with the
    // line the recording holds for it.
    void Act(std::uint64_t now, const std::string& command, Action action) {
        // The timeline's line and the recorded one are built from the same time and command, so
        // command must say in script form exactly what action does.
        const pendant_sim::Step step{now, 0, ScriptRecorder::Line(now, command), std::move(action)};
        taker_.Take(step);
        if (recorder_ != nullptr) {
            recorder_->Add(now, command);
        }
    }

    void Present(int code, std::uint64_t now) {
        Act(now, ScriptRecorder::PressCommand(code), CodeAction(code));
    }

    // Returns false for a quit key and true for all others, also those without a meaning. Button
    // keys are looked up first, then stick keys, then the single commands.
    bool OnKey(unsigned char key, std::uint64_t now) {
        dirty_ = true;
        if (const auto i = kButtonKeys.find(static_cast<char>(key)); i != std::string_view::npos) {
            // The position in kButtonKeys is the lower-page code: 'w' is at 5, so it presents 5,
            // or 21 while upper_ is set.
            const int code = static_cast<int>(i) + (upper_ ? kUpperPageOffset : 0);
            // A repeat of the button already on the lines presents nothing and only extends its
            // hold. A held stick is ruled out because the same number on the lines then does not
            // stand for that button.
            if (host_.Lines() != code || hand_.StickHeld()) {
                Present(code, now);
            }
            // A key at 1000 ms sets the release for 1300; a repeat at 1250 moves it to 1550.
            releaseAt_ = now + kButtonHoldMs;
            return true;
        }
        for (int slot = 1; slot <= 4; ++slot) {
            const auto k = static_cast<char>(key);
            const bool forward = kStickForward[static_cast<std::size_t>(slot - 1)] == k;
            const bool back = kStickBack[static_cast<std::size_t>(slot - 1)] == k;
            if (forward || back) {
                // Key repeat for the stick position already held is swallowed; another slot or
                // direction replaces it. The command for 'y' at the starting settings reads "stick
                // 2- 16".
                if (!(hand_.StickHeld() && hand_.Slot() == slot && hand_.Backward() == back)) {
                    Act(now,
                        "stick " + std::to_string(slot) + (back ? "-" : "+") +
                            (slow_ ? " slow " : " ") + std::to_string(deflection_),
                        StickAction{slot, back, slow_, deflection_});
                }
                // The stick stays where it is until something else acts, so a release still
                // pending from a button must not end it.
                releaseAt_.reset();
                return true;
            }
        }
        switch (key) {
            case '\t':
                upper_ = !upper_;
                return true;
            case '-':
            case '+':
            case '=':
                // From 16 the steps down are 11, 6 and 1, where it stops; from 1 the steps up are
                // 6, 11 and so on, to 31.
                deflection_ = std::clamp(deflection_ + (key == '-' ? -5 : 5), 1, 31);
                // A held stick takes the new deflection at once; otherwise it waits for the next
                // stick key.
                if (hand_.StickHeld()) {
                    Act(now, "deflect " + std::to_string(deflection_), DeflectAction{deflection_});
                }
                return true;
            case 'g':
                // Sends nothing by itself: the value goes into the next stick command.
                slow_ = !slow_;
                return true;
            case 'p':
                // A second 'p' during a pause is ignored, so it neither prolongs the pause nor
                // reaches the recording.
                if (!pause_.Paused()) {
                    Act(now, "host pause for " + std::to_string(kPauseMs) + "ms",
                        HostPauseAction{kPauseMs});
                }
                return true;
            case ' ':
                // Drops the timed release, which would otherwise follow as a second one in the
                // timeline and the recording.
                releaseAt_.reset();
                Act(now, "release", ReleaseAction{0});
                return true;
            case 127:
            case 8:
                // Reset and Run have codes of their own here, so these keys work the same on
                // either page.
                Present(pendant::codes::kReset, now);
                releaseAt_ = now + kButtonHoldMs;
                return true;
            case '\r':
            case '\n':
                Present(pendant::codes::kRun, now);
                releaseAt_ = now + kButtonHoldMs;
                return true;
            case 27:
            case 3:
            case 4:
                return false;
            default:
                return true;
        }
    }

    // The six input lines as lamps, each with the port and pin the plug-in set it up with.
    std::string Lamps() const {
        const auto& rec = host_.Records();
        std::string row = "lines";
        for (std::size_t k = 0; k < rec.inputs.size(); ++k) {
            // Lamp k is bit k of the code: code 20, binary 10100, lights lamps 2 and 4.
            const bool on = ((host_.Lines() >> k) & 1) != 0;
            const auto& in = rec.inputs[k];
            char cell[32];
            if (in.inUse != 0) {
                // With a one-digit port this cell is 12 characters wide, like the one for an
                // unused input; six of them after "lines" take 77 columns.
                std::snprintf(cell, sizeof cell, "  %s%zu P%u.%-2u", on ? "[*]" : "[ ]", k,
                              static_cast<unsigned>(in.port), static_cast<unsigned>(in.pin));
            } else {
                std::snprintf(cell, sizeof cell, "  %s%zu -    ", on ? "[*]" : "[ ]", k);
            }
            row += cell;
        }
        return row;
    }

    std::string CodeLine(std::size_t width) const {
        const int code = host_.Lines();
        const bool stick = host_.StickMode();
        std::string meaning = "code " + std::to_string(code) + ": " + CodeName(code, stick);
        if (code >= 1 && code <= 31 && !stick) {
            const auto& page = code >= kUpperPageOffset ? captions_.upper : captions_.lower;
            meaning += " -> " + page[static_cast<std::size_t>(code % kUpperPageOffset)].caption;
        }
        // The plug-in's state as the host sees it, and the keys' own: page, deflection, speed.
        const char* mode = !stick                      ? "          "
                           : PluginReading().slowStick ? "STICK slow"
                                                       : "STICK     ";
        char state[96];
        std::snprintf(state, sizeof state, "%s %s  page %s %2d/31 %s",
                      pause_.Paused() ? "PAUSED" : "      ", mode, upper_ ? "UPPER" : "lower",
                      deflection_, slow_ ? "slow  " : "normal");
        const std::string right = state;
        return Fit(Shorten(meaning, width - right.size() - 1), width - right.size()) + right;
    }

    // The keypad's four columns share the screen's width: a caption is cut short only where its
    // column has no room for it.
    void Keypad(std::vector<std::string>& out, std::size_t width) const {
        const auto& page = upper_ ? captions_.upper : captions_.lower;
        const std::size_t cell = std::max<std::size_t>(20, width / 4);
        constexpr std::size_t kIndent = 5;
        for (int r = 0; r < 4; ++r) {
            std::string heads;
            std::string functions;
            for (int c = 0; c < 4; ++c) {
                const auto i = static_cast<std::size_t>(r * 4 + c);
                const int code = static_cast<int>(i) + (upper_ ? kUpperPageOffset : 0);
                const bool down = host_.Lines() == code && code != 0 && !hand_.StickHeld();
                char head[40];
                std::snprintf(head, sizeof head, "%c%c %2d %s", down ? '>' : ' ', kButtonKeys[i],
                              code, std::string(kKeypad[i].name).c_str());
                heads += Fit(head, cell);
                // A fixed button that keeps its legend (the head's name) shows only the mark.
                // Indented under the key's name where there is room, less where the caption
                // needs it; one blank keeps it apart from the next column.
                const std::string caption = page[i].fixed && page[i].caption == kKeypad[i].name
                                                ? std::string(settings_file::kFixedMark)
                                                : page[i].Shown();
                const std::size_t room = cell - 1;
                const std::size_t indent =
                    caption.size() >= room ? 0 : std::min(kIndent, room - caption.size());
                functions += Fit(std::string(indent, ' ') + Shorten(caption, room), cell);
            }
            out.push_back(heads);
            out.push_back(functions);
        }
    }

    // The six axes: where each is, and its jog as the engine's fields hold it.
    void Axes(std::vector<std::string>& out) const {
        const auto& rec = host_.Records();
        const Machine& m = host_.MachineState();
        std::string names = "axis    ";
        std::string positions = "position";
        std::string jogs = "jog     ";
        for (std::size_t a = 0; a < kMachineAxes; ++a) {
            const auto& ax = rec.axes[a];
            char cell[32];
            std::snprintf(cell, sizeof cell, "%11c ", kAxisLetters[a]);
            names += cell;
            std::snprintf(cell, sizeof cell, "%11.4f ", m.Position(a));
            positions += cell;
            // A lone "-" means no jog, while "-" followed by a number is a jog whose direction is
            // not 0.
            std::string jog = ax.jogging ? std::string(ax.direction == 0 ? "+" : "-") +
                                               std::to_string(ax.velocity)
                                         : "-";
            if (ax.stopRequest) {
                jog += " stop";
            }
            std::snprintf(cell, sizeof cell, "%11s ", jog.c_str());
            jogs += cell;
        }
        out.push_back(names);
        out.push_back(positions);
        out.push_back(jogs + (host_.EngineBusy() ? " BUSY" : ""));
    }

    SimHost& host_;
    const UpdateSchedule& schedule_;
    PendantHand hand_;
    KeypadCaptions captions_;
    ScriptRecorder* recorder_;
    // Must stay declared before taker_, which is initialised with it: members are built in the
    // order of declaration.
    UpdatePause pause_;
    StepTaker taker_;
    bool upper_ = false;
    bool slow_ = false;
    int deflection_ = 16;
    // Empty when no timed release is pending, as while the stick is held by its key.
    std::optional<std::uint64_t> releaseAt_;
    std::deque<unsigned char> keys_;
    std::optional<unsigned char> ignored_;
    std::deque<std::string> log_;
    bool dirty_ = true;
};

// The screen's loop until the user quits. The virtual clock follows the wall clock, a
// millisecond at a time, keys acting at the next millisecond; while the terminal is too small to
// show the screen, the session stands still (the host calls nothing) and only quitting is taken.
void RunScreen(Screen& screen, SimHost& host) {
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    const auto start = Clock::now();
    const std::uint64_t base = host.Now();
    milliseconds paused{0};
    Clock::time_point smallSince{};  // while the terminal is too small
    bool wasSmall = false;
    auto lastDraw = Clock::now() - std::chrono::seconds(1);
    int lastColumns = 0;
    int lastRows = 0;
    for (bool running = true; running;) {
        int columns = 0;
        int rows = 0;
        TerminalSize(columns, rows, kMinColumns, kMinRows);
        const bool small = TooSmall(columns, rows);
        if (small && !wasSmall) {
            smallSince = Clock::now();
        } else if (!small && wasSmall) {
            // Time spent too small is taken off the wall clock for good: small from 5000 to 7000
            // ms adds 2000, so elapsed goes on from 5000.
            paused += std::chrono::duration_cast<milliseconds>(Clock::now() - smallSince);
        }
        wasSmall = small;
        bool quit = QuitRequested();
        for (const unsigned char key : ReadKeys()) {
            quit = quit || IsQuitKey(key);
            if (small && !IsQuitKey(key)) {
                screen.Ignore(key);
            } else {
                screen.Key(key);
            }
        }
        if (quit) {
            // QuitRequested brings no key with it, so a Ctrl-C is queued for Step to act on. After
            // a real quit key it is a spare, which Step drops.
            screen.Key(3);
        }
        // While the terminal is small, time stands at the moment it became so; elapsed stays put
        // and the loop below has nothing to catch up.
        const auto now = small ? smallSince : Clock::now();
        const auto elapsed = static_cast<std::uint64_t>(
            std::chrono::duration_cast<milliseconds>(now - start - paused).count());
        // Makes up every millisecond missed since the last pass, one by one, so a slow redraw
        // delays the host but skips none of its ticks.
        while (running && host.Now() < base + elapsed) {
            running = screen.Step();
        }
        if (running && quit) {
            running = screen.Step();  // the quit key's millisecond, paused or not
        }
        const bool resized = columns != lastColumns || rows != lastRows;
        if (resized) {
            // Frames only overwrite their own rows, so leftovers of another size need a full
            // clear, and the redraw below is forced with it.
            RawTerminal::Write("\x1b[2J");
            lastColumns = columns;
            lastRows = rows;
        }
        // Draws at once after a change, and otherwise about every 100 ms to keep the clock and
        // positions moving.
        if (running && (resized || screen.Dirty() || Clock::now() - lastDraw > milliseconds(100))) {
            RawTerminal::Write(screen.Render(columns, rows));
            lastDraw = Clock::now();
        }
    }
}

}  // namespace

int RunInteractive(SimHost& host, Timeline& timeline, const UpdateSchedule& schedule,
                   const std::string& profile, ScriptRecorder* recorder, KeypadCaptions& keypad) {
    // Checked before the host starts, so this failure leaves nothing to undo.
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        std::cerr << "pendant-sim: --interactive needs a terminal\n";
        return 2;
    }
    host.SetUpdateRate(schedule.PerSecond());
    host.Start(profile);
    keypad = host.ReadKeypad();
    Screen screen(host, schedule, keypad, recorder);
    // The listener refers to the local screen, so it has to be removed on each path that returns
    // after this. Events from Start came earlier and do not reach the log.
    timeline.SetListener([&screen](const Event& e) { screen.OnEvent(e); });
    {
        // The block ends the terminal's character mode before the host stops and the summary is
        // printed, so that text goes to a normal terminal.
        RawTerminal terminal;
        if (!terminal.Active()) {
            std::cerr << "pendant-sim: cannot put the terminal into character mode\n";
            timeline.SetListener({});
            return 1;
        }
        ResetQuitRequest();
        screen.Begin();
        RunScreen(screen, host);
    }
    host.Stop();
    timeline.SetListener({});
    std::cout << "pendant-sim: interactive session ended after " << Timeline::Seconds(host.Now())
              << " s, " << host.UpdateCount() << " Update calls\n";
    return 0;
}

}  // namespace pendant_sim
