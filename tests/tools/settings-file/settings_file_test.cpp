// The settings file: its layout as a person reads it, every set-up read back exactly as written,
// and each mistake a person can make in one told with its line and, for a misspelling, the
// nearest name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/expected_catalogue.h"
#include "tests/support/expected_connections.h"
#include "tests/support/factory_layouts.h"
#include "tests/support/names_in_messages.h"
#include "tests/support/setting_keys.h"
#include "tests/tools/zdl-settings/tool_files.h"
#include "tools/settings-file/settings_text.h"

namespace {

using settings_file::ParseSettingsText;
using settings_file::WriteSettingsText;
using tool_test::Lines;

// The factory settings as the file writes them, after its header comment.
constexpr const char* kFactoryBody = R"([lower page]
Run = None (fixed)
Jog Speed = None (fixed)
Jog Type = None (fixed)
Axis Select = None (fixed)
Ref XY = Ref XY
Ref X = Ref X
Ref Y = Ref Y
Ref Z = Ref Z
Output 2 = Flood toggle
Zero X = Zero X
Zero Y = Zero Y
Zero Z = Zero Z
Spindle = Spindle CW, reset THC height (fixed)
Load Material = Load Material
Stop = Stop (fixed)
Reset/Estop = Reset (fixed)

[upper page]
Run = None (fixed)
Jog Speed = None (fixed)
Jog Type = None (fixed)
Axis Select = None (fixed)
Ref XY = Torch Tip Volts Up
Ref X = Feed lower
Ref Y = Feed raise
Ref Z = Feedrate reset
Output 2 = Torch Tip Volts Down
Zero X = THC On/Off Toggle
Zero Y = Anti-dive enabled toggle
Zero Z = None
Spindle = Spindle CW, reset THC height (fixed)
Load Material = Pause (fixed)
Stop = Stop (fixed)
Reset/Estop = Reset (fixed)

[stick]
slot 1 = X
slot 2 = Y
slot 3 = Z
slot 4 = A
slot 1 reversed = no
slot 2 reversed = no
slot 3 reversed = no
slot 4 reversed = no

[pendant]
connection = RX4400-B series, Tandem Rack, Link2 Board
default layout = Plasma Torch
)";

// Compares the writer's output for default settings with a fixed text, so a change of wording,
// order or spacing in the file shows up here even where reading would still accept it.
TEST(SettingsFile, FactorySettingsReadAsAPersonKnowsThem) {
    const std::string text = WriteSettingsText(pendant::Settings{}, {"from the host profile p"});
    // The match starts at the newline that ends the header, so the header is the text before this
    // position and the body starts one character after it. The newline in front also keeps a
    // mention of the section inside a comment line from matching.
    const std::size_t body = text.find("\n[lower page]\n");
    ASSERT_NE(body, std::string::npos);
    // The comparison runs to the end of the text, so anything written after the [pendant] section
    // fails too.
    EXPECT_EQ(text.substr(body + 1), kFactoryBody);
    // The header: every line a comment, the first saying what the file is, the origin next.
    const std::vector<std::string> header = Lines(text.substr(0, body));
    // An assertion that stops the test, because header[0] and header[1] are read below.
    ASSERT_GE(header.size(), 2u);
    for (const std::string& line : header) {
        // Taking substr(0, 1) instead of the first character keeps an empty line well defined: it
        // gives an empty string, which fails the check as a line that is no comment.
        EXPECT_EQ(line.substr(0, 1), "#") << line;
        EXPECT_LE(line.size(), 100u) << line;
    }
    EXPECT_NE(header[0].find("Pendant settings"), std::string::npos);
    EXPECT_EQ(header[1], "# from the host profile p");
}

TEST(SettingsFile, AnOriginStaysOneCommentLine) {
    // The origin text carries a line break followed by what looks like a setting. Written as it
    // stands, "Run = Stop" would be a line of its own ahead of the first section, which the reader
    // reports as a finding. Each of the two control characters becomes one '?', so the text stays
    // within its comment.
    const std::string text = WriteSettingsText(pendant::Settings{}, {"from p\nRun = Stop\r"});
    EXPECT_NE(text.find("# from p?Run = Stop?\n"), std::string::npos);
    EXPECT_TRUE(ParseSettingsText(text, "f").Ok());
}

