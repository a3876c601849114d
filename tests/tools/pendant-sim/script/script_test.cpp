// The session-script reader: what a script means in time, and what it says when it is wrong.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "dialogs/control_ids.h"
#include "tests/support/setting_keys.h"
#include "tools/pendant-sim/script/script.h"
#include "tools/pendant-sim/session/recorder.h"
#include "tools/pendant-sim/session/script_warnings.h"

namespace pendant_sim {
namespace {

Script Parse(const std::string& text) {
    const ParsedScript result = ParseScript(text, "s.txt");
    for (const auto& e : result.errors) {
        ADD_FAILURE() << e.Text();
    }
    return result.script;
}

struct ErrorCase {
    const char* name;
    const char* script;
    std::string message;
};

// The start of the message for a word that is none of the profile keys: their number, the first
// and the last of them.
std::string NoSuchKey() {
    const std::vector<std::string> keys = testsupport::SettingKeysInOrder();
    return "s.txt:1: expected one of the " + std::to_string(keys.size()) +
           " keys of the section ZdlVrk420 (" + keys.front() + " to " + keys.back() + "), got ";
}

// Each script is refused with its one error, by file and line.
template <std::size_t N>
void ExpectOneErrorEach(const ErrorCase (&cases)[N]) {
    for (const auto& c : cases) {
        const ParsedScript result = ParseScript(c.script, "s.txt");
        ASSERT_EQ(result.errors.size(), 1u) << c.name;
        EXPECT_EQ(result.errors[0].Text(), c.message) << c.name;
    }
}

// Each bad script is refused with its error, by file and line.
TEST(SessionScript, ErrorsNameFileLineAndWhatWasExpected) {
    const ErrorCase cases[] = {
        {"unknown command", "0.5s press 5\n\n# note\n1s jump 3\n",
         "s.txt:4: unknown command 'jump': expected press, release, centre, run, reset, flag, "
         "step, code, stick, deflect, engine, dro, position, increment, host, limit, expect, "
         "config or end"},
        {"bad number", "dro 1010 1.2.3\n",
         "s.txt:1: expected a number for the DRO value, got '1.2.3'"},
        {"missing argument", "1s dro 1010\n", "s.txt:1: expected the DRO value after 'dro 1010'"},
        {"code out of range", "press 32\n", "s.txt:1: expected a pendant code (1 to 31), got '32'"},
        {"deflection out of range", "stick 2- slow 40\n",
         "s.txt:1: expected a deflection (1 to 31), got '40'"},
        {"bad slot", "step 5+\n",
         "s.txt:1: expected a stick slot and direction (1+ to 4-), got '5+'"},
        {"bad time", "1.5 press 5\n",
         "s.txt:1: expected a time such as 1.5s, 1500ms or +200ms, got '1.5'"},
        {"time goes back", "2s press 5\n1s release\n",
         "s.txt:2: the time 1s comes before the line before it"},
        {"bad duration", "press 5 for ever\n",
         "s.txt:1: expected a duration such as 200ms or 1.5s after 'for', got 'ever'"},
        {"left-over word", "release now\n", "s.txt:1: unexpected 'now' after 'release'"},
        {"choice", "engine off\n", "s.txt:1: expected 'busy' or 'idle' after 'engine', got 'off'"},
        {"deflect without stick", "1s stick 1+ 10 for 1s\n3s deflect 20\n",
         "s.txt:2: 'deflect' needs the stick held: expected a 'stick' line before it"},
        {"pick outside picker", "config open\nconfig pick Torch Up\n",
         "s.txt:2: 'config pick' needs the command picker open; the dialog shown is 'Zandrel "
         "VRK-420 Config'"},
        {"disabled on upper page", "config open\nconfig click Run\nconfig click Load Material\n",
         "s.txt:3: the button 'Load Material' is disabled in the configuration dialog on the "
         "upper page"},
        {"never closed", "1s press 5\n2s config open\nconfig click Ref X\nconfig ok\n",
         "s.txt:2: the configuration opened here is never closed: expected 'config ok' or "
         "'config cancel' until every dialog is closed"},
        {"other line inside", "config open\n1s press 5\n",
         "s.txt:2: the configuration opened on line 1 is still open: expected 'config ok' or "
         "'config cancel' first"},
        {"time inside", "config open\n1s config ok\n",
         "s.txt:2: steps inside an open configuration take the time of 'config open' on line "
         "1: write them without a time"},
        {"after end", "1s end\n2s press 5\n", "s.txt:2: nothing may follow 'end'"},
        {"increment beyond a move's time", "1s increment 1e308\n2s step 1+\n",
         "s.txt:1: expected the step increment from -1000000000 to 1000000000 (a move to a "
         "farther one takes longer than any session), got '1e308'"},
        {"position beyond a move's time", "position Z -2e9\n",
         "s.txt:1: expected the position from -1000000000 to 1000000000 (a move to a farther "
         "one takes longer than any session), got '-2e9'"},
        {"DRO beyond a move's time", "dro 1017 1e10\n",
         "s.txt:1: expected the DRO value from -1000000000 to 1000000000 (a move to a farther "
         "one takes longer than any session), got '1e10'"},
        {"limit beyond a move's time", "limit X -1e300 5\n",
         "s.txt:1: expected the lower limit from -1000000000 to 1000000000 (a move to a farther "
         "one takes longer than any session), got '-1e300'"},
        {"host what", "1s host sleep\n",
         "s.txt:1: expected 'pause' or 'restart' after 'host', got 'sleep'"},
        {"restart for", "1s host restart for 1s\n", "s.txt:1: 'host restart' takes no duration"},
    };
    ExpectOneErrorEach(cases);
}

// Every mistake of a script is told in one run, each once: a mistake inside a configuration
// does not make its later steps wrong too, and the lines after "end" are one mistake.
TEST(SessionScript, AllMistakesInOneRun) {
    const ParsedScript result = ParseScript(
        "1s jump\n"               // 1
        "2s press Ref Q\n"        // 2
        "3s config open\n"        // 3
        "config click Zero Q\n"   // 4: the picker it meant to open is unknown ...
        "config pick Torch Up\n"  // ... so these are not told
        "config ok\n"
        "config ok\n"
        "4s dro 54 x\n"  // 8
        "5s end\n"
        "6s press 5\n"  // 10
        "7s press 6\n",
        "s.txt");
    std::vector<int> lines;
    for (const auto& e : result.errors) {
        lines.push_back(e.line);
    }
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 4, 8, 10}));
    EXPECT_EQ(result.moreErrors, 0);

    std::string many;
    for (std::size_t i = 0; i < kMaxReportedErrors + 5; ++i) {
        many += "jump\n";
    }
    const ParsedScript capped = ParseScript(many, "s.txt");
    EXPECT_EQ(capped.errors.size(), kMaxReportedErrors);
    EXPECT_EQ(capped.moreErrors, 5);
}

