// zdl_pendant.dll in a Windows host of our own, under wine: the exports as the host finds them,
// the plug-in's life from load to StopPlug, the pendant's buttons, stick and macro functions on
// the real thread timer and message loop, the host's profile (its own settings read, its file
// kept byte for byte, whatever its name and however long its folder), and COM self-registration
// with regsvr32.
#include <objbase.h>
#include <olectl.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/win32/win32_host.h"
#include "tests/win32/win32_test_support.h"

namespace {

using win32_host::KeyMessage;
using win32_host::Win32Host;
using win32_test::ReadFile;
using win32_test::ScratchDir;
using win32_test::WriteFile;
namespace rec = host::records;
namespace engine = host::records::engine;

constexpr const char* kDisplayName = "zdl_pendant - Zandrel VRK-420 pendant";
constexpr const char* kNoController = "Cannot load Zandrel MPG commands, object not created yet!";

// Pendant codes and host button codes of the factory (plasma) layout.
constexpr unsigned kCodeZeroX = 9;          // button-map entry 9: host button 1008
constexpr unsigned kCodeRefXY = 4;          // entry 4: the plug-in's Ref XY
constexpr unsigned kCodeLoadMaterial = 13;  // entry 13: the plug-in's Load Material
constexpr unsigned kCodeTipVoltsUp = 20;    // entry 20: the plug-in's Torch Tip Volts Up
constexpr unsigned kCodeTipVoltsDown = 24;  // entry 24: Torch Tip Volts Down
constexpr unsigned kCodeStickSlot1 = 32;    // the stick pushed on slot 1, forward
constexpr unsigned kCodeStepSlot1 = 48;     // one step on slot 1, forward
constexpr unsigned kCodeRun = 62;
constexpr unsigned kCodeReset = 63;

// The host's plug-in start-up: callbacks, records, then the profile.
void Start(Win32Host& host, const std::string& profile = "") {
    host.RegisterCallbacks();
    ASSERT_TRUE(host.InitControl());
    host.SetProName(profile);
    // The first Update routes the input lines and reads no code.
    host.UpdateWith(0);
}

// --- The library as the host finds it --------------------------------------------------------

TEST(PluginDllTest, EveryExportIsFoundByItsPlainName) {
    Win32Host host;
    ASSERT_TRUE(host.Loaded()) << "LoadLibrary failed: " << GetLastError();
    for (const char* name : plugin_abi::kExportNames) {
        EXPECT_NE(host.Export(name), nullptr) << name;
    }
    // Decorated names are not what the host asks for, and are not there.
    EXPECT_EQ(host.Export("_Update"), nullptr);
    EXPECT_EQ(host.Export("DllRegisterServer@0"), nullptr);
}

TEST(PluginDllTest, ComEntryPointsOfferNoClassAndAllowUnloading) {
    Win32Host host;
    ASSERT_TRUE(host.Loaded());
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
    using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
    const auto getClassObject =
        reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(host.Export("DllGetClassObject")));
    const auto canUnloadNow =
        reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(host.Export("DllCanUnloadNow")));
    const CLSID anyClass = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    void* object = &host;
    EXPECT_EQ(getClassObject(anyClass, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(getClassObject(anyClass, IID_IUnknown, nullptr), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(canUnloadNow(), S_OK);
}

// What the file's properties show.
TEST(PluginDllTest, VersionResourceDescribesTheFile) {
    Win32Host host;
    ASSERT_TRUE(host.Loaded());
    char path[MAX_PATH] = {};
    GetModuleFileNameA(host.Library(), path, MAX_PATH);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    // The project's version: major and minor in the first double word, the patch level and 0 in
    // the second.
    constexpr DWORD kVersionMs = (ZDL_VERSION_MAJOR << 16) | ZDL_VERSION_MINOR;
    constexpr DWORD kVersionLs = ZDL_VERSION_PATCH << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, kVersionMs) << ZDL_VERSION;
    EXPECT_EQ(fixed->dwFileVersionLS, kVersionLs) << ZDL_VERSION;
    EXPECT_EQ(fixed->dwProductVersionMS, kVersionMs);
    EXPECT_EQ(fixed->dwProductVersionLS, kVersionLs);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    const auto text = [&](const char* key) {
        char* value = nullptr;
        UINT length = 0;
        const std::string query = std::string("\\StringFileInfo\\040904B0\\") + key;
        return VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value),
                              &length) &&
                       value != nullptr
                   ? std::string(value)
                   : std::string("(missing)");
    };
    EXPECT_NE(text("FileDescription").find("pendant"), std::string::npos);
    EXPECT_EQ(text("FileVersion"), ZDL_VERSION);
    EXPECT_EQ(text("ProductVersion"), ZDL_VERSION);
    EXPECT_EQ(text("OriginalFilename"), "zdl_pendant.dll");
}

