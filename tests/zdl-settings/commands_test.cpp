// zdl-settings' four commands on host profiles, run in place on this build's profile store: the
// round trip export, apply, export byte for byte on every profile of the case table and the real
// host profiles; apply to several profiles of which some cannot be written; diff in any mix;
// check of a profile's stored values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/fixtures/host_profiles.h"
#include "tests/support/expected_connections.h"
#include "tests/support/factory_layouts.h"
#include "tests/support/names_in_messages.h"
#include "tests/support/profile_cases.h"
#include "tests/zdl-settings/tool_files.h"
#include "tools/settings-file/settings_text.h"

namespace {

using tool_test::Lines;
using tool_test::Ran;
using tool_test::ReadFile;
using tool_test::RunTool;
using tool_test::ScratchDir;
using tool_test::WriteFile;

// A set-up unlike the factory one in each kind of setting.
pendant::Settings Customer() {
    pendant::Settings s;
    s.buttonMap = pendant::kRouterMillLayout;  // None on the upper Ref XY, Torch Tip Volts Up
                                               // in the factory map
    s.buttonMap[5] = 10004;                    // lower Ref X: Torch Up
    s.buttonMap[21] = 1030;                    // upper Ref X: Radius Tracking Toggle
    s.buttonMap[27] = 176;                     // upper Zero Z: a name with quotes in it
    s.axis = {2, 0, 5, 1};
    s.axisNeg = {1, 0, 1, 0};
    s.hardwareConnection = 0;
    s.defaultLayout = pendant::kLayoutRouterMill;
    return s;
}

// The file export writes for a profile that holds these settings.
std::string ExportOf(const pendant::Settings& settings, const std::string& profile) {
    return settings_file::WriteSettingsText(settings, {"from the host profile " + profile});
}

// Export, apply, export: the file comes back byte for byte, and a set-up applied is what the
// profile then exports. A profile the store cannot write is told and left as it is.
void RoundTrip(const std::string& profile, const std::string& original, bool stores,
               ScratchDir& dir) {
    const std::string first = dir.File("first.ini");
    const std::string second = dir.File("second.ini");
    const std::string customer = dir.File("customer.ini");
    const Ran exported = RunTool({"export", profile, "-o", first});
    if (exported.status != zdl_settings::kExitOk) {
        // Only a file that is no profile cannot be exported.
        EXPECT_NE(exported.err.find("could not be read as an XML profile"), std::string::npos)
            << exported.err;
        EXPECT_EQ(ReadFile(profile), original);
        return;
    }
    const bool valid = RunTool({"check", first}).status == zdl_settings::kExitOk;
    if (valid) {
        const Ran applied = RunTool({"apply", first, profile});
        EXPECT_EQ(applied.out.rfind(profile + ": ", 0), 0u) << applied.out;
        EXPECT_EQ(RunTool({"export", profile, "-o", second}).status, zdl_settings::kExitOk);
        EXPECT_EQ(ReadFile(second), ReadFile(first)) << "export, apply, export";
    }

    WriteFile(customer, ExportOf(Customer(), "customer"));
    const std::string before = *ReadFile(profile);
    const Ran applied = RunTool({"apply", customer, profile});
    if (!stores) {
        EXPECT_EQ(applied.status, zdl_settings::kExitFound);
        EXPECT_EQ(applied.out.rfind(profile + ": not written: ", 0), 0u) << applied.out;
        EXPECT_EQ(ReadFile(profile), before) << "a profile not written stays byte for byte";
        return;
    }
    EXPECT_EQ(applied.out, profile + ": written\n") << applied.err;
    EXPECT_EQ(RunTool({"export", profile}).out, ExportOf(Customer(), profile));
    EXPECT_EQ(RunTool({"apply", customer, profile}).out, profile + ": unchanged\n");
    EXPECT_EQ(RunTool({"diff", customer, profile}).status, zdl_settings::kExitOk);
}

TEST(ZdlSettings, RoundTripOnEveryProfileOfTheCaseTable) {
    for (const profile_cases::Case& c : profile_cases::Cases()) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string profile = dir.File("profile.xml");
        const std::string original = profile_cases::Encoded(c.before + c.after, c.form);
        WriteFile(profile, original);
        RoundTrip(profile, original, c.afterOk == profile_cases::AfterOk::kStored, dir);
    }
}