// What an editor or a mistaken file leaves: a byte-order mark is no mistake; a huge line is
// quoted cut short; a misspelt command name is refused before the session, with the name meant.
TEST(SessionScript, ByteOrderMarkLongLinesAndCommandNames) {
    const Script s = Parse(
        "\xEF\xBB\xBF"
        "0.5s press Ref X for 200ms\n");
    ASSERT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(std::get<LinesAction>(s.steps[0].action).code, 5);

    const ParsedScript huge = ParseScript("press " + std::string(1 << 20, 'x') + "\n", "s.txt");
    ASSERT_EQ(huge.errors.size(), 1u);
    EXPECT_LT(huge.errors[0].message.size(), 400u);
    EXPECT_NE(huge.errors[0].message.find("'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"),
              std::string::npos);

    ScriptContext context;
    context.commandNames = {"None", "Torch Up", "Torch Down", "Ref X"};
    const std::string pick =
        "config open\nconfig click Zero Z\nconfig pick torch up\nconfig ok\n"
        "config click Ref Z\nconfig pick Torch Upp\nconfig ok\nconfig ok\n";
    const ParsedScript checked = ParseScript(pick, "s.txt", context);
    EXPECT_TRUE(checked.picksCommands);
    ASSERT_EQ(checked.errors.size(), 1u);
    EXPECT_EQ(checked.errors[0].Text(),
              "s.txt:6: expected a command name of the catalogue, got 'Torch Upp'; did you mean "
              "'Torch Up'?");
    EXPECT_TRUE(ParseScript(pick, "s.txt").Ok());  // without the names: checked when it runs
}