// --- Lifecycle ------------------------------------------------------------------------------

// The profile name arrives as a host string by value, and goes back to the host's manager.
TEST(PluginDllTest, ProfileNameIsTakenAndReleasedAndTheDisplayNameReturned) {
    Win32Host host;
    ASSERT_TRUE(host.Loaded());
    host.RegisterCallbacks();
    {
        // Before any InitControl there is no controller: the user is told, and the name still
        // comes back.
        win32_test::MessageBoxAnswerer answerer;
        const long live = host.Strings().Live();
        EXPECT_EQ(host.SetProName("C:\\no\\such\\profile.xml"), kDisplayName);
        EXPECT_EQ(host.Strings().Live(), live) << "the name's block was released";
        if (win32_test::HasDisplay()) {
            ASSERT_EQ(answerer.Seen().size(), 1u);
            EXPECT_EQ(answerer.Seen()[0].text, kNoController);
            EXPECT_EQ(answerer.Seen()[0].caption, "zdl_pendant");
            EXPECT_EQ(answerer.Seen()[0].buttons, std::vector<std::string>{"OK"});
        }
    }
    win32_test::MessageBoxAnswerer answerer;
    ASSERT_TRUE(host.InitControl());
    EXPECT_EQ(host.SetProName(""), kDisplayName);
    EXPECT_EQ(host.SetProName("C:\\no\\such\\profile.xml"), kDisplayName);
    EXPECT_TRUE(answerer.Seen().empty());
    EXPECT_EQ(host.Strings().Live(), 0);
    EXPECT_EQ(host.Strings().NilFrees(), 0);
}

TEST(PluginDllTest, StubEntryPointsChangeNothing) {
    Win32Host host;
    ASSERT_TRUE(host.Loaded());
    Start(host);
    const std::vector<std::uint8_t> engineBefore = host.Engine();
    const std::vector<std::uint8_t> plannerBefore = host.Planner();
    for (const char* name : {"DoDwell", "Home", "JogOff", "JogOn", "Probe", "Purge", "Reset"}) {
        reinterpret_cast<plugin_abi::VoidExport>(reinterpret_cast<void*>(host.Export(name)))();
    }
    EXPECT_EQ(host.Engine(), engineBefore);
    EXPECT_EQ(host.Planner(), plannerBefore);
    EXPECT_TRUE(Win32Host::Log().buttons.empty());
    EXPECT_TRUE(Win32Host::Log().lines.empty());
}

