// The pendant's settings in the host's profile, through the exports: loaded at SetProName,
// edited and stored by Config, left alone by StopPlug, and surviving a restart of the host.
#include <gtest/gtest.h>

#include <cctype>

#include "dialogs/control_ids.h"
#include "tests/fixtures/host_profiles.h"
#include "tests/plugin/plugin_host.h"
#include "tests/support/setting_keys.h"

namespace testhost {
namespace {

// The section's key names as they stand in the file.
std::vector<std::string> KeysInFile(const std::string& text) {
    const auto begin = text.find("<ZdlVrk420>");
    const auto end = text.find("</ZdlVrk420>");
    std::vector<std::string> keys;
    if (begin == std::string::npos || end == std::string::npos) {
        return keys;
    }
    // Each start tag of a key: '<', upper-case letters, digits or '_', then '>'.
    const std::string section = text.substr(begin + std::string("<ZdlVrk420>").size(),
                                            end - begin - std::string("<ZdlVrk420>").size());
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

class Settings : public ::testing::Test {
  protected:
    void SetUp() override {
        host.RegisterCallbacks();
        ASSERT_TRUE(host.InitControl());
    }
    // A press of pendant code on a settled decoder; what DoButton received for it.
    std::vector<std::int32_t> Press(unsigned code) {
        Log().buttons.clear();
        host.UpdateWith(0, 2);
        host.UpdateWith(code);
        host.UpdateWith(0);
        return Log().buttons;
    }
    static void DriveConfig(std::function<void(sim::OpenDialog&)> onConfig) {
        sim::SetDialogDriver([onConfig](sim::OpenDialog& d) {
            if (d.TemplateId() == ZDL_IDD_CONFIG) {
                onConfig(d);
            }
        });
    }

    PluginHost host;
    ScratchDir dir;
    std::string path = dir.File("profile.xml");
};

TEST_F(Settings, ProfileWithoutSectionLeavesFactorySettingsAndGainsNothing) {
    const std::string original = "<profile><Other a=\"1\">x</Other></profile>";
    WriteFile(path, original);
    host.SetProName(path);
    EXPECT_EQ(FileText(path), original);
    EXPECT_EQ(Press(5), std::vector<std::int32_t>{1022});
    host.StopPlug();
    EXPECT_EQ(FileText(path), original);
}

TEST_F(Settings, StoredValuesAreLoadedAndEmptyOrZeroButtonsKeepTheirFunction) {
    WriteFile(path,
              "<profile><ZdlVrk420><BUTTON5>0</BUTTON5><BUTTON6></BUTTON6><BUTTON7>1003</BUTTON7>"
              "<HARDWARE_CONNECTION>0</HARDWARE_CONNECTION></ZdlVrk420></profile>");
    host.SetProName(path);
    host.UpdateWith(0);  // input setup for connection 0
    EXPECT_EQ(host.InputLine(0), (std::pair<int, int>{1, 11}));
    EXPECT_EQ(Press(5), std::vector<std::int32_t>{1022});
    EXPECT_EQ(Press(6), std::vector<std::int32_t>{1023});
    EXPECT_EQ(Press(7), std::vector<std::int32_t>{1003});
    // The empty key element is gone after the close.
    EXPECT_EQ(FileText(path).find("BUTTON6"), std::string::npos);
}

TEST_F(Settings, CancelWritesNothingAndChangesNothing) {
    const std::string original =
        "<profile><ZdlVrk420><BUTTON5>1003</BUTTON5></ZdlVrk420></profile>";
    WriteFile(path, original);
    host.SetProName(path);
    DriveConfig([](sim::OpenDialog& d) {
        d.Click(ZDL_IDC_RESET_DEFAULTS);
        d.PressCancel();
    });
    host.Config();
    EXPECT_EQ(FileText(path), original);
    EXPECT_EQ(Press(5), std::vector<std::int32_t>{1003});
}

// OK without an edit stores every key with the value it was loaded with: each key reads into a
// setting of its own and is written from the same one.
TEST_F(Settings, OkWithoutEditsStoresEachKeyAsLoaded) {
    const std::vector<std::string> keys = testsupport::SettingKeysInOrder();
    // Buttons 100 + n, the axes 3, 0, 5, 2, the reverse flags 1, 0, 0, 1, connection 0 and
    // layout 0: none is its factory value, and no two of the axes or the buttons are alike.
    std::vector<std::int32_t> values;
    for (std::int32_t n = 0; n < 32; ++n) {
        values.push_back(100 + n);
    }
    values.insert(values.end(), {3, 0, 5, 2, 1, 0, 0, 1, 0, 0});
    ASSERT_EQ(values.size(), keys.size());
    std::string section;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        section += "<" + keys[i] + ">" + std::to_string(values[i]) + "</" + keys[i] + ">";
    }
    const std::string original = "<profile><ZdlVrk420>" + section + "</ZdlVrk420></profile>";
    WriteFile(path, original);
    host.SetProName(path);
    WriteFile(path, "<profile/>");
    DriveConfig([](sim::OpenDialog& d) { d.PressOk(); });
    host.Config();
    EXPECT_EQ(FileText(path), original);
}

TEST_F(Settings, OkWritesAllKeysInOrderAndTheNextUpdateSetsUpTheNewConnection) {
    host.SetProName(path);
    host.UpdateWith(0, 2);
    EXPECT_EQ(host.InputLine(0), (std::pair<int, int>{2, 13}));
    sim::SetDialogDriver([](sim::OpenDialog& d) {
        switch (d.TemplateId()) {
            case ZDL_IDD_CONFIG:
                d.Click(ZDL_IDC_KEY_REF_X);  // the picker
                d.Click(ZDL_IDC_CONNECTION);
                d.PressOk();
                break;
            case ZDL_IDD_COMMANDS: {  // pick "Torch Up"
                const auto items = d.ListItems(ZDL_IDC_COMMAND_LIST);
                for (std::size_t i = 0; i < items.size(); ++i) {
                    if (items[i] == "Torch Up") {
                        d.SelectList(ZDL_IDC_COMMAND_LIST, static_cast<int>(i));
                    }
                }
                d.PressOk();
                break;
            }
            case ZDL_IDD_CONNECTION:
                d.Click(ZDL_IDC_CONNECTION_A);  // connection 0
                d.PressOk();
                break;
            default:
                break;
        }
    });
    host.Config();
    const std::string saved = FileText(path);
    EXPECT_EQ(KeysInFile(saved), testsupport::SettingKeysInOrder());
    EXPECT_NE(saved.find("<BUTTON5>10004</BUTTON5>"), std::string::npos);
    EXPECT_NE(saved.find("<HARDWARE_CONNECTION>0</HARDWARE_CONNECTION>"), std::string::npos);
    EXPECT_NE(saved.find("<BUTTON0>0</BUTTON0>"), std::string::npos);

    // The next Update only sets the lines up for connection 0; the one after decodes.
    host.UpdateWith(5);
    EXPECT_EQ(host.InputLine(0), (std::pair<int, int>{1, 11}));
    EXPECT_TRUE(sim::PostedMessages().empty());
    host.UpdateWith(5);
    ASSERT_EQ(sim::PostedMessages().size(), 2u);  // Torch Up: key U down and up
    EXPECT_EQ(sim::PostedMessages()[0].wParam, 85u);
}

TEST_F(Settings, SettingsSurviveARestartOfTheHost) {
    host.SetProName(path);
    DriveConfig([](sim::OpenDialog& d) {
        d.SelectCombo(ZDL_IDC_AXIS_1, 2);  // slot 1 drives Z
        d.Click(ZDL_IDC_REVERSE_1);        // reversed
        d.PressOk();
    });
    host.Config();
    host.StopPlug();

    host.Reload();
    host.RegisterCallbacks();
    ASSERT_TRUE(host.InitControl());
    host.SetProName(path);
    host.UpdateWith(0, 2);
    host.UpdateWith(32);  // slot 1 forward
    sim::AdvanceClock(20);
    EXPECT_EQ(rec::Load(host.Engine().data(), rec::engine::JogActive(2)), 1);
    EXPECT_EQ(rec::Load(host.Engine().data(), rec::engine::JogDirection(2)), 1);
}

TEST_F(Settings, AnUnparseableProfileIsNeverReplaced) {
    const std::string broken = "<profile><Machine>half a profile";
    WriteFile(path, broken);
    host.SetProName(path);
    DriveConfig([](sim::OpenDialog& d) { d.PressOk(); });
    host.Config();
    host.StopPlug();
    EXPECT_EQ(FileText(path), broken);
}

// Profiles in the shapes the host writes, ours and the real ones: everything outside the
// plug-in's section comes back byte for byte, through any number of load, configure and stop
// cycles.
class HostProfiles : public Settings,
                     public ::testing::WithParamInterface<host_profiles::HostProfile> {};

TEST_P(HostProfiles, OnlyThePluginSectionIsAdded) {
    ZDL_SKIP_UNLESS_AVAILABLE(GetParam());
    const std::string original = host_profiles::Bytes(GetParam());
    ASSERT_FALSE(original.empty());
    WriteFile(path, original);
    std::string first;
    for (int cycle = 0; cycle < 3; ++cycle) {
        host.SetProName(path);
        DriveConfig([](sim::OpenDialog& d) { d.PressOk(); });
        host.Config();
        host.StopPlug();
        host.PostInitControl();
        const std::string saved = FileText(path);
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
}  // namespace testhost
