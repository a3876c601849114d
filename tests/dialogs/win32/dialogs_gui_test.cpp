// The dialogs of zdl_pendant.dll on the real controls, under wine with a display: the test host
// calls Config through the export, and a user thread works the configuration dialog and the
// dialogs it opens as a user would, by their titles and control IDs. What the user confirmed is
// checked in the profile file the plug-in wrote and in what the next Update does to the machine.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "dialogs/control_ids.h"
#include "platform/dialog_kit/dialog.h"
#include "tests/dialogs/config_dialog_cases.h"
#include "tests/dialogs/win32/wine_steps.h"
#include "tests/support/expected_catalogue.h"
#include "tests/support/expected_dialogs.h"
#include "tests/support/setting_keys.h"
#include "tests/win32/dialog_gui_user.h"
#include "tests/win32/win32_host.h"
#include "tests/win32/win32_test_support.h"

namespace {

using dialog_gui::User;
using dialog_gui::Window;
using win32_host::Win32Host;
using win32_test::ReadFile;
using win32_test::ScratchDir;
using win32_test::WriteFile;
namespace engine = host::records::engine;

constexpr const char* kConfigTitle = "Zandrel VRK-420 Config";
constexpr const char* kPickerTitle = "Key Commands";
constexpr const char* kConnectionTitle = "Pendant Connection";
constexpr const char* kLayoutTitle = "Default Layout";
constexpr const char* kTestTitle = "Pendant Test";

// Controls of the configuration dialog.
constexpr int kRun = ZDL_IDC_KEY_RUN;
constexpr int kRefX = ZDL_IDC_KEY_REF_X;
constexpr int kRefY = ZDL_IDC_KEY_REF_Y;
constexpr int kRefZ = ZDL_IDC_KEY_REF_Z;
constexpr int kShiftMode = ZDL_IDC_SHIFT_MODE;
constexpr int kResetDefaults = ZDL_IDC_RESET_DEFAULTS;
constexpr int kConnection = ZDL_IDC_CONNECTION;
constexpr auto kAxisCombos = dialogs::kAxisComboIds;
constexpr auto kReverse = dialogs::kReverseIds;
// The nine buttons that show their entry's function, in the order of their entries.
using dialog_steps::kCaptionButtons;
// The command picker's list and the connection's radio buttons.
constexpr int kCommandList = ZDL_IDC_COMMAND_LIST;
constexpr int kConnectionA = dialogs::ConnectionChoiceId(0);
constexpr int kConnectionB = dialogs::ConnectionChoiceId(1);

// The caption buttons on each page with either factory layout in the map, as the shared cases
// have them.
const std::vector<std::string> kLowerCaptions(dialog_steps::kLowerPage.begin(),
                                              dialog_steps::kLowerPage.end());
const std::vector<std::string> kPlasmaUpperCaptions(dialog_steps::kUpperPlasmaTorch.begin(),
                                                    dialog_steps::kUpperPlasmaTorch.end());

// A host profile with the plug-in's section (or none).
std::string Profile(const std::string& section = "") {
    return "<?xml version=\"1.0\"?>\r\n<profile><Host><Units>1</Units></Host>" + section +
           "</profile>\r\n";
}

// The plug-in's keys in the profile file, in file order, with their values.
std::vector<std::pair<std::string, int>> StoredKeys(const std::string& text) {
    std::vector<std::pair<std::string, int>> keys;
    const auto begin = text.find("<ZdlVrk420>");
    const auto end = text.find("</ZdlVrk420>");
    if (begin == std::string::npos || end == std::string::npos) {
        return keys;
    }
    const std::string section = text.substr(begin, end - begin);
    const std::regex key("<([A-Z_0-9]+)>(-?[0-9]+)</\\1>");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), key);
         it != std::sregex_iterator(); ++it) {
        keys.emplace_back((*it)[1], std::stoi((*it)[2]));
    }
    return keys;
}

std::map<std::string, int> KeyMap(const std::string& text) {
    std::map<std::string, int> map;
    for (const auto& [name, value] : StoredKeys(text)) {
        map[name] = value;
    }
    return map;
}

std::vector<std::string> Captions(const Window& config) {
    std::vector<std::string> captions;
    for (int id : kCaptionButtons) {
        captions.push_back(config.Text(id));
    }
    return captions;
}

// --- The live dialog against its template ----------------------------------------------------

const char* ClassOfKind(platform::ControlKind kind) {
    struct KindClass {
        platform::ControlKind kind;
        const char* name;
    };
    static constexpr KindClass kClasses[] = {
        {platform::ControlKind::PushButton, ZDL_KIND_CLASS_PushButton},
        {platform::ControlKind::AutoCheckBox, ZDL_KIND_CLASS_AutoCheckBox},
        {platform::ControlKind::AutoRadioButton, ZDL_KIND_CLASS_AutoRadioButton},
        {platform::ControlKind::GroupBox, ZDL_KIND_CLASS_GroupBox},
        {platform::ControlKind::StaticText, ZDL_KIND_CLASS_StaticText},
        {platform::ControlKind::ComboBox, ZDL_KIND_CLASS_ComboBox},
        {platform::ControlKind::ListBox, ZDL_KIND_CLASS_ListBox},
        {platform::ControlKind::Lamp, ZDL_KIND_CLASS_Lamp},
    };
    for (const KindClass& k : kClasses) {
        if (k.kind == kind) {
            return k.name;
        }
    }
    return "";
}

std::string ClassName(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, static_cast<int>(sizeof name));
    return name;
}

std::string WindowText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, static_cast<int>(sizeof text));
    return text;
}