// Every name of a line is checked before the session, with the nearest one when it is misspelt:
// commands, buttons, pages, host buttons, profile keys, the forms of a check, any choice.
TEST(SessionScript, NamesAreCheckedWithTheNearest) {
    const ErrorCase cases[] = {
        {"command", "1s pres Ref X\n",
         "s.txt:1: unknown command 'pres': did you mean 'press'? expected press, release, "
         "centre, run, reset, flag, step, code, stick, deflect, engine, dro, position, "
         "increment, host, limit, expect, config or end"},
        {"page", "press Ref X uper\n",
         "s.txt:1: expected 'lower' or 'upper' after 'press Ref X', got 'uper'; did you mean "
         "'upper'?"},
        {"button", "press Zero Zz lower\n",
         "s.txt:1: expected a keypad button name or a pendant code 1 to 31, got 'Zero Zz'; did "
         "you mean 'Zero Z'? the buttons are Run, Jog Speed, Jog Type, Axis Select, Ref XY, Ref "
         "X, Ref Y, Ref Z, Output 2, Zero X, Zero Y, Zero Z, Spindle, Load Material, Stop, "
         "Reset/Estop"},
        {"host button after no", "expect no DoButton Reff X\n",
         "s.txt:1: expected a host button's code or catalogue name, got 'Reff X'; did you mean "
         "'Ref X'?"},
        {"own function", "expect DoButton torch up\n",
         "s.txt:1: 'Torch Up' is one of the plug-in's own functions: it calls no DoButton "
         "(expect the G-code lines or the DRO it sends)"},
        {"no function", "expect DoButton None\n",
         "s.txt:1: expected a host button's code or catalogue name, got 'None'"},
        {"key's case", "expect profile key button4 0\n",
         NoSuchKey() + "'button4'; did you mean 'BUTTON4'?"},
        {"no such key", "expect profile key HARDWARE_CONECTION 1\n",
         NoSuchKey() + "'HARDWARE_CONECTION'; did you mean 'HARDWARE_CONNECTION'?"},
        {"form", "expect DoButon 1022\n",
         "s.txt:1: expected what to expect: DoButton, gcode, jog, stop, key, nothing, position, "
         "velocity, dro, flag or profile key, got 'DoButon'; did you mean 'DoButton'?"},
        {"choice", "engine bussy\n",
         "s.txt:1: expected 'busy' or 'idle' after 'engine', got 'bussy'; did you mean 'busy'?"},
        {"key letter", "expect key UP\n", "s.txt:1: expected one key letter after 'key', got 'UP'"},
        {"control", "config open\nconfig click Conection...\nconfig ok\n",
         "s.txt:2: expected a control of the dialog 'Zandrel VRK-420 Config', got "
         "'Conection...'; did you mean 'Connection...'?"},
    };
    ExpectOneErrorEach(cases);
    // A host button by name is checked by its code: the timeline names only the codes it knows.
    const Script s = Parse("expect DoButton feed LOWER\n");
    EXPECT_EQ(std::get<ExpectAction>(s.steps[0].action).expectation.number, 109);
}

