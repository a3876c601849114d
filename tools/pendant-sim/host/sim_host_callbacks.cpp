// The simulated host's side of the plug-in's calls: the callbacks the plug-in calls, and what the
// host sees the plug-in change (its records, the key messages it posts, its message boxes, the
// profile it stores), which each callback notes first.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sim/sim_control.h"
#include "tools/pendant-sim/host/sim_host.h"
#include "tools/pendant-sim/names.h"

namespace pendant_sim {

namespace {

std::string Hex(std::uint64_t value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%08llx", static_cast<unsigned long long>(value));
    return buf;
}

}  // namespace

// ---- callbacks ------------------------------------------------------------------------------

void SimHost::CbDoButton(std::int32_t code) {
    if (current_ == nullptr) {
        return;
    }
    // What the plug-in wrote into the records before this call comes first.
    current_->Observe();
    // A code the catalogue does not hold says so where a name would stand.
    const std::string known = current_->ButtonName(code);
    const std::string name = known.empty() ? NotInCatalogue() : known;
    current_->Note("do-button", "DoButton(" + std::to_string(code) + ")  " + name,
                   {{"code", static_cast<long long>(code)}, {"name", name}}, false);
    std::vector<MachineNote> notes;
    current_->machine_.HostButton(code, notes);
    current_->NoteMachine(notes);
}

double SimHost::CbGetDro(std::int32_t dro) {
    if (current_ == nullptr) {
        return 0;
    }
    // What the plug-in wrote into the records before this call comes first.
    current_->Observe();
    const auto it = current_->dros_.find(dro);
    const double value = it == current_->dros_.end() ? 0.0 : it->second;
    const std::string name = DroName(dro);
    current_->Note("dro-read",
                   "GetDRO(" + std::to_string(dro) + ") -> " + Timeline::Number(value) +
                       (name.empty() ? "" : "  " + name),
                   {{"dro", static_cast<long long>(dro)}, {"value", value}, {"name", name}}, false);
    return value;
}

void SimHost::CbSetDro(std::int32_t dro, double value) {
    if (current_ == nullptr) {
        return;
    }
    // What the plug-in wrote into the records before this call comes first.
    current_->Observe();
    current_->dros_[dro] = value;
    const std::string name = DroName(dro);
    current_->Note("dro-write",
                   "SetDRO(" + std::to_string(dro) + ", " + Timeline::Number(value) + ")" +
                       (name.empty() ? "" : "  " + name),
                   {{"dro", static_cast<long long>(dro)}, {"value", value}, {"name", name}}, false);
}

void SimHost::CbCode(const char* line) {
    if (current_ == nullptr) {
        return;
    }
    // What the plug-in wrote into the records before this call comes first.
    current_->Observe();
    const std::string text = line != nullptr ? line : "";
    current_->Note("gcode", "G-code \"" + text + "\"", {{"line", text}}, false);
    std::vector<MachineNote> notes;
    current_->machine_.RunLine(text, notes);
    current_->NoteMachine(notes);
}

void SimHost::CbLed() {}

// ---- what changed ---------------------------------------------------------------------------

RecordSnapshot SimHost::Snapshot() const {
    return ReadRecords(engine_.data(), planner_.data());
}

void SimHost::Observe() {
    const RecordSnapshot now = Snapshot();
    Note(RecordChanges(last_, now), false);
    last_ = now;
    for (const auto& m : sim::TakePostedMessages()) {
        const bool down = m.message == 256;
        const char key = m.wParam >= 32 && m.wParam < 127 ? static_cast<char>(m.wParam) : '?';
        const auto window = reinterpret_cast<std::uintptr_t>(m.window);
        Note("key",
             std::string(down               ? "key down "
                         : m.message == 257 ? "key up "
                                            : "message ") +
                 key + " (" + std::to_string(m.wParam) + ") posted to window " + Hex(window),
             {{"message", std::string(down               ? "down"
                                      : m.message == 257 ? "up"
                                                         : "other")},
              {"key", std::string(1, key)},
              {"vk", static_cast<long long>(m.wParam)},
              {"window", Hex(window)}},
             false);
    }
    for (const auto& text : sim::TakeMessageBoxes()) {
        Note("message-box", "message box \"" + text + "\"", {{"text", text}}, false);
    }
}

// What became of the profile at each close of the plug-in's profile store since the last look.
void SimHost::ObserveProfile() {
    Note(ProfileSaveNotes(sim::TakeProfileSaves(), profilePath_, profile_), false);
}

}  // namespace pendant_sim
