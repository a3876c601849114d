// The table of host profiles shared with the Windows tests, on the native XML document: every
// profile that loads is stored byte for byte outside the section after OK; the others are left
// alone and the failure is reported.
#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/profile_cases.h"

namespace {

class ProfileCaseTest : public testing::TestWithParam<std::size_t> {};

TEST_P(ProfileCaseTest, NamingKeepsTheFileAndOkStoresOrReports) {
    testsupport::ScratchDir dir;
    profile_cases::RunProfileCase(profile_cases::Cases()[GetParam()], profile_cases::Build::kNative,
                                  dir.File("profile.xml"));
    EXPECT_EQ(dir.EntryCount(), 1u) << "nothing is left beside the profile";
}

INSTANTIATE_TEST_SUITE_P(HostProfiles, ProfileCaseTest,
                         testing::Range<std::size_t>(0, profile_cases::Cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             return profile_cases::TestName(param.param);
                         });

}  // namespace
