// The profile store on the Windows build, under wine, on the tables shared with the native tests
// (tests/support/profile_cases.h): the host profiles, the locations and the leftovers of killed
// saves, with the same outcome for each.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/profile_cases.h"
#include "tests/win32/win32_test_support.h"

namespace {

using win32_test::ScratchDir;

class ProfileCase : public testing::TestWithParam<std::size_t> {};

TEST_P(ProfileCase, NamingKeepsTheFileAndOkStoresOrReports) {
    ScratchDir dir;
    profile_cases::RunProfileCase(profile_cases::Cases()[GetParam()], dir.File("profile.xml"));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"profile.xml"})
        << "nothing is left beside the profile";
}

INSTANTIATE_TEST_SUITE_P(HostProfiles, ProfileCase,
                         testing::Range<std::size_t>(0, profile_cases::Cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             return profile_cases::TestName(param.param);
                         });

class LocationCase : public testing::TestWithParam<std::size_t> {};

TEST_P(LocationCase, TheProfileItNamesIsTheOneReadAndWritten) {
    ScratchDir dir;
    profile_cases::RunLocationCase(profile_cases::LocationCases()[GetParam()], dir.Path());
}

INSTANTIATE_TEST_SUITE_P(Locations, LocationCase,
                         testing::Range<std::size_t>(0, profile_cases::LocationCases().size()),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             return profile_cases::TestNameOf(
                                 profile_cases::LocationCases()[param.param].name);
                         });

// What killed saves leave beside their profiles, and files of the user's that look like it: the
// table shared with the native tests.
TEST(ProfileFileTest, AnOpenTakesOnlyItsOwnProfilesLeftovers) {
    ScratchDir dir;
    profile_cases::RunLeftoverCases(dir.Path());
}

}  // namespace
