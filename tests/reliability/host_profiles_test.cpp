// Profiles in the shapes the host writes (ours, and the real ones it wrote on machines when they
// are there), through many cycles of naming, configuring (with OK
// and with Cancel), stopping and restarting: compared as XML trees, everything outside the
// plug-in's section is as the host wrote it, and the section adds exactly the bytes its 42 keys
// need, with the settings last confirmed.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <map>

#include "dialogs/control_ids.h"
#include "tests/fixtures/host_profiles.h"
#include "tests/reliability/reliability_support.h"
#include "tests/support/setting_keys.h"
#include "tests/support/xml_tree.h"

namespace reliability {
namespace {

constexpr int kCycles = 24;

// The stick and connection settings the user has confirmed so far.
struct Confirmed {
    std::array<int, 4> axis{0, 1, 2, 3};
    std::array<int, 4> reversed{0, 0, 0, 0};
    int connection = 1;
};

class HostProfileCycles : public ::testing::TestWithParam<host_profiles::HostProfile> {
  protected:
    // Cycle c edits one stick slot (its axis and reverse flag) and every fifth cycle the
    // connection; two cycles in three end with OK, the third with Cancel.
    void Configure(int c) {
        const int slot = c % 4;
        const int axis = (c / 4) % 6;
        const bool ok = c % 3 != 2;
        const bool connection = c % 5 == 0;
        const int newConnection = 1 - confirmed.connection;
        sim::SetDialogDriver([&](sim::OpenDialog& d) {
            switch (d.TemplateId()) {
                case ZDL_IDD_CONFIG:
                    d.SelectCombo(dialogs::kAxisComboIds[static_cast<std::size_t>(slot)], axis);
                    d.Click(dialogs::kReverseIds[static_cast<std::size_t>(slot)]);
                    if (connection) {
                        d.Click(ZDL_IDC_CONNECTION);
                    }
                    ok ? d.PressOk() : d.PressCancel();
                    break;
                case ZDL_IDD_CONNECTION:
                    d.Click(newConnection == 0 ? ZDL_IDC_CONNECTION_A : ZDL_IDC_CONNECTION_B);
                    d.PressOk();
                    break;
                default:
                    break;
            }
        });
        host->CallConfig();
        sim::SetDialogDriver({});
        if (ok) {
            confirmed.axis[static_cast<std::size_t>(slot)] = axis;
            confirmed.reversed[static_cast<std::size_t>(slot)] ^= 1;
            if (connection) {
                confirmed.connection = newConnection;
            }
        }
    }

    std::unique_ptr<Host> host = StartedHost();

    Confirmed confirmed;
};

TEST_P(HostProfileCycles, EverythingOutsideTheSectionSurvivesAndTheSectionIsMinimal) {
    ZDL_SKIP_UNLESS_AVAILABLE(GetParam());
    ASSERT_NE(host, nullptr);
    const std::string original = host_profiles::Bytes(GetParam());
    ASSERT_FALSE(original.empty());
    // The host's own profile: a restart names it again.
    const std::string path = host->ProfilePath();
    WriteFile(path, original);
    for (int c = 0; c < kCycles; ++c) {
        SCOPED_TRACE("cycle " + std::to_string(c));
        host->SetProName(path);
        Configure(c);
        host->StopPlug();
        if (c % 6 == 5) {
            host->Restart();
        } else {
            host->PostInitControl();
        }
        const test_support::TreeComparison kept =
            test_support::CompareOutsideSection(original, FileText(path), "ZdlVrk420");
        ASSERT_TRUE(kept.originalParsed && kept.savedParsed);
        ASSERT_EQ(kept.difference, "");
    }

    // The section: the 42 keys in order, each holding only its number in decimal, nothing else.
    const std::string saved = FileText(path);
    pugi::xml_document doc;
    ASSERT_TRUE(
        doc.load_buffer(saved.data(), saved.size(), test_support::xml_tree::kReferenceParse));
    const pugi::xml_node section = test_support::xml_tree::FirstElement(doc).child("ZdlVrk420");
    ASSERT_TRUE(section);
    std::size_t needed = std::string("<ZdlVrk420></ZdlVrk420>").size();
    std::vector<std::string> keys;
    std::map<std::string, int> values;
    for (pugi::xml_node key : section.children()) {
        ASSERT_EQ(key.type(), pugi::node_element);
        const std::string text = key.text().get();
        int value = 0;
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
        EXPECT_TRUE(parsed.ec == std::errc() && parsed.ptr == text.data() + text.size());
        EXPECT_EQ(std::to_string(value), text) << key.name();
        keys.push_back(key.name());
        values[key.name()] = value;
        needed += 2 * keys.back().size() + std::string("<></>").size() + text.size();
    }
    EXPECT_EQ(keys, testsupport::SettingKeysInOrder());
    EXPECT_EQ(saved.size() - original.size(), needed);
    for (int s = 0; s < 4; ++s) {
        const auto slot = static_cast<std::size_t>(s);
        EXPECT_EQ(values["AXIS" + std::to_string(s + 1)], confirmed.axis[slot]);
        EXPECT_EQ(values["AXIS" + std::to_string(s + 1) + "NEG"], confirmed.reversed[slot]);
    }
    EXPECT_EQ(values["HARDWARE_CONNECTION"], confirmed.connection);
}

INSTANTIATE_TEST_SUITE_P(Files, HostProfileCycles, ::testing::ValuesIn(host_profiles::kAll),
                         host_profiles::ParamName());

}  // namespace
}  // namespace reliability
