// The commands that put codes on the pendant's six lines: the keypad, the fixed codes and the
// stick.
#include <array>
#include <string>
#include <vector>

#include "pendant/code_space.h"
#include "tools/pendant-sim/dialogs.h"
#include "tools/pendant-sim/script/commands.h"

namespace pendant_sim {

namespace codes = pendant::codes;

namespace {

// These parsers turn words into codes on the lines. Those that accept a hold first let TakeHold
// split off a trailing 'for DURATION', then read their operands up to the end it returns. PutCode
// then adds the code together with the step that ends its hold. The stick adds its own action and
// marks itself as held, which is the state a later 'deflect' line depends on; any other code or a
// release clears that mark.
std::string PressText(int index, bool upper) {
    return "press " + std::string(kKeypad[static_cast<std::size_t>(index)].name) + " (" +
           (upper ? "upper" : "lower") + " page)";
}

// A command of one fixed code: the words before "for" must be used up.
void PutFixed(Words& words, ScriptBuilder& script, const LinesAction& action) {
    std::size_t end = 0;
    const auto hold = TakeHold(words, end);
    words.EndAt(end);
    script.PutCode(action.code, action.what, hold);
}

// The words of a button name, without a last word "upper" or "lower".
struct ButtonName {
    std::string name;
    bool upper = false;
};

// Needs at least one word before end, which ParsePress checks first. 'press Ref X upper for 200ms'
// arrives with the hold already cut off, so 'upper' is the last word and the name is 'Ref X'.
// Without a page word the lower page is meant. A lone 'upper' leaves the name empty, which the
// caller refuses.
ButtonName ReadButtonName(const Words& words, std::size_t end) {
    const auto& all = words.All();
    ButtonName b;
    if (SameName(all[end - 1], "upper") || SameName(all[end - 1], "lower")) {
        b.upper = SameName(all[end - 1], "upper");
        --end;
    }
    b.name = Join(all, words.Position(), end);
    return b;
}

std::vector<std::string> ButtonNames() {
    std::vector<std::string> names;
    for (const auto& b : kKeypad) {
        names.emplace_back(b.name);
    }
    return names;
}

std::string ButtonList() {
    std::string list;
    for (const auto& name : ButtonNames()) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return list;
}

// A name that is not a button: a button with a misspelt page after it, or a misspelt button.
[[noreturn]] void RefuseButton(const Words& words, std::size_t end, const std::string& name,
                               const std::string& what) {
    const auto& all = words.All();
    // If the words without the last one name a button, the mistake is in the page: 'press Ref X
    // uper' is answered with the two page names instead of the whole button list. At least two
    // words are needed, or nothing would be left to look up.
    if (end > words.Position() + 1 && FindKeypadButton(Join(all, words.Position(), end - 1))) {
        constexpr std::array<std::string_view, 2> kPages = {"lower", "upper"};
        throw LineError{
            "expected 'lower' or 'upper' after " + Quote(Join(all, words.Position() - 1, end - 1)) +
            ", got " + Quote(all[end - 1]) +
            DidYouMean(all[end - 1], std::vector<std::string>(kPages.begin(), kPages.end()))};
    }
    const std::string near = DidYouMean(name, ButtonNames());
    throw LineError{"expected " + what + ", got " + Quote(name) + (near.empty() ? ";" : near) +
                    " the buttons are " + ButtonList()};
}

}  // namespace

// Splits a keypad code into button index and page, the reverse of the sum ParsePress makes from
// them. Codes outside the keypad range that are neither run nor reset are worded by their number.
LinesAction CodeAction(int code) {
    if (code >= codes::kFirstKey && code <= codes::kLastKey) {
        return {code, PressText(code % kUpperPageOffset, code >= kUpperPageOffset)};
    }
    if (code == codes::kRun) {
        return {code, "run code"};
    }
    if (code == codes::kReset) {
        return {code, "reset code"};
    }
    return {code, "code " + std::to_string(code)};
}

void ParsePress(Words& words, ScriptBuilder& script) {
    std::size_t end = 0;
    const auto hold = TakeHold(words, end);
    const std::string what = "a keypad button name or a pendant code 1 to 31";
    // 'press for 200ms' ends up here, since nothing is left once the hold is cut off. The reads of
    // the word at end - 1 below rely on this check.
    if (words.Position() >= end) {
        throw LineError{"expected " + what + " after 'press'"};
    }
    // A number counts as a code only when it stands alone; with a page word after it, it is looked
    // up as a button name. Taking the text from CodeAction words 'press 12' just like the same
    // button pressed by name.
    if (end == words.Position() + 1 && WholeNumber(words.All()[end - 1])) {
        const int code =
            static_cast<int>(words.Int("a pendant code", codes::kFirstKey, codes::kLastKey));
        script.PutCode(code, CodeAction(code).what, hold);
        return;
    }
    const ButtonName button = ReadButtonName(words, end);
    const auto index = FindKeypadButton(button.name);
    if (button.name.empty() || !index) {
        RefuseButton(words, end, button.name, what);
    }
    script.PutCode(*index + (button.upper ? kUpperPageOffset : 0), PressText(*index, button.upper),
                   hold);
}

void ParseRelease(Words& words, ScriptBuilder& script) {
    words.End();
    script.Add(ReleaseAction{0});
    // Clears the stick's held state, so a 'deflect' after the release is refused.
    script.Hold(std::nullopt, false);
}

void ParseRun(Words& words, ScriptBuilder& script) {
    PutFixed(words, script, CodeAction(codes::kRun));
}

void ParseReset(Words& words, ScriptBuilder& script) {
    PutFixed(words, script, CodeAction(codes::kReset));
}

void ParseFlag(Words& words, ScriptBuilder& script) {
    std::size_t end = 0;
    const auto hold = TakeHold(words, end);
    const auto state = words.OneOf("'on' or 'off'", std::array<std::string_view, 2>{"on", "off"});
    words.EndAt(end);
    const bool on = state == "on";
    script.PutCode(on ? codes::kFlagOn : codes::kSpindleLower,
                   on ? "flag on code" : "flag off code", hold);
}

void ParseStep(Words& words, ScriptBuilder& script) {
    std::size_t end = 0;
    const auto hold = TakeHold(words, end);
    const SlotDirection sd = words.Slot();
    words.EndAt(end);
    script.PutCode(codes::kStep.Of(sd.slot, sd.backward),
                   "step slot " + std::to_string(sd.slot) + (sd.backward ? " back" : " forward"),
                   hold);
}

// Unlike 'press', this takes 0 and codes outside the keypad, and it keeps the bare number as its
// text even where a button has that code.
void ParseCode(Words& words, ScriptBuilder& script) {
    std::size_t end = 0;
    const auto hold = TakeHold(words, end);
    const int code = static_cast<int>(words.Int("a pendant code", 0, codes::kHighest));
    words.EndAt(end);
    script.PutCode(code, "code " + std::to_string(code), hold);
}

void ParseStick(Words& words, ScriptBuilder& script) {
    std::size_t end = 0;
    const auto hold = TakeHold(words, end);
    const SlotDirection sd = words.Slot();
    bool slow = false;
    // The position check keeps the look-ahead within the operands, so it never reaches the 'for'
    // of a hold.
    if (words.Position() < end && words.NextIs("slow")) {
        slow = true;
        words.Take("slow");
    }
    const int deflection = static_cast<int>(
        words.Int("a deflection", codes::kFirstDeflection, codes::kFullDeflection));
    words.EndAt(end);
    script.Add(StickAction{sd.slot, sd.backward, slow, deflection});
    // Passing true is what lets 'deflect' follow. Without a duration the stick stays held until
    // another code or a release.
    script.Hold(hold, true);
}

void ParseDeflect(Words& words, ScriptBuilder& script) {
    const int deflection = static_cast<int>(
        words.Int("a deflection", codes::kFirstDeflection, codes::kFullDeflection));
    words.End();
    // A stick pushed at 2s for 1.5s counts as held up to, but not including, 3.5s: a 'deflect' at
    // 3.4s passes and one at 3.5s is refused.
    if (!script.StickHeld()) {
        throw LineError{"'deflect' needs the stick held: expected a 'stick' line before it"};
    }
    // Only the deflection changes; the end of the hold set by the 'stick' line stays where it was.
    script.Add(DeflectAction{deflection});
}

}  // namespace pendant_sim
