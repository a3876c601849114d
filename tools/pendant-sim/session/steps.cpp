/*
 * Carries out the steps of the operator and the host and notes each one taken as an event in the
 * timeline. Take remembers the step and visits its action; whether a Do overload accepts that
 * action is settled at compile time, and a kind without one is left to the caller. The Do
 * functions pass the work to the hand, the pause or the host, and Note adds the step's line and
 * text. Where the event reports a result, the work has to come first.
 */
#include "tools/pendant-sim/session/steps.h"

#include "tools/pendant-sim/axes.h"
#include "tools/pendant-sim/host/explain.h"
#include "tools/pendant-sim/names.h"

namespace pendant_sim {

namespace {

std::string SlotText(int slot, bool backward) {
    return std::to_string(slot) + (backward ? "-" : "+");
}

}  // namespace

bool StepTaker::Take(const Step& step) {
    // Note reads the line and text from here, so it must be set before the visit.
    step_ = &step;
    return std::visit([this](const auto& a) { return Takes(a); }, step.action);
}

void StepTaker::Note(const std::string& kind, const std::string& text,
                     std::vector<EventField> fields) {
    // A step of the live screen has no script line, only the line its recording holds.
    if (step_->line > 0) {
        fields.push_back({"line", static_cast<long long>(step_->line)});
    }
    fields.push_back({"source", step_->text});
    host_.Note(kind, (step_->line > 0 ? "line " + std::to_string(step_->line) + ": " : "") + text,
               std::move(fields));
}

void StepTaker::Do(const LinesAction& a) {
    // The line goes along as the mark of this press: the end of a hold names it again in ofLine.
    hand_.Present(a.code, step_->line);
    auto parts = CodeFields(a.code);
    parts.push_back({"text", a.what});
    parts.push_back({"code", static_cast<long long>(a.code)});
    Note("pendant", a.what + " -> code " + std::to_string(a.code), std::move(parts));
}

void StepTaker::Do(const ReleaseAction& a) {
    // Nothing is noted when the hand reports that it released nothing, so the timeline shows no
    // release without effect.
    if (hand_.Release(a.ofLine)) {
        // ofLine 0 is a release written as such; another number is the end of the hold begun on
        // that line.
        const bool release = a.ofLine == 0;
        Note("pendant", release ? "release -> code 0" : "hold ends -> code 0",
             {{"action", std::string(release ? "release" : "hold-end")}, {"code", 0LL}});
    }
}

void StepTaker::Do(const StickAction& a) {
    // The push must come before the note, which reads the resulting code back from host_.Lines().
    hand_.PushStick(a.slot, a.backward, a.slow, a.deflection, step_->line);
    Note("pendant",
         "stick " + SlotText(a.slot, a.backward) + (a.slow ? " slow" : "") + ", deflection " +
             std::to_string(a.deflection) + " -> code " + std::to_string(host_.Lines()),
         {{"action", std::string("stick")},
          {"slot", static_cast<long long>(a.slot)},
          {"direction", std::string(a.backward ? "-" : "+")},
          {"slow", a.slow},
          {"deflection", static_cast<long long>(a.deflection)},
          {"code", static_cast<long long>(host_.Lines())}});
}

void StepTaker::Do(const DeflectAction& a) {
    // Changes the deflection alone; unlike a push, the event carries no slot, direction or code.
    hand_.Deflect(a.deflection);
    Note(
        "pendant", "deflection " + std::to_string(a.deflection),
        {{"action", std::string("deflect")}, {"deflection", static_cast<long long>(a.deflection)}});
}

void StepTaker::Do(const EngineAction& a) {
    host_.SetEngineBusy(a.busy);
    Note("host", a.busy ? "engine busy" : "engine idle",
         {{"engine", std::string(a.busy ? "busy" : "idle")}});
}

void StepTaker::Do(const DroAction& a) {
    host_.SetDro(a.dro, a.value);
    // A DRO without a name is shown by its number alone, without empty parentheses.
    const std::string name = DroName(a.dro);
    Note("host",
         "DRO " + std::to_string(a.dro) + (name.empty() ? "" : " (" + name + ")") + " = " +
             Timeline::Number(a.value),
         {{"dro", static_cast<long long>(a.dro)}, {"value", a.value}});
}

void StepTaker::Do(const PositionAction& a) {
    host_.SetPosition(a.axis, a.value);
    Note("host", AxisLetter(a.axis) + " position " + Timeline::Number(a.value),
         {{"axis_position", AxisLetter(a.axis)}, {"value", a.value}});
}

void StepTaker::Do(const IncrementAction& a) {
    host_.SetStepIncrement(a.value);
    Note("host", "step increment " + Timeline::Number(a.value), {{"increment", a.value}});
}

void StepTaker::Do(const HostPauseAction& a) {
    // This just starts the pause at the host's current time. The session's loop asks pause_ in
    // each millisecond and holds back the Update calls.
    pause_.Start(host_.Now(), a.ms);
    Note("host", "the host calls no Update for " + std::to_string(a.ms) + " ms",
         {{"pause_ms", static_cast<long long>(a.ms)}});
}

void StepTaker::Do(const HostRestartAction&) {
    // Told before it happens, so that events of the restart itself come after this one.
    Note("host", "the host starts again", {{"restart", true}});
    host_.Restart();
}

void StepTaker::Do(const LimitAction& a) {
    const std::string letter = AxisLetter(a.axis);
    // With `off` set, low and high are not looked at, and the event carries the axis without
    // bounds.
    if (a.off) {
        host_.ClearLimits(a.axis);
        Note("host", letter + " has no soft limits", {{"limit_axis", letter}});
        return;
    }
    host_.SetLimits(a.axis, a.low, a.high);
    Note("host",
         letter + " soft limits " + Timeline::Number(a.low) + " to " + Timeline::Number(a.high),
         {{"limit_axis", letter}, {"low", a.low}, {"high", a.high}});
}

void StepTaker::Do(const EndAction&) {
    // Leaves a mark in the timeline and stops nothing: the session's loop ends by the script's
    // endMs.
    Note("session", "end", {});
}

}  // namespace pendant_sim
