#include "tools/pendant-sim/interactive.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <iostream>
#include <optional>
#include <string_view>

#include "pendant/code_space.h"
#include "tools/pendant-sim/dialogs.h"
#include "tools/pendant-sim/host/explain.h"

namespace pendant_sim {

namespace {

// Set by the signal handler; the screen's loop ends at its next turn.
volatile std::sig_atomic_t g_quit = 0;

extern "C" void OnQuitSignal(int) {
    g_quit = 1;
}

// The terminal in character mode with the screen of its own, for as long as the object lives.
// Ctrl-C and the termination signals end the loop instead of the program, so that the
// destructor always runs and puts the terminal back.
class RawTerminal {
  public:
    RawTerminal() {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0) {
            return;
        }
        termios raw = saved_;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
            return;
        }
        active_ = true;
        struct sigaction sa {};
        sa.sa_handler = OnQuitSignal;
        sigemptyset(&sa.sa_mask);
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            sigaction(kSignals[i], &sa, &savedActions_[i]);
        }
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGTSTP, &ignore, &savedStop_);
        // The screen of its own, cursor hidden.
        Write("\x1b[?1049h\x1b[?25l\x1b[2J");
    }
    ~RawTerminal() {
        if (!active_) {
            return;
        }
        Write("\x1b[0m\x1b[?25h\x1b[?1049l");
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            sigaction(kSignals[i], &savedActions_[i], nullptr);
        }
        sigaction(SIGTSTP, &savedStop_, nullptr);
    }
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    bool Active() const { return active_; }

    static void Write(std::string_view text) {
        while (!text.empty()) {
            const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
            if (n <= 0) {
                return;
            }
            text.remove_prefix(static_cast<std::size_t>(n));
        }
    }

  private:
    static constexpr std::array<int, 4> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    termios saved_{};
    bool active_ = false;
    std::array<struct sigaction, 4> savedActions_{};
    struct sigaction savedStop_ {};
};

// Keys of the keypad, row by row as on the pendant.
constexpr std::string_view kButtonKeys = "1234qwerasdfzxcv";
// Stick slots 1 to 4: forward, back.
constexpr std::string_view kStickForward = "5678";
constexpr std::string_view kStickBack = "tyui";

constexpr int kMinColumns = 80;
constexpr int kMinRows = 24;
constexpr std::uint64_t kButtonHoldMs = 300;
constexpr std::uint64_t kPauseMs = 1000;
// The rows of the screen besides the log.
constexpr int kFixedRows = 18;

