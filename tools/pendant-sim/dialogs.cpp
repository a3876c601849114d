/*
 * Turns the dialog templates into what scripts and screens look up: a control's script name with
 * the effect of a click, a dialog's title and radio button texts, and a keypad button's index.
 * AddControls passes one template's controls through Clickable, classifies them with EffectOf and
 * then numbers the texts that occur more than once. DialogControls runs it over all templates on
 * first use and keeps the list, which is the only state held here.
 */
#include "tools/pendant-sim/dialogs.h"

#include <algorithm>

namespace pendant_sim {

namespace {

// A control a click reaches, beyond the configuration dialog's keypad (numbers are unique within
// a dialog only).
bool Clickable(int dialog, const platform::ControlTemplate& c) {
    using platform::ControlKind;
    const bool button = c.kind == ControlKind::PushButton || c.kind == ControlKind::AutoCheckBox ||
                        c.kind == ControlKind::AutoRadioButton;
    const bool keypad = dialog == kConfigDialog &&
                        std::find(dialogs::kKeypadIds.begin(), dialogs::kKeypadIds.end(), c.id) !=
                            dialogs::kKeypadIds.end();
    return button && c.id != ZDL_ID_NONE && !DisabledInTemplate(c) && !keypad;
}

// Never yields kSwitchPage, kOpensPicker or kDisabled: Clickable drops keypad buttons and disabled
// controls before they get here.
ClickEffect EffectOf(int control) {
    switch (control) {
        case kIdOk:
            return ClickEffect::kClosesOk;
        case kIdCancel:
            return ClickEffect::kClosesCancel;
        case ZDL_IDC_RESET_DEFAULTS:
            return ClickEffect::kOpensLayout;
        case ZDL_IDC_CONNECTION:
            return ClickEffect::kOpensConnection;
        default:
            return ClickEffect::kNothing;
    }
}

void AddControls(const platform::DialogTemplate& t, std::vector<DialogControl>& out) {
    // Numbering starts from here, so a text that two dialogs have in common, such as OK, stays as
    // it is in both.
    const auto first = out.size();
    for (const platform::ControlTemplate& c : t.controls) {
        if (Clickable(t.id, c)) {
            out.push_back({t.id, std::string(c.text), c.id, EffectOf(c.id)});
        }
    }
    // A text shared by several controls: each gets its number among them.
    for (std::size_t i = first; i < out.size(); ++i) {
        // A copy, because the renaming below changes this very entry while the later ones are
        // still compared with the old text.
        const std::string text = out[i].name;
        auto shares = [&](const DialogControl& d) { return d.name == text; };
        if (std::count_if(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), shares) <
            2) {
            continue;
        }
        int n = 0;
        // The first member renames its whole group: two controls "Reverse dir" become "Reverse dir
        // 1" and "Reverse dir 2". When the outer loop reaches the second, its text is unique and
        // it is skipped.
        for (std::size_t j = i; j < out.size(); ++j) {
            if (out[j].name == text) {
                out[j].name = text + " " + std::to_string(++n);
            }
        }
    }
}

}  // namespace

const platform::DialogTemplate* TemplateOf(int dialog) {
    for (const platform::DialogTemplate* t : dialogs::kAllTemplates) {
        if (t->id == dialog) {
            return t;
        }
    }
    return nullptr;
}

const std::vector<DialogControl>& DialogControls() {
    // Built once; the returned reference stays valid until the program ends.
    static const std::vector<DialogControl> controls = [] {
        std::vector<DialogControl> all;
        for (const platform::DialogTemplate* t : dialogs::kAllTemplates) {
            AddControls(*t, all);
        }
        return all;
    }();
    return controls;
}

std::vector<std::string> ChoiceNames(int dialog) {
    std::vector<std::string> names;
    if (const platform::DialogTemplate* t = TemplateOf(dialog)) {
        for (const platform::ControlTemplate& c : t->controls) {
            if (c.kind == platform::ControlKind::AutoRadioButton) {
                names.emplace_back(c.text);
            }
        }
    }
    return names;
}

std::string_view DialogTitle(int dialog) {
    const platform::DialogTemplate* t = TemplateOf(dialog);
    return t != nullptr ? t->title : "dialog";
}

// The index doubles as the button's code on the lower page; adding 16 gives its code on the upper
// page.
std::optional<int> FindKeypadButton(std::string_view name) {
    for (std::size_t i = 0; i < kKeypad.size(); ++i) {
        if (SameName(kKeypad[i].name, name)) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

}  // namespace pendant_sim