// After StopPlug the jog timer is gone: the host's loop may keep running (and the host may unload
// the library) without a tick reaching the host's records or freed code. A new PostInitControl
// starts from the factory settings.
TEST(PluginDllTest, StopPlugEndsTheJogTimerAndANewControllerStartsFromTheFactory) {
    ScratchDir dir;
    const std::string path = dir.File("profile.xml");
    WriteFile(path, "<profile><ZdlVrk420><BUTTON9>1001</BUTTON9></ZdlVrk420></profile>");
    Win32Host host;
    ASSERT_TRUE(host.Loaded());
    Start(host, path);
    host.UpdateWith(kCodeStickSlot1);  // stick mode; the jog timer is started, not yet ticked
    host.StopPlug();
    // The plug-in leaves no jog of the stick running behind it; the host's engine takes the
    // stop request (and clears it once the axis has stopped).
    EXPECT_EQ(host.Read(engine::JogStopRequest(0)), 1);
    rec::Store(host.Engine().data(), engine::JogStopRequest(0), std::uint8_t{0});
    host.RunFor(300);
    EXPECT_EQ(host.Read(engine::JogActive(0)), 0) << "no tick after StopPlug";

    host.PostInitControl();
    host.StartUpdating();
    // The stick is released; the end of stick mode stops the jogs, then a button acts with the
    // factory map, not with the one the profile gave the old controller.
    host.Present(0);
    ASSERT_TRUE(host.RunUntil([&] { return host.Read(engine::JogStopRequest(0)) == 1; }));
    host.Present(kCodeZeroX);
    ASSERT_TRUE(host.RunUntil([] { return !Win32Host::Log().buttons.empty(); }));
    host.StopUpdating();
    EXPECT_EQ(Win32Host::Log().buttons, std::vector<std::int32_t>{1008});
}

// --- The pendant on the real message loop ---------------------------------------------------

TEST(PluginDllTest, FirstUpdateRoutesTheInputLinesOfTheConnection) {
    Win32Host host;
    ASSERT_TRUE(host.Loaded());
    for (std::size_t j = 0; j < engine::kEntry104Count; ++j) {
        rec::Store(host.Engine().data(), engine::Entry104First(j), std::uint8_t{0xFF});
    }
    host.RegisterCallbacks();
    ASSERT_TRUE(host.InitControl());
    host.SetProName("");
    host.UpdateWith(kCodeZeroX);
    EXPECT_TRUE(Win32Host::Log().buttons.empty()) << "the first Update reads no code";
    // Connection 1, the factory setting: port and pin of each line, entry k carrying bit k.
    const std::array<std::pair<int, int>, 6> lines = {
        {{2, 13}, {2, 10}, {2, 9}, {2, 15}, {2, 11}, {2, 12}}};
    for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(host.Read(engine::InputPort(k)), lines[k].first) << k;
        EXPECT_EQ(host.Read(engine::InputPin(k)), lines[k].second) << k;
        EXPECT_EQ(host.Read(engine::InputInUse(k)), 1) << k;
        EXPECT_EQ(host.Read(engine::InputSecondFlag(k)), 1) << k;
    }
    for (std::size_t j = 0; j < engine::kEntry104Count; ++j) {
        EXPECT_EQ(host.Read(engine::Entry104First(j)), 0) << j;
    }
}

struct ButtonCase {
    unsigned code;
    std::int32_t hostButton;
};

// A held button acts once; released, it acts again.
TEST(PluginDllTest, ButtonSendsItsHostButtonOncePerPress) {
    const ButtonCase cases[] = {{kCodeZeroX, 1008}, {1, 0}, {kCodeRun, 1000}, {kCodeReset, 1021}};
    for (const ButtonCase& c : cases) {
        Win32Host host;
        ASSERT_TRUE(host.Loaded());
        Start(host);
        host.UpdateWith(c.code, 3);
        host.UpdateWith(0);
        host.UpdateWith(c.code);
        const std::vector<std::int32_t> expected =
            c.hostButton == 0 ? std::vector<std::int32_t>{}
                              : std::vector<std::int32_t>{c.hostButton, c.hostButton};
        EXPECT_EQ(Win32Host::Log().buttons, expected) << "code " << c.code;
    }
}

