// Helpers of the Windows test programs: a message loop that runs until a condition holds, an
// answerer for message boxes, and a scratch folder with file helpers.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace win32_test {

// Dispatches this thread's messages (thread timers included) until done() holds or timeoutMs
// passes; returns done(). The limit only ends a test that would otherwise hang: no test depends
// on how fast the loop runs.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);

// Dispatches this thread's messages for about ms milliseconds.
void PumpFor(DWORD ms);

// True when windows can be shown (wine has a display); message boxes need one.
bool HasDisplay();

// A message box as the user saw it.
struct SeenMessageBox {
    std::string caption;
    std::string text;
    std::vector<std::string> buttons;  // the visible buttons' captions
};

// While it lives, every message box of this thread is read and answered with its first button
// (OK), as a user who reads it and presses Enter would.
class MessageBoxAnswerer {
  public:
    MessageBoxAnswerer();
    ~MessageBoxAnswerer();
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    const std::vector<SeenMessageBox>& Seen() const { return seen_; }

  private:
    // Sees each window procedure's return on this thread: a dialog whose WM_INITDIALOG has been
    // handled shows its final texts and buttons.
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    HHOOK hook_ = nullptr;
    std::vector<SeenMessageBox> seen_;
};

// A fresh folder under the Windows temporary folder, removed with everything in it at the end.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "\\" + name; }
    // The names of the entries in the folder.
    std::vector<std::string> Entries() const;

  private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace win32_test
