// Profiles in the shapes the host writes, ours and the real ones it wrote on machines (when they
// are there), through the exports:
//  - naming and stopping, again and again, write nothing: the file stays byte for byte, also when
//    the XML reader does not take it (a control character);
//  - many cycles of naming, configuring (OK and Cancel, with edits), stopping and restarting keep
//    everything outside the plug-in's section byte for byte, and the section holds exactly the
//    keys in their order, each only its number, with the settings last confirmed.
// Both run natively and on the DLL.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <map>
#include <string>
#include <vector>

#include "dialogs/control_ids.h"
#include "tests/behaviour/host.h"
#include "tests/fixtures/host_profiles.h"
#include "tests/support/setting_keys.h"

namespace behaviour {
namespace {

constexpr int kCycles = 24;

class HostProfiles : public ::testing::TestWithParam<host_profiles::HostProfile> {};

TEST_P(HostProfiles, NamingAndStoppingWriteNothing) {
    ZDL_SKIP_UNLESS_AVAILABLE(GetParam());
    const std::string original = host_profiles::Bytes(GetParam());
    ASSERT_FALSE(original.empty());
    const auto host = MakeHost();
    ASSERT_NE(host, nullptr);
    host->WriteProfile(original);
    for (int cycle = 0; cycle < 2; ++cycle) {
        host->Start();
        host->StopPlug();
        EXPECT_TRUE(host->ReadProfile() == original) << "cycle " << cycle;
        host->Restart();
        host->StopPlug();
    }
    EXPECT_TRUE(host->ReadProfile() == original);
}

// The stick and connection settings the user has confirmed so far.
struct Confirmed {
    std::array<int, 4> axis{0, 1, 2, 3};
    std::array<int, 4> reversed{0, 0, 0, 0};
    int connection = 1;
};

// Cycle c edits one stick slot (its axis and reverse flag) and every fifth cycle the connection;
// two cycles in three end with OK, the third with Cancel.
void Configure(Host& host, int c, Confirmed& confirmed) {
    namespace steps = dialog_steps;
    const int slot = c % 4;
    const int axis = (c / 4) % 6;
    const bool ok = c % 3 != 2;
    const bool connection = c % 5 == 0;
    const int newConnection = 1 - confirmed.connection;
    DialogScript script = {
        steps::SelectCombo(dialogs::kAxisComboIds[static_cast<std::size_t>(slot)], axis),
        steps::Click(dialogs::kReverseIds[static_cast<std::size_t>(slot)])};
    if (connection) {
        script.push_back(steps::Open(ZDL_IDC_CONNECTION, ZDL_IDD_CONNECTION));
        script.push_back(steps::Click(dialogs::ConnectionChoiceId(newConnection)));
        script.push_back(steps::Ok());
    }
    script.push_back(ok ? steps::Ok() : steps::Cancel());
    host.Config(script);
    if (ok) {
        confirmed.axis[static_cast<std::size_t>(slot)] = axis;
        confirmed.reversed[static_cast<std::size_t>(slot)] ^= 1;
        if (connection) {
            confirmed.connection = newConnection;
        }
    }
}

// The section's keys in file order, each with its text; the section's length in the file.
struct Section {
    std::vector<std::pair<std::string, std::string>> keys;
    std::string outside;  // the file without the section
};

Section SplitSection(const std::string& file) {
    const std::string open = "<ZdlVrk420>";
    const std::string close = "</ZdlVrk420>";
    Section s;
    const auto begin = file.find(open);
    const auto end = file.find(close);
    if (begin == std::string::npos || end == std::string::npos) {
        return s;
    }
    s.outside = file.substr(0, begin) + file.substr(end + close.size());
    for (std::size_t at = begin + open.size(); at < end;) {
        const auto nameEnd = file.find('>', at);
        const std::string name = file.substr(at + 1, nameEnd - at - 1);
        const auto textEnd = file.find("</" + name + ">", nameEnd);
        if (file[at] != '<' || textEnd == std::string::npos || textEnd > end) {
            s.keys.emplace_back("(not a key)", file.substr(at, end - at));
            break;
        }
        s.keys.emplace_back(name, file.substr(nameEnd + 1, textEnd - nameEnd - 1));
        at = textEnd + name.size() + 3;
    }
    return s;
}

TEST_P(HostProfiles, EditsKeepEverythingOutsideTheSectionAndTheSectionIsMinimal) {
    ZDL_SKIP_UNLESS_AVAILABLE(GetParam());
    const std::string original = host_profiles::Bytes(GetParam());
    ASSERT_FALSE(original.empty());
    const auto host = MakeHost();
    ASSERT_NE(host, nullptr);
    host->WriteProfile(original);
    host->RegisterCallbacks();
    ASSERT_TRUE(host->InitControl());
    Confirmed confirmed;
    for (int c = 0; c < kCycles; ++c) {
        SCOPED_TRACE("cycle " + std::to_string(c));
        host->SetProName();
        Configure(*host, c, confirmed);
        host->StopPlug();
        if (c % 6 == 5) {
            host->Restart();
        } else {
            host->PostInitControl();
        }
        ASSERT_EQ(SplitSection(host->ReadProfile()).outside, original);
    }

    // The section: every key in order, each holding only its number in decimal, nothing else.
    const Section section = SplitSection(host->ReadProfile());
    std::vector<std::string> names;
    std::map<std::string, int> values;
    for (const auto& [name, text] : section.keys) {
        int value = 0;
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
        EXPECT_TRUE(parsed.ec == std::errc() && parsed.ptr == text.data() + text.size()) << name;
        EXPECT_EQ(std::to_string(value), text) << name;
        names.push_back(name);
        values[name] = value;
    }
    EXPECT_EQ(names, testsupport::SettingKeysInOrder());
    for (int s = 0; s < 4; ++s) {
        const auto slot = static_cast<std::size_t>(s);
        EXPECT_EQ(values["AXIS" + std::to_string(s + 1)], confirmed.axis[slot]);
        EXPECT_EQ(values["AXIS" + std::to_string(s + 1) + "NEG"], confirmed.reversed[slot]);
    }
    EXPECT_EQ(values["HARDWARE_CONNECTION"], confirmed.connection);

    // OK without an edit writes nothing new.
    const std::string saved = host->ReadProfile();
    host->SetProName();
    host->ConfigOk();
    EXPECT_TRUE(host->ReadProfile() == saved);
}

INSTANTIATE_TEST_SUITE_P(Files, HostProfiles, ::testing::ValuesIn(host_profiles::kAll),
                         host_profiles::ParamName());

}  // namespace
}  // namespace behaviour