class ZdlSettingsHostProfiles : public testing::TestWithParam<host_profiles::HostProfile> {};

TEST_P(ZdlSettingsHostProfiles, RoundTrip) {
    ZDL_SKIP_UNLESS_AVAILABLE(GetParam());
    const std::string original = host_profiles::Bytes(GetParam());
    ASSERT_FALSE(original.empty());
    ScratchDir dir;
    const std::string profile = dir.File("profile.xml");
    WriteFile(profile, original);
    const bool parses =
        platform::CreateXmlDocument()->Load(profile) == platform::XmlDocument::LoadResult::kLoaded;
    RoundTrip(profile, original, parses, dir);
}

INSTANTIATE_TEST_SUITE_P(HostProfiles, ZdlSettingsHostProfiles,
                         testing::ValuesIn(host_profiles::kAll), host_profiles::ParamName());

constexpr const char* kSmallProfile = "<profile>\r\n  <Host>x</Host>\r\n</profile>\r\n";

// One apply to several profiles: those that can be written are, the others are told and left
// byte for byte, whatever their order; a dry run first touches none of them.
TEST(ZdlSettings, ApplyWritesWhatItCanAndTellsTheRest) {
    ScratchDir dir;
    const std::string customer = dir.File("customer.ini");
    WriteFile(customer, ExportOf(Customer(), "customer"));
    const std::string first = dir.File("first.xml");
    const std::string readOnly = dir.File("read-only.xml");
    const std::string broken = dir.File("broken.xml");
    const std::string last = dir.File("last.xml");
    const std::string missing = dir.File("missing.xml");
    for (const std::string& path : {first, readOnly, last}) {
        WriteFile(path, kSmallProfile);
    }
    WriteFile(broken, "<profile><Host>x</Host>");
    std::filesystem::permissions(
        readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const std::vector<std::string> profiles = {first, readOnly, broken, last, missing};
    std::vector<std::optional<std::string>> before;
    for (const std::string& path : profiles) {
        before.push_back(ReadFile(path));
    }
    std::vector<std::string> args = {"apply", customer};
    args.insert(args.end(), profiles.begin(), profiles.end());

    std::vector<std::string> dry = args;
    dry.insert(dry.begin() + 1, "--dry-run");
    const Ran planned = RunTool(dry);
    EXPECT_EQ(planned.status, zdl_settings::kExitFound);
    const std::vector<std::string> changes =
        settings_file::Differences(pendant::Settings{}, Customer());
    std::vector<std::string> plan = {first + ": would be written"};
    for (const std::string& change : changes) {
        plan.push_back("  " + change);
    }
    const std::vector<std::string> planLines = Lines(planned.out);
    ASSERT_GE(planLines.size(), plan.size());
    EXPECT_EQ(std::vector<std::string>(planLines.begin(), planLines.begin() + plan.size()), plan);
    EXPECT_NE(std::find(planLines.begin(), planLines.end(),
                        broken + ": not written: the file could not be read as an XML profile, so "
                                 "it was left as it is"),
              planLines.end());
    EXPECT_EQ(planLines.back(), missing + ": not written: there is no profile at this path");
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        EXPECT_EQ(ReadFile(profiles[i]), before[i]) << "a dry run writes nothing: " << profiles[i];
    }

    const Ran applied = RunTool(args);
    EXPECT_EQ(applied.status, zdl_settings::kExitFound);
    const std::vector<std::string> lines = Lines(applied.out);
    ASSERT_EQ(lines.size(), profiles.size()) << applied.out;
    EXPECT_EQ(lines[0], first + ": written");
    EXPECT_EQ(lines[1].rfind(readOnly + ": not written: ", 0), 0u) << lines[1];
    EXPECT_GT(lines[1].size(), (readOnly + ": not written: ").size()) << "with the reason";
    EXPECT_EQ(
        lines[2],
        broken +
            ": not written: the file could not be read as an XML profile, so it was left as it is");
    EXPECT_EQ(lines[3], last + ": written");
    EXPECT_EQ(lines[4], missing + ": not written: there is no profile at this path");
    for (const std::size_t i : {1u, 2u, 4u}) {
        EXPECT_EQ(ReadFile(profiles[i]), before[i]) << "left as it was: " << profiles[i];
    }
    for (const std::string& written : {first, last}) {
        EXPECT_EQ(RunTool({"export", written}).out, ExportOf(Customer(), written));
    }
}

