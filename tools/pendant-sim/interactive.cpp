#include "tools/pendant-sim/interactive.h"

#include <poll.h>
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

#include "tools/pendant-sim/keypad.h"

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

constexpr int kScreenWidth = 80;
constexpr std::uint64_t kButtonHoldMs = 300;

std::string Fit(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

std::string Seconds(std::uint64_t ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llu.%03llu", static_cast<unsigned long long>(ms / 1000),
                  static_cast<unsigned long long>(ms % 1000));
    return buf;
}

std::vector<std::string> Wrap(const std::string& text, std::size_t width, std::size_t lines) {
    std::vector<std::string> out;
    std::string rest = text;
    while (!rest.empty() && out.size() < lines) {
        if (rest.size() <= width) {
            out.push_back(rest);
            rest.clear();
            break;
        }
        std::size_t cut = rest.rfind(' ', width);
        if (cut == std::string::npos || cut == 0) {
            cut = width;
        }
        out.push_back(rest.substr(0, cut));
        rest = rest.substr(std::min(rest.size(), cut == width ? cut : cut + 1));
    }
    if (!rest.empty() && !out.empty()) {
        std::string& last = out.back();
        last = last.substr(0, std::min(last.size(), width - 1)) + "~";
    }
    while (out.size() < lines) {
        out.emplace_back();
    }
    return out;
}

class Screen {
  public:
    Screen(SimHost& host, const UpdateSchedule& schedule, KeypadCaptions captions)
        : host_(host), schedule_(schedule), hand_(host, schedule), captions_(std::move(captions)) {}

    void OnEvent(const Event& e) {
        // The keys' own effect on the lines shows in the status line; the rest is the host's.
        if (e.kind == "pendant") {
            return;
        }
        calls_.push_back(Seconds(e.timeMs) + " " + e.text);
        while (calls_.size() > 6) {
            calls_.pop_front();
        }
        dirty_ = true;
    }

    // One key of the terminal; returns false to quit.
    bool OnKey(unsigned char key) {
        dirty_ = true;
        if (const auto i = kButtonKeys.find(static_cast<char>(key)); i != std::string_view::npos) {
            const int code = static_cast<int>(i) + (upper_ ? kUpperPageOffset : 0);
            if (host_.Lines() != code || hand_.StickHeld()) {
                hand_.Present(code, 0);
            }
            releaseAt_ = host_.Now() + kButtonHoldMs;
            return true;
        }
        for (int slot = 1; slot <= 4; ++slot) {
            const auto k = static_cast<char>(key);
            const bool forward = kStickForward[static_cast<std::size_t>(slot - 1)] == k;
            const bool back = kStickBack[static_cast<std::size_t>(slot - 1)] == k;
            if (forward || back) {
                if (!(hand_.StickHeld() && hand_.Slot() == slot && hand_.Backward() == back)) {
                    hand_.PushStick(slot, back, slow_, deflection_, 0);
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
                }
                return true;
            case 'g':
                slow_ = !slow_;
                return true;
            case ' ':
                hand_.Release(0);
                releaseAt_.reset();
                return true;
            case 127:
            case 8:
                hand_.Present(63, 0);
                releaseAt_ = host_.Now() + kButtonHoldMs;
                return true;
            case '\r':
            case '\n':
                hand_.Present(62, 0);
                releaseAt_ = host_.Now() + kButtonHoldMs;
                return true;
            case 27:
            case 3:
            case 4:
                return false;
            default:
                return true;
        }
    }

    // One millisecond of the host: the jog timer's tick, the hand, the host's Update.
    void Step() {
        host_.AdvanceClock(1);
        const std::uint64_t now = host_.Now();
        if (releaseAt_ && now >= *releaseAt_) {
            releaseAt_.reset();
            hand_.Release(0);
        }
        hand_.Tick(now);
        if (schedule_.IsDue(now)) {
            host_.Update();
        }
    }

    bool Dirty() const { return dirty_; }

    std::string Render() {
        dirty_ = false;
        std::vector<std::string> rows;
        const std::uint64_t now = host_.Now();
        rows.push_back(Fit("pendant-sim  " + host_.DisplayName(), 64) +
                       Fit("time " + Seconds(now) + " s", 16));
        std::string stick = "centred";
        if (hand_.StickHeld()) {
            stick = "slot " + std::to_string(hand_.Slot()) + (hand_.Backward() ? " back" : " fwd");
        }
        char status[160];
        std::snprintf(status, sizeof status,
                      "page %s   lines: code %2d   stick: %-11s deflection %2d/31 %s",
                      upper_ ? "UPPER" : "lower", host_.Lines(), stick.c_str(), deflection_,
                      slow_ ? "SLOW" : "normal");
        rows.push_back(status);
        const auto& page = upper_ ? captions_.upper : captions_.lower;
        for (int r = 0; r < 4; ++r) {
            std::array<std::string, 3> lines;
            for (int c = 0; c < 4; ++c) {
                const auto i = static_cast<std::size_t>(r * 4 + c);
                const int code = static_cast<int>(i) + (upper_ ? kUpperPageOffset : 0);
                const bool down = host_.Lines() == code && code != 0 && !hand_.StickHeld();
                char head[32];
                std::snprintf(head, sizeof head, "%c%c %2d %s", down ? '>' : ' ', kButtonKeys[i],
                              code, std::string(kKeypad[i].name).c_str());
                const bool fixed = !page[i].enabled || i == 0;
                const auto fn = Wrap(page[i].caption + (fixed ? " *" : ""), 17, 2);
                lines[0] += Fit(head, 20);
                lines[1] += Fit("   " + fn[0], 20);
                lines[2] += Fit("   " + fn[1], 20);
            }
            for (auto& l : lines) {
                rows.push_back(l);
            }
        }
        rows.push_back(Fit("Axis jog  dir velocity stop", 28) + "| last host calls");
        const auto& rec = host_.Records();
        for (std::size_t a = 0; a < 6; ++a) {
            const auto& ax = rec.axes[a];
            char left[64];
            std::snprintf(left, sizeof left, " %c   %-4s  %c %8d  %-4s", kAxisLetters[a],
                          ax.jogging ? "JOG" : "-",
                          ax.jogging ? (ax.direction == 0 ? '+' : '-') : ' ',
                          static_cast<int>(ax.velocity), ax.stopRequest ? "REQ" : "-");
            const std::string call = a < calls_.size() ? calls_[a] : "";
            rows.push_back(Fit(left, 28) + "| " + Fit(call, 50));
        }
        rows.push_back(std::string(kScreenWidth, '-'));
        rows.push_back(
            "keys 1-4 q-r a-f z-v  Tab shift  stick 5-8 fwd, t y u i back  - + deflection");
        rows.push_back(
            "g slow  Space release  Backspace reset  Enter run  Esc/Ctrl-C quit  * fixed");
        std::string out = "\x1b[H";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            out += Fit(rows[i], kScreenWidth);
            if (i + 1 < rows.size()) {
                out += "\r\n";
            }
        }
        return out;
    }