// A rectangle in dialog units in pixels, as the dialog manager places a control: position and
// size are mapped each on its own.
RECT DialogUnitsToPixels(HWND dialog, int x, int y, int w, int h) {
    RECT position{x, y, w, h};
    MapDialogRect(dialog, &position);
    return RECT{position.left, position.top, position.left + position.right,
                position.top + position.bottom};
}

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// The window style as the template wrote it: the bits that the system moves or changes while the
// dialog runs are put back. A control with a border shows it as a sunken client edge; a combo
// box hands its scroll bar to its drop-down list; the ticked radio button of a group takes the
// tab stop; and the default-button style goes with the focus among push buttons (the dialog's
// default button is checked through DM_GETDEFID instead).
std::uint32_t TemplateStyleOf(HWND control, platform::ControlKind kind) {
    auto style = static_cast<std::uint32_t>(GetWindowLongA(control, GWL_STYLE));
    const auto exStyle = static_cast<std::uint32_t>(GetWindowLongA(control, GWL_EXSTYLE));
    if ((exStyle & WS_EX_CLIENTEDGE) != 0) {
        style |= WS_BORDER;
    }
    switch (kind) {
        case platform::ControlKind::ComboBox: {
            COMBOBOXINFO info{};
            info.cbSize = sizeof info;
            if (GetComboBoxInfo(control, &info) && info.hwndList != nullptr &&
                (GetWindowLongA(info.hwndList, GWL_STYLE) & WS_VSCROLL) != 0) {
                style |= WS_VSCROLL;
            }
            break;
        }
        case platform::ControlKind::AutoRadioButton:
            style &= ~static_cast<std::uint32_t>(WS_TABSTOP);
            break;
        case platform::ControlKind::PushButton:
            style &= ~static_cast<std::uint32_t>(BS_DEFPUSHBUTTON);
            break;
        default:
            break;
    }
    return style;
}

// Every control of the open dialog, in tab order, has the template line's ID, class, text, style
// and rectangle (in pixels, the template's dialog units mapped with MapDialogRect). texts gives
// the text a control shows instead of its template text once the dialog has filled it in.
void ExpectMatchesTemplate(const Window& dialog, const platform::DialogTemplate& t,
                           const std::map<int, std::string>& texts = {}) {
    SCOPED_TRACE("dialog " + std::to_string(t.id));
    HWND window = dialog.Handle();
    EXPECT_EQ(dialog.Title(), t.title);
    // The system adds the visible flag, sibling clipping and the 3-D look to every dialog.
    const auto style = static_cast<std::uint32_t>(GetWindowLongA(window, GWL_STYLE));
    EXPECT_EQ(style & ~static_cast<std::uint32_t>(WS_VISIBLE | WS_CLIPSIBLINGS | DS_3DLOOK),
              t.style);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(Describe(client), Describe(DialogUnitsToPixels(window, 0, 0, t.width, t.height)));
    // The template's font; with Tahoma in the prefix its base units are those of Windows.
    LOGFONTA font{};
    ASSERT_NE(GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)),
                         sizeof font, &font),
              0);
    EXPECT_EQ(std::string(font.lfFaceName), t.fontName);
    HDC dc = GetDC(window);
    EXPECT_EQ(font.lfHeight, -MulDiv(t.fontSize, GetDeviceCaps(dc, LOGPIXELSY), 72));
    ReleaseDC(window, dc);
    EXPECT_EQ(Describe(DialogUnitsToPixels(window, 0, 0, 4, 8)), "0,0 6x13")
        << "the dialog font does not measure as on Windows (Tahoma missing from the prefix?)";

    std::size_t index = 0;
    for (HWND c = GetWindow(window, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        ASSERT_LT(index, t.controls.size()) << "a control more than the template has";
        const platform::ControlTemplate& ct = t.controls[index++];
        SCOPED_TRACE("control " + std::to_string(index) + ", ID " + std::to_string(ct.id));
        EXPECT_EQ(GetDlgCtrlID(c), ct.id);
        EXPECT_EQ(_stricmp(ClassName(c).c_str(), ClassOfKind(ct.kind)), 0) << ClassName(c);
        if (ct.kind != platform::ControlKind::ComboBox &&
            ct.kind != platform::ControlKind::ListBox) {
            const auto text = texts.find(ct.id);
            EXPECT_EQ(WindowText(c), text != texts.end() ? text->second : std::string(ct.text));
        }
        const std::uint32_t templateStyle =
            ct.kind == platform::ControlKind::PushButton
                ? ct.style & ~static_cast<std::uint32_t>(BS_DEFPUSHBUTTON)
                : ct.style;
        EXPECT_EQ(TemplateStyleOf(c, ct.kind), templateStyle);
        RECT live{};
        GetWindowRect(c, &live);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&live), 2);
        RECT expected = DialogUnitsToPixels(window, ct.x, ct.y, ct.width, ct.height);
        if (ct.kind == platform::ControlKind::ComboBox) {
            // A drop-down list's closed field takes its height from the font; the template's
            // height is that of the field with its list open.
            EXPECT_LT(live.bottom - live.top, expected.bottom - expected.top);
            expected.bottom = expected.top + (live.bottom - live.top);
        }
        EXPECT_EQ(Describe(live), Describe(expected));
        if (ct.kind == platform::ControlKind::PushButton &&
            (ct.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            EXPECT_EQ(LOWORD(SendMessageA(window, DM_GETDEFID, 0, 0)), ct.id);
        }
    }
    EXPECT_EQ(index, t.controls.size()) << "controls missing";
}

// --- The host with its profile, and Config with the user at work -----------------------------

class ConfigDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!win32_test::HasDisplay()) {
            GTEST_SKIP() << "no display";
        }
        ASSERT_TRUE(host.Loaded());
    }

    // The host's start-up with this profile; the host's main window is the one the user works in.
    void Start(const std::string& section = "") {
        WriteFile(path, Profile(section));
        host.RegisterCallbacks();
        ASSERT_TRUE(host.InitControl());
        host.SetProName(path);
        host.UpdateWith(0);
        ShowWindow(host.MainWindow(), SW_SHOWNORMAL);
        SetForegroundWindow(host.MainWindow());
    }

    // The host's Config call, while the user works the configuration dialog with script.
    void Config(const std::function<void(User&, const Window&)>& script) {
        User::Run([this] { host.Config(); },
                  [&](User& user) {
                      const Window config = user.WaitFor(kConfigTitle);
                      ASSERT_TRUE(config.IsOpen()) << "the configuration dialog did not open";
                      script(user, config);
                  });
    }

    std::map<std::string, int> Stored() const { return KeyMap(ReadFile(path)); }

    // While the host calls Update: the stick pushed on slot 1 (X) jogs at half deflection.
    void JogXAtHalfDeflection() {
        host.Present(32);
        ASSERT_TRUE(host.RunUntil([&] { return host.Read(engine::JogActive(0)) == 1; }));
        host.Present(16);
        ASSERT_TRUE(host.RunUntil([&] { return host.Read(engine::JogVelocity(0)) == 516; }));
    }

    Win32Host host;
    ScratchDir dir;
    std::string path = dir.File("profile.xml");
};

// Each of the four dialogs, as it opens from the configuration dialog, is its template; the
// screenshots for the documentation are taken on the way.
TEST_F(ConfigDialogs, EveryDialogIsItsTemplate) {
    Start();
    Config([&](User&, const Window& config) {
        std::map<int, std::string> captions;
        for (std::size_t i = 0; i < kCaptionButtons.size(); ++i) {
            captions[kCaptionButtons[i]] = kLowerCaptions[i];
        }
        ExpectMatchesTemplate(config, testsupport::ExpectedDialogOf(4017).Template(), captions);
        // Modal to the host's main window, which stays disabled meanwhile.
        EXPECT_EQ(config.Owner(), host.MainWindow());
        EXPECT_FALSE(IsWindowEnabled(host.MainWindow()));
        config.SaveScreenshot("config-dialog");
        ASSERT_TRUE(config.Click(kRun));
        config.SaveScreenshot("config-dialog-upper-page");
        ASSERT_TRUE(config.Click(kRun));

        const Window picker = config.ClickToOpen(kRefX, kPickerTitle);
        ASSERT_TRUE(picker.IsOpen());
        ExpectMatchesTemplate(picker, testsupport::ExpectedDialogOf(4016).Template());
        EXPECT_EQ(picker.Owner(), config.Handle());
        EXPECT_FALSE(IsWindowEnabled(config.Handle()));
        picker.SaveScreenshot("key-commands-dialog");
        ASSERT_TRUE(picker.Click(IDCANCEL));
        ASSERT_TRUE(picker.WaitClosed());
        EXPECT_TRUE(IsWindowEnabled(config.Handle()));

        const Window connection = config.ClickToOpen(kConnection, kConnectionTitle);
        ASSERT_TRUE(connection.IsOpen());
        ExpectMatchesTemplate(connection, testsupport::ExpectedDialogOf(4019).Template());
        EXPECT_EQ(connection.Owner(), config.Handle());
        connection.SaveScreenshot("connection-dialog");
        ASSERT_TRUE(connection.Click(IDCANCEL));
        ASSERT_TRUE(connection.WaitClosed());

        const Window layout = config.ClickToOpen(kResetDefaults, kLayoutTitle);
        ASSERT_TRUE(layout.IsOpen());
        ExpectMatchesTemplate(layout, testsupport::ExpectedDialogOf(4020).Template());
        EXPECT_EQ(layout.Owner(), config.Handle());
        layout.SaveScreenshot("default-layout-dialog");
        ASSERT_TRUE(layout.Click(IDCANCEL));
        ASSERT_TRUE(layout.WaitClosed());

        ASSERT_TRUE(config.Click(IDCANCEL));
        EXPECT_TRUE(config.WaitClosed());
    });
    EXPECT_TRUE(IsWindowEnabled(host.MainWindow()));
}

// The cases shared with the headless tests (tests/dialogs/config_dialog_cases.h), on the real
// controls: the host starts on a profile with the keys before, the user plays the steps in the
// dialogs Config opens, and the profile holds every key the case says afterwards (the factory's
// for a key it does not name); a close that keeps no edit leaves the file as it was.
class ConfigDialogSteps : public ConfigDialogs,
                          public ::testing::WithParamInterface<dialog_steps::ConfigCase> {};