// The stick from selection to release, sampled by the plug-in's own 20 ms thread timer while
// the host's loop keeps calling Update.
TEST(PluginDllTest, StickJogsTheAxisFromSelectionToRelease) {
    Win32Host host;
    ASSERT_TRUE(host.Loaded());
    Start(host);
    host.StartUpdating();
    const auto jogging = [&] { return host.Read(engine::JogActive(0)) == 1; };

    host.Present(kCodeStickSlot1);
    ASSERT_TRUE(host.RunUntil(jogging)) << "the jog timer starts the jog on X";
    EXPECT_EQ(host.Read(engine::JogValueA(0)), 1000);
    EXPECT_EQ(host.Read(engine::JogValueB(0)), 500);
    EXPECT_EQ(host.Read(engine::JogDirection(0)), 0);
    EXPECT_EQ(host.Read(engine::JogStopRequest(0)), 0);

    // Deflection 16 of 31: the velocity follows the stick.
    host.Present(16);
    ASSERT_TRUE(host.RunUntil([&] { return host.Read(engine::JogVelocity(0)) == 516; }))
        << host.Read(engine::JogVelocity(0));

    // Released: the stick centred twice stops every axis.
    host.Present(0);
    ASSERT_TRUE(host.RunUntil([&] {
        for (std::size_t axis = 0; axis < engine::kAxisCount; ++axis) {
            if (host.Read(engine::JogStopRequest(axis)) != 1) {
                return false;
            }
        }
        return true;
    }));
    for (std::size_t axis = 1; axis < engine::kAxisCount; ++axis) {
        EXPECT_EQ(host.Read(engine::JogActive(axis)), 0) << "only X was started";
    }
    host.StopUpdating();
    // The decoder has the pendant again.
    host.UpdateWith(kCodeZeroX);
    EXPECT_EQ(Win32Host::Log().buttons, std::vector<std::int32_t>{1008});
}

// The host's message loop runs on but it calls no Update (a modal window of its own, a long
// load): the jog timer gives up, and no jog of the stick is left running. When Update comes back
// with the stick still deflected, the deflection is not taken for a keypad button.
TEST(PluginDllTest, UpdateStalledDuringAStickJogStopsEveryAxis) {
    Win32Host host;
    ASSERT_TRUE(host.Loaded());
    Start(host);
    host.StartUpdating();
    host.Present(kCodeStickSlot1);
    ASSERT_TRUE(host.RunUntil([&] { return host.Read(engine::JogActive(0)) == 1; }));
    constexpr unsigned kDeflection = 5;  // as a keypad code: the factory map's Ref X
    host.Present(kDeflection);
    ASSERT_TRUE(host.RunUntil([&] { return host.Read(engine::JogVelocity(0)) == 161; }));
    host.StopUpdating();
    EXPECT_FALSE(host.AllAxesAskedToStop());

    ASSERT_TRUE(host.RunUntil([&] { return host.AllAxesAskedToStop(); }))
        << "the stalled host's jog was left running";
    host.StopAxes();

    // Update again, the deflection still held: nothing is pressed, nothing starts.
    host.StartUpdating();
    const int before = host.Updates();
    ASSERT_TRUE(host.RunUntil([&] { return host.Updates() >= before + 10; }));
    EXPECT_TRUE(Win32Host::Log().buttons.empty());
    EXPECT_EQ(host.Read(engine::JogActive(0)), 0);
    // Centred: the jog loop ends stick mode as usual; a keypad press then acts once.
    host.Present(0);
    ASSERT_TRUE(host.RunUntil([&] { return host.AllAxesAskedToStop(); }));
    host.Present(kCodeZeroX);
    ASSERT_TRUE(host.RunUntil([] { return !Win32Host::Log().buttons.empty(); }));
    host.StopUpdating();
    EXPECT_EQ(Win32Host::Log().buttons, std::vector<std::int32_t>{1008});
}

struct MacroCase {
    const char* what;
    unsigned code;
    std::vector<std::pair<std::int32_t, double>> dros;
    std::vector<std::string> lines;
};

