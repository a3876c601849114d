// The terminal as the live screen uses it: character mode with a screen of its own, the keys
// waiting on it, its size, and the signals that ask the screen to end.
#pragma once

#include <termios.h>

#include <array>
#include <csignal>
#include <string_view>
#include <vector>

namespace pendant_sim {

// The terminal in character mode with the screen of its own, for as long as the object lives.
// Ctrl-C and the termination signals end the loop instead of the program, so that the
// destructor always runs and puts the terminal back.
class RawTerminal {
  public:
    RawTerminal();
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    bool Active() const { return active_; }

    static void Write(std::string_view text);

  private:
    static constexpr std::array<int, 4> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    termios saved_{};
    bool active_ = false;
    std::array<struct sigaction, 4> savedActions_{};
    struct sigaction savedStop_ {};
};

// Whether Ctrl-C or a termination signal came while a RawTerminal was active; the screen ends
// at its next turn.
bool QuitRequested();
void ResetQuitRequest();

// The keys waiting on the terminal, without the escape sequences of other keys (arrows, function
// keys).
std::vector<unsigned char> ReadKeys();

// The terminal's size now; the fallback where it cannot be told.
void TerminalSize(int& columns, int& rows, int fallbackColumns, int fallbackRows);

}  // namespace pendant_sim