// Set-ups that together give every button every function of the catalogue, every slot every
// axis and flag, and each connection and layout.
std::vector<pendant::Settings> VariedSetUps() {
    // The first entry stays at the defaults, the second takes the router/mill layout with
    // connection 0, and the loop below appends the generated ones.
    std::vector<pendant::Settings> setUps(2);
    setUps[1].buttonMap = pendant::kRouterMillLayout;
    setUps[1].defaultLayout = pendant::kLayoutRouterMill;
    setUps[1].hardwareConnection = 0;
    // Counts on across the rounds and is not reset, so each round goes on in the catalogue where
    // the one before stopped.
    std::size_t next = 0;
    const std::size_t count = std::size(testsupport::kExpectedCatalogue);
    // Goes on until each catalogue entry has been dealt out at least once, and for six rounds at
    // least, which the slots need to go through the six axis numbers. When the catalogue runs out
    // first, the modulo below starts it again from the front.
    for (int round = 0; next < count || round < 6; ++round) {
        pendant::Settings s;
        for (std::size_t n = 0; n < s.buttonMap.size(); ++n) {
            // A fixed button keeps its default function, because the reader refuses a file that
            // gives it another one and the set-up would not read back.
            if (!testsupport::IsFixedButton(static_cast<int>(n))) {
                s.buttonMap[n] = testsupport::kExpectedCatalogue[next++ % count].code;
            }
        }
        for (std::size_t slot = 0; slot < s.axis.size(); ++slot) {
            // Each round shifts the axes by one slot: slot index 3 gets axis 3 in round 0, (3 + 3)
            // % 6 = 0 in round 3 and 2 in round 5. Six rounds in a row therefore give a slot each
            // number from 0 to 5. The reverse flag alternates in the same way with modulo 2.
            s.axis[slot] = static_cast<std::int32_t>((slot + static_cast<std::size_t>(round)) % 6);
            s.axisNeg[slot] =
                static_cast<std::int32_t>((slot + static_cast<std::size_t>(round)) % 2);
        }
        // The connection changes each round and the layout every second round, so rounds 0 to 3
        // give the pairs 0/0, 1/0, 0/1 and 1/1.
        s.hardwareConnection = round % 2;
        s.defaultLayout = (round / 2) % 2;
        setUps.push_back(s);
    }
    return setUps;
}

TEST(SettingsFile, EverySetUpReadsBackAsWritten) {
    for (const pendant::Settings& written : VariedSetUps()) {
        const std::string text = WriteSettingsText(written, {"from somewhere"});
        const settings_file::SettingsRead read = ParseSettingsText(text, "f");
        // Each finding is reported as a failure with its own text, which says more than the failed
        // comparison of the settings below.
        for (const settings_file::Finding& finding : read.findings) {
            ADD_FAILURE() << finding.Text();
        }
        EXPECT_TRUE(read.settings == written);
        // Writing what was read must give the same text again, so the written form is checked as
        // well as the values.
        EXPECT_EQ(WriteSettingsText(read.settings, {"from somewhere"}), text);
    }
}

// Every name the file uses can stand on a line as it is: none holds the comment sign, begins or
// ends with a blank, or is used twice where it must tell settings apart.
TEST(SettingsFile, EveryNameFitsOnALine) {
    using settings_file::Holds;
    std::set<std::string> places;
    for (const settings_file::Setting& setting : settings_file::AllSettings()) {
        const settings_file::Place place = settings_file::PlaceOf(setting);
        // The section is part of the key because both pages use the same button names: "lower
        // page/Run" and "upper page/Run" are two places. insert().second is false when the place
        // was there already.
        EXPECT_TRUE(places.insert(std::string(place.section) + "/" + place.name).second)
            << place.name;
        // The names of the values this setting can take are checked together with the setting's
        // own name, since both stand on the same line.
        std::vector<std::string_view> names = settings_file::ValueNames(setting.holds);
        names.push_back(place.name);
        for (const std::string_view name : names) {
            // Must stop the test, because front() and back() on an empty view are undefined.
            ASSERT_FALSE(name.empty());
            // Either character starts a comment, even after a value, so a name holding one would
            // be cut short when read.
            EXPECT_EQ(name.find_first_of("#;"), std::string_view::npos) << name;
            EXPECT_NE(name.front(), ' ') << name;
            EXPECT_NE(name.back(), ' ') << name;
        }
    }
    // As the places are distinct, equal numbers mean that the file has one place for each profile
    // key; a key without a line in the file would make the count fall short.
    EXPECT_EQ(places.size(), testsupport::SettingKeysInOrder().size());
}

