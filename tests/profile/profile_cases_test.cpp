// The tables of host profiles and of their locations shared with the Windows tests: every profile
// that loads is stored byte for byte outside the changed keys after OK; the others are left alone
// and the failure is reported; the profile a location names is the one read and written; an open
// removes its own profile's leftovers and nothing else.
#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/profile_cases.h"

namespace {

class ProfileCaseTest : public testing::TestWithParam<std::size_t> {};

TEST_P(ProfileCaseTest, NamingKeepsTheFileAndOkStoresOrReports) {
    testsupport::ScratchDir dir;
    profile_cases::RunProfileCase(profile_cases::Cases()[GetParam()], dir.File("profile.xml"));
    EXPECT_EQ(dir.EntryCount(), 1u) << "nothing is left beside the profile";
}

INSTANTIATE_TEST_SUITE_P(HostProfiles, ProfileCaseTest,
                         testing::Range<std::size_t>(0, profile_cases::Cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             return profile_cases::TestName(param.param);
                         });

class LocationCaseTest : public testing::TestWithParam<std::size_t> {};

TEST_P(LocationCaseTest, TheProfileItNamesIsTheOneReadAndWritten) {
    testsupport::ScratchDir dir;
    profile_cases::RunLocationCase(profile_cases::LocationCases()[GetParam()], dir.path().string());
}

INSTANTIATE_TEST_SUITE_P(Locations, LocationCaseTest,
                         testing::Range<std::size_t>(0, profile_cases::LocationCases().size()),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             return profile_cases::TestNameOf(
                                 profile_cases::LocationCases()[param.param].name);
                         });

// What killed saves leave beside their profiles, and files of the user's that look like it.
TEST(LeftoverCaseTest, AnOpenTakesOnlyItsOwnProfilesLeftovers) {
    testsupport::ScratchDir dir;
    profile_cases::RunLeftoverCases(dir.path().string());
}

}  // namespace
