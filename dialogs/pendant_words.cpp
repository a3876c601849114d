/*
 * Builds one line of text from a decoded outcome in two steps: the reason is looked at first,
 * since several reasons settle the wording, and what was done decides only when they do not. Keys
 * are named by page and keypad position, functions through the catalogue, and other sentences come
 * from the shared word table with their marks filled in. Nothing is stored between calls.
 */
#include "dialogs/pendant_words.h"

#include <string>

#include "dialogs/control_ids.h"
#include "dialogs/dialog_templates.h"
#include "host/interface.h"
#include "pendant/code_space.h"
#include "pendant/outcome_words.h"

namespace dialogs {

namespace {

// A sentence of the table with its marks filled in: {key} the button's profile key, {axis} the
// outcome's axis letter.
std::string Filled(std::string_view sentence, const pendant::Outcome& o) {
    std::string text(sentence);
    const auto fill = [&text](std::string_view mark, const std::string& with) {
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
            text.replace(at, mark.size(), with);
            // Going on past the inserted text keeps a replacement from being searched for the mark
            // again.
            at += with.size();
        }
    };
    fill("{key}", "BUTTON" + std::to_string(o.code));
    // The axis is checked before it indexes the letters, so a number outside the machine's axes
    // reads "no axis".
    fill("{axis}", host::IsMachineAxis(o.axis)
                       ? std::string(1, host::kAxisLetters[static_cast<std::size_t>(o.axis)])
                       : std::string("no axis"));
    fill("{code}", "code " + std::to_string(o.code));
    return text;
}

std::string Direction(const pendant::Outcome& o) {
    return o.direction == 0 ? "positive direction" : "negative direction";
}

// The stick's slot, direction and axis of a selection or a step.
std::string StickText(const pendant::Outcome& o) {
    std::string text = std::string(pendant::WordsOf(o.did)) + ", slot " + std::to_string(o.slot);
    // Without an axis the reason's sentence ends the text, and direction and speed are left out.
    if (o.why == pendant::Reason::kNoAxis) {
        return text + ": " + Filled(pendant::WordsOf(o.why).atUpdate, o);
    }
    text += ", " + Direction(o) + " (axis " + Filled("{axis}", o) + ")";
    return o.slow ? text + ", slow speed" : text;
}

}  // namespace

std::string_view KeypadLegend(std::size_t position) {
    if (position >= kKeypadIds.size()) {
        return {};
    }
    const int id = kKeypadIds[position];
    for (const platform::ControlTemplate& control : kTemplateConfig.controls) {
        if (control.id == id) {
            return control.text;
        }
    }
    return {};
}

// With 16 keys a page, code 25 is position 25 % 16 = 9 of the upper page, and code 9 the same
// position of the lower.
std::string KeyName(std::uint16_t code) {
    return std::string(KeypadLegend(code % pendant::codes::kPageSize)) +
           (code >= pendant::codes::kPageSize ? ", upper page" : ", lower page");
}

std::string OutcomeText(const pendant::Outcome& o, const CommandCatalog& catalog,
                        const pendant::Outcome* selection) {
    using pendant::Did;
    using pendant::Reason;
    const auto functionName = [&catalog](std::int32_t value) {
        const auto name = catalog.Find(value);
        return name ? std::string(*name) : std::to_string(value);
    };
    switch (o.why) {
        case Reason::kNothingPressed:
            return "no code";
        case Reason::kOffCentre:
            if (o.did != Did::kVelocity) {
                return Filled("{code}: ", o) + Filled(pendant::WordsOf(o.why).atUpdate, o);
            }
            // With a selection the slow mark comes from it; without one, from the deflection's own
            // outcome.
            if (selection != nullptr) {
                return StickText(*selection) + ": deflection " + std::to_string(o.value) + " of " +
                       std::to_string(pendant::codes::kFullDeflection);
            }
            return "the stick's deflection " + std::to_string(o.value) + " of " +
                   std::to_string(pendant::codes::kFullDeflection) + (o.slow ? ", slow speed" : "");
        case Reason::kMapNone:
            return KeyName(o.code) + ": nothing, " + Filled(pendant::WordsOf(o.why).atUpdate, o);
        case Reason::kNoMeaning:
            return Filled(pendant::WordsOf(o.why).atUpdate, o);
        default:
            break;
    }
    switch (o.did) {
        case Did::kHostButton:
        case Did::kOwnFunction:
            return KeyName(o.code) + ": " + functionName(o.value);
        case Did::kFlag:
            // A code above the last key gets no key name, because the remainder in KeyName would
            // wrap it onto the legend of some other key.
            return (o.code <= pendant::codes::kLastKey ? KeyName(o.code) + ": " : std::string()) +
                   pendant::WordsOf(o.did) + " " + std::to_string(o.value);
        case Did::kStickMode:
        case Did::kStep:
            return StickText(o);
        default:
            break;
    }
    // The words are held as a pointer and tested first, since a std::string must not be built from
    // null.
    const char* words = pendant::WordsOf(o.did);
    return words != nullptr ? words : "";
}

}  // namespace dialogs
