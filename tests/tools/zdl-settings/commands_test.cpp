// zdl-settings' four commands on host profiles, run in place on this build's profile store: the
// round trip export, apply, export byte for byte on every profile of the case table and the real
// host profiles; apply to several profiles of which some cannot be written; diff in any mix;
// check of a profile's stored values.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "tests/fixtures/host_profiles.h"
#include "tests/support/expected_connections.h"
#include "tests/support/factory_layouts.h"
#include "tests/support/names_in_messages.h"
#include "tests/support/profile_cases.h"
#include "tests/support/setting_keys.h"
#include "tests/tools/zdl-settings/tool_files.h"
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
        xml::CreateXmlDocument()->Load(profile) == xml::XmlDocument::LoadResult::kLoaded;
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

// A partial file changes only what it names: three settings applied to profiles that differ
// elsewhere (with all the keys, with a few, without the section) change those keys' elements and
// nothing else of each file; diff and check see only what it names.
TEST(ZdlSettings, APartialFileChangesOnlyWhatItNames) {
    ScratchDir dir;
    const std::string partial = dir.File("three.ini");
    WriteFile(partial,
              "# three settings for every machine\n[lower page]\nRef X = Torch Up\n"
              "[stick]\nslot 4 = C\n[upper page]\nZero Z = Stop\n");
    const Ran checked = RunTool({"check", partial});
    EXPECT_EQ(checked.status, zdl_settings::kExitOk);
    // A file can give every profile key but the fixed buttons': the count comes from the reviewed
    // list of keys, not from the tool.
    const std::size_t settable =
        testsupport::SettingKeysInOrder().size() - testsupport::kFixedButtons.size();
    EXPECT_EQ(checked.out, std::string(partial)
                               .append(": ok, a partial file: it names 3 of the ")
                               .append(std::to_string(settable))
                               .append(" settings a file can give; apply leaves the others as "
                                       "each profile has them\n"));
    const Ran complete = RunTool({"check", "--complete", partial});
    EXPECT_EQ(complete.status, zdl_settings::kExitFound);
    EXPECT_EQ(Lines(complete.out).size(), 4u) << complete.out;  // [pendant], and three lack some

    const std::string customer = dir.File("customer.xml");
    WriteFile(customer, "<profile>\r\n  <Host>x</Host>\r\n</profile>\r\n");
    ASSERT_EQ(RunTool({"apply", dir.File("c.ini"), customer}).status, zdl_settings::kExitUsage);
    WriteFile(dir.File("c.ini"), ExportOf(Customer(), "c"));
    ASSERT_EQ(RunTool({"apply", dir.File("c.ini"), customer}).status, zdl_settings::kExitOk);
    const struct {
        const char* name;
        std::string text;
        std::string after;  // "" : the keys' texts replaced in place
    } profiles[] = {
        {"all keys", *ReadFile(customer), ""},
        {"a few keys, in another order, with other elements",
         "<profile>\n <ZdlVrk420>\n  <AXIS4> 3 </AXIS4><Mine/>\n  <BUTTON5>1022</BUTTON5>\n"
         "  <BUTTON27>0</BUTTON27>\n </ZdlVrk420>\n</profile>\n",
         ""},
        {"no section", "<profile><Host>y</Host></profile>",
         "<profile><Host>y</Host><ZdlVrk420><BUTTON5>10004</BUTTON5><BUTTON27>1003</BUTTON27>"
         "<AXIS4>5</AXIS4></ZdlVrk420></profile>"},
    };
    for (const auto& p : profiles) {
        SCOPED_TRACE(p.name);
        const std::string path = dir.File("p.xml");
        WriteFile(path, p.text);
        const Ran before = RunTool({"export", path});
        const Ran diff = RunTool({"diff", path, partial});
        std::string expected = p.after;
        if (expected.empty()) {
            expected = p.text;
            for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                     {"BUTTON5", "10004"}, {"BUTTON27", "1003"}, {"AXIS4", "5"}}) {
                const std::size_t open = expected.find("<" + key + ">") + key.size() + 2;
                expected.replace(open, expected.find("</" + key + ">") - open, value);
            }
        }
        EXPECT_EQ(RunTool({"apply", partial, path}).out, path + ": written\n");
        const std::string after = *ReadFile(path);
        EXPECT_EQ(after.substr(0, after.find_last_not_of("\r\n") + 1),
                  expected.substr(0, expected.find_last_not_of("\r\n") + 1));
        // The same three settings, seen from the file and from the profile.
        std::string exported = before.out;
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"\nRef X = ", "\nRef X = Torch Up\n"},
                 {"\nslot 4 = ", "\nslot 4 = C\n"},
                 {"\nZero Z = ", "\nZero Z = Stop\n"}}) {
            const std::size_t at =
                exported.find(from, from == "\nZero Z = " ? exported.find("\n[upper page]\n") : 0);
            exported.replace(at, exported.find('\n', at + 1) - at + 1, to);
        }
        const Ran now = RunTool({"export", path});
        EXPECT_EQ(Lines(now.out).size(), Lines(exported).size());
        EXPECT_EQ(now.out.substr(now.out.find("\n[")), exported.substr(exported.find("\n[")));
        EXPECT_FALSE(diff.out.empty());
        for (const std::string& line : Lines(diff.out)) {
            EXPECT_TRUE(line.starts_with("[lower page] Ref X: ") ||
                        line.starts_with("[upper page] Zero Z: ") ||
                        line.starts_with("[stick] slot 4: "))
                << line;
        }
        EXPECT_EQ(RunTool({"diff", path, partial}).out, "");
    }
    // Two partial files: what only one names is told as not named by the other.
    const std::string other = dir.File("other.ini");
    WriteFile(other, "[stick]\nslot 4 = B\nslot 1 reversed = yes\n");
    EXPECT_EQ(RunTool({"diff", partial, other}).out,
              "[lower page] Ref X: Torch Up -> (not named)\n"
              "[upper page] Zero Z: Stop -> (not named)\n"
              "[stick] slot 4: C -> B\n"
              "[stick] slot 1 reversed: (not named) -> yes\n");
    // A file that names nothing is no partial file.
    WriteFile(other, "# nothing\n[stick]\n");
    EXPECT_EQ(RunTool({"check", other}).out, other + ":2: the file names no setting\n");
}