// A check of what the plug-in did, at the millisecond of a press, a push or a release before it,
// runs before that millisecond's Update: it is warned of when the script is read, with the moment
// from which it can see the plug-in's answer. A check before the press, one of a value, or one at
// the mere end of a button's hold is no such check.
TEST(SessionScript, ChecksAtTheMomentOfAPressAreWarnedOf) {
    struct Case {
        const char* name;
        const char* script;
        std::vector<int> warned;
    };
    const Case cases[] = {
        {"press then check", "0.5s press Ref X\nexpect DoButton Ref X\n", {2}},
        {"push then check", "1s stick 1+ 16\nexpect jog X\nexpect no stop\n", {2, 3}},
        {"centre then check", "1s stick 1+ 16\n2s centre\nexpect stop all\n", {3}},
        {"end of a stick's hold", "1s stick 1+ 16 for 1s\n2s expect stop X\n", {2}},
        {"end of a button's hold", "1s press Ref X for 1s\n2s expect DoButton Ref X\n", {}},
        {"check before the press", "1s expect nothing\npress Ref X\n", {}},
        {"check of a value", "1s press Ref X\nexpect position X 1\n", {}},
        {"a millisecond later", "1s press Ref X\n1.001s expect DoButton Ref X\n", {}},
    };
    for (const auto& c : cases) {
        const Script s = Parse(c.script);
        std::vector<int> warned;
        for (const auto& w : SameMomentWarnings(s, UpdateSchedule(10))) {
            warned.push_back(w.line);
        }
        EXPECT_EQ(warned, c.warned) << c.name;
    }
    const auto w =
        SameMomentWarnings(Parse("0.55s press Ref X\nexpect gcode\n"), UpdateSchedule(10));
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].Text(),
              "s.txt:2: warning: this check runs at 0.550 s, before the host's Update of that "
              "millisecond: it sees nothing yet of what the plug-in does with line 1; written for "
              "0.601 s or later (after the Update at 0.600 s) it can");
}

// A script saved as UTF-16 (with a byte-order mark of either order, or without one) is told so
// once, instead of a mistake on every line.
TEST(SessionScript, Utf16IsToldToBeSavedAsUtf8) {
    using namespace std::string_literals;
    const std::string texts[] = {
        "\xFF\xFE"s + "1\0s\0 \0e\0n\0d\0\n\0"s,
        "\xFE\xFF"s + "\0001\0s\0 \0e\0n\0d\0\n"s,
        "1\0s\0 \0e\0n\0d\0\n\0"s,
    };
    for (const auto& text : texts) {
        const ParsedScript result = ParseScript(text, "s.txt");
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0].Text(),
                  "s.txt:1: the script is UTF-16 text (as some Windows shells write it): save it "
                  "as UTF-8");
    }
}

// Relative times count from the line before; a line without a time happens with it; a hold's end
// goes before a new code written for the same moment, so that the new code stays on the lines.
TEST(SessionScript, TimesHoldsAndTheirOrder) {
    const Script s = Parse(
        "1s press Ref X upper for 500ms\n"
        "+500ms press 9\n"
        "engine busy\n"
        "+1s stick 3- slow 8 for 250ms\n"
        "3.03s release\n"  // 3.03 * 1000 is no whole number in binary: 3030 ms all the same
        "host restart\n");
    ASSERT_EQ(s.steps.size(), 8u);
    const auto& first = std::get<LinesAction>(s.steps[0].action);
    EXPECT_EQ(s.steps[0].timeMs, 1000u);
    EXPECT_EQ(first.code, 21);  // Ref X on the upper page
    EXPECT_EQ(s.steps[1].timeMs, 1500u);
    EXPECT_EQ(std::get<ReleaseAction>(s.steps[1].action).ofLine, 1);
    EXPECT_EQ(s.steps[2].timeMs, 1500u);
    EXPECT_EQ(std::get<LinesAction>(s.steps[2].action).code, 9);
    EXPECT_EQ(s.steps[3].timeMs, 1500u);
    EXPECT_TRUE(std::get<EngineAction>(s.steps[3].action).busy);
    const auto& stick = std::get<StickAction>(s.steps[4].action);
    EXPECT_EQ(s.steps[4].timeMs, 2500u);
    EXPECT_EQ(stick.slot, 3);
    EXPECT_TRUE(stick.backward);
    EXPECT_TRUE(stick.slow);
    EXPECT_EQ(stick.deflection, 8);
    EXPECT_EQ(s.steps[5].timeMs, 2750u);
    EXPECT_EQ(std::get<ReleaseAction>(s.steps[5].action).ofLine, 4);
    EXPECT_EQ(s.steps[6].timeMs, 3030u);
    EXPECT_EQ(s.steps[7].timeMs, 3030u);
    EXPECT_TRUE(std::holds_alternative<HostRestartAction>(s.steps[7].action));
    EXPECT_EQ(s.endMs, 3030u + kTailMs);
}