TEST_P(ConfigDialogSteps, LeaveTheProfileTheCaseSays) {
    const dialog_steps::ConfigCase& c = GetParam();
    std::string section;
    if (!c.before.empty()) {
        section = "<ZdlVrk420>";
        for (const auto& [name, value] : c.before) {
            section.append("<").append(name).append(">").append(std::to_string(value));
            section.append("</").append(name).append(">");
        }
        section.append("</ZdlVrk420>");
    }
    Start(section);
    const std::string before = ReadFile(path);
    User::Run([this] { host.Config(); },
              [&](User& user) {
                  const Window config = user.WaitFor(kConfigTitle);
                  ASSERT_TRUE(config.IsOpen()) << "the configuration dialog did not open";
                  dialog_steps::PlayOnTheRealControls(user, config, c.steps);
              });
    std::map<std::string, std::int32_t> keys;
    for (const auto& [name, value] : testsupport::FactoryKeysInOrder()) {
        keys[name] = value;
    }
    for (const auto& [name, value] : KeyMap(ReadFile(path))) {
        keys[name] = value;
    }
    EXPECT_EQ(keys, dialog_steps::KeysAfter(c));
    if (!c.KeepsTheEdits()) {
        EXPECT_EQ(ReadFile(path), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigDialogSteps, ::testing::ValuesIn(dialog_steps::ConfigCases()),
                         [](const ::testing::TestParamInfo<dialog_steps::ConfigCase>& param) {
                             return param.param.name;
                         });

// The picker lists the whole catalogue (every function of the reviewed tests/lists/catalogue.inc,
// each with its code) in alphabetical order, opens on the button's function found by its code,
// hands back the chosen code on OK and nothing on Cancel; on the upper page a button edits its
// upper entry. OK of the configuration stores what was picked.
TEST_F(ConfigDialogs, KeyCommandsPicksAFunctionForTheEntryOfThePageShown) {
    // Two names differ only in letter case: each button opens on its own code's entry.
    Start("<ZdlVrk420><BUTTON6>206</BUTTON6><BUTTON7>158</BUTTON7></ZdlVrk420>");
    Config([&](User&, const Window& config) {
        Window picker = config.ClickToOpen(kRefX, kPickerTitle);
        ASSERT_TRUE(picker.IsOpen());
        const std::vector<std::string> items = picker.ListItems(kCommandList);
        for (std::size_t i = 0; i + 1 < items.size(); ++i) {
            EXPECT_LE(lstrcmpiA(items[i].c_str(), items[i + 1].c_str()), 0) << items[i];
        }
        // Every function once, each entry carrying the code of its name.
        std::map<std::int32_t, std::string> listed;
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            const auto code = static_cast<std::int32_t>(picker.ListItemData(kCommandList, i));
            EXPECT_TRUE(listed.emplace(code, items[static_cast<std::size_t>(i)]).second)
                << "code " << code << " listed twice";
        }
        std::map<std::int32_t, std::string> expected;
        for (const testsupport::CatalogueEntry& entry : testsupport::kExpectedCatalogue) {
            expected.emplace(entry.code, std::string(entry.name));
        }
        ASSERT_EQ(expected.size(), std::size(testsupport::kExpectedCatalogue));
        EXPECT_EQ(listed, expected);
        int selected = picker.ListSelection(kCommandList);
        ASSERT_GE(selected, 0);
        EXPECT_EQ(items[static_cast<std::size_t>(selected)], "Ref X");
        EXPECT_EQ(picker.ListItemData(kCommandList, selected), 1022);
        // A double click only selects.
        ASSERT_TRUE(picker.SelectList(kCommandList, picker.FindListItem(kCommandList, "Torch Up")));
        SendMessageA(picker.Handle(), WM_COMMAND, MAKEWPARAM(kCommandList, LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(picker.Item(kCommandList)));
        EXPECT_TRUE(picker.IsOpen());
        ASSERT_TRUE(picker.Click(IDOK));
        ASSERT_TRUE(picker.WaitClosed());
        EXPECT_EQ(config.Text(kRefX), "Torch Up");

        // Opened again on the new function; Cancel after another choice keeps it.
        picker = config.ClickToOpen(kRefX, kPickerTitle);
        ASSERT_TRUE(picker.IsOpen());
        EXPECT_EQ(picker.ListItemData(kCommandList, picker.ListSelection(kCommandList)), 10004);
        ASSERT_TRUE(picker.SelectList(kCommandList, picker.FindListItem(kCommandList, "Pause")));
        ASSERT_TRUE(picker.Click(IDCANCEL));
        ASSERT_TRUE(picker.WaitClosed());
        EXPECT_EQ(config.Text(kRefX), "Torch Up");

        // 206 "Joystick On" and 158 "Joystick ON": OK without a choice keeps each code.
        for (const auto& [button, code, name] :
             {std::tuple{kRefY, 206, "Joystick On"}, std::tuple{kRefZ, 158, "Joystick ON"}}) {
            EXPECT_EQ(config.Text(button), name);
            picker = config.ClickToOpen(button, kPickerTitle);
            ASSERT_TRUE(picker.IsOpen());
            selected = picker.ListSelection(kCommandList);
            EXPECT_EQ(picker.ListItemData(kCommandList, selected), code);
            EXPECT_EQ(picker.ListItems(kCommandList)[static_cast<std::size_t>(selected)], name);
            picker.PressKey(VK_RETURN);
            ASSERT_TRUE(picker.WaitClosed());
            EXPECT_EQ(config.Text(button), name);
        }

        // The upper page: 'Ref X' edits entry 21 (Feed lower), and only its caption changes.
        ASSERT_TRUE(config.Click(kRun));
        picker = config.ClickToOpen(kRefX, kPickerTitle);
        ASSERT_TRUE(picker.IsOpen());
        EXPECT_EQ(picker.ListItemData(kCommandList, picker.ListSelection(kCommandList)), 109);
        ASSERT_TRUE(
            picker.SelectList(kCommandList, picker.FindListItem(kCommandList, "Torch Down")));
        ASSERT_TRUE(picker.Click(IDOK));
        ASSERT_TRUE(picker.WaitClosed());
        std::vector<std::string> upper = kPlasmaUpperCaptions;
        upper[1] = "Torch Down";
        EXPECT_EQ(Captions(config), upper);

        ASSERT_TRUE(config.Click(IDOK));
        EXPECT_TRUE(config.WaitClosed());
    });
    const auto stored = Stored();
    EXPECT_EQ(stored.at("BUTTON5"), 10004);
    EXPECT_EQ(stored.at("BUTTON6"), 206);
    EXPECT_EQ(stored.at("BUTTON7"), 158);
    EXPECT_EQ(stored.at("BUTTON21"), 10005);
}

// Connection... changes the connection only on OK, and the new one is routed to the host's
// input lines at the first Update after the configuration's OK, not before.
TEST_F(ConfigDialogs, ConnectionTakesEffectAtTheNextUpdateAfterOk) {
    Start();
    // Connection 1 routes entry 0 to port 2, pin 13.
    ASSERT_EQ(host.Read(engine::InputPort(0)), 2);
    ASSERT_EQ(host.Read(engine::InputPin(0)), 13);
    Config([&](User&, const Window& config) {
        Window connection = config.ClickToOpen(kConnection, kConnectionTitle);
        ASSERT_TRUE(connection.IsOpen());
        EXPECT_TRUE(connection.Checked(kConnectionB));
        EXPECT_FALSE(connection.Checked(kConnectionA));
        ASSERT_TRUE(connection.Click(kConnectionA));
        EXPECT_FALSE(connection.Checked(kConnectionB));
        ASSERT_TRUE(connection.Click(IDCANCEL));
        ASSERT_TRUE(connection.WaitClosed());

        connection = config.ClickToOpen(kConnection, kConnectionTitle);
        ASSERT_TRUE(connection.IsOpen());
        EXPECT_TRUE(connection.Checked(kConnectionB));
        ASSERT_TRUE(connection.Click(kConnectionA));
        ASSERT_TRUE(connection.Click(IDOK));
        ASSERT_TRUE(connection.WaitClosed());

        connection = config.ClickToOpen(kConnection, kConnectionTitle);
        ASSERT_TRUE(connection.IsOpen());
        EXPECT_TRUE(connection.Checked(kConnectionA));
        EXPECT_FALSE(connection.Checked(kConnectionB));
        connection.PressKey(VK_ESCAPE);
        ASSERT_TRUE(connection.WaitClosed());

        ASSERT_TRUE(config.Click(IDOK));
        EXPECT_TRUE(config.WaitClosed());
    });
    EXPECT_EQ(Stored().at("HARDWARE_CONNECTION"), 0);
    EXPECT_EQ(host.Read(engine::InputPort(0)), 2);
    host.UpdateWith(0);
    // Connection 0 routes entry 0 to port 1, pin 11.
    EXPECT_EQ(host.Read(engine::InputPort(0)), 1);
    EXPECT_EQ(host.Read(engine::InputPin(0)), 11);
}

// The stick's axis combos and reverse boxes: Cancel stores nothing, and OK writes every key
// with what the dialog shows.
TEST_F(ConfigDialogs, OkWritesTheFortyTwoKeysAndCancelNone) {
    Start();
    const std::string before = ReadFile(path);
    auto edit = [&](const Window& config) {
        EXPECT_EQ(config.ComboItems(kAxisCombos[0]),
                  (std::vector<std::string>{"X", "Y", "Z", "A", "B", "C"}));
        for (std::size_t i = 0; i < kAxisCombos.size(); ++i) {
            EXPECT_EQ(config.ComboSelection(kAxisCombos[i]), static_cast<int>(i));
            EXPECT_FALSE(config.Checked(kReverse[i]));
        }
        ASSERT_TRUE(config.SelectCombo(kAxisCombos[0], 5));
        ASSERT_TRUE(config.SelectCombo(kAxisCombos[2], 3));
        ASSERT_TRUE(config.Click(kReverse[1]));
        // A page switch keeps the ticks made before it.
        ASSERT_TRUE(config.Click(kRun));
        ASSERT_TRUE(config.Click(kReverse[3]));
        EXPECT_TRUE(config.Checked(kReverse[1]));
    };
    Config([&](User&, const Window& config) {
        edit(config);
        ASSERT_TRUE(config.Click(IDCANCEL));
        EXPECT_TRUE(config.WaitClosed());
    });
    EXPECT_EQ(KeyMap(ReadFile(path)), KeyMap(before));

    Config([&](User&, const Window& config) {
        edit(config);
        ASSERT_TRUE(config.Click(IDOK));
        EXPECT_TRUE(config.WaitClosed());
    });
    const auto keys = StoredKeys(ReadFile(path));
    // Every key as a factory-new plug-in stores it, but the stick's slots as edited.
    std::vector<std::pair<std::string, int>> expected = testsupport::FactoryKeysInOrder();
    ASSERT_EQ(keys.size(), expected.size());
    const std::array<int, 4> axes = {5, 1, 3, 3};
    const std::array<int, 4> reverse = {0, 1, 0, 1};
    for (std::size_t s = 0; s < 4; ++s) {
        const std::string slot = std::to_string(s + 1);
        expected.at(testsupport::SettingKeyIndex("AXIS" + slot)).second = axes[s];
        expected.at(testsupport::SettingKeyIndex("AXIS" + slot + "NEG")).second = reverse[s];
    }
    EXPECT_EQ(keys, expected);
}

// A save after OK that cannot reach the file (the profile is read-only) is told in one message
// box, in the plug-in's words, naming the profile and the reason; the file stays as it was.
TEST_F(ConfigDialogs, FailedSaveAfterOkIsToldInOneMessageBox) {
    Start();
    const std::string before = ReadFile(path);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    std::vector<std::string> told;
    User::Run([this] { host.Config(); },
              [&](User& user) {
                  const Window config = user.WaitFor(kConfigTitle);
                  ASSERT_TRUE(config.IsOpen());
                  ASSERT_TRUE(config.Click(kReverse[1]));
                  ASSERT_TRUE(config.Click(IDOK));
                  EXPECT_TRUE(config.WaitClosed());
                  const Window box = user.WaitFor("zdl_pendant");
                  ASSERT_TRUE(box.IsOpen()) << "no message box after the failed save";
                  told.push_back(box.Text(0xFFFF));
                  box.PressKey(VK_RETURN);
                  EXPECT_TRUE(box.WaitClosed());
              });
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(told,
              std::vector<std::string>{
                  "Cannot save the Zandrel VRK-420 pendant settings in the profile \"" + path +
                  "\": the profile is read-only.\nThe new settings stay in effect until the "
                  "host closes."});
    EXPECT_EQ(ReadFile(path), before);
}

// The user's change of stick slot 1 to C, not reversed, made as the configuration dialog opens:
// before its modal loop dispatches the first timer tick.
HHOOK g_initHook = nullptr;
LRESULT CALLBACK EditSlotOneAtOpening(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_INITDIALOG &&
        WindowText(call->hwnd) == kConfigTitle) {
        SendMessageA(GetDlgItem(call->hwnd, kAxisCombos[0]), CB_SETCURSEL, 5, 0);
        SendMessageA(GetDlgItem(call->hwnd, kReverse[0]), BM_SETCHECK, BST_UNCHECKED, 0);
    }
    return CallNextHookEx(g_initHook, code, wParam, lParam);
}

// The hook for one test's run.
class HookGuard {
  public:
    HookGuard() {
        g_initHook = SetWindowsHookExA(WH_CALLWNDPROCRET, EditSlotOneAtOpening, nullptr,
                                       GetCurrentThreadId());
    }
    ~HookGuard() {
        UnhookWindowsHookEx(g_initHook);
        g_initHook = nullptr;
    }
    HookGuard(const HookGuard&) = delete;
    HookGuard& operator=(const HookGuard&) = delete;
};

// The jog timer keeps ticking inside Config's modal loop, and jogs with the settings the
// controller had before Config, whatever the open dialog shows; after OK, the next stick push
// jogs with the new ones.
TEST_F(ConfigDialogs, JogTimerTicksInTheDialogWithTheSettingsBeforeConfig) {
    // Stick slot 1 drives Z, reversed.
    Start("<ZdlVrk420><AXIS1>2</AXIS1><AXIS1NEG>1</AXIS1NEG></ZdlVrk420>");
    constexpr unsigned kStickSlot1 = 32;
    constexpr unsigned kStickSlot1Backward = 33;
    host.UpdateWith(kStickSlot1);  // the decoder hands the pendant to the jog loop
    ASSERT_TRUE(host.RunUntil([&] { return host.Read(engine::JogActive(2)) == 1; }));
    ASSERT_EQ(host.Read(engine::JogDirection(2)), 1);

    g_initHook =
        SetWindowsHookExA(WH_CALLWNDPROCRET, EditSlotOneAtOpening, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_initHook, nullptr);
    Config([&](User& user, const Window& config) {
        EXPECT_EQ(config.ComboSelection(kAxisCombos[0]), 5);
        EXPECT_FALSE(config.Checked(kReverse[0]));
        // Slot 1 pushed the other way while the dialog is open: a tick of the modal loop takes
        // it with the settings of before (Z, reversed), so Z, jogging the other way, is asked to
        // stop and nothing starts on C. (Should the dialog have taken longer to open than the
        // jog timer's idle limit, the first tick asks every axis to stop instead: a stop on Z,
        // nothing on C, all the same.)
        host.Present(kStickSlot1Backward);
        EXPECT_TRUE(user.WaitUntil([&] { return host.Read(engine::JogStopRequest(2)) == 1; }))
            << "no tick while the dialog is open";
        EXPECT_TRUE(config.IsOpen());
        EXPECT_EQ(host.Read(engine::JogActive(5)), 0);
        ASSERT_TRUE(config.Click(IDOK));
        EXPECT_TRUE(config.WaitClosed());
    });
    EXPECT_EQ(Stored().at("AXIS1"), 5);
    EXPECT_EQ(Stored().at("AXIS1NEG"), 0);
    EXPECT_EQ(host.Read(engine::JogActive(5)), 0);

    // The stick released (two samples of 0: every axis asked to stop) and pushed again: slot 1
    // now jogs C forward.
    host.StopAxes();
    host.UpdateWith(0);
    EXPECT_TRUE(host.RunUntil([&] { return host.Read(engine::JogStopRequest(2)) == 1; }));
    host.StopAxes();
    host.UpdateWith(0, 2);
    host.UpdateWith(kStickSlot1);
    EXPECT_TRUE(host.RunUntil([&] { return host.Read(engine::JogActive(5)) == 1; }));
    EXPECT_EQ(host.Read(engine::JogDirection(5)), 0);
    EXPECT_EQ(host.Read(engine::JogActive(2)), 0);
}

// Dispatches this thread's messages until the plug-in's jog timer has ticked ticks times (the
// host's own timer stopped, every thread timer with a callback is the plug-in's); false when it
// ticks no more (it stopped itself).
bool JogTicks(int ticks) {
    int seen = 0;
    win32_test::PumpUntil(
        [&] {
            MSG msg;
            while (seen < ticks && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                seen += msg.message == WM_TIMER && msg.hwnd == nullptr && msg.lParam != 0;
                DispatchMessageA(&msg);
            }
            return seen >= ticks;
        },
        2000);
    return seen >= ticks;
}

// The host goes on calling Update while the configuration dialog is open, so the jog timer
// outlives the dialog. After OK the lines are routed afresh only at the next Update: a stick push
// the timer samples before that starts no jog (the lines may still be routed to the connection of
// before); once routed, the stick pushed after a release jogs as ever.
TEST_F(ConfigDialogs, AStickPushBeforeTheLinesAreRoutedAgainStartsNoJog) {
    Start();
    host.StartUpdating();
    int updates = 0;
    User::Run(
        [&] {
            host.Config();
            // Right after OK, before this thread dispatches anything: the host calls Update no
            // more, and the stick is pushed on slot 1 (X).
            host.StopUpdating();
            updates = host.Updates();
            host.Present(32);
        },
        [&](User& user) {
            const Window config = user.WaitFor(kConfigTitle);
            ASSERT_TRUE(config.IsOpen()) << "the configuration dialog did not open";
            ASSERT_TRUE(config.Click(IDOK));
            EXPECT_TRUE(config.WaitClosed());
        });
    if (!JogTicks(3)) {
        GTEST_SKIP() << "the jog timer stopped itself before the first tick after OK";
    }
    EXPECT_EQ(host.Updates(), updates);
    for (std::size_t axis = 0; axis < engine::kAxisCount; ++axis) {
        EXPECT_EQ(host.Read(engine::JogActive(axis)), 0) << "axis " << axis;
    }
    host.UpdateWith(32);  // routes the lines
    host.UpdateWith(0, 2);
    host.StartUpdating();
    host.Present(32);
    EXPECT_TRUE(host.RunUntil([&] { return host.Read(engine::JogActive(0)) == 1; }));
    host.StopUpdating();
}

// Config while the stick jogs: the host is inside the call and calls no Update, the dialog's
// modal loop dispatches the jog timer, which gives up after its idle limit; by then every axis
// has been asked to stop, long before the operator closes the dialog.
TEST_F(ConfigDialogs, ADialogOpenWhileTheStickJogsStopsTheJog) {
    Start();
    host.StartUpdating();
    ASSERT_NO_FATAL_FAILURE(JogXAtHalfDeflection());
    host.StopUpdating();
    ASSERT_FALSE(host.AllAxesAskedToStop());
    Config([&](User& user, const Window& config) {
        EXPECT_TRUE(user.WaitUntil([&] { return host.AllAxesAskedToStop(); }))
            << "the jog ran on behind the open dialog";
        ASSERT_TRUE(config.Click(IDCANCEL));
        EXPECT_TRUE(config.WaitClosed());
    });
    EXPECT_TRUE(host.AllAxesAskedToStop());
}

// --- The pendant test and the key finder ------------------------------------------------------

// The control of the GUI thread that has the keyboard focus, as seen from the user's thread.
int FocusedId(const User& user) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(user.GuiThread(), &info) || info.hwndFocus == nullptr) {
        return 0;
    }
    return GetDlgCtrlID(info.hwndFocus);
}