TEST(PluginDllTest, MacroFunctionsSendTheirLinesInOrder) {
    const MacroCase cases[] = {
        {"Ref XY", kCodeRefXY, {{54, 1.5}}, {"G00 Z1.5", "G28.1 X1Y1"}},
        {"Load Material",
         kCodeLoadMaterial,
         {{1017, 10}, {1018, 20.25}, {1019, 5}},
         {"M05", "G00 Z5", "G00 X10 Y20.25"}},
        {"Load Material without a load position", kCodeLoadMaterial, {}, {}},
        {"step X forward", kCodeStepSlot1, {}, {"X2.1000 G1"}},
    };
    for (const MacroCase& c : cases) {
        Win32Host host;
        ASSERT_TRUE(host.Loaded());
        rec::Store(host.Planner().data(), host::records::planner::AxisPosition(0), 2.0);
        Start(host);
        for (const auto& [dro, value] : c.dros) {
            Win32Host::Dros()[dro] = value;
        }
        host.UpdateWith(c.code);
        EXPECT_EQ(Win32Host::Log().lines, c.lines) << c.what;
    }
}

// Torch tip volts: the DRO steps, and the script call goes into the host's string through the
// host's own string manager (its thiscall virtual functions).
TEST(PluginDllTest, TipVoltsSetTheDroAndTheScriptTextThroughTheHostsStrings) {
    Win32Host host;
    ASSERT_TRUE(host.Loaded());
    Start(host);
    Win32Host::Dros()[1010] = 100.0;
    const long allocations = host.Strings().Allocations();
    host.UpdateWith(kCodeTipVoltsUp);
    EXPECT_EQ(host.ScriptText(), "NotifyPlugins(25501)");
    EXPECT_EQ(host.Strings().Allocations(), allocations + 1)
        << "the shared empty string is replaced by a block of the host's manager";
    host.UpdateWith(0);
    host.UpdateWith(kCodeTipVoltsDown);
    EXPECT_EQ(host.ScriptText(), "NotifyPlugins(25501)");
    EXPECT_EQ(host.Strings().Allocations(), allocations + 1) << "assigned in place";
    const std::vector<std::pair<std::int32_t, double>> writes = {{1010, 101.0}, {1010, 100.0}};
    EXPECT_EQ(Win32Host::Log().droWrites, writes);
    EXPECT_EQ(host.Strings().NilFrees(), 0);
}

// --- The host's profile ---------------------------------------------------------------------

std::string Profile(const std::string& section) {
    return "<?xml version=\"1.0\"?>\r\n<profile><Host><Units>1</Units></Host>" + section +
           "</profile>\r\n";
}

// Torch Up and Torch Down on two buttons: the keys go to the host's main window as it is named
// in the view record, key down then key up, posted to its message queue.
TEST(PluginDllTest, TorchKeysArePostedToTheMainWindow) {
    ScratchDir dir;
    const std::string path = dir.File("profile.xml");
    WriteFile(path, Profile("<ZdlVrk420><BUTTON21>10004</BUTTON21><BUTTON22>10005</BUTTON22>"
                            "</ZdlVrk420>"));
    Win32Host host;
    ASSERT_TRUE(host.Loaded());
    Start(host, path);
    host.UpdateWith(21);
    host.UpdateWith(0);
    host.UpdateWith(22);
    EXPECT_TRUE(Win32Host::Keys().empty()) << "posted, not sent";
    ASSERT_TRUE(host.RunUntil([] { return Win32Host::Keys().size() >= 4; }));
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, 'U'}, {WM_KEYUP, 'U'}, {WM_KEYDOWN, 'D'}, {WM_KEYUP, 'D'}};
    ASSERT_EQ(Win32Host::Keys().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Win32Host::Keys()[i].message, expected[i].first) << i;
        EXPECT_EQ(Win32Host::Keys()[i].key, expected[i].second) << i;
        EXPECT_EQ(Win32Host::Keys()[i].lParam, 0) << i;
    }
}

