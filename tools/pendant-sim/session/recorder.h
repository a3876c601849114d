// What an operator does on the interactive screen, written as a session script that replays it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pendant_sim {

// Each action at its millisecond, in the order it happened.
class ScriptRecorder {
  public:
    // `replay`: the header's lines that say how to replay the recording; without them a generic
    // one.
    explicit ScriptRecorder(int updatesPerSecond, std::string replay = {})
        : rate_(updatesPerSecond), replay_(std::move(replay)) {}
    void Add(std::uint64_t timeMs, std::string command);
    // The script line of a command at its millisecond, as the recording holds it.
    static std::string Line(std::uint64_t timeMs, const std::string& command);
    // The script, ending at endMs.
    std::string Text(std::uint64_t endMs) const;
    // The script line that presents a code: "press Ref X upper", "run", "code 0".
    static std::string PressCommand(int code);

  private:
    int rate_;
    std::string replay_;
    std::vector<std::pair<std::uint64_t, std::string>> lines_;
};

}  // namespace pendant_sim
