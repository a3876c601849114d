// The pendant's settings round trip through the exports: each key read from the host's
// profile acts on the machine, the configuration's OK writes them all back in their order, and a
// restarted host finds them again. Natively the dialog runs headless; under wine it is the DLL's
// own dialog, which a user thread closes with OK (a display is needed).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/control_ids.h"
#include "pendant/connections.h"
#include "tests/behaviour/host.h"
#include "tests/support/behaviour_values.h"
#include "tests/support/factory_layouts.h"
#include "tests/support/jog_cases.h"
#include "tests/support/setting_keys.h"

namespace behaviour {
namespace {

namespace e = rec::engine;
namespace steps = dialog_steps;

// Every key away from the factory's where the configuration dialog can change it: button n gives
// host button 2000 + n (a fixed button keeps its own function), the stick's slots drive Z, X, A
// and Y with the first and the last reversed, and each key after the stick's (connection, layout
// and any other) 0, which is not its factory value; those keys come from the reviewed list, so a
// new one needs no line here.
std::vector<std::pair<std::string, int>> AllKeys() {
    std::vector<std::pair<std::string, int>> keys;
    for (int n = 0; n < 32; ++n) {
        keys.emplace_back("BUTTON" + std::to_string(n),
                          testsupport::IsFixedButton(n)
                              ? testsupport::kPlasmaTorchButtons[static_cast<std::size_t>(n)]
                              : 2000 + n);
    }
    const int axes[] = {2, 0, 3, 1};
    const int reversed[] = {1, 0, 0, 1};
    for (int slot = 0; slot < 4; ++slot) {
        keys.emplace_back("AXIS" + std::to_string(slot + 1), axes[slot]);
    }
    for (int slot = 0; slot < 4; ++slot) {
        keys.emplace_back("AXIS" + std::to_string(slot + 1) + "NEG", reversed[slot]);
    }
    const std::vector<std::pair<std::string, int>> factory = testsupport::FactoryKeysInOrder();
    for (std::size_t i = keys.size(); i < factory.size(); ++i) {
        keys.emplace_back(factory[i].first, 0);
    }
    return keys;
}

std::string Section(const std::vector<std::pair<std::string, int>>& keys) {
    std::string text;
    for (const auto& [name, value] : keys) {
        text += "<" + name + ">" + std::to_string(value) + "</" + name + ">";
    }
    return text;
}

// The pendant's keys in the profile file, in file order, with their values.
std::vector<std::pair<std::string, int>> StoredKeys(const std::string& file) {
    std::vector<std::pair<std::string, int>> keys;
    const auto begin = file.find("<ZdlVrk420>");
    const auto end = file.find("</ZdlVrk420>");
    if (begin == std::string::npos || end == std::string::npos) {
        return keys;
    }
    std::size_t at = begin + std::string("<ZdlVrk420>").size();
    while (at < end) {
        const auto open = file.find('<', at);
        const auto close = file.find('>', open);
        if (open >= end || close == std::string::npos || file[open + 1] == '/') {
            at = close == std::string::npos ? end : close + 1;
            continue;
        }
        const std::string name = file.substr(open + 1, close - open - 1);
        const auto valueEnd = file.find("</" + name + ">", close);
        if (valueEnd == std::string::npos) {
            break;
        }
        keys.emplace_back(name, std::stoi(file.substr(close + 1, valueEnd - close - 1)));
        at = valueEnd + name.size() + 3;
    }
    return keys;
}

// What the settings make the machine do: the buttons' host codes, the connection's lines and the
// stick's axes and directions.
void ExpectTheSettingsAct(Host& h) {
    using namespace jog;
    constexpr auto kUpdate = pendant::ReadBy::kUpdate;
    constexpr auto kTick = pendant::ReadBy::kTick;
    for (const unsigned code : {4u, 5u, 11u, 13u, 20u, 27u}) {
        const std::string where = "code " + std::to_string(code) + ", " + h.Name();
        h.UpdateWith(code);
        ExpectTold(h, kUpdate, code, Button(static_cast<std::int32_t>(2000 + code)), where);
        h.UpdateWith(0);
        EXPECT_EQ(Host::TakeCalls(), Calls{"DoButton " + std::to_string(2000 + code)}) << where;
    }
    EXPECT_EQ(h.Engine(e::InputPort(0)), 1) << "connection 0 routes entry 0 to port 1, pin 11";
    EXPECT_EQ(h.Engine(e::InputPin(0)), 11);
    // The Update takes up the slot's selection, and the first sample starts its axis.
    const struct {
        unsigned code;
        int slot;
        Axis axis;
        int direction;
        const char* jogs;
    } sticks[] = {
        {32, 1, Z, kBack, "Z: jog dir- a=3000 b=33"},  // slot 1 forward: Z, reversed
        {35, 2, X, kBack, "X: jog dir- a=1000 b=11"},  // slot 2 backward: X
        {36, 3, A, kFwd, "A: jog a=4000 b=44"},        // slot 3 forward: A
        {38, 4, Y, kBack, "Y: jog dir- a=2000 b=22"},  // slot 4 forward: Y, reversed
    };
    for (const auto& stick : sticks) {
        const std::string where = "code " + std::to_string(stick.code) + ", " + h.Name();
        h.UpdateWith(stick.code);
        ExpectTold(h, kUpdate, stick.code, Stick(stick.slot, stick.direction), where);
        ASSERT_TRUE(h.Sample(stick.code));
        ExpectTold(h, kTick, stick.code,
                   Start(stick.axis, stick.direction).In(stick.slot, stick.direction), where);
        EXPECT_EQ(JogFields(h), stick.jogs) << where;
        ASSERT_TRUE(h.Sample(0));
        ASSERT_TRUE(h.Sample(0));
        h.EngineStopsRequestedAxes();
        for (std::size_t axis = 0; axis < e::kAxisCount; ++axis) {
            h.EngineStore(e::JogDirection(axis), 0);
            h.EngineStore(e::JogValueA(axis), 0);
            h.EngineStore(e::JogValueB(axis), 0);
        }
        h.UpdateWith(0);
    }
    EXPECT_EQ(h.TakeWriteSetViolation(), "");
    EXPECT_EQ(Host::TakeCalls(), Calls{});
}

TEST(SettingsBehaviour, EveryKeyActsIsWrittenBackByOkAndSurvivesARestart) {
    const auto h = Started(Section(AllKeys()));
    ASSERT_NE(h, nullptr);
    ExpectTheSettingsAct(*h);
    if (HasFatalFailure()) {
        return;
    }

    h->ConfigOk();
    const std::string saved = h->ReadProfile();
    EXPECT_EQ(StoredKeys(saved), AllKeys()) << saved;
    std::vector<std::string> names;
    for (const auto& key : StoredKeys(saved)) {
        names.push_back(key.first);
    }
    EXPECT_EQ(names, testsupport::SettingKeysInOrder());
    EXPECT_NE(saved.find("<Host><Units>1</Units></Host>"), std::string::npos) << saved;

    // The next Update routes the lines for the connection just stored and decodes nothing.
    h->EngineStore(e::InputInUse(0), 0);
    h->UpdateWith(5);
    EXPECT_EQ(h->Engine(e::InputInUse(0)), 1);
    EXPECT_EQ(Host::TakeCalls(), Calls{}) << h->Name();
    h->UpdateWith(0);

    h->Restart();
    h->UpdateWith(0);
    ExpectTheSettingsAct(*h);
}

// A profile written by the configuration with the factory settings holds the factory's values.
TEST(SettingsBehaviour, OkWithTheFactorySettingsWritesTheFactoryValues) {
    const auto h = Started();
    ASSERT_NE(h, nullptr);
    h->ConfigOk();
    const std::vector<std::pair<std::string, int>> factory = testsupport::FactoryKeysInOrder();
    EXPECT_EQ(StoredKeys(h->ReadProfile()), factory) << h->Name();
    // The factory's buttons are the plasma torch layout's, its stick the factory stick.
    for (std::size_t n = 0; n < testsupport::kPlasmaTorchButtons.size(); ++n) {
        EXPECT_EQ(factory.at(testsupport::SettingKeyIndex("BUTTON" + std::to_string(n))).second,
                  testsupport::kPlasmaTorchButtons[n])
            << n;
    }
    for (std::size_t s = 0; s < 4; ++s) {
        const std::string slot = std::to_string(s + 1);
        EXPECT_EQ(factory.at(testsupport::SettingKeyIndex("AXIS" + slot)).second,
                  testsupport::kExpectedFactoryStick.axis[s]);
        EXPECT_EQ(factory.at(testsupport::SettingKeyIndex("AXIS" + slot + "NEG")).second,
                  testsupport::kExpectedFactoryStick.reversed[s]);
    }
}

// The settings one by one: a host whose plug-in has its callbacks and records, its profile named
// by each test.
class Settings : public ::testing::Test {
  protected:
    void SetUp() override {
        host = MakeHost();
        ASSERT_NE(host, nullptr);
        host->RegisterCallbacks();
        ASSERT_TRUE(host->InitControl());
    }
    // A press of pendant code on a settled decoder; what the host received for it.
    Calls Press(unsigned code) {
        Host::TakeCalls();
        host->UpdateWith(0);
        host->UpdateWith(0);
        host->UpdateWith(code);
        host->UpdateWith(0);
        return Host::TakeCalls();
    }
    std::pair<int, int> InputLine(std::size_t k) const {
        return {host->Engine(e::InputPort(k)), host->Engine(e::InputPin(k))};
    }