TEST(PluginDllTest, ProfileSettingsAreLoadedAndTheProfileSavedWhole) {
    ScratchDir dir;
    const std::string path = dir.File("profile.xml");
    WriteFile(path, Profile("<ZdlVrk420><BUTTON7></BUTTON7><BUTTON9>1001</BUTTON9>"
                            "<AXIS1>2</AXIS1><HARDWARE_CONNECTION>0</HARDWARE_CONNECTION>"
                            "</ZdlVrk420>"));
    Win32Host host;
    ASSERT_TRUE(host.Loaded());
    Start(host, path);

    // Connection 0 routes entry 0 to port 1, pin 11.
    EXPECT_EQ(host.Read(engine::InputPort(0)), 1);
    EXPECT_EQ(host.Read(engine::InputPin(0)), 11);
    host.UpdateWith(kCodeZeroX);
    EXPECT_EQ(Win32Host::Log().buttons, std::vector<std::int32_t>{1001});
    // Stick slot 1 drives Z now.
    host.StartUpdating();
    host.Present(kCodeStickSlot1);
    EXPECT_TRUE(host.RunUntil([&] { return host.Read(engine::JogActive(2)) == 1; }));
    EXPECT_EQ(host.Read(engine::JogActive(0)), 0);
    host.StopUpdating();

    // The empty key held no setting: the naming took its bytes out of the file, and nothing else
    // changed; no temporary file is left beside it.
    const std::string saved = Profile(
        "<ZdlVrk420><BUTTON9>1001</BUTTON9><AXIS1>2</AXIS1>"
        "<HARDWARE_CONNECTION>0</HARDWARE_CONNECTION></ZdlVrk420>");
    EXPECT_EQ(ReadFile(path), saved);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"profile.xml"});

    host.StopPlug();
    EXPECT_EQ(ReadFile(path), saved);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"profile.xml"});
}

// A profile that does not parse is the host's still: it is left byte for byte, and the pendant
// runs on its factory settings.
TEST(PluginDllTest, UnparseableProfileIsLeftByteForByte) {
    ScratchDir dir;
    const std::string path = dir.File("profile.xml");
    const std::string broken = "<profile>\r\n <ZdlVrk420><BUTTON9>1001</BUTTON9></ZdlVrk420>\r\n";
    WriteFile(path, broken);
    Win32Host host;
    ASSERT_TRUE(host.Loaded());
    Start(host, path);
    host.UpdateWith(kCodeZeroX);
    EXPECT_EQ(Win32Host::Log().buttons, std::vector<std::int32_t>{1008});
    host.StopPlug();
    EXPECT_EQ(ReadFile(path), broken);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"profile.xml"});
}

struct LocationCase {
    const char* what;
    std::string file;       // the profile's name, in a folder of folderLength characters
    std::string neighbour;  // a profile beside it that the name would stand for if a '%' in it
                            // were read as an escape; empty: none
    std::size_t folderLength;
};

// The profile the host names is the one read and written, whatever its name and however long its
// folder: a '%' is a '%', and a folder so long that a temporary file's path beside the profile
// passes MAX_PATH still takes the save (naming a profile with an empty key saves it).
TEST(PluginDllTest, TheProfileTheHostNamesIsTheOneReadAndWritten) {
    const LocationCase cases[] = {
        {"a %41 in the name", "p%41.xml", "pA.xml", 0},
        {"a %2541 in the name", "x%2541.xml", "x%41.xml", 0},
        {"a 245-character folder", "p.xml", "", 245},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        std::string folder = dir.Path();
        while (folder.size() < c.folderLength) {
            const std::size_t rest = c.folderLength - folder.size() - 1;
            folder +=
                "\\" + std::string(rest > 100 ? std::min<std::size_t>(100, rest - 2) : rest, 'd');
            ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder.size();
        }
        const std::string path = folder + "\\" + c.file;
        WriteFile(path,
                  Profile("<ZdlVrk420><BUTTON7></BUTTON7><BUTTON9>1001</BUTTON9></ZdlVrk420>"));
        const std::string theirs = Profile("<ZdlVrk420><BUTTON9>1002</BUTTON9></ZdlVrk420>");
        if (!c.neighbour.empty()) {
            WriteFile(folder + "\\" + c.neighbour, theirs);
        }
        Win32Host host;
        ASSERT_TRUE(host.Loaded());
        Start(host, path);
        host.UpdateWith(kCodeZeroX);
        EXPECT_EQ(Win32Host::Log().buttons, std::vector<std::int32_t>{1001});
        host.StopPlug();
        EXPECT_EQ(ReadFile(path), Profile("<ZdlVrk420><BUTTON9>1001</BUTTON9></ZdlVrk420>"));
        if (!c.neighbour.empty()) {
            EXPECT_EQ(ReadFile(folder + "\\" + c.neighbour), theirs);
        }
    }
}