bool LampsShow(const Window& test, unsigned code) {
    for (int line = 0; line < 6; ++line) {
        if (test.Checked(dialogs::LampId(line)) != (((code >> line) & 1u) != 0)) {
            return false;
        }
    }
    return true;
}

// The pendant test on the real controls is its template; its lamps follow the lines for each
// connection while the host keeps calling Update, and nothing reaches the host meanwhile.
TEST_F(ConfigDialogs, ThePendantTestShowsTheLinesAndActsOnNothing) {
    for (const int connection : {1, 0}) {
        SCOPED_TRACE("connection " + std::to_string(connection));
        Start("<ZdlVrk420><HARDWARE_CONNECTION>" + std::to_string(connection) +
              "</HARDWARE_CONNECTION></ZdlVrk420>");
        host.StartUpdating();
        Win32Host::Log() = {};
        Config([&](User& user, const Window& config) {
            const Window test = config.ClickToOpen(ZDL_IDC_PENDANT_TEST, kTestTitle);
            ASSERT_TRUE(test.IsOpen());
            EXPECT_EQ(test.Owner(), config.Handle());
            std::map<int, std::string> texts = {
                {ZDL_IDC_TEST_CODE, "0 (binary 000000)"},
                {ZDL_IDC_TEST_MEANING, "no code"},
                {ZDL_IDC_TEST_CONNECTION,
                 connection == 1 ? "RX4400-B series, Tandem Rack, Link2 Board (in use)."
                                 : "RX4400 (A series only) (in use)."},
            };
            const auto& lines =
                connection == 1 ? std::vector<std::string>{"2, pin 13", "2, pin 10", "2, pin 9",
                                                           "2, pin 15", "2, pin 11", "2, pin 12"}
                                : std::vector<std::string>{"1, pin 11", "2, pin 10", "2, pin 8",
                                                           "1, pin 12", "1, pin 13", "1, pin 15"};
            for (int line = 0; line < 6; ++line) {
                texts[dialogs::LampId(line)] =
                    "bit " + std::to_string(line) + ": port " + lines[line];
            }
            ExpectMatchesTemplate(
                test, testsupport::ExpectedDialogOf(ZDL_IDD_PENDANT_TEST).Template(), texts);
            for (const unsigned code : {37u, 0u, 26u, 0u, 5u, 0u, 62u}) {
                host.Present(code);
                EXPECT_TRUE(user.WaitUntil([&] { return LampsShow(test, code); })) << code;
                // The host goes on calling Update: let it call a few more times.
                const int updates = host.Updates();
                EXPECT_TRUE(user.WaitUntil([&] { return host.Updates() >= updates + 5; }));
            }
            EXPECT_EQ(test.Text(ZDL_IDC_TEST_CODE), "62 (binary 111110)");
            EXPECT_EQ(test.Text(ZDL_IDC_TEST_MEANING), "Run");
            const std::vector<std::string> history = test.ListItems(ZDL_IDC_TEST_HISTORY);
            ASSERT_FALSE(history.empty());
            EXPECT_NE(history.front().find("code 62   Run"), std::string::npos) << history.front();
            ASSERT_GE(history.size(), 3u);
            EXPECT_NE(history[2].find("code 5   Ref X, lower page: Ref X"), std::string::npos)
                << history[2];
            EXPECT_EQ(test.ListCount(ZDL_IDC_TEST_HISTORY), 8);
            if (connection == 1) {
                test.SaveScreenshot("pendant-test-dialog");
            }
            host.Present(0);
            EXPECT_TRUE(user.WaitUntil([&] { return LampsShow(test, 0); }));
            test.PressKey(VK_ESCAPE);
            EXPECT_TRUE(test.WaitClosed());
            EXPECT_TRUE(config.IsOpen()) << "closing the test returns to the configuration";
            ASSERT_TRUE(config.Click(IDCANCEL));
            EXPECT_TRUE(config.WaitClosed());
        });
        host.StopUpdating();
        EXPECT_TRUE(Win32Host::Log().buttons.empty()) << "a host button while the test was open";
        EXPECT_TRUE(Win32Host::Log().lines.empty());
        EXPECT_TRUE(Win32Host::Keys().empty());
        // Closed, the pendant acts again.
        host.UpdateWith(0);
        host.UpdateWith(5);
        EXPECT_EQ(Win32Host::Log().buttons, std::vector<std::int32_t>{1022});
        host.UpdateWith(0);
        host.StopPlug();
    }
}