// One edit of the factory file: the line "name = ..." of a section replaced (or, with no new
// line, taken out).
struct Edit {
    // The section name without its brackets; MakeEdits adds them.
    const char* section;
    // The name as it stands in the text before this edit. The replacement line may carry another
    // name, which is how the cases misspell a setting.
    const char* name;
    // The whole new line without its line end, not just the value.
    std::optional<std::string> line;
};

// One row of the table of mistakes: the edits are applied to the factory file, and reading the
// result must give exactly the expected findings, in that order.
struct FindingCase {
    const char* what;
    // The order matters: an index in the expected findings refers to a position in this list, not
    // to a position in the file.
    std::vector<Edit> edits;
    // Each finding: the line it is on, by the edit it is about (its index; -1 the section header
    // of the first edit, -2 the file's last line) and the message.
    std::vector<std::pair<int, std::string>> expected;
};

// The factory file with the edits made, and the line number of each edit (of its header: -1).
struct EditedFile {
    std::string text;
    // Line numbers counted from 1, parallel to the list of edits.
    std::vector<int> lineOfEdit;
    int headerOfFirst = 0;
    int lastLine = 0;
};

// Makes the edits one after the other on the same list of lines, so a later edit searches lines
// that earlier ones have changed. No line is added or dropped, which keeps the recorded line
// numbers valid to the end.
EditedFile MakeEdits(const std::vector<Edit>& edits) {
    std::vector<std::string> lines =
        Lines(WriteSettingsText(pendant::Settings{}, {"from the host profile p"}));
    EditedFile file;
    std::vector<bool> removed(lines.size(), false);
    for (const Edit& edit : edits) {
        const std::string header = "[" + std::string(edit.section) + "]";
        // Each edit searches from the top again, so edits can be listed in an order other than
        // that of the file.
        std::size_t at = 0;
        while (at < lines.size() && lines[at] != header) {
            ++at;
        }
        // The list is empty only while the first edit is handled, so the header line is recorded
        // once.
        if (file.lineOfEdit.empty()) {
            file.headerOfFirst = static_cast<int>(at) + 1;
        }
        // The " = " belongs to the search text so that "Ref X" does not find the line of "Ref XY",
        // nor "slot 1" that of "slot 1 reversed".
        const std::string start = std::string(edit.name) + " = ";
        // rfind with position 0 can match only at the start of the line, so this is a test for a
        // prefix. The search goes on from the section's header, which tells the two pages' equal
        // button names apart.
        while (at < lines.size() && lines[at].rfind(start, 0) != 0) {
            ++at;
        }
        // The ASSERT macros need a function returning void, so this check, in a function that
        // returns a value, is an EXPECT.
        EXPECT_LT(at, lines.size()) << edit.name;
        file.lineOfEdit.push_back(static_cast<int>(at) + 1);
        if (edit.line) {
            lines[at] = *edit.line;
        } else {
            removed[at] = true;
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A line taken out leaves a comment in its place, so the lines after it keep their
        // numbers.
        file.text += removed[i] ? "# (taken out)\n" : lines[i] + "\n";
    }
    file.lastLine = static_cast<int>(lines.size());
    return file;
}

TEST(SettingsFile, EachMistakeIsToldWithItsLine) {
    const std::string upperPage =
        "Run, Jog Speed, Jog Type, Axis Select, Ref XY, Ref X, Ref Y, Ref Z, Output 2, Zero X, "
        "Zero Y, Zero Z, Spindle, Load Material, Stop, Reset/Estop";
    const std::string axes = " (X, Y, Z, A, B, C)";
    const std::string connections =
        testsupport::NamesOf(testsupport::kExpectedConnections, testsupport::NameForm::kQuoted);
    const std::string layouts =
        testsupport::NamesOf(testsupport::kExpectedLayouts, testsupport::NameForm::kPlain);
    // Findings are expected in the order of their lines, not of the edits: the out-of-range case
    // lists edits 3, 0, 2, 1 because the lower page comes before the stick and the connection
    // before the layout. A missing setting is told on its section's header, hence before the
    // findings inside that section. "Rnu" gives one finding where "Ref Q" gives two, because Run
    // is a fixed button, whose line may be left out.
    const FindingCase cases[] = {
        {"a misspelt function",
         {{"upper page", "Ref XY", "Ref XY = Torch Tip Volts Upp"}},
         {{0,
           "'Torch Tip Volts Upp' is no function of the command catalogue; did you mean "
           "'Torch Tip Volts Up'?"}}},
        {"names are exact, case and all",
         {{"lower page", "Ref X", "Ref X = ref x"}},
         {{0, "'ref x' is no function of the command catalogue; did you mean 'Ref X'?"}}},
        {"a misspelt keypad button",
         {{"lower page", "Ref X", "Ref Q = Ref X"}},
         {{-1, "[lower page] lacks Ref X"},
          {0, "'Ref Q' is no keypad button of [lower page]; did you mean 'Ref X'?"}}},
        {"a misspelt three-letter button",
         {{"lower page", "Run", "Rnu = None"}},
         {{0, "'Rnu' is no keypad button of [lower page]; did you mean 'Run'?"}}},
        {"an axis that is none",
         {{"stick", "slot 2", "slot 2 = W"}},
         {{0, "'W' is no axis" + axes}}},
        {"numbers out of range",
         {{"stick", "slot 3", "slot 3 = 6"},
          {"pendant", "default layout", "default layout = 2"},
          {"pendant", "connection", "connection = -1"},
          {"lower page", "Ref Y", "Ref Y = 102"}},
         {{3, "102 is no function of the command catalogue"},
          {0, "6 is no axis" + axes},
          {2, "-1 is no connection (" + connections + ")"},
          {1, "2 is no factory layout (" + layouts + ")"}}},
        {"a reverse flag in other words",
         {{"stick", "slot 4 reversed", "slot 4 reversed = true"}},
         {{0, "'true' is no reverse flag (no, yes)"}}},
        {"a setting given twice",
         {{"stick", "slot 2", "slot 1 = Y"}, {"stick", "slot 1", "slot 1 = X"}},
         {{-1, "[stick] lacks slot 2"},
          {0, "'slot 1' of [stick] is given twice (first on line @1)"}}},
        {"a misspelt connection",
         {{"pendant", "connection", "connection = RX4400-B series, Tandem Rack, Link2 Bord"}},
         {{0, "'RX4400-B series, Tandem Rack, Link2 Bord' is no connection (" + connections +
                  "); did you mean 'RX4400-B series, Tandem Rack, Link2 Board'?"}}},
        {"a layout by another name",
         {{"pendant", "default layout", "default layout = Plasma"}},
         {{0, "'Plasma' is no factory layout (" + layouts + ")"}}},
        {"a line of no form",
         {{"lower page", "Zero X", "Zero X Zero X"}},
         {{-1, "[lower page] lacks Zero X"},
          {0, "expected '[section]' or 'name = value', got 'Zero X Zero X'"}}},
        {"a fixed button given another function, by name, by code or marked as fixed",
         {{"lower page", "Stop", "Stop = Zero X"},
          {"lower page", "Reset/Estop", "Reset/Estop = None"},
          {"upper page", "Load Material", "Load Material = 1008 (fixed)"},
          {"upper page", "Run", "Run = Ref X"}},
         {{0,
           "'Stop' keeps its own function; the configuration dialog does not let it be changed "
           "(leave its line out, or write 'Stop (fixed)')"},
          {1,
           "'Reset/Estop' keeps its own function; the configuration dialog does not let it be "
           "changed (leave its line out, or write 'Reset (fixed)')"},
          {3,
           "'Run' keeps its own function; the configuration dialog does not let it be changed "
           "(leave its line out, or write 'None (fixed)')"},
          {2,
           "'Load Material' keeps its own function; the configuration dialog does not let it be "
           "changed (leave its line out, or write 'Pause (fixed)')"}}},
        {"no value", {{"lower page", "Stop", "Stop ="}}, {{0, "no value for 'Stop'"}}},
        {"a setting missing",
         {{"pendant", "connection", std::nullopt}},
         {{-1, "[pendant] lacks connection"}}},
    };
    for (const FindingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew from the factory text for each case, so no case sees the edits of another.
        const EditedFile file = MakeEdits(c.edits);
        std::vector<std::string> expected;
        for (const auto& [edit, message] : c.expected) {
            // Turns the index into a line number: -1 and -2 are the special places, anything else
            // selects the line of that edit.
            const int line = edit == -1   ? file.headerOfFirst
                             : edit == -2 ? file.lastLine
                                          : file.lineOfEdit[static_cast<std::size_t>(edit)];
            std::string text = message;
            // "@1" stands for the line of the second edit, known only once the edits are made. In
            // the case of the setting given twice, the second edit is the original "slot 1" line,
            // and the first turns the "slot 2" line below it into the repetition.
            if (const std::size_t at = text.find("@1"); at != std::string::npos) {
                text.replace(at, 2, std::to_string(file.lineOfEdit[1]));
            }
            expected.push_back("f.ini:" + std::to_string(line) + ": " + text);
        }
        std::vector<std::string> found;
        // Read with kWhole, under which a setting left out is a finding; several cases expect such
        // a "lacks" message.
        for (const settings_file::Finding& finding :
             ParseSettingsText(file.text, "f.ini", settings_file::Completeness::kWhole).findings) {
            found.push_back(finding.Text());
        }
        // The lists are compared as wholes, so an additional finding, a missing one or another
        // order fails the case.
        EXPECT_EQ(found, expected);
    }
}

// Every button the configuration dialog keeps fixed, given any other function, is a finding on
// its line; its own function, by name or code and with or without the mark (as files exported
// before the mark have it), reads as the file it was.
TEST(SettingsFile, NoFileGivesAFixedButtonAnotherFunction) {
    // Written without an origin; each variant below changes one line in a copy of this text.
    const std::string factory = WriteSettingsText(pendant::Settings{}, {});
    int fixed = 0;
    for (const settings_file::Setting& setting : settings_file::AllSettings()) {
        // The kind is tested first because the index counts within a kind: a stick slot's index
        // could equal the number of a fixed button.
        EXPECT_EQ(setting.fixed, setting.holds == settings_file::Holds::kButton &&
                                     testsupport::IsFixedButton(setting.index))
            << setting.key->name;
        if (!setting.fixed) {
            continue;
        }
        ++fixed;
        const settings_file::Place place = settings_file::PlaceOf(setting);
        // The function's name with its mark, such as "Stop (fixed)".
        const std::string own = settings_file::FixedText(setting);
        const std::string marked = place.name + " = " + own + "\n";
        // The search starts at the section's header, since a line such as "Run = None (fixed)"
        // stands in both pages.
        const std::size_t at = factory.find(marked, factory.find("[" + std::string(place.section)));
        ASSERT_NE(at, std::string::npos) << marked;
        // Cuts off the mark with its leading blank: "Stop (fixed)" becomes "Stop".
        const std::string ownName = own.substr(0, own.size() - std::string(" (fixed)").size());
        const std::string ownCode = std::to_string(setting.Of(pendant::Settings{}));
        // The fourth form, name with mark, is left out because the factory text already has it.
        for (const std::string& same : {ownName, ownCode, ownCode + " (fixed)"}) {
            std::string text = factory;
            text.replace(at, marked.size(), place.name + " = " + same + "\n");
            const settings_file::SettingsRead read = ParseSettingsText(text, "f");
            // The text after the check is evaluated only when the check fails, so front() is not
            // called on the empty list of a file read without findings.
            EXPECT_TRUE(read.Ok()) << same << ": " << read.findings.front().Text();
            EXPECT_TRUE(read.settings == pendant::Settings{});
        }
        // Other functions, by name, by code, and marked as fixed.
        for (const std::string other : {"Zero X", "Stop", "None", "1008", "Zero X (fixed)"}) {
            // Some of the candidates are the button's own function, for instance "Stop" for Stop
            // or "None" for Run, and those are accepted.
            if (other == ownName || other == ownCode) {
                continue;
            }
            std::string text = factory;
            text.replace(at, marked.size(), place.name + " = " + other + "\n");
            const settings_file::SettingsRead read = ParseSettingsText(text, "f");
            // Stops the test if there is no finding, as findings[0] is read below.
            ASSERT_EQ(read.findings.size(), 1u) << place.name << " = " << other;
            // The line breaks before the setting, plus one, give its line number. The count is
            // taken on the factory text, which holds for the changed text too, since one line was
            // replaced by one line.
            const int line =
                static_cast<int>(std::count(
                    factory.begin(), factory.begin() + static_cast<std::ptrdiff_t>(at), '\n')) +
                1;
            EXPECT_EQ(read.findings[0].Text(),
                      "f:" + std::to_string(line) + ": '" + place.name +
                          "' keeps its own function; the configuration dialog does not let it be "
                          "changed (leave its line out, or write '" +
                          own + "')");
        }
    }
    // Guards against a loop that passes because it met too few fixed buttons. In the factory text
    // seven lines of the lower page and eight of the upper carry the mark, fifteen together.
    EXPECT_EQ(fixed, static_cast<int>(testsupport::kFixedButtons.size()));
}

// A section header misspelt, left open, or missing, and a setting before any section.
TEST(SettingsFile, SectionMistakesAreToldWithTheirLines) {
    const std::string factory = WriteSettingsText(pendant::Settings{}, {"from the host profile p"});
    const std::vector<std::string> lines = Lines(factory);
    // Finds a line by its full text and counts from 1. It gives 0 when there is none, a number no
    // real line has, so the expected message then matches no finding.
    const auto lineOf = [&](const std::string& text) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == text) {
                return static_cast<int>(i) + 1;
            }
        }
        return 0;
    };
    // A section missing altogether has no line of its own, so it is told on the file's last line.
    // The cases that use this number replace one line by one line and leave the count as it was.
    const std::string last = std::to_string(lines.size());
    // The message for a missing section lists the settings it should hold.
    const std::string stick =
        "(slot 1, slot 2, slot 3, slot 4, slot 1 reversed, slot 2 reversed, slot 3 reversed, "
        "slot 4 reversed)";
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        std::vector<std::string> expected;
    };
    // With a header that can't be used, the settings below it are not told one by one: the bad
    // header and the missing section are the two findings. In the last case the inserted setting
    // takes over the line number of the [lower page] header, which moves down by one.
    const Case cases[] = {
        {"misspelt",
         "[stick]",
         "[stik]",
         {"f:" + std::to_string(lineOf("[stick]")) +
              ": unknown section 'stik'; did you mean 'stick'?",
          "f:" + last + ": no section [stick] " + stick}},
        {"left open",
         "[stick]",
         "[stick",
         {"f:" + std::to_string(lineOf("[stick]")) +
              ": expected a section header '[name]', got '[stick'",
          "f:" + last + ": no section [stick] " + stick}},
        {"too short to guess",
         "[stick]",
         "[st]",
         {"f:" + std::to_string(lineOf("[stick]")) +
              ": unknown section 'st' (the sections are lower page, upper page, stick, pendant)",
          "f:" + last + ": no section [stick] " + stick}},
        {"a setting before any section",
         "[lower page]",
         "Stop = Stop\n[lower page]",
         {"f:" + std::to_string(lineOf("[lower page]")) +
          ": a setting before the first section: 'Stop = Stop'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = factory;
        // The search includes the line end, so it finds a whole header, but only the header is
        // replaced; the line break stays.
        text.replace(text.find(c.from + "\n"), c.from.size(), c.to);
        std::vector<std::string> found;
        for (const settings_file::Finding& finding :
             ParseSettingsText(text, "f", settings_file::Completeness::kWhole).findings) {
            found.push_back(finding.Text());
        }
        EXPECT_EQ(found, c.expected);
    }
}

// What people do to text files that is no mistake: CRLF line ends and a byte-order mark from an
// editor, comments ("#" or ";", a whole line or after a value), blanks and tabs, sections in
// another order or opened twice, a function by its code.
TEST(SettingsFile, EditorsAndHandsChangeNothingThatCounts) {
    pendant::Settings expected;
    // Index 5 is Ref X on the lower page, and code 1023 is written as "Ref Y", so the written line
    // is "Ref X = Ref Y". The edit below relies on that.
    expected.buttonMap[5] = 1023;
    // A number the plug-in means something by without a name: a reverse flag other than 1.
    expected.axisNeg[1] = 2;
    std::string text = WriteSettingsText(expected, {});
    std::string crlf = "\xEF\xBB\xBF";
    for (const std::string& line : Lines(text)) {
        // Every line gets a carriage return as well, after a byte-order mark at the very start of
        // the text.
        crlf += line + "\r\n";
    }
    std::string commented = text;
    // The 13 characters of "Ref X = Ref Y" give way to the same setting by code, with tabs, blanks
    // and a comment after it.
    commented.replace(commented.find("Ref X = Ref Y"), 13, "\tRef X\t=   1023   # was Ref X");
    // The 12 characters are the line with both its line breaks, which the replacement puts back
    // around a comment line and the setting with a comment after it.
    commented.replace(commented.find("\nslot 2 = Y\n"), 12,
                      "\n; as in other INI files\nslot 2 = Y ; a comment\n");
    // [pendant] first, and [stick] opened twice.
    const std::size_t lower = commented.find("\n[lower page]\n") + 1;
    // As with the other two positions, adding one steps over the line break in the search text, so
    // the position is that of the opening bracket.
    const std::size_t stick = commented.find("\n[stick]\n") + 1;
    const std::size_t pendant = commented.find("\n[pendant]\n") + 1;
    const std::string firstSlot = "[stick]\nslot 1 = X\n";
    // The pieces below are cut by the length of this text, so the test stops if [stick] does not
    // start with exactly these two lines.
    ASSERT_EQ(commented.compare(stick, firstSlot.size(), firstSlot), 0);
    // Puts together the header comment, [pendant] to the end of the text, both pages, [stick] with
    // slot 1 alone, and then a second [stick] with the remaining slot lines. Each setting still
    // occurs once, so none counts as given twice.
    const std::string reordered =
        commented.substr(0, lower) + commented.substr(pendant) + "\n" +
        commented.substr(lower, stick - lower) + firstSlot + "\n[stick]\n" +
        commented.substr(stick + firstSlot.size(), pendant - stick - firstSlot.size());
    // The four variants differ in form only and must give the same settings without a finding.
    for (const std::string& variant : {text, crlf, commented, reordered}) {
        const settings_file::SettingsRead read = ParseSettingsText(variant, "f");
        for (const settings_file::Finding& finding : read.findings) {
            ADD_FAILURE() << finding.Text() << "\n" << variant;
        }
        EXPECT_TRUE(read.settings == expected);
    }
}

}  // namespace

// A file of nothing but mistakes is told in a screenful, with the count of the rest.
TEST(SettingsFile, ManyMistakesAreToldUpToABound) {
    std::string text;
    // Each line is a mistake of its own, so there are 200 findings to tell.
    for (int i = 0; i < 200; ++i) {
        text += "junk\n";
    }
    const std::vector<settings_file::Finding> findings = ParseSettingsText(text, "f").findings;
    // Fifty findings are kept and one entry for the rest is added: 50 + 1 = 51, and 200 - 50 = 150
    // are counted in it.
    ASSERT_EQ(findings.size(), 51u);
    EXPECT_EQ(findings[0].Text(), "f:1: expected '[section]' or 'name = value', got 'junk'");
    EXPECT_EQ(findings[49].Text(), "f:50: expected '[section]' or 'name = value', got 'junk'");
    // The closing entry is about no particular line, so its text has the file name but no line
    // number.
    EXPECT_EQ(findings[50].Text(), "f: 150 more findings not shown");
}