// A save killed half-way leaves its temporary file, and, killed right after the replacement, the
// old profile under its backup name (read-only, if the profile was hidden away so; a later save
// takes the next slot, as the backup holds the first); when the host names its profile again,
// both are removed, and a file named as earlier versions named them stays.
TEST(PluginDllTest, WhatAKilledSaveLeftIsRemovedWhenTheHostNamesItsProfile) {
    ScratchDir dir;
    const std::string path = dir.File("profile.xml");
    const std::string original = Profile("<ZdlVrk420><BUTTON9>1001</BUTTON9></ZdlVrk420>");
    WriteFile(path, original);
    WriteFile(dir.File(".profile.xml.zdl-1.tmp"), "<half");
    WriteFile(dir.File(".profile.xml.zdl-0.old"), original);
    SetFileAttributesA(dir.File(".profile.xml.zdl-0.old").c_str(), FILE_ATTRIBUTE_READONLY);
    // An earlier version's name says nothing of its profile: it stays for the user.
    WriteFile(dir.File(".zdl-profile-1-0.old"), original);
    Win32Host host;
    ASSERT_TRUE(host.Loaded());
    Start(host, path);
    std::vector<std::string> entries = dir.Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{".zdl-profile-1-0.old", "profile.xml"}));
    host.StopPlug();
    EXPECT_EQ(ReadFile(path), original);
}

// --- COM self-registration -----------------------------------------------------------------

constexpr const char* kTypeLibKey = "TypeLib\\{0C2696A2-8FCC-47DA-8763-38909B6A511E}";

// Runs regsvr32 silently on the DLL; its exit code.
DWORD RunRegsvr32(const std::string& options, const std::string& dll) {
    std::string command = "regsvr32.exe /s " + options + " \"" + dll + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return 0xFFFFFFFFu;
    }
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0xFFFFFFFFu;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

std::string RegisteredPath() {
    HKEY key = nullptr;
    const std::string sub = std::string(kTypeLibKey) + "\\1.0\\0\\win32";
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return {};
    }
    char value[MAX_PATH * 2] = {};
    DWORD size = sizeof value;
    const LONG read =
        RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS ? std::string(value) : std::string("(no value)");
}

bool TypeLibKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kTypeLibKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

TEST(PluginDllTest, Regsvr32RegistersAndUnregistersTheTypeLibrary) {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dll = exe;
    dll = dll.substr(0, dll.find_last_of('\\') + 1) + "zdl_pendant.dll";

    ASSERT_EQ(RunRegsvr32("", dll), 0u);
    EXPECT_EQ(_stricmp(RegisteredPath().c_str(), dll.c_str()), 0) << RegisteredPath();
    // Registering again is no error.
    EXPECT_EQ(RunRegsvr32("", dll), 0u);

    EXPECT_EQ(RunRegsvr32("/u", dll), 0u);
    EXPECT_FALSE(TypeLibKeyExists());
    // Unregistering what is not registered leaves the registry as asked: no error either.
    EXPECT_EQ(RunRegsvr32("/u", dll), 0u);
    EXPECT_FALSE(TypeLibKeyExists());
}

}  // namespace