std::string Fit(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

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
          recorder_(recorder) {}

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
        const std::uint64_t now = host_.Now();
        hand_.Tick(now);
        if (schedule_.IsDue(now) && pause_.Allows(host_, now)) {
            host_.Update();
        }
    }

    // A key of the terminal; it acts at the next millisecond of the host.
    void Key(unsigned char key) { keys_.push_back(key); }

    // One millisecond of the host, in the order a session script runs: the jog timer's tick, the
    // keys, the end of a button's hold, the stick's move to its deflection, the host's Update.
    // Returns false once the user has quit (the host then stops at this millisecond).
    bool Step() {
        host_.AdvanceClock(1);
        const std::uint64_t now = host_.Now();
        bool quit = false;
        while (!keys_.empty() && !quit) {
            quit = !OnKey(keys_.front(), now);
            keys_.pop_front();
        }
        keys_.clear();
        if (!quit && releaseAt_ && now >= *releaseAt_) {
            releaseAt_.reset();
            hand_.Release(0);
            Record(now, "release");
        }
        hand_.Tick(now);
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
        if (columns < kMinColumns || rows < kMinRows) {
            return "\x1b[H\x1b[2J" + std::string("terminal too small: ") + std::to_string(columns) +
                   " x " + std::to_string(rows) + "; pendant-sim needs " +
                   std::to_string(kMinColumns) + " x " + std::to_string(kMinRows) + " (Esc quits)";
        }
        const auto width = static_cast<std::size_t>(columns);
        std::vector<std::string> out;
        const std::uint64_t now = host_.Now();
        out.push_back(Fit("pendant-sim  " + host_.DisplayName(), width - 18) +
                      Fit("time " + Timeline::Seconds(now) + " s", 18));
        out.push_back(Lamps());
        out.push_back(CodeLine(width));
        Keypad(out);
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

  private:
    void Record(std::uint64_t now, std::string command) {
        if (recorder_ != nullptr) {
            recorder_->Add(now, std::move(command));
        }
    }

    void Present(int code, std::uint64_t now) {
        hand_.Present(code, 0);
        Record(now, ScriptRecorder::PressCommand(code));
    }

    bool OnKey(unsigned char key, std::uint64_t now) {
        dirty_ = true;
        if (const auto i = kButtonKeys.find(static_cast<char>(key)); i != std::string_view::npos) {
            const int code = static_cast<int>(i) + (upper_ ? kUpperPageOffset : 0);
            if (host_.Lines() != code || hand_.StickHeld()) {
                Present(code, now);
            }
            releaseAt_ = now + kButtonHoldMs;
            return true;
        }
        for (int slot = 1; slot <= 4; ++slot) {
            const auto k = static_cast<char>(key);
            const bool forward = kStickForward[static_cast<std::size_t>(slot - 1)] == k;
            const bool back = kStickBack[static_cast<std::size_t>(slot - 1)] == k;
            if (forward || back) {
                if (!(hand_.StickHeld() && hand_.Slot() == slot && hand_.Backward() == back)) {
                    hand_.PushStick(slot, back, slow_, deflection_, 0);
                    Record(now, "stick " + std::to_string(slot) + (back ? "-" : "+") +
                                    (slow_ ? " slow " : " ") + std::to_string(deflection_));
                }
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
                deflection_ = std::clamp(deflection_ + (key == '-' ? -5 : 5), 1, 31);
                if (hand_.StickHeld()) {
                    hand_.Deflect(deflection_);
                    Record(now, "deflect " + std::to_string(deflection_));
                }
                return true;
            case 'g':
                slow_ = !slow_;
                return true;
            case 'p':
                if (!pause_.Paused()) {
                    pause_.Start(now, kPauseMs);
                    host_.Note("host", "the host calls no Update for 1000 ms",
                               {{"pause_ms", static_cast<long long>(kPauseMs)}});
                    Record(now, "host pause for 1s");
                }
                return true;
            case ' ':
                hand_.Release(0);
                releaseAt_.reset();
                Record(now, "release");
                return true;
            case 127:
            case 8:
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
            const bool on = ((host_.Lines() >> k) & 1) != 0;
            const auto& in = rec.inputs[k];
            char cell[32];
            if (in.inUse != 0) {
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
        const bool stick = host_.Decoder().StickMode();
        std::string meaning = "code " + std::to_string(code) + ": " + CodeName(code, stick);
        if (code >= 1 && code <= 31 && !stick) {
            const auto& page = code >= kUpperPageOffset ? captions_.upper : captions_.lower;
            meaning += " -> " + page[static_cast<std::size_t>(code % kUpperPageOffset)].caption;
        }
        // The plug-in's state as the host sees it, and the keys' own: page, deflection, speed.
        const char* mode = !stick                   ? "          "
                           : host_.Decoder().Slow() ? "STICK slow"
                                                    : "STICK     ";
        char state[96];
        std::snprintf(state, sizeof state, "%s %s  page %s %2d/31 %s",
                      pause_.Paused() ? "PAUSED" : "      ", mode, upper_ ? "UPPER" : "lower",
                      deflection_, slow_ ? "slow  " : "normal");
        const std::string right = state;
        return Fit(Shorten(meaning, width - right.size() - 1), width - right.size()) + right;
    }

    void Keypad(std::vector<std::string>& out) const {
        const auto& page = upper_ ? captions_.upper : captions_.lower;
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
                const bool fixed = !page[i].enabled || i == 0;
                heads += Fit(head, 20);
                functions += Fit("     " + Shorten(page[i].caption + (fixed ? " *" : ""), 14), 20);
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
    UpdatePause pause_;
    bool upper_ = false;
    bool slow_ = false;
    int deflection_ = 16;
    std::optional<std::uint64_t> releaseAt_;
    std::deque<unsigned char> keys_;
    std::deque<std::string> log_;
    bool dirty_ = true;
};

// The terminal's size now.
void TerminalSize(int& columns, int& rows) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        columns = ws.ws_col;
        rows = ws.ws_row;
    } else {
        columns = kMinColumns;
        rows = kMinRows;
    }
}

// The terminal's keys for the screen; an escape sequence (an arrow or function key) is none of
// ours.
void ReadKeys(Screen& screen) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 5) <= 0 || (in.revents & POLLIN) == 0) {
        return;
    }
    unsigned char buf[64];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] == 27 && i + 1 < n) {
            ++i;
            while (i + 1 < n && !(buf[i] >= 0x40 && buf[i] <= 0x7e && buf[i] != '[')) {
                ++i;
            }
            continue;
        }
        screen.Key(buf[i]);
    }
}

// The screen's loop until the user quits: keys, the virtual clock following the wall clock a
// millisecond at a time (keys act at the next millisecond), and the screen drawn when it changed,
// the terminal's size changed, or every 100 ms.
void RunScreen(SimHost& host, Screen& screen) {
    g_quit = 0;
    screen.Begin();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const std::uint64_t base = host.Now();
    auto lastDraw = Clock::now() - std::chrono::seconds(1);
    int lastColumns = 0;
    int lastRows = 0;
    for (bool running = true; running;) {
        if (g_quit != 0) {
            screen.Key(3);
        }
        ReadKeys(screen);
        const auto elapsed = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        while (running && host.Now() < base + elapsed) {
            running = screen.Step();
        }
        int columns = 0;
        int rows = 0;
        TerminalSize(columns, rows);
        const bool resized = columns != lastColumns || rows != lastRows;
        if (resized) {
            RawTerminal::Write("\x1b[2J");
            lastColumns = columns;
            lastRows = rows;
        }
        if (running && (resized || screen.Dirty() ||
                        Clock::now() - lastDraw > std::chrono::milliseconds(100))) {
            RawTerminal::Write(screen.Render(columns, rows));
            lastDraw = Clock::now();
        }
    }
}

}  // namespace

int RunInteractive(SimHost& host, Timeline& timeline, const UpdateSchedule& schedule,
                   const std::string& profile, ScriptRecorder* recorder, KeypadCaptions& keypad) {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        std::cerr << "pendant-sim: --interactive needs a terminal\n";
        return 2;
    }
    host.SetUpdateRate(schedule.PerSecond());
    host.Start(profile);
    keypad = host.ReadKeypad();
    Screen screen(host, schedule, keypad, recorder);
    timeline.SetListener([&screen](const Event& e) { screen.OnEvent(e); });
    {
        RawTerminal terminal;
        if (!terminal.Active()) {
            std::cerr << "pendant-sim: cannot put the terminal into character mode\n";
            timeline.SetListener({});
            return 1;
        }
        RunScreen(host, screen);
    }
    host.Stop();
    timeline.SetListener({});
    std::cout << "pendant-sim: interactive session ended after " << Timeline::Seconds(host.Now())
              << " s, " << host.UpdateCount() << " Update calls\n";
    return 0;
}

}  // namespace pendant_sim
