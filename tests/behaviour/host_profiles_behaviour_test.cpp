// Profiles in the shapes the host writes, ours and the real ones, through the exports: everything
// outside the plug-in's section comes back byte for byte, through any number of load, configure
// and stop cycles, and the section holds the keys in their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/behaviour/host.h"
#include "tests/fixtures/host_profiles.h"
#include "tests/support/setting_keys.h"

namespace behaviour {
namespace {

// The section's key names as they stand in the file.
std::vector<std::string> KeysInFile(const std::string& text) {
    const std::string open = "<ZdlVrk420>";
    const auto begin = text.find(open);
    const auto end = text.find("</ZdlVrk420>");
    std::vector<std::string> keys;
    if (begin == std::string::npos || end == std::string::npos) {
        return keys;
    }
    // Each start tag of a key: '<', upper-case letters, digits or '_', then '>'.
    const std::string section = text.substr(begin + open.size(), end - begin - open.size());
    for (std::size_t at = section.find('<'); at != std::string::npos;
         at = section.find('<', at + 1)) {
        std::size_t stop = at + 1;
        while (stop < section.size() &&
               (std::isupper(static_cast<unsigned char>(section[stop])) ||
                std::isdigit(static_cast<unsigned char>(section[stop])) || section[stop] == '_')) {
            ++stop;
        }
        if (stop > at + 1 && stop < section.size() && section[stop] == '>') {
            keys.push_back(section.substr(at + 1, stop - at - 1));
        }
    }
    return keys;
}

class HostProfiles : public ::testing::TestWithParam<host_profiles::HostProfile> {};

TEST_P(HostProfiles, OnlyThePluginSectionIsAdded) {
    ZDL_SKIP_UNLESS_AVAILABLE(GetParam());
    const std::string original = host_profiles::Bytes(GetParam());
    ASSERT_FALSE(original.empty());
    const auto host = MakeHost();
    ASSERT_NE(host, nullptr);
    host->RegisterCallbacks();
    ASSERT_TRUE(host->InitControl());
    host->WriteProfile(original);
    std::string first;
    for (int cycle = 0; cycle < 3; ++cycle) {
        host->SetProName();
        host->ConfigOk();
        host->StopPlug();
        host->PostInitControl();
        const std::string saved = host->ReadProfile();
        if (cycle == 0) {
            first = saved;
        }
        EXPECT_EQ(saved, first) << "cycle " << cycle;
    }
    const auto begin = first.find("<ZdlVrk420>");
    const auto end = first.find("</ZdlVrk420>");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::string outside = first;
    outside.erase(begin, end + std::string("</ZdlVrk420>").size() - begin);
    EXPECT_EQ(outside, original);
    EXPECT_EQ(KeysInFile(first), testsupport::SettingKeysInOrder());
}

INSTANTIATE_TEST_SUITE_P(Files, HostProfiles, ::testing::ValuesIn(host_profiles::kAll),
                         host_profiles::ParamName());

}  // namespace
}  // namespace behaviour