// A dry run and the real run give each profile the same verdict: a table of every refusal apply
// knows (missing, read-only, not XML, a folder, a folder where no file may be made, and on Windows
// a profile another program holds), beside one that is written and one left unchanged.
TEST(ZdlSettings, ADryRunTellsTheVerdictOfTheRealRun) {
    ScratchDir dir;
    const std::string settings = dir.File("customer.ini");
    WriteFile(settings, ExportOf(Customer(), "customer"));
    const std::string writable = dir.File("writable.xml");
    const std::string same = dir.File("same.xml");
    const std::string readOnly = dir.File("read-only.xml");
    const std::string broken = dir.File("broken.xml");
    const std::string folder = dir.File("folder.xml");
    const std::string missing = dir.File("missing.xml");
    for (const std::string& path : {writable, same, readOnly}) {
        WriteFile(path, kSmallProfile);
    }
    ASSERT_EQ(RunTool({"apply", settings, same}).status, zdl_settings::kExitOk);
    WriteFile(broken, "<profile><Host>x</Host>");
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(
        readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    std::vector<std::string> profiles = {writable, same, readOnly, broken, folder, missing};
#if !defined(_WIN32)
    // A profile in a folder that may not be written (the superuser may: then both runs write).
    const std::string lockedFolder = dir.File("locked");
    std::filesystem::create_directory(lockedFolder);
    const std::string inLocked = lockedFolder + "/profile.xml";
    WriteFile(inLocked, kSmallProfile);
    std::filesystem::permissions(
        lockedFolder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    profiles.push_back(inLocked);
#else
    // Held open by another program: one that lets others read (the load works, the replacement
    // does not), and one that shares nothing.
    const std::string heldForReading = dir.File("held-read.xml");
    const std::string heldWhole = dir.File("held.xml");
    WriteFile(heldForReading, kSmallProfile);
    WriteFile(heldWhole, kSmallProfile);
    const HANDLE reading = ::CreateFileA(heldForReading.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const HANDLE whole = ::CreateFileA(heldWhole.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reading, INVALID_HANDLE_VALUE);
    ASSERT_NE(whole, INVALID_HANDLE_VALUE);
    profiles.push_back(heldForReading);
    profiles.push_back(heldWhole);
#endif
    // The verdict lines of a run, without a dry run's list of changes; "would be written" is a
    // dry run's "written".
    const auto verdicts = [](const Ran& ran) {
        std::vector<std::string> found;
        for (std::string line : Lines(ran.out)) {
            if (line.starts_with("  ")) {
                continue;
            }
            if (const std::size_t at = line.find(": would be written"); at != std::string::npos) {
                line = line.substr(0, at) + ": written";
            }
            found.push_back(line);
        }
        return found;
    };
    std::vector<std::string> args = {"apply", settings};
    args.insert(args.end(), profiles.begin(), profiles.end());
    std::vector<std::string> dry = args;
    dry.insert(dry.begin() + 1, "--dry-run");
    const Ran planned = RunTool(dry);
    const Ran applied = RunTool(args);
#if !defined(_WIN32)
    std::filesystem::permissions(lockedFolder, std::filesystem::perms::owner_all);
#else
    ::CloseHandle(reading);
    ::CloseHandle(whole);
#endif
    EXPECT_EQ(planned.status, applied.status);
    const std::vector<std::string> real = verdicts(applied);
    EXPECT_EQ(verdicts(planned), real) << planned.out;
    ASSERT_EQ(real.size(), profiles.size()) << applied.out;
    EXPECT_EQ(real[0], writable + ": written");
    EXPECT_EQ(real[1], same + ": unchanged");
    EXPECT_EQ(real[2], readOnly + ": not written: the profile is read-only");
    EXPECT_EQ(real[4].rfind(folder + ": not written: ", 0), 0u) << real[4];
#if defined(_WIN32)
    EXPECT_EQ(real[6].rfind(heldForReading + ": not written: ", 0), 0u) << real[6];
    EXPECT_EQ(real[7].rfind(heldWhole + ": not written: ", 0), 0u) << real[7];
#endif
}

// A settings file saved as UTF-16 (what Windows PowerShell 5.1's '>' writes) reads as the same
// file in either byte order; 16-bit text without its byte-order mark is refused with what to do,
// and neither is taken for a host profile. A byte that is no UTF-8 is shown, not echoed.
TEST(ZdlSettings, TextInOtherEncodingsIsReadOrRefusedNeverTakenForAProfile) {
    ScratchDir dir;
    const std::string utf8 = ExportOf(Customer(), "customer");
    const auto utf16 = [&](bool little, bool mark) {
        std::string out = mark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
        for (const char c : utf8) {  // the exported file is ASCII but for its quotes
            const char unit[2] = {little ? c : '\0', little ? '\0' : c};
            out.append(unit, 2);
        }
        return out;
    };
    const std::string profile = dir.File("p.xml");
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        const std::string file = dir.File("u16.ini");
        WriteFile(file, utf16(little, true));
        EXPECT_EQ(RunTool({"check", file}).out, file + ": ok\n");
        WriteFile(profile, kSmallProfile);
        EXPECT_EQ(RunTool({"apply", file, profile}).out, profile + ": written\n");
        EXPECT_EQ(RunTool({"export", profile}).out, ExportOf(Customer(), profile));
    }
    const std::string unmarked = dir.File("unmarked.ini");
    WriteFile(unmarked, utf16(true, false));
    const Ran refused = RunTool({"check", unmarked});
    EXPECT_EQ(refused.status, zdl_settings::kExitUsage);
    EXPECT_EQ(refused.err, "zdl-settings: cannot read the settings file " + unmarked +
                               ": it holds NUL bytes: 16-bit text without a byte-order mark, or no "
                               "text; save it as UTF-8\n");
    // A host profile in UTF-16 stays a profile.
    const std::string wideProfile = dir.File("wide-profile");
    std::string wide = "\xFF\xFE";
    for (const char c : std::string("<profile><Host>x</Host></profile>")) {
        wide += c;
        wide += '\0';
    }
    WriteFile(wideProfile, wide);
    EXPECT_EQ(RunTool({"check", wideProfile}).out,
              wideProfile +
                  ": ok, but the profile holds no section ZdlVrk420: the plug-in works "
                  "with its factory settings\n");

    const std::string invalid = dir.File("invalid.ini");
    WriteFile(invalid, "[lower page]\nRef X = Torch \xFF\x1B[2J Up\n");
    EXPECT_EQ(RunTool({"check", invalid}).out,
              invalid + ":2: 'Torch \\xFF\\x1B[2J Up' is no function of the command catalogue\n");
}

// A profile without the plug-in's section holds the factory settings: check and export say so.
TEST(ZdlSettings, AProfileWithoutTheSectionIsToldAsTheFactorySettings) {
    ScratchDir dir;
    const std::string profile = dir.File("p.xml");
    WriteFile(profile, kSmallProfile);
    const Ran checked = RunTool({"check", profile});
    EXPECT_EQ(checked.status, zdl_settings::kExitOk);
    EXPECT_EQ(checked.out, profile +
                               ": ok, but the profile holds no section ZdlVrk420: the "
                               "plug-in works with its factory settings\n");
    const Ran exported = RunTool({"export", profile});
    EXPECT_EQ(exported.status, zdl_settings::kExitOk);
    EXPECT_EQ(exported.out, ExportOf(pendant::Settings{}, profile));
    EXPECT_EQ(exported.err, "zdl-settings: " + profile +
                                " holds no section ZdlVrk420: these are the plug-in's factory "
                                "settings, which it uses with this profile\n");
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
        profile +
            ": BUTTON6 holds 4242, which the catalogue does not name: the button calls "
            "DoButton(4242), a host button the host may not know\n" +
            profile +
            ": AXIS2 holds 9, no axis (0 X, 1 Y, 2 Z, 3 A, 4 B, 5 C): stick slot 2 drives "
            "nothing\n" +
            profile + ": HARDWARE_CONNECTION holds 5, no connection (" +
            testsupport::NamesOf(testsupport::kExpectedConnections,
                                 testsupport::NameForm::kNumbered) +
            "): the plug-in sets up no input line\n" + profile +
            ": DEFAULT_LAYOUT holds -1, no factory layout (" +
            testsupport::NamesOf(testsupport::kExpectedLayouts, testsupport::NameForm::kNumbered) +
            "): it is only recorded, the plug-in does nothing with it\n");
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

// The buttons the configuration dialog keeps fixed: a settings file that gives one another
// function is refused by check (with the line) and by apply (no profile written); a profile edited
// by hand to give them others is a finding of check, and export writes what the plug-in loads,
// each marked as fixed, with a warning for each.
TEST(ZdlSettings, NoToolGivesAFixedButtonAnotherFunction) {
    ScratchDir dir;
    std::string text = ExportOf(pendant::Settings{}, "p");
    const std::size_t stop = text.find("\nStop = Stop (fixed)\n");
    ASSERT_NE(stop, std::string::npos) << text;
    text.replace(stop, 21, "\nStop = Zero X\n");
    const std::string file = dir.File("p.ini");
    WriteFile(file, text);
    const int line = static_cast<int>(std::count(text.begin(), text.begin() + stop + 1, '\n')) + 1;
    const Ran checked = RunTool({"check", file});
    EXPECT_EQ(checked.status, zdl_settings::kExitFound);
    EXPECT_EQ(checked.out, file + ":" + std::to_string(line) +
                               ": 'Stop' keeps its own function; the configuration dialog does not "
                               "let it be changed (leave its line out, or write 'Stop (fixed)')\n");
    const std::string profile = dir.File("p.xml");
    WriteFile(profile, kSmallProfile);
    for (const bool dryRun : {false, true}) {
        const Ran applied = dryRun ? RunTool({"apply", "--dry-run", file, profile})
                                   : RunTool({"apply", file, profile});
        EXPECT_EQ(applied.status, zdl_settings::kExitUsage);
        EXPECT_EQ(applied.out, "");
        EXPECT_NE(applied.err.find("'Stop' keeps its own function"), std::string::npos)
            << applied.err;
        EXPECT_EQ(ReadFile(profile), kSmallProfile);
    }

    const std::string edited = dir.File("edited.xml");
    WriteFile(edited,
              "<profile><ZdlVrk420><BUTTON14>1008</BUTTON14><BUTTON15>0</BUTTON15>"
              "<BUTTON29>1003</BUTTON29><BUTTON29>5</BUTTON29><BUTTON9>1003</BUTTON9>"
              "</ZdlVrk420></profile>");
    const Ran profileChecked = RunTool({"check", edited});
    EXPECT_EQ(profileChecked.status, zdl_settings::kExitFound);
    EXPECT_EQ(Lines(profileChecked.out),
              (std::vector<std::string>{
                  edited + ": BUTTON14 holds 1008 (Zero X), but Stop of the lower page keeps its "
                           "own function (Stop): the configuration dialog does not let it be "
                           "changed, and the plug-in loads Stop in its place",
                  edited + ": BUTTON15 holds 0 (None), but Reset/Estop of the lower page keeps "
                           "its own function (Reset): the configuration dialog does not let it be "
                           "changed, and the plug-in loads Reset in its place",
                  edited + ": BUTTON29 is there 2 times in the section: the plug-in reads the "
                           "first ('1003') only",
                  edited + ": BUTTON29 holds 1003 (Stop), but Load Material of the upper page "
                           "keeps its own function (Pause): the configuration dialog does not let "
                           "it be changed, and the plug-in loads Pause in its place"}));
    const Ran exported = RunTool({"export", edited});
    EXPECT_EQ(exported.status, zdl_settings::kExitOk);
    EXPECT_EQ(Lines(exported.err).size(), 4u) << exported.err;
    EXPECT_NE(exported.out.find("\nStop = Stop (fixed)\nReset/Estop = Reset (fixed)\n"),
              std::string::npos);
    EXPECT_NE(exported.out.find("\nZero X = Stop\n"), std::string::npos);
    EXPECT_NE(exported.out.find("\nLoad Material = Pause (fixed)\nStop = Stop (fixed)\n"),
              std::string::npos);
    // Its values are not copied; applying a good file puts the own functions back.
    EXPECT_EQ(RunTool({"apply", edited, profile}).status, zdl_settings::kExitUsage);
    EXPECT_EQ(ReadFile(profile), kSmallProfile);
    const std::string good = dir.File("good.ini");
    WriteFile(good, exported.out);
    EXPECT_EQ(RunTool({"apply", good, edited}).out, edited + ": written\n");
    // What stays is the second element, which the plug-in never reads.
    EXPECT_EQ(RunTool({"check", edited}).out,
              edited +
                  ": BUTTON29 is there 2 times in the section: the plug-in reads the first "
                  "('1001') only\n");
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
        {{"exprot", profile},
         zdl_settings::kExitUsage,
         "zdl-settings: unknown command 'exprot'; did you mean 'export'?\nusage: zdl-settings "
         "export PROFILE [-o FILE] (zdl-settings help export tells more)\n"},
        {{"apply", "--dryrun", profile, other},
         zdl_settings::kExitUsage,
         "zdl-settings: unknown option '--dryrun' for apply; did you mean '--dry-run'?\nusage: "
         "zdl-settings apply [--dry-run] FILE PROFILE... (zdl-settings help apply tells more)\n"},
        {{"check", "--compleet", profile},
         zdl_settings::kExitUsage,
         "unknown option '--compleet' for check; did you mean '--complete'?"},
        {{"help", "chek"},
         zdl_settings::kExitUsage,
         "unknown command 'chek'; did you mean 'check'?"},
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
    EXPECT_EQ(RunTool({"help"}).out, zdl_settings::kUsage);
    // A mistake gets the one line of usage, never the whole help.
    for (const UsageCase& c : cases) {
        EXPECT_LE(Lines(RunTool(c.args).err).size(), 2u) << c.says;
    }
    // Each command's own help, asked for either way, names its options.
    for (const auto& [command, option] :
         std::vector<std::pair<std::string, std::string>>{{"export", "-o FILE"},
                                                          {"check", "--complete"},
                                                          {"diff", "A B"},
                                                          {"apply", "--dry-run"}}) {
        const Ran asked = RunTool({"help", command});
        EXPECT_EQ(asked.status, zdl_settings::kExitOk);
        EXPECT_EQ(asked.out.rfind("usage: zdl-settings " + command + " ", 0), 0u) << asked.out;
        EXPECT_NE(asked.out.find(option), std::string::npos) << asked.out;
        EXPECT_EQ(RunTool({command, "--help"}).out, asked.out);
        EXPECT_EQ(RunTool({command, profile, "-h"}).out, asked.out);
    }
}

}  // namespace
