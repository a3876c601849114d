// The "config" command: the host's Config call and what the operator does in the dialogs it
// shows, checked step by step against the dialog that is shown then.
#include <array>
#include <string>

#include "tools/pendant-sim/dialogs.h"
#include "tools/pendant-sim/script/commands.h"
#include "tools/settings-file/settings_text.h"

namespace pendant_sim {

namespace {

std::string Title(const DialogFrame& frame) {
    return "'" + std::string(DialogTitle(frame.dialog)) + "'";
}

// Parsing keeps a stack of the dialogs that would be on the screen at this line, and "open" puts
// the first frame on it. Later steps are checked against that stack, so one that cannot work is
// refused before the session runs.
void Open(Words& words, ScriptBuilder& script) {
    words.End();
    if (!script.Dialogs().empty()) {
        throw LineError{"the configuration is already open"};
    }
    script.Dialogs().push_back(DialogFrame{kConfigDialog, script.Line()});
    script.Add(ConfigOpenAction{});
}

// A settings file, read through the one reader of the format when the script is read: a file
// that cannot be read or has findings is a mistake of this line.
void Load(Words& words, ScriptBuilder& script) {
    const std::string file = words.Rest("a settings file");
    if (!script.Dialogs().empty()) {
        throw LineError{"'config load' needs the configuration closed: the host stops for it"};
    }
    std::string error;
    const std::optional<settings_file::SettingsRead> read =
        settings_file::ReadSettingsFile(file, error);
    if (!read) {
        throw LineError{"cannot read the settings file " + Quote(file) + ": " + error};
    }
    if (!read->Ok()) {
        std::string message = "the settings file has findings: " + read->findings[0].Text();
        // The first finding is quoted in full and the others are only counted: three findings give
        // the first and "and 2 more".
        if (read->findings.size() > 1) {
            message += " (and " + std::to_string(read->findings.size() - 1) +
                       " more; zdl-settings check names them all)";
        }
        throw LineError{message};
    }
    script.Add(ConfigLoadAction{file, *read});
}

// Ends the top dialog only: closing a picker uncovers the configuration dialog beneath it, and
// closing that one leaves the stack empty, which is what Open and Load take as closed. The stack
// must not be empty here; ParseConfig sees to that.
void Close(ScriptBuilder& script, bool ok) {
    script.Add(ConfigCloseAction{ok});
    script.Dialogs().pop_back();
}

// A "config pick" name against the catalogue's names, when they are known.
void CheckCommandName(const std::string& name, const ScriptContext& context) {
    const auto& names = context.commandNames;
    // Without a list of names there is nothing to check against, so every name is accepted.
    if (names.empty()) {
        return;
    }
    for (const auto& known : names) {
        if (SameName(known, name)) {
            return;
        }
    }
    throw LineError{"expected a command name of the catalogue, got " + Quote(name) +
                    DidYouMean(name, names)};
}

// A pick leaves the picker on the stack: it takes a later "ok", "cancel" or closing click to get
// back to the configuration dialog.
void Pick(Words& words, ScriptBuilder& script) {
    const std::string name = words.Rest("a command name");
    const DialogFrame& top = script.Dialogs().back();
    if (top.dialog != kPickerDialog) {
        throw LineError{"'config pick' needs the command picker open; the dialog shown is " +
                        Title(top)};
    }
    CheckCommandName(name, script.Context());
    script.Add(ConfigPickAction{name});
}

void Axis(Words& words, ScriptBuilder& script) {
    // The words are read before the dialog is looked at, so a wrong slot or axis is told first
    // even when the wrong dialog is open.
    const int slot = static_cast<int>(words.Int("a stick slot", 1, pendant::codes::kSlotCount));
    const int axis = words.Axis();
    words.End();
    const DialogFrame& top = script.Dialogs().back();
    if (top.dialog != kConfigDialog) {
        throw LineError{"'config axis' needs the configuration dialog; the dialog shown is " +
                        Title(top)};
    }
    script.Add(ConfigAxisAction{slot, axis});
}

// The control a click names in the dialog shown, and what the click leads to.
struct Target {
    int control = 0;
    // The name as the tables spell it, which steps and messages use instead of what the script
    // wrote.
    std::string shown;
    ClickEffect effect = ClickEffect::kNothing;
};

// A name matches by text or by control number, and the result is empty when neither fits. Keypad
// buttons are searched only in the configuration dialog and before the other controls, so they win
// where both would match.
std::optional<Target> FindTarget(const DialogFrame& top, const std::string& name) {
    const auto number = WholeNumber(name);
    auto named = [&](std::string_view text, int control) {
        return SameName(text, name) || (number && *number == control);
    };
    if (top.dialog == kConfigDialog) {
        for (const KeypadButton& b : kKeypad) {
            if (named(b.name, b.control)) {
                // A button may be editable on one page and not on the other, so the page tracked
                // in the frame decides. The page button is tested first and switches pages
                // whatever its editable flags say.
                const bool editable = top.upperPage ? b.editableUpper : b.editableLower;
                return Target{b.control, std::string(b.name),
                              b.control == kPageButton ? ClickEffect::kSwitchPage
                              : editable               ? ClickEffect::kOpensPicker
                                                       : ClickEffect::kDisabled};
            }
        }
    }
    for (const DialogControl& c : DialogControls()) {
        if (c.dialog == top.dialog && named(c.name, c.control)) {
            return Target{c.control, c.name, c.effect};
        }
    }
    return std::nullopt;
}

// The names a click may give in the dialog shown.
std::vector<std::string> ControlNames(const DialogFrame& top) {
    // Goes through the same tables as FindTarget, so that the suggestion for a misspelt name comes
    // from the dialog shown; the two have to change together.
    std::vector<std::string> names;
    if (top.dialog == kConfigDialog) {
        for (const KeypadButton& b : kKeypad) {
            names.emplace_back(b.name);
        }
    }
    for (const DialogControl& c : DialogControls()) {
        if (c.dialog == top.dialog) {
            names.push_back(c.name);
        }
    }
    return names;
}

// What a click leaves open: the page switched, or a dialog more.
void Follow(ScriptBuilder& script, ClickEffect effect) {
    auto& dialogs = script.Dialogs();
    switch (effect) {
        case ClickEffect::kSwitchPage:
            // The page belongs to the frame, so it is kept while a picker lies on top and is still
            // right when the picker closes.
            dialogs.back().upperPage = !dialogs.back().upperPage;
            break;
        case ClickEffect::kOpensPicker:
            dialogs.push_back(DialogFrame{kPickerDialog, script.Line()});
            break;
        case ClickEffect::kOpensConnection:
            dialogs.push_back(DialogFrame{kConnectionDialog, script.Line()});
            break;
        case ClickEffect::kOpensLayout:
            dialogs.push_back(DialogFrame{kLayoutDialog, script.Line()});
            break;
        // Other effects leave the stack as it is; Click has dealt with closing and disabled
        // controls before it calls this.
        default:
            break;
    }
}

void Click(Words& words, ScriptBuilder& script) {
    const std::string name = words.Rest("a control's text or number");
    const DialogFrame& top = script.Dialogs().back();
    const auto target = FindTarget(top, name);
    if (!target) {
        throw LineError{"expected a control of the dialog " + Title(top) + ", got " + Quote(name) +
                        DidYouMean(name, ControlNames(top))};
    }
    // A closing control becomes the same step as "config ok" or "config cancel", so no click step
    // is added for it.
    if (target->effect == ClickEffect::kClosesOk || target->effect == ClickEffect::kClosesCancel) {
        Close(script, target->effect == ClickEffect::kClosesOk);
        return;
    }
    if (target->effect == ClickEffect::kDisabled) {
        throw LineError{"the button '" + target->shown +
                        "' is disabled in the configuration dialog" +
                        (top.upperPage ? " on the upper page" : "")};
    }
    // From here on only the copy in target is used: top refers into the stack that Follow may
    // change, so it must not be read after that call.
    script.Add(ConfigClickAction{target->control, target->shown});
    Follow(script, target->effect);
}

void OkOrCancel(Words& words, ScriptBuilder& script, bool ok) {
    words.End();
    Close(script, ok);
}

// The configuration's steps: "open" starts it, every other one needs it open.
struct Verb {
    std::string_view word;
    void (*parse)(Words& words, ScriptBuilder& script);
};

// ParseConfig refers to the first two entries by position, so "open" and "load" have to stay at
// the front.
constexpr std::array<Verb, 7> kVerbs = {{
    {"open", Open},
    {"load", Load},
    {"click", Click},
    {"pick", Pick},
    {"axis", Axis},
    {"ok", [](Words& w, ScriptBuilder& s) { OkOrCancel(w, s, true); }},
    {"cancel", [](Words& w, ScriptBuilder& s) { OkOrCancel(w, s, false); }},
}};

// Built from the table at compile time, so the words accepted cannot drift from the functions
// behind them.
constexpr auto kVerbWords = [] {
    std::array<std::string_view, kVerbs.size()> words{};
    for (std::size_t i = 0; i < kVerbs.size(); ++i) {
        words[i] = kVerbs[i].word;
    }
    return words;
}();

}  // namespace

// The check for an open dialog is made once here, which lets Click, Pick, Axis and Close take the
// top of the stack without asking whether there is one. A new step that works without a dialog has
// to be exempted in that check.
void ParseConfig(Words& words, ScriptBuilder& script) {
    const auto verb = words.OneOf("a configuration step", kVerbWords);
    // "open" and "load" are steps of the host; every other one is the operator's in a dialog.
    if (verb != kVerbs[0].word && verb != kVerbs[1].word && script.Dialogs().empty()) {
        throw LineError{"'config " + std::string(verb) +
                        "' needs an open configuration: expected 'config open' before it"};
    }
    // The words in the table differ, so no more than one function runs.
    for (const Verb& v : kVerbs) {
        if (v.word == verb) {
            v.parse(words, script);
        }
    }
}

}  // namespace pendant_sim