    std::unique_ptr<Host> host;
};

TEST_F(Settings, ProfileWithoutSectionLeavesFactorySettingsAndGainsNothing) {
    const std::string original = "<profile><Other a=\"1\">x</Other></profile>";
    host->WriteProfile(original);
    host->SetProName();
    EXPECT_EQ(host->ReadProfile(), original);
    EXPECT_EQ(Press(5), Calls{"DoButton 1022"});
    host->StopPlug();
    EXPECT_EQ(host->ReadProfile(), original);
}

// A stored 0 is None, as the configuration stored it; a key with no number in it keeps the
// button's function.
TEST_F(Settings, StoredValuesAreLoadedAndEmptyOrNonNumericButtonsKeepTheirFunction) {
    host->WriteProfile(
        "<profile><ZdlVrk420><BUTTON5>0</BUTTON5><BUTTON6></BUTTON6><BUTTON7>1003</BUTTON7>"
        "<BUTTON9>None</BUTTON9><BUTTON10> -0 </BUTTON10>"
        "<HARDWARE_CONNECTION>0</HARDWARE_CONNECTION></ZdlVrk420></profile>");
    host->SetProName();
    host->UpdateWith(0);  // input setup for connection 0
    EXPECT_EQ(InputLine(0), (std::pair<int, int>{1, 11}));
    EXPECT_EQ(Press(5), Calls{});
    EXPECT_EQ(Press(6), Calls{"DoButton 1023"});
    EXPECT_EQ(Press(7), Calls{"DoButton 1003"});
    EXPECT_EQ(Press(9), Calls{"DoButton 1008"});
    EXPECT_EQ(Press(10), Calls{});
    // The empty key element is gone after the close.
    EXPECT_EQ(host->ReadProfile().find("BUTTON6"), std::string::npos);
}

// A stored connection that is none of the connections offered routes no line: the host's input
// entries stay as the host set them, and the buttons still act.
TEST_F(Settings, AStoredConnectionOutsideTheTableRoutesNoLine) {
    // The first number past the table of connections, one below it, and one far past it.
    for (const std::string& stored :
         {std::to_string(pendant::kConnectionCount), std::string("-1"), std::string("7")}) {
        host->WriteProfile(std::string("<profile><ZdlVrk420><HARDWARE_CONNECTION>") + stored +
                           "</HARDWARE_CONNECTION></ZdlVrk420></profile>");
        host->SetProName();
        host->UpdateWith(0);
        for (std::size_t k = 0; k < e::kInputEntryCount; ++k) {
            EXPECT_EQ(InputLine(k), (std::pair<int, int>{0, 0}))
                << "connection " << stored << ", entry " << k << ", " << host->Name();
        }
        EXPECT_EQ(Press(5), Calls{"DoButton 1022"}) << "connection " << stored;
        EXPECT_EQ(host->TakeWriteSetViolation(), "");
    }
}

TEST_F(Settings, CancelWritesNothingAndChangesNothing) {
    const std::string original =
        "<profile><ZdlVrk420><BUTTON5>1003</BUTTON5></ZdlVrk420></profile>";
    host->WriteProfile(original);
    host->SetProName();
    host->Config(
        {steps::Open(ZDL_IDC_RESET_DEFAULTS, ZDL_IDD_LAYOUT), steps::Cancel(), steps::Cancel()});
    EXPECT_EQ(host->ReadProfile(), original);
    EXPECT_EQ(Press(5), Calls{"DoButton 1003"});
}

// OK without an edit stores every key with the value it was loaded with: each key reads into a
// setting of its own and is written from the same one.
TEST_F(Settings, OkWithoutEditsStoresEachKeyAsLoaded) {
    const std::vector<std::string> keys = testsupport::SettingKeysInOrder();
    // Buttons 100 + n (a fixed button its own function), the axes 3, 0, 5, 2, the reverse flags
    // 1, 0, 0, 1, and 0 for every key after them (connection, layout and the like): none is its
    // factory value, and no two of the axes or the buttons are alike.
    std::vector<std::int32_t> values;
    for (std::int32_t n = 0; n < 32; ++n) {
        values.push_back(testsupport::IsFixedButton(n)
                             ? testsupport::kPlasmaTorchButtons[static_cast<std::size_t>(n)]
                             : 100 + n);
    }
    values.insert(values.end(), {3, 0, 5, 2, 1, 0, 0, 1});
    const std::vector<std::pair<std::string, int>> factory = testsupport::FactoryKeysInOrder();
    for (std::size_t i = values.size(); i < keys.size(); ++i) {
        ASSERT_NE(factory[i].second, 0) << keys[i] << " is 0 from the factory: give it a value";
        values.push_back(0);
    }
    std::string section;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        section += "<" + keys[i] + ">" + std::to_string(values[i]) + "</" + keys[i] + ">";
    }
    const std::string original = "<profile><ZdlVrk420>" + section + "</ZdlVrk420></profile>";
    host->WriteProfile(original);
    host->SetProName();
    host->WriteProfile("<profile/>");
    host->ConfigOk();
    // The DLL's XML writer ends a document it writes with a line break.
    std::string saved = host->ReadProfile();
    if (saved.ends_with("\n")) {
        saved.erase(saved.find_last_not_of("\r\n") + 1);
    }
    EXPECT_EQ(saved, original);
}

TEST_F(Settings, OkWritesAllKeysInOrderAndTheNextUpdateSetsUpTheNewConnection) {
    host->SetProName();
    host->UpdateWith(0);
    host->UpdateWith(0);
    EXPECT_EQ(InputLine(0), (std::pair<int, int>{2, 13}));
    host->Config({steps::Open(ZDL_IDC_KEY_REF_X, ZDL_IDD_COMMANDS), steps::Pick("Torch Up"),
                  steps::Ok(), steps::Open(ZDL_IDC_CONNECTION, ZDL_IDD_CONNECTION),
                  steps::Click(dialogs::ConnectionChoiceId(0)),  // connection 0
                  steps::Ok(), steps::Ok()});
    const std::string saved = host->ReadProfile();
    std::vector<std::string> names;
    for (const auto& key : StoredKeys(saved)) {
        names.push_back(key.first);
    }
    EXPECT_EQ(names, testsupport::SettingKeysInOrder());
    EXPECT_NE(saved.find("<BUTTON5>10004</BUTTON5>"), std::string::npos);
    EXPECT_NE(saved.find("<HARDWARE_CONNECTION>0</HARDWARE_CONNECTION>"), std::string::npos);
    EXPECT_NE(saved.find("<BUTTON0>0</BUTTON0>"), std::string::npos);

    // The next Update only sets the lines up for connection 0; the Updates after it decode. The
    // press comes from a centred pendant: a dialog open for longer than the jog timer's idle
    // limit (a person's is; the test's may be or not) stops the timer, and a code first read
    // after that acts only once the lines have shown 0.
    host->UpdateWith(5);
    EXPECT_EQ(InputLine(0), (std::pair<int, int>{1, 11}));
    EXPECT_TRUE(host->TakeKeys().empty());
    host->UpdateWith(0);
    host->UpdateWith(5);
    const std::vector<KeyPost> keys = host->TakeKeys();
    ASSERT_EQ(keys.size(), 2u);  // Torch Up: key U down and up
    EXPECT_EQ(keys[0].key, 85u);
}

TEST_F(Settings, SettingsSurviveARestartOfTheHost) {
    host->SetProName();
    host->Config({steps::SelectCombo(ZDL_IDC_AXIS_1, 2),  // slot 1 drives Z
                  steps::Click(ZDL_IDC_REVERSE_1),        // reversed
                  steps::Ok()});
    host->Restart();
    host->UpdateWith(0);
    host->UpdateWith(0);
    host->UpdateWith(32);  // slot 1 forward
    ASSERT_TRUE(host->Tick());
    EXPECT_EQ(host->Engine(e::JogActive(2)), 1);
    EXPECT_EQ(host->Engine(e::JogDirection(2)), 1);
}

TEST_F(Settings, AnUnparseableProfileIsNeverReplaced) {
    const std::string broken = "<profile><Machine>half a profile";
    host->WriteProfile(broken);
    host->SetProName();
    host->ConfigOk();
    host->StopPlug();
    EXPECT_EQ(host->ReadProfile(), broken);
}

// A profile edited by hand (or by another tool) that gives the buttons the configuration dialog
// keeps fixed other functions: each keeps its own, as the greyed button in the dialog says (Stop
// stops, Reset/Estop resets, the upper Load Material pauses, the others do nothing), the file
// keeps the values until a configuration ends with OK, which writes what the plug-in uses.
TEST_F(Settings, AFixedButtonKeepsItsOwnFunctionWhateverTheProfileHolds) {
    std::string section;
    for (const int entry : testsupport::kFixedButtons) {
        const std::string key = "BUTTON" + std::to_string(entry);
        section += "<" + key + ">1008</" + key + ">";  // Zero X
    }
    const std::string original = "<profile><ZdlVrk420>" + section + "</ZdlVrk420></profile>";
    host->WriteProfile(original);
    host->SetProName();
    host->UpdateWith(0);
    const struct {
        unsigned code;
        Calls calls;
    } presses[] = {
        {1, {}},
        {2, {}},
        {3, {}},
        {14, {"DoButton 1003"}},
        {15, {"DoButton 1021"}},
        {16, {}},
        {17, {}},
        {18, {}},
        {19, {}},
        {29, {"DoButton 1001"}},
        {30, {"DoButton 1003"}},
        {31, {"DoButton 1021"}},
    };
    for (const auto& press : presses) {
        EXPECT_EQ(Press(press.code), press.calls) << "code " << press.code << ", " << host->Name();
    }
    // The editable buttons beside them are loaded as stored.
    host->WriteProfile(
        "<profile><ZdlVrk420><BUTTON14>1008</BUTTON14><BUTTON9>1003</BUTTON9>"
        "</ZdlVrk420></profile>");
    host->SetProName();
    EXPECT_EQ(Press(14), Calls{"DoButton 1003"});
    EXPECT_EQ(Press(9), Calls{"DoButton 1003"});

    // A restart loads them the same way and writes nothing; the next OK stores the own functions.
    host->WriteProfile(original);
    host->Restart();
    host->UpdateWith(0);
    EXPECT_EQ(Press(14), Calls{"DoButton 1003"}) << "after a restart, " << host->Name();
    EXPECT_EQ(host->ReadProfile(), original) << "loading and stopping write nothing";
    host->ConfigOk();
    const auto stored = StoredKeys(host->ReadProfile());
    ASSERT_EQ(stored.size(), testsupport::SettingKeysInOrder().size()) << host->ReadProfile();
    // The section keeps its order: the fixed buttons first, as the file had them.
    for (std::size_t i = 0; i < testsupport::kFixedButtons.size(); ++i) {
        const int entry = testsupport::kFixedButtons[i];
        EXPECT_EQ(stored[i],
                  (std::pair<std::string, int>{
                      "BUTTON" + std::to_string(entry),
                      testsupport::kPlasmaTorchButtons[static_cast<std::size_t>(entry)]}))
            << host->Name();
    }
}

// Presses each code once from a centred pendant and gives what the host received.
Calls Press(Host& h, unsigned code) {
    h.UpdateWith(code);
    h.UpdateWith(0);
    return Host::TakeCalls();
}

// Load Material with a load position it acts on.
const Calls kLoadMaterial = {"GetDRO 1017", "GetDRO 1018", "GetDRO 1019",
                             "Code M05",    "Code G00 Z1", "Code G00 X10 Y5.5"};

// A button set to None stays None: the stored 0 is applied at every load, after the host is
// restarted and when it names its profile again. A key with no number in it, or an empty one,
// keeps the button's function.
TEST(SettingsBehaviour, AStoredNoneStaysNoneAfterARestartAndASecondNaming) {
    const auto h = Started("<BUTTON13>0</BUTTON13><BUTTON5>Ref X</BUTTON5><BUTTON9></BUTTON9>");
    ASSERT_NE(h, nullptr);
    Host::Dros()[1017] = 10.0;
    Host::Dros()[1018] = 5.5;
    Host::Dros()[1019] = 1.0;
    const auto expectTheButtons = [&h](const char* when) {
        EXPECT_EQ(Press(*h, 13), Calls{})
            << "Load Material set to None, " << when << ", " << h->Name();
        EXPECT_EQ(Press(*h, 5), Calls{"DoButton 1022"}) << "a key with no number, " << when;
        EXPECT_EQ(Press(*h, 9), Calls{"DoButton 1008"}) << "an empty key, " << when;
    };
    expectTheButtons("after the start");

    // The host starts again: StopPlug, InitControl with the same records, SetProName.
    h->StopPlug();
    h->Start();
    h->UpdateWith(0);
    expectTheButtons("after StopPlug, InitControl and SetProName");

    // The host names the profile again after another OK chose Load Material, then None again.
    h->WriteProfile(ProfileWith("<BUTTON13>10001</BUTTON13>"));
    h->SetProName();
    EXPECT_EQ(Press(*h, 13), kLoadMaterial);
    h->WriteProfile(ProfileWith("<BUTTON13>0</BUTTON13>"));
    h->SetProName();
    EXPECT_EQ(Press(*h, 13), Calls{}) << "at a second SetProName, " << h->Name();
    EXPECT_EQ(h->TakeWriteSetViolation(), "");
}

// Reset Defaults with the Router/Mill layout and OK: after a restart the router's buttons are
// there, None (0) included where the plasma layout has a function.
TEST(SettingsBehaviour, ARouterMillLayoutSavedComesBackAfterARestart) {
    const auto h = Started();
    ASSERT_NE(h, nullptr);
    h->ConfigResetDefaultsOk(true);
    if (HasFatalFailure()) {
        return;
    }
    const auto stored = StoredKeys(h->ReadProfile());
    ASSERT_EQ(stored.size(), testsupport::SettingKeysInOrder().size()) << h->ReadProfile();
    for (std::size_t n = 0; n < testsupport::kRouterMillButtons.size(); ++n) {
        EXPECT_EQ(stored[n].second, testsupport::kRouterMillButtons[n]) << "BUTTON" << n;
    }
    EXPECT_EQ(stored.at(testsupport::SettingKeyIndex("DEFAULT_LAYOUT")),
              (std::pair<std::string, int>{"DEFAULT_LAYOUT", 0}));

    h->Restart();
    h->UpdateWith(0);
    Host::TakeCalls();
    const struct {
        unsigned code;
        Calls calls;
    } presses[] = {
        {20, {}},                // None, where the plasma layout raises the torch tip volts
        {24, {"DoButton 113"}},  // Flood toggle, where it lowers them
        {25, {"DoButton 164"}},
        {26, {"DoButton 163"}},
        {13, {"GetDRO 1017", "GetDRO 1018", "GetDRO 1019"}},  // Load Material, no load position
    };
    for (const auto& press : presses) {
        EXPECT_EQ(Press(*h, press.code), press.calls) << "code " << press.code << ", " << h->Name();
    }
    EXPECT_EQ(h->TakeWriteSetViolation(), "");
}

// Reset Defaults with the Router/Mill layout and OK, then OK again without a change and without a
// restart: the plug-in holds on to the layout chosen as it does to the buttons, so the second OK
// stores it again, not the layout the profile was loaded with.
TEST(SettingsBehaviour, TheLayoutChosenStaysChosenAtTheNextOk) {
    const auto h = Started();
    ASSERT_NE(h, nullptr);
    h->ConfigResetDefaultsOk(true);
    h->ConfigOk();
    if (HasFatalFailure()) {
        return;
    }
    const auto stored = StoredKeys(h->ReadProfile());
    ASSERT_EQ(stored.size(), testsupport::SettingKeysInOrder().size()) << h->ReadProfile();
    EXPECT_EQ(stored.at(testsupport::SettingKeyIndex("DEFAULT_LAYOUT")),
              (std::pair<std::string, int>{"DEFAULT_LAYOUT", 0}))
        << h->Name();
    for (std::size_t n = 0; n < testsupport::kRouterMillButtons.size(); ++n) {
        EXPECT_EQ(stored[n].second, testsupport::kRouterMillButtons[n]) << "BUTTON" << n;
    }
}

}  // namespace
}  // namespace behaviour