// "Save diagnostics..." in the real save dialog: the file the user names is written with its
// parts; a file that cannot be written (read-only) is told in a message box.
TEST_F(ConfigDialogs, SaveDiagnosticsThroughTheStandardSaveDialog) {
    Start();
    host.StartUpdating();
    for (const unsigned code : {5u, 0u, 27u, 0u, 62u, 0u, 25u, 0u}) {
        const int updates = host.Updates();
        host.Present(code);
        ASSERT_TRUE(host.RunUntil([&] { return host.Updates() >= updates + 3; }));
    }
    host.StopUpdating();
    const std::string saved = dir.File("diagnostics.txt");
    const std::string locked = dir.File("locked.txt");
    WriteFile(locked, "kept");
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    std::vector<std::string> told;
    Config([&](User& user, const Window& config) {
        const Window test = config.ClickToOpen(ZDL_IDC_PENDANT_TEST, kTestTitle);
        ASSERT_TRUE(test.IsOpen());
        for (const std::string& file : {saved, locked}) {
            const Window save = test.ClickToOpen(ZDL_IDC_SAVE_DIAGNOSTICS, "Save diagnostics");
            ASSERT_TRUE(save.IsOpen()) << "no save dialog";
            // The file name box of the common dialog (cmb13, or edt1 in the older layout).
            HWND name = GetDlgItem(save.Handle(), 0x47C);
            if (name == nullptr) {
                name = GetDlgItem(save.Handle(), 0x480);
            }
            ASSERT_NE(name, nullptr);
            SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()));
            PostMessageA(save.Handle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            if (file == locked) {
                // The dialog asks first whether to replace the file: yes.
                HWND ask = nullptr;
                EXPECT_TRUE(user.WaitUntil([&] {
                    for (HWND w : dialog_gui::DialogsOf(user.GuiThread())) {
                        if (w != save.Handle() && w != test.Handle() && w != config.Handle()) {
                            ask = w;
                        }
                    }
                    return ask != nullptr;
                })) << "no question whether to replace the file";
                PostMessageA(ask, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
                const Window box = user.WaitFor("zdl_pendant");
                ASSERT_TRUE(box.IsOpen()) << "no message box after the failed write";
                told.push_back(box.Text(0xFFFF));
                box.PressKey(VK_RETURN);
                EXPECT_TRUE(box.WaitClosed());
            } else {
                EXPECT_TRUE(save.WaitClosed());
                EXPECT_TRUE(user.WaitUntil([&] { return !ReadFile(saved).empty(); }));
            }
        }
        ASSERT_TRUE(test.Click(IDCANCEL));
        EXPECT_TRUE(test.WaitClosed());
        ASSERT_TRUE(config.Click(IDCANCEL));
        EXPECT_TRUE(config.WaitClosed());
    });
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    const std::string text = ReadFile(saved);
    // Left beside the pictures, for the simulator's replay of a file the DLL wrote.
    if (const char* pictures = std::getenv("ZDL_SCREENSHOT_DIR")) {
        WriteFile(std::string(pictures) + "\\diagnostics-from-dll.txt", text);
    }
    EXPECT_EQ(text.rfind("# zdl_pendant diagnostics", 0), 0u) << text;
    EXPECT_NE(text.find("\nversion = " ZDL_VERSION "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n[lower page]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nRef X = Ref X\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nbit 0 = port 2, pin 13\n"), std::string::npos) << text;
    EXPECT_NE(text.find("code 5   # update: host button 1022 Ref X (Ref X, lower page)"),
              std::string::npos)
        << text;
    EXPECT_EQ(told, std::vector<std::string>{"Cannot save the diagnostics file \"" + locked +
                                             "\": the file is read-only."});
    EXPECT_EQ(ReadFile(locked), "kept");
}