// A settings file with findings writes no profile at all.
TEST(ZdlSettings, ApplyOfAFileWithFindingsWritesNothing) {
    ScratchDir dir;
    const std::string file = dir.File("typo.ini");
    std::string text = ExportOf(Customer(), "customer");
    text.replace(text.find("= Torch Up\n"), 10, "= Torch Upp");
    WriteFile(file, text);
    const std::string profile = dir.File("p.xml");
    WriteFile(profile, kSmallProfile);
    const Ran applied = RunTool({"apply", file, profile});
    EXPECT_EQ(applied.status, zdl_settings::kExitUsage);
    EXPECT_EQ(applied.out, "");
    EXPECT_NE(applied.err.find("'Torch Upp' is no function of the command catalogue; did you mean "
                               "'Torch Up'?"),
              std::string::npos)
        << applied.err;
    EXPECT_EQ(ReadFile(profile), kSmallProfile);
}

// Files and profiles in any mix: the same settings give no line and status 0, others a line for
// each setting that differs and status 1.
TEST(ZdlSettings, DiffComparesFilesAndProfilesByName) {
    ScratchDir dir;
    const std::string factoryFile = dir.File("factory.ini");
    const std::string customerFile = dir.File("customer.ini");
    const std::string factoryProfile = dir.File("factory.xml");
    const std::string customerProfile = dir.File("customer.xml");
    WriteFile(factoryFile, ExportOf(pendant::Settings{}, "f"));
    WriteFile(customerFile, ExportOf(Customer(), "c"));
    WriteFile(factoryProfile, kSmallProfile);
    WriteFile(customerProfile, kSmallProfile);
    ASSERT_EQ(RunTool({"apply", customerFile, customerProfile}).status, zdl_settings::kExitOk);
    std::string differences;
    for (const std::string& line : settings_file::Differences(pendant::Settings{}, Customer())) {
        differences += line + "\n";
    }
    EXPECT_NE(differences.find("[lower page] Ref X: Ref X -> Torch Up\n"), std::string::npos);
    EXPECT_NE(differences.find("[stick] slot 3: Z -> C\n"), std::string::npos);
    EXPECT_NE(differences.find("[pendant] connection: " +
                               std::string(testsupport::kExpectedConnections[1].name) + " -> " +
                               std::string(testsupport::kExpectedConnections[0].name) + "\n"),
              std::string::npos);
    for (const std::string& a : {factoryFile, factoryProfile}) {
        for (const std::string& b : {customerFile, customerProfile}) {
            SCOPED_TRACE(a + " " + b);
            const Ran same = RunTool({"diff", a, a});
            EXPECT_EQ(same.status, zdl_settings::kExitOk);
            EXPECT_EQ(same.out, "");
            const Ran different = RunTool({"diff", a, b});
            EXPECT_EQ(different.status, zdl_settings::kExitFound);
            EXPECT_EQ(different.out, differences);
        }
    }
}

