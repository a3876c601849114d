/*
 * Puts the terminal into character mode on a screen of its own and puts it back afterwards. The
 * constructor saves the settings and signal actions that the destructor restores, and routes the
 * ending signals to a handler that merely sets a flag. QuitRequested reads that flag, which stays
 * set until ResetQuitRequest clears it. Writing, reading keys and asking the size work straight on
 * standard input and output and use no state of the object.
 */
#include "tools/pendant-sim/raw_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pendant_sim {

namespace {

// Set by the signal handler; the screen's loop ends at its next turn.
volatile std::sig_atomic_t g_quit = 0;

extern "C" void OnQuitSignal(int) {
    g_quit = 1;
}

}  // namespace

RawTerminal::RawTerminal() {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) {
        return;
    }
    termios raw = saved_;
    // ISIG stays set, so Ctrl-C still raises its signal. Without IXON, Ctrl-S and Ctrl-Q arrive as
    // keys; without ICRNL, Enter arrives as 13, not 10.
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
    // Ctrl-Z would otherwise stop the program with the terminal still in character mode.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTSTP, &ignore, &savedStop_);
    // The screen of its own, cursor hidden.
    Write("\x1b[?1049h\x1b[?25l\x1b[2J");
}
RawTerminal::~RawTerminal() {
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

void RawTerminal::Write(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
        if (n <= 0) {
            return;
        }
        // write may take part of the text; the next turn sends the rest.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool QuitRequested() {
    return g_quit != 0;
}

void ResetQuitRequest() {
    g_quit = 0;
}

// The keys waiting on the terminal, without the escape sequences of other keys (arrows,
// function keys).
std::vector<unsigned char> ReadKeys() {
    std::vector<unsigned char> keys;
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 5) <= 0 || (in.revents & POLLIN) == 0) {
        return keys;
    }
    unsigned char buf[64];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    for (ssize_t i = 0; i < n; ++i) {
        // ESC [ A is dropped whole: the bracket is passed over and A, within 0x40 to 0x7e, ends
        // the sequence. An ESC that is the last byte read is kept as a key.
        if (buf[i] == 27 && i + 1 < n) {
            ++i;
            while (i + 1 < n && !(buf[i] >= 0x40 && buf[i] <= 0x7e && buf[i] != '[')) {
                ++i;
            }
            continue;
        }
        keys.push_back(buf[i]);
    }
    return keys;
}

// The terminal's size now.
void TerminalSize(int& columns, int& rows, int fallbackColumns, int fallbackRows) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        columns = ws.ws_col;
        rows = ws.ws_row;
    } else {
        columns = fallbackColumns;
        rows = fallbackRows;
    }
}

}  // namespace pendant_sim