// A jog that runs when the test opens is asked to stop.
TEST_F(ConfigDialogs, ThePendantTestStopsARunningJog) {
    Start();
    host.StartUpdating();
    ASSERT_NO_FATAL_FAILURE(JogXAtHalfDeflection());
    ASSERT_FALSE(host.AllAxesAskedToStop());
    Config([&](User& user, const Window& config) {
        const Window test = config.ClickToOpen(ZDL_IDC_PENDANT_TEST, kTestTitle);
        ASSERT_TRUE(test.IsOpen());
        EXPECT_TRUE(user.WaitUntil([&] { return host.AllAxesAskedToStop(); }))
            << "the jog ran on behind the pendant test";
        host.Present(0);
        ASSERT_TRUE(test.Click(IDCANCEL));
        EXPECT_TRUE(test.WaitClosed());
        ASSERT_TRUE(config.Click(IDCANCEL));
        EXPECT_TRUE(config.WaitClosed());
    });
    host.StopUpdating();
}

// A key pressed on the pendant while the configuration dialog is open focuses its cell on its
// page and names it on the legend line; the host's Update goes on and no host button is pressed.
TEST_F(ConfigDialogs, APendantKeyShowsItsCellInTheConfiguration) {
    Start();
    host.StartUpdating();
    Win32Host::Log() = {};
    Config([&](User& user, const Window& config) {
        EXPECT_EQ(config.Text(ZDL_IDC_KEY_LEGEND), "");
        host.Present(25);  // Zero X, upper page
        EXPECT_TRUE(user.WaitUntil([&] { return FocusedId(user) == ZDL_IDC_KEY_ZERO_X; }));
        EXPECT_FALSE(config.Checked(kShiftMode));
        EXPECT_EQ(config.Text(ZDL_IDC_KEY_ZERO_X), "THC On/Off Toggle");
        EXPECT_TRUE(user.WaitUntil([&] {
            return config.Text(ZDL_IDC_KEY_LEGEND) == "Zero X, upper page: THC On/Off Toggle";
        })) << config.Text(ZDL_IDC_KEY_LEGEND);
        config.SaveScreenshot("config-dialog-key-found");
        host.Present(0);
        const int updates = host.Updates();
        EXPECT_TRUE(user.WaitUntil([&] { return host.Updates() >= updates + 5; }));
        host.Present(9);  // Zero X, lower page
        EXPECT_TRUE(user.WaitUntil([&] { return config.Checked(kShiftMode); }));
        EXPECT_TRUE(user.WaitUntil(
            [&] { return config.Text(ZDL_IDC_KEY_LEGEND) == "Zero X, lower page: Zero X"; }));
        EXPECT_EQ(FocusedId(user), ZDL_IDC_KEY_ZERO_X);
        host.Present(0);
        ASSERT_TRUE(config.Click(IDCANCEL));
        EXPECT_TRUE(config.WaitClosed());
    });
    host.StopUpdating();
    EXPECT_TRUE(Win32Host::Log().buttons.empty()) << "a key pressed in the configuration acted";
}

}  // namespace