// The configuration steps form one block at the time of "config open"; a click that opens a
// dialog is followed by that dialog's steps.
TEST(SessionScript, ConfigurationBlock) {
    const Script s = Parse(
        "5s config open\n"
        "config click Run\n"
        "config click zero z\n"
        "config pick Torch Up\n"
        "config ok\n"
        "config axis 2 c\n"
        "config click Connection...\n"
        "config click 4035\n"
        "config cancel\n"
        "config ok\n"
        "6s end\n");
    ASSERT_EQ(s.steps.size(), 11u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(s.steps[i].timeMs, 5000u);
    }
    EXPECT_EQ(std::get<ConfigClickAction>(s.steps[2].action).control, ZDL_IDC_KEY_ZERO_Z);
    EXPECT_EQ(std::get<ConfigPickAction>(s.steps[3].action).name, "Torch Up");
    const auto& axis = std::get<ConfigAxisAction>(s.steps[5].action);
    EXPECT_EQ(axis.slot, 2);
    EXPECT_EQ(axis.axis, 5);
    EXPECT_EQ(std::get<ConfigClickAction>(s.steps[7].action).name, "RX4400 (A series only)");
    EXPECT_FALSE(std::get<ConfigCloseAction>(s.steps[8].action).ok);
    EXPECT_TRUE(std::get<ConfigCloseAction>(s.steps[9].action).ok);
    EXPECT_EQ(s.endMs, 6000u);
}

}  // namespace
}  // namespace pendant_sim

namespace pendant_sim {
namespace {

// What the interactive screen records reads back as the same steps at the same milliseconds.
TEST(SessionScript, RecordingReadsBack) {
    ScriptRecorder recorder(20);
    recorder.Add(975, "stick 1+ 16");
    recorder.Add(1982, "deflect 21");
    recorder.Add(2290, "host pause for 1s");
    recorder.Add(4007, "release");
    recorder.Add(4515, ScriptRecorder::PressCommand(21));
    recorder.Add(4515, ScriptRecorder::PressCommand(0));
    recorder.Add(4600, ScriptRecorder::PressCommand(63));
    const ParsedScript parsed = ParseScript(recorder.Text(5530), "rec.txt");
    ASSERT_TRUE(parsed.Ok()) << parsed.errors[0].Text();
    const auto& steps = parsed.script.steps;
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[0].timeMs, 975u);
    EXPECT_EQ(std::get<StickAction>(steps[0].action).deflection, 16);
    EXPECT_EQ(std::get<DeflectAction>(steps[1].action).deflection, 21);
    EXPECT_EQ(std::get<HostPauseAction>(steps[2].action).ms, 1000u);
    EXPECT_EQ(std::get<LinesAction>(steps[4].action).code, 21);  // Ref X on the upper page
    EXPECT_EQ(steps[5].timeMs, 4515u);
    EXPECT_EQ(std::get<LinesAction>(steps[5].action).code, 0);
    EXPECT_EQ(std::get<LinesAction>(steps[6].action).code, 63);
    EXPECT_TRUE(std::holds_alternative<EndAction>(steps[7].action));
    EXPECT_EQ(parsed.script.endMs, 5530u);
}

}  // namespace
}  // namespace pendant_sim