  private:
    SimHost& host_;
    const UpdateSchedule& schedule_;
    PendantHand hand_;
    KeypadCaptions captions_;
    bool upper_ = false;
    bool slow_ = false;
    int deflection_ = 16;
    std::optional<std::uint64_t> releaseAt_;
    std::deque<std::string> calls_;
    bool dirty_ = true;
};

}  // namespace

int RunInteractive(SimHost& host, Timeline& timeline, const UpdateSchedule& schedule,
                   const std::string& profile) {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        std::cerr << "pendant-sim: --interactive needs a terminal\n";
        return 2;
    }
    host.Start(profile);
    Screen screen(host, schedule, host.ReadKeypad());
    timeline.SetListener([&screen](const Event& e) { screen.OnEvent(e); });
    {
        RawTerminal terminal;
        if (!terminal.Active()) {
            std::cerr << "pendant-sim: cannot put the terminal into character mode\n";
            timeline.SetListener({});
            return 1;
        }
        g_quit = 0;
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const std::uint64_t base = host.Now();
        auto lastDraw = Clock::now() - std::chrono::seconds(1);
        bool running = true;
        while (running && g_quit == 0) {
            pollfd in{STDIN_FILENO, POLLIN, 0};
            if (poll(&in, 1, 5) > 0 && (in.revents & POLLIN) != 0) {
                unsigned char buf[64];
                const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
                for (ssize_t i = 0; i < n && running; ++i) {
                    if (buf[i] == 27 && i + 1 < n) {
                        // An escape sequence (an arrow or function key): not one of ours.
                        ++i;
                        while (i + 1 < n && !(buf[i] >= 0x40 && buf[i] <= 0x7e && buf[i] != '[')) {
                            ++i;
                        }
                        continue;
                    }
                    running = screen.OnKey(buf[i]);
                }
            }
            // The virtual clock follows the wall clock, a millisecond at a time.
            const auto elapsed = static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
                    .count());
            while (host.Now() < base + elapsed) {
                screen.Step();
            }
            if (screen.Dirty() || Clock::now() - lastDraw > std::chrono::milliseconds(100)) {
                RawTerminal::Write(screen.Render());
                lastDraw = Clock::now();
            }
        }
    }
    host.Stop();
    timeline.SetListener({});
    std::cout << "pendant-sim: interactive session ended after " << Seconds(host.Now()) << " s, "
              << host.UpdateCount() << " Update calls\n";
    return 0;
}

}  // namespace pendant_sim
