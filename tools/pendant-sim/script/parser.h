// Inside the script reader: the script as it is built line by line, which the commands of each
// family (commands.h) add their steps to. Not for use outside script/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/pendant-sim/script/script.h"
#include "tools/pendant-sim/script/words.h"

namespace pendant_sim {

// What the reader knows of a dialog that the configuration steps walk through.
struct DialogFrame {
    int dialog;
    int openedOnLine;
    bool upperPage = false;  // configuration dialog only
};

// The steps read so far and what a later line is checked against: the moment, the stick's
// hold, the dialogs open, the end.
class ScriptBuilder {
  public:
    ScriptBuilder(const std::string& file, const ScriptContext& context)
        : file_(file), context_(context) {}

    const ScriptContext& Context() const { return context_; }
    int Line() const { return line_; }
    std::uint64_t Now() const { return now_; }

    // A step at the current moment, from the current line.
    void Add(Action action);
    // A code on the lines, with an optional hold.
    void PutCode(int code, std::string what, std::optional<std::uint64_t> hold);
    // What the lines hold from now on: a hold's end goes in as a step of its own.
    void Hold(std::optional<std::uint64_t> hold, bool stick);
    // Whether the stick is held at the current moment.
    bool StickHeld() const;
    // The host calls no Update for ms from now.
    void Pause(std::uint64_t ms);
    // The session ends now; nothing may follow.
    void End();
    bool Ended() const { return ended_; }
    // The dialogs open, the first one the configuration dialog.
    std::vector<DialogFrame>& Dialogs() { return dialogs_; }
    const std::vector<DialogFrame>& Dialogs() const { return dialogs_; }

    // The parser's part: each line, its moment, and the script at the end.
    void StartLine(int line, std::string text);
    void MoveTo(std::uint64_t at) { now_ = at; }
    Script Finish();

  private:
    const std::string& file_;
    const ScriptContext& context_;
    int line_ = 0;
    std::string text_;
    std::uint64_t now_ = 0;
    bool ended_ = false;
    bool stickHeld_ = false;
    std::optional<std::uint64_t> stickHeldUntil_;
    std::uint64_t lastPauseEnd_ = 0;
    std::vector<DialogFrame> dialogs_;
    std::vector<Step> steps_;
    std::vector<Step> holds_;
};

// "for DURATION" at the end of the words, if present; `end` is where it starts (the end of the
// words without it).
std::optional<std::uint64_t> TakeHold(const Words& words, std::size_t& end);

}  // namespace pendant_sim