// A profile written by other means may store values the dialog never gives: check names each by
// its key, export writes them as numbers (and warns), and the file then has the same findings.
TEST(ZdlSettings, CheckOfAProfileNamesEachStoredValueOutOfRange) {
    ScratchDir dir;
    const std::string profile = dir.File("p.xml");
    WriteFile(profile,
              "<profile><ZdlVrk420><BUTTON6>4242</BUTTON6><AXIS2>9</AXIS2><AXIS3NEG>2</AXIS3NEG>"
              "<HARDWARE_CONNECTION>5</HARDWARE_CONNECTION><DEFAULT_LAYOUT>-1</DEFAULT_LAYOUT>"
              "</ZdlVrk420></profile>");
    const Ran checked = RunTool({"check", profile});
    EXPECT_EQ(checked.status, zdl_settings::kExitFound);
    EXPECT_EQ(
        checked.out,
        profile + ": BUTTON6: [lower page] Ref Y: 4242 is no function of the command catalogue\n" +
            profile + ": AXIS2: [stick] slot 2: 9 is no axis (X, Y, Z, A, B, C)\n" + profile +
            ": HARDWARE_CONNECTION: [pendant] connection: 5 is no connection (" +
            testsupport::NamesOf(testsupport::kExpectedConnections,
                                 testsupport::NameForm::kQuoted) +
            ")\n" + profile +
            ": DEFAULT_LAYOUT: [pendant] default layout: -1 is no factory layout (" +
            testsupport::NamesOf(testsupport::kExpectedLayouts, testsupport::NameForm::kPlain) +
            ")\n");
    const std::string file = dir.File("p.ini");
    const Ran exported = RunTool({"export", profile, "-o", file});
    EXPECT_EQ(exported.status, zdl_settings::kExitOk);
    EXPECT_EQ(Lines(exported.err).size(), 4u) << exported.err;
    // Values without a name are numbers: out of range, and a reverse flag other than 1 (in its
    // range: nonzero reverses).
    const std::string text = *ReadFile(file);
    EXPECT_NE(text.find("\nRef Y = 4242\n"), std::string::npos);
    EXPECT_NE(text.find("\nslot 3 reversed = 2\n"), std::string::npos);
    EXPECT_NE(text.find("\nslot 2 = 9\n"), std::string::npos);
    EXPECT_NE(text.find("\nconnection = 5\n"), std::string::npos);
    EXPECT_EQ(Lines(RunTool({"check", file}).out).size(), 4u);
    // Compared as they are, never copied into another profile.
    const std::string other = dir.File("other.xml");
    WriteFile(other, kSmallProfile);
    EXPECT_NE(RunTool({"diff", other, profile}).out.find("[stick] slot 2: Y -> 9\n"),
              std::string::npos);
    EXPECT_EQ(RunTool({"apply", profile, other}).status, zdl_settings::kExitUsage);
    EXPECT_EQ(ReadFile(other), kSmallProfile);
    EXPECT_EQ(RunTool({"check", profile + "-none.xml"}).status, zdl_settings::kExitUsage);
}

struct UsageCase {
    std::vector<std::string> args;
    int status;
    const char* says;  // on standard error
};

TEST(ZdlSettings, CommandLinesItCannotRunAreTold) {
    ScratchDir dir;
    const std::string profile = dir.File("p.xml");
    WriteFile(profile, kSmallProfile);
    const std::string other = dir.File("other.xml");
    WriteFile(other, kSmallProfile);
    const std::string missing = dir.File("missing.ini");
    const UsageCase cases[] = {
        {{}, zdl_settings::kExitUsage, "which command?"},
        {{"import", profile}, zdl_settings::kExitUsage, "unknown command 'import'"},
        {{"export"}, zdl_settings::kExitUsage, "export needs a profile"},
        {{"export", profile, "-o"}, zdl_settings::kExitUsage, "-o needs a file name"},
        {{"export", profile, "-o", other},
         zdl_settings::kExitUsage,
         "is a host profile; a settings file does not overwrite it"},
        {{"check"}, zdl_settings::kExitUsage, "check takes one settings file or profile"},
        {{"check", missing}, zdl_settings::kExitUsage, "cannot read the settings file"},
        {{"diff", profile}, zdl_settings::kExitUsage, "diff takes two"},
        {{"apply", profile}, zdl_settings::kExitUsage, "apply takes a settings file and one"},
        {{"apply", missing, profile}, zdl_settings::kExitUsage, "no profile was written"},
    };
    for (const UsageCase& c : cases) {
        const Ran ran = RunTool(c.args);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
    }
    EXPECT_EQ(ReadFile(other), kSmallProfile);
    EXPECT_EQ(RunTool({"--help"}).out, zdl_settings::kUsage);
}

}  // namespace
