// The "expect" command: a check of the session, in one of its forms.
#include <algorithm>
#include <array>
#include <climits>
#include <string>

#include "tools/pendant-sim/names.h"
#include "tools/pendant-sim/script/commands.h"
#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

namespace {

using K = Expectation::Kind;

// "[within TOLERANCE]" at the end of a check of a value.
void ReadTolerance(Words& words, Expectation& e) {
    if (words.Done()) {
        return;
    }
    words.OneOf("'within'", std::array<std::string_view, 1>{"within"});
    e.tolerance = words.Real("the tolerance");
    if (e.tolerance < 0) {
        throw LineError{"expected a tolerance of 0 or more, got " + Timeline::Number(e.tolerance)};
    }
}

// The code of a name that DoButton may be called with: a host button of the catalogue. The
// plug-in's own functions act by G-code lines and DROs, never by DoButton.
long long HostButtonCode(const std::string& name) {
    if (const auto code = CatalogueCode(name); code && IsHostButton(*code)) {
        return *code;
    }
    for (const auto& own : OwnFunctionNames()) {
        if (SameName(own, name)) {
            throw LineError{"'" + own +
                            "' is one of the plug-in's own functions: it calls no DoButton "
                            "(expect the G-code lines or the DRO it sends)"};
        }
    }
    throw LineError{"expected a host button's code or catalogue name, got " + Quote(name) +
                    DidYouMean(name, HostButtonNames())};
}

void ReadDoButton(Words& words, Expectation& e) {
    if (words.Done()) {
        return;
    }
    const std::string rest = words.Rest("a host button code or name");
    if (const auto n = WholeNumber(rest)) {
        e.number = *n;
    } else {
        // By its code: the timeline names only the codes it knows.
        e.number = HostButtonCode(rest);
    }
}

void ReadGcode(Words& words, Expectation& e) {
    if (!words.Done()) {
        e.text = words.Rest("a G-code line");
    }
}

void ReadJog(Words& words, Expectation& e) {
    if (words.Done()) {
        return;
    }
    e.axis = words.Axis();
    if (!words.Done()) {
        const auto dir = words.OneOf("'+' or '-'", std::array<std::string_view, 2>{"+", "-"});
        e.direction = dir == "-" ? 1 : 0;
    }
}

void ReadStop(Words& words, Expectation& e) {
    if (words.NextIs("all")) {
        words.Take("all");
        e.text = "all";
    } else if (!words.Done()) {
        e.axis = words.Axis();
    }
}

void ReadKey(Words& words, Expectation& e) {
    if (!words.Done()) {
        const std::string_view letter = words.Take("a key letter");
        if (letter.size() != 1) {
            throw LineError{"expected one key letter after 'key', got " + Quote(letter)};
        }
        e.text = std::string(letter);
    }
}

void ReadNothing(Words&, Expectation&) {}

void ReadPosition(Words& words, Expectation& e) {
    e.axis = words.Axis();
    e.value = words.Real("the position");
    ReadTolerance(words, e);
}

void ReadVelocity(Words& words, Expectation& e) {
    e.axis = words.Axis();
    e.value = static_cast<double>(words.Int("the jog velocity", INT32_MIN, INT32_MAX));
}

void ReadDro(Words& words, Expectation& e) {
    e.number = words.Int("a DRO number", 0, INT32_MAX);
    e.value = words.Real("the DRO value");
    ReadTolerance(words, e);
}

void ReadFlag(Words& words, Expectation& e) {
    e.value = static_cast<double>(words.Int("the flag byte", 0, UINT8_MAX));
}

void ReadProfileKey(Words& words, Expectation& e) {
    words.OneOf("'key'", std::array<std::string_view, 1>{"key"});
    e.text = std::string(words.Take("a profile key such as " + ButtonKey(27)));
    // Keys are spelt as the profile holds them: an element's name has its case.
    const auto keys = SettingKeyNames();
    if (std::find(keys.begin(), keys.end(), e.text) == keys.end()) {
        throw LineError{"expected one of the " + std::to_string(keys.size()) + " keys of the " +
                        "section " + SettingsSection() + " (" + keys.front() + " to " +
                        keys.back() + "), got " + Quote(e.text) + DidYouMean(e.text, keys)};
    }
    e.number = words.Int("the key's value", INT32_MIN, INT32_MAX);
}

// A form of "expect": its word, how a message names it ("" for a second spelling), whether
// "expect no" may come before it, and how the rest of the line is read.
struct Form {
    std::string_view word;
    std::string_view shown;
    K kind;
    bool mayBeNone;
    void (*read)(Words& words, Expectation& e);
};

constexpr Form kForms[] = {
    {"DoButton", "DoButton", K::kDoButton, true, ReadDoButton},
    {"gcode", "gcode", K::kGcode, true, ReadGcode},
    {"G-code", "", K::kGcode, true, ReadGcode},
    {"jog", "jog", K::kJog, true, ReadJog},
    {"stop", "stop", K::kStop, true, ReadStop},
    {"key", "key", K::kKey, true, ReadKey},
    {"nothing", "nothing", K::kNothing, false, ReadNothing},
    {"position", "position", K::kPosition, false, ReadPosition},
    {"velocity", "velocity", K::kVelocity, false, ReadVelocity},
    {"dro", "dro", K::kDro, false, ReadDro},
    {"flag", "flag", K::kFlag, false, ReadFlag},
    {"profile", "profile key", K::kProfileKey, false, ReadProfileKey},
};

// "DoButton, gcode, ... or profile key": the forms a message names, those after "no" only.
std::string FormNames(bool afterNo) {
    std::vector<std::string_view> names;
    for (const Form& f : kForms) {
        if (!f.shown.empty() && (f.mayBeNone || !afterNo)) {
            names.push_back(f.shown);
        }
    }
    return ListOf(names);
}

// The words of the forms, for the nearest one to a misspelt word.
std::vector<std::string> FormWords(bool afterNo) {
    std::vector<std::string> words;
    for (const Form& f : kForms) {
        if (f.mayBeNone || !afterNo) {
            words.emplace_back(f.word);
        }
    }
    return words;
}

const Form* FindForm(std::string_view word) {
    const Form* found = nullptr;
    for (const Form& f : kForms) {
        if (SameName(f.word, word)) {
            found = &f;
        }
    }
    return found;
}

}  // namespace

void ParseExpect(Words& words, ScriptBuilder& script) {
    const std::string what = "what to expect: " + FormNames(false);
    Expectation e;
    std::string_view word = words.Take(what);
    if (SameName(word, "no")) {
        e.none = true;
        word = words.Take(what);
    }
    const Form* form = FindForm(word);
    if (form == nullptr || (e.none && !form->mayBeNone)) {
        throw LineError{"expected " + what +
                        (e.none ? " (after 'no': " + FormNames(true) + ")" : std::string()) +
                        ", got " + Quote(word) + DidYouMean(word, FormWords(e.none))};
    }
    e.kind = form->kind;
    form->read(words, e);
    words.End();
    script.Add(ExpectAction{std::move(e)});
}

}  // namespace pendant_sim
