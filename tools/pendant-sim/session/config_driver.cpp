/*
 * Plays the operator in the dialogs of a configuration call. The call operator takes steps from
 * the front of one queue, hands each to Take, which picks the handler by the action's type, and
 * goes on until the dialog ends or the queue is empty. The queue belongs to the driver, so a later
 * call on the same object carries on with the steps left over. Each action is noted on the
 * timeline before the dialog is touched, and refusals are noted without stopping the run.
 */
#include "tools/pendant-sim/session/config_driver.h"

#include <array>

#include "platform/dialog_kit/sim/sim_dialogs.h"
#include "tools/pendant-sim/dialogs.h"

namespace pendant_sim {

namespace {

// Entry i belongs to kKeypad[i], which NoteShown relies on to name the button. kKeypad must not
// have more than 16 entries.
std::array<std::string, 16> KeypadTexts(sim::OpenDialog& d) {
    std::array<std::string, 16> texts;
    for (std::size_t i = 0; i < kKeypad.size(); ++i) {
        texts[i] = d.Text(kKeypad[i].control);
    }
    return texts;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The picker's item of that name: as written, else case aside; -1 for none.
int FindItem(const std::vector<std::string>& items, const std::string& name) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == name) {
            return static_cast<int>(i);
        }
    }
    // The second pass starts after the whole list was tried as written, so an exact name wins over
    // an earlier one that differs in case: with "REF X" before "Ref X", the name "Ref X" gives 1.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (SameName(items[i], name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

void ConfigDriver::operator()(sim::OpenDialog& d) {
    const int dialog = d.TemplateId();
    const std::string title = d.Title();
    host_.Note("dialog", "dialog " + Quoted(title) + " opens",
               {{"dialog", static_cast<long long>(dialog)}, {"title", title}}, false);
    if (dialog == kPickerDialog) {
        // The picker lists the whole catalogue: from now on the timeline names every code.
        const auto items = d.ListItems(kPickerList);
        for (std::size_t i = 0; i < items.size(); ++i) {
            host_.LearnButtonName(
                static_cast<int>(d.ListItemData(kPickerList, static_cast<int>(i))), items[i]);
        }
    }
    while (!d.Ended()) {
        // Returning leaves the dialog without a button pressed, and the closing note below is
        // skipped.
        if (steps_.empty()) {
            host_.Note("dialog-step", "no more configuration steps: the dialog closes as Cancel",
                       {{"step", std::string("none")}});
            return;
        }
        // The step leaves the queue before it is acted on, so if it opens another dialog that
        // calls this driver, that dialog starts with the next step.
        const Step step = std::move(steps_.front());
        steps_.pop_front();
        // The captions must be read before the step, or there would be nothing to compare with
        // afterwards. Other dialogs have no keypad to read.
        const auto before =
            dialog == kConfigDialog ? KeypadTexts(d) : std::array<std::string, 16>{};
        // Take runs for every dialog because it comes first in the condition. A step that ended
        // the dialog leaves nothing to read, hence the test of Ended.
        if (Take(d, step) && dialog == kConfigDialog && !d.Ended()) {
            NoteShown(d, step, before);
        }
    }
    const bool ok = d.Result() == kIdOk;
    host_.Note(
        "dialog", "dialog " + Quoted(title) + " closes with " + (ok ? "OK" : "Cancel"),
        {{"dialog", static_cast<long long>(dialog)}, {"result", std::string(ok ? "ok" : "cancel")}},
        false);
}

// False comes only from a pick with no picker open or no such item. A click or axis choice that
// the dialog turns down still gives true, so the captions are compared after it.
bool ConfigDriver::Take(sim::OpenDialog& d, const Step& step) {
    if (const auto* click = std::get_if<ConfigClickAction>(&step.action)) {
        Click(d, step, *click);
    } else if (const auto* pick = std::get_if<ConfigPickAction>(&step.action)) {
        return Pick(d, step, *pick);
    } else if (const auto* axis = std::get_if<ConfigAxisAction>(&step.action)) {
        Axis(d, step, *axis);
    } else if (const auto* close = std::get_if<ConfigCloseAction>(&step.action)) {
        Close(d, step, *close);
    } else {
        Refused(step, "not a step inside a dialog");
    }
    return true;
}

// The fields are taken by value, so the line number can be added to those of the caller.
void ConfigDriver::Say(const Step& step, const std::string& text, std::vector<EventField> fields) {
    fields.push_back({"line", static_cast<long long>(step.line)});
    host_.Note("dialog-step", "line " + std::to_string(step.line) + ": " + text, std::move(fields));
}

void ConfigDriver::Refused(const Step& step, const std::string& why) {
    host_.Note("dialog-refused",
               "line " + std::to_string(step.line) + " (" + step.text + "): " + why,
               {{"line", static_cast<long long>(step.line)}, {"why", why}}, false);
}

void ConfigDriver::Click(sim::OpenDialog& d, const Step& step, const ConfigClickAction& click) {
    // Noted before the click, so that anything the click itself puts on the timeline comes after
    // the step that caused it.
    Say(step, "click " + Quoted(click.name),
        {{"step", std::string("click")},
         {"control", static_cast<long long>(click.control)},
         {"name", click.name}});
    if (!d.Click(click.control)) {
        Refused(step, "the dialog refuses the click");
    }
}

bool ConfigDriver::Pick(sim::OpenDialog& d, const Step& step, const ConfigPickAction& pick) {
    const auto items = d.ListItems(kPickerList);
    const int found = FindItem(items, pick.name);
    // Both tests come before Say, so a pick refused here leaves just the refusal on the timeline.
    // A wrong dialog is reported ahead of an unknown name.
    if (d.TemplateId() != kPickerDialog || found < 0) {
        Refused(step, d.TemplateId() != kPickerDialog ? "no command picker is open"
                                                      : "the picker lists no command of that name");
        return false;
    }
    // The note uses the spelling of the list, which may differ in case from that of the script.
    const std::string& name = items[static_cast<std::size_t>(found)];
    const auto code = static_cast<long long>(d.ListItemData(kPickerList, found));
    Say(step, "select " + Quoted(name) + " (code " + std::to_string(code) + ")",
        {{"step", std::string("pick")}, {"name", name}, {"code", code}});
    if (!d.SelectList(kPickerList, found)) {
        Refused(step, "the list refuses the selection");
    }
    return true;
}

void ConfigDriver::Axis(sim::OpenDialog& d, const Step& step, const ConfigAxisAction& axis) {
    const std::string letter = AxisLetter(static_cast<std::size_t>(axis.axis));
    Say(step, "stick slot " + std::to_string(axis.slot) + " drives " + letter,
        {{"step", std::string("axis")},
         {"slot", static_cast<long long>(axis.slot)},
         {"drives", letter}});
    // Slots count from 1 and the combos from 0, so slot 1 uses kAxisCombos[0]. The axis number
    // serves as the item's index, so each combo must list the axes in that order. In another
    // dialog the test stops before any combo is touched.
    if (d.TemplateId() != kConfigDialog ||
        !d.SelectCombo(kAxisCombos[static_cast<std::size_t>(axis.slot - 1)], axis.axis)) {
        Refused(step, "the axis cannot be chosen here");
    }
}

void ConfigDriver::Close(sim::OpenDialog& d, const Step& step, const ConfigCloseAction& close) {
    Say(step, close.ok ? "OK" : "Cancel", {{"step", std::string(close.ok ? "ok" : "cancel")}});
    // After a refusal the dialog is still open, and the loop goes on with the next step.
    if (!(close.ok ? d.PressOk() : d.PressCancel())) {
        Refused(step, "the dialog refuses to close");
    }
}

void ConfigDriver::NoteShown(sim::OpenDialog& d, const Step& step,
                             const std::array<std::string, 16>& before) {
    const auto* clicked = std::get_if<ConfigClickAction>(&step.action);
    if (clicked != nullptr && clicked->control == kPageButton) {
        // Run switches the page: the captions are those of the keypad shown before.
        const bool lower = d.Checked(kShiftModeBox);
        host_.Note("page",
                   std::string("the dialog shows the ") + (lower ? "lower" : "upper") +
                       " page (Shift Mode " + (lower ? "ticked" : "clear") + ")",
                   {{"page", std::string(lower ? "lower" : "upper")}}, false);
        return;
    }
    // Buttons whose text stayed the same are passed over, so a step that changes no caption adds
    // no note here.
    const auto after = KeypadTexts(d);
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i]) {
            host_.Note(
                "caption",
                "button " + Quoted(std::string(kKeypad[i].name)) + " reads " + Quoted(after[i]),
                {{"button", std::string(kKeypad[i].name)}, {"caption", after[i]}}, false);
        }
    }
}

}  // namespace pendant_sim
