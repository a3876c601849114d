// The host's look at a profile's section: what the plug-in cannot use there, each named with the
// key and what the plug-in makes of it, and the settings it reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/expected_connections.h"
#include "tests/support/factory_layouts.h"
#include "tests/support/files.h"
#include "tests/support/names_in_messages.h"
#include "tools/pendant-sim/host/profile_check.h"

namespace pendant_sim {
namespace {

// One row of the table below: a profile to write to disk and the complete list of findings it must
// give. The section text is pasted in unchanged, so a row can also hold two ZdlVrk420 elements
// side by side.
struct Case {
    const char* name;
    const char* section;  // the profile's children, inside its root
    // Exact texts in the order they are reported; an empty list means the profile must bring no
    // finding at all.
    std::vector<std::string> findings;
};

// Reduces the findings to their texts, so that one comparison of whole vectors catches a missing,
// an extra or a reordered finding as well as a changed word.
std::vector<std::string> Texts(const ProfileLook& look) {
    std::vector<std::string> texts;
    for (const auto& f : look.findings) {
        texts.push_back(f.text);
    }
    return texts;
}

TEST(ProfileCheck, FindingsNameTheKeyAndWhatThePluginMakesOfIt) {
    // The order of the findings is not that of the keys in the file: the second row's section
    // starts with AXIS1, yet BUTTON4 and BUTTON9 are expected first, then the axes, AXIS2NEG, the
    // connection and the layout. The first row fixes what passes without a finding: blanks around
    // a number, a leading plus sign, a button's 0 and an unknown key such as OTHER.
    const Case cases[] = {
        {"usable",
         "<ZdlVrk420><AXIS1> 2 </AXIS1><BUTTON5>1022</BUTTON5><BUTTON6>0</BUTTON6>"
         "<AXIS3NEG>+1</AXIS3NEG><OTHER>x</OTHER></ZdlVrk420>",
         {}},
        {"out of range or unreadable",
         "<ZdlVrk420><AXIS1>9</AXIS1><AXIS2NEG>yes</AXIS2NEG><BUTTON4>99999</BUTTON4>"
         "<HARDWARE_CONNECTION>7</HARDWARE_CONNECTION><DEFAULT_LAYOUT>-1</DEFAULT_LAYOUT>"
         "<AXIS3>99999999999</AXIS3><BUTTON9>Ref X</BUTTON9></ZdlVrk420>",
         {"BUTTON4 holds 99999, which the catalogue does not name: the button calls "
          "DoButton(99999), a host button the host may not know",
          "BUTTON9 holds 'Ref X', which is no whole number: the button keeps its factory function",
          "AXIS1 holds 9, no axis (0 X, 1 Y, 2 Z, 3 A, 4 B, 5 C): stick slot 1 drives nothing",
          "AXIS3 holds '99999999999', which is no whole number: the plug-in reads it as "
          "2147483647",
          "AXIS2NEG holds 'yes', which is no whole number: the plug-in reads it as 0",
          "HARDWARE_CONNECTION holds 7, no connection (" +
              testsupport::NamesOf(testsupport::kExpectedConnections,
                                   testsupport::NameForm::kNumbered) +
              "): the plug-in sets up no input line",
          "DEFAULT_LAYOUT holds -1, no factory layout (" +
              testsupport::NamesOf(testsupport::kExpectedLayouts,
                                   testsupport::NameForm::kNumbered) +
              "): it is only recorded, the plug-in does nothing with it"}},
        {"a fixed button edited by hand",
         "<ZdlVrk420><BUTTON14>1008</BUTTON14><BUTTON30>1003</BUTTON30><BUTTON16>10004</BUTTON16>"
         "</ZdlVrk420>",
         {"BUTTON14 holds 1008 (Zero X), but Stop of the lower page keeps its own function "
          "(Stop): the configuration dialog does not let it be changed, and the plug-in loads "
          "Stop in its place",
          "BUTTON16 holds 10004 (Torch Up), but Run of the upper page keeps its own function "
          "(None): the configuration dialog does not let it be changed, and the plug-in loads "
          "None in its place"}},
        {"a key twice",
         "<ZdlVrk420><AXIS1>1</AXIS1><AXIS1>2</AXIS1></ZdlVrk420>",
         {"AXIS1 is there 2 times in the section: the plug-in reads the first ('1') only"}},
        {"the section twice",
         "<ZdlVrk420/><ZdlVrk420><AXIS1>3</AXIS1></ZdlVrk420>",
         {"the section ZdlVrk420 is there 2 times: the plug-in reads and writes the first only"}},
    };
    testsupport::ScratchDir dir;
    ASSERT_FALSE(dir.path().empty());
    for (const auto& c : cases) {
        // Each row reuses the same file name, so a row stands alone only because its write
        // replaces the text of the row before.
        const std::string path = dir.File("p.xml");
        // The root element is added here, which makes the two sections of the last row siblings
        // under one root.
        testsupport::WriteFile(path, std::string("<profile>") + c.section + "</profile>");
        EXPECT_EQ(Texts(LookAtProfile(path)), c.findings) << c.name;
    }
}

// The settings as the plug-in reads them: a stored value (a button's 0, None, among them), the
// first of a key given twice, the factory value where the key is missing or a button's holds no
// number, 0 where a scalar's holds none.
TEST(ProfileCheck, SettingsAsThePluginReadsThem) {
    testsupport::ScratchDir dir;
    const std::string path = dir.File("p.xml");
    testsupport::WriteFile(path,
                           "<profile><ZdlVrk420><AXIS1>1</AXIS1><AXIS1>2</AXIS1><AXIS2NEG>1"
                           "</AXIS2NEG><BUTTON5>1022</BUTTON5><BUTTON6>0</BUTTON6>"
                           "<BUTTON7>none</BUTTON7><AXIS4>x</AXIS4></ZdlVrk420></profile>");
    const ProfileLook look = LookAtProfile(path);
    // Default-constructed settings stand for the factory values, so the checks below need no copy
    // of those numbers.
    const pendant::Settings factory;
    // Axis keys count from 1 and the array from 0, so AXIS1 is axis[0]; the result 1 also shows
    // that the second AXIS1, holding 2, is ignored.
    EXPECT_EQ(look.settings.axis[0], 1);
    EXPECT_EQ(look.settings.axisNeg[1], 1);
    // Unlike the axes, a button's number is its index as it stands: BUTTON5 is buttonMap[5].
    EXPECT_EQ(look.settings.buttonMap[5], 1022);
    // A stored 0 has to stay 0 and must not be taken for a missing key, which would bring back the
    // factory function.
    EXPECT_EQ(look.settings.buttonMap[6], 0);
    // Unreadable text is handled by kind of key: 'none' leaves this button its factory entry,
    // while 'x' in AXIS4 turns axis[3] into 0.
    EXPECT_EQ(look.settings.buttonMap[7], factory.buttonMap[7]);
    EXPECT_EQ(look.settings.axis[3], 0);
    EXPECT_EQ(look.settings.axis[2], factory.axis[2]);
    EXPECT_EQ(look.settings.hardwareConnection, factory.hardwareConnection);
}

// A profile that is not there, or is no XML, is one finding: the plug-in's factory settings.
TEST(ProfileCheck, NoFileAndNoXml) {
    testsupport::ScratchDir dir;
    // Only the path is made here and nothing is written to it, so the look meets a file that does
    // not exist.
    const std::string missing = dir.File("missing.xml");
    EXPECT_EQ(Texts(LookAtProfile(missing)),
              std::vector<std::string>{"the profile " + missing +
                                       " does not exist: the plug-in starts from its factory "
                                       "settings and creates the file when a configuration ends "
                                       "with OK"});
    const std::string garbage = dir.File("garbage.xml");
    // This file exists but its text cannot be parsed, which must give a different finding from the
    // missing file: here the plug-in never writes the profile, there it creates it.
    testsupport::WriteFile(garbage, "garbage<");
    EXPECT_EQ(Texts(LookAtProfile(garbage)),
              std::vector<std::string>{"the profile " + garbage +
                                       " does not read as XML: the plug-in works with its factory "
                                       "settings and never writes it"});
}

}  // namespace
}  // namespace pendant_sim
