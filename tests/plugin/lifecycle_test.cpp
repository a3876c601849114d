// The plug-in as the host loads and drives it: only through its exports.
#include <gtest/gtest.h>

#include "tests/plugin/plugin_host.h"

namespace testhost {
namespace {

constexpr const char* kDisplayName = "zdl_pendant - Zandrel VRK-420 pendant";
// Expected from both SetProName and Config when no controller exists yet.
constexpr const char* kNoController = "Cannot load Zandrel MPG commands, object not created yet!";

TEST(Exports, AllTwentyThreeNamesAreExported) {
    PluginHost host;
    for (const char* name : plugin_abi::kExportNames) {
        EXPECT_NE(host.Symbol(name), nullptr) << name;
    }
}

TEST(Exports, StubsAndComEntryPointsAnswerAsDocumented) {
    PluginHost host;
    host.RegisterCallbacks();
    ASSERT_TRUE(host.InitControl());
    // A copy of the whole engine record, so that a single byte changed by one of the stubs is
    // noticed.
    const std::vector<std::uint8_t> before = host.Engine();
    for (const char* name : {"DoDwell", "Home", "JogOff", "JogOn", "Probe", "Purge", "Reset"}) {
        reinterpret_cast<plugin_abi::VoidExport>(host.Symbol(name))();
    }
    EXPECT_EQ(host.Engine(), before);
    EXPECT_TRUE(Log().buttons.empty());

    using GetClassObject = std::int32_t (*)(const void*, const void*, void**);
    // Starts as a non-null pointer, so that finding null afterwards proves the call cleared it.
    void* object = &host;
    const auto get = reinterpret_cast<GetClassObject>(host.Symbol("DllGetClassObject"));
    // CLASS_E_CLASSNOTAVAILABLE. The result is a signed 32-bit value, hence the cast before it is
    // compared with the unsigned constant.
    EXPECT_EQ(static_cast<std::uint32_t>(get(nullptr, nullptr, &object)), 0x80040111u);
    EXPECT_EQ(object, nullptr);
    using Result = std::int32_t (*)();
    // Zero is S_OK: the library may be unloaded.
    EXPECT_EQ(reinterpret_cast<Result>(host.Symbol("DllCanUnloadNow"))(), 0);
}

TEST(Lifecycle, SetProNameWithoutControllerWarnsAndStillNames) {
    PluginHost host;
    ScratchDir dir;
    EXPECT_EQ(host.SetProName(dir.File("profile.xml")), kDisplayName);
    EXPECT_EQ(sim::TakeMessageBoxes(), std::vector<std::string>{kNoController});
    // The argument was released: every block the host gave is back.
    EXPECT_EQ(host.Strings().Live(), 0);
}

TEST(Lifecycle, EntryPointsBeforeInitControlDoNothingHarmful) {
    PluginHost host;
    host.RegisterCallbacks();
    host.Update();
    host.StopPlug();
    host.StopPlug();
    host.Config();
    // Update, both StopPlug calls and Config together show the warning just once.
    EXPECT_EQ(sim::TakeMessageBoxes(), std::vector<std::string>{kNoController});
    // Gives a timer started by mistake the time to fire before the count is checked.
    sim::AdvanceClock(1000);
    EXPECT_EQ(sim::RunningTimerCount(), 0);
    EXPECT_TRUE(Log().buttons.empty());
}

TEST(Lifecycle, FirstUpdateSetsUpTheLinesAndLaterOnesDecodeOncePerPress) {
    PluginHost host;
    host.RegisterCallbacks();
    ASSERT_TRUE(host.InitControl());
    host.UpdateWith(5);  // input setup only: nothing is decoded in this call
    EXPECT_TRUE(Log().buttons.empty());
    EXPECT_EQ(host.InputLine(0), (std::pair<int, int>{2, 13}));
    // Ten Updates with the code held are one press. The release after them is what allows the next
    // 5 to count again.
    host.UpdateWith(5, 10);
    host.UpdateWith(0);
    host.UpdateWith(5, 3);
    // Thirteen decoding Updates with code 5 in two presses give two entries, one for each press.
    EXPECT_EQ(Log().buttons, (std::vector<std::int32_t>{1022, 1022}));
}

TEST(Lifecycle, StopPlugEndsTheControllerAndTheTimer) {
    PluginHost host;
    host.RegisterCallbacks();
    ASSERT_TRUE(host.InitControl());
    // The first Update sets up the input lines and the second decodes the idle code, so the 32
    // that follows is seen as a change from rest.
    host.UpdateWith(0, 2);
    host.UpdateWith(32);  // the stick takes over
    // Time for the jog timer to tick, so that a jog is really running when StopPlug is called.
    sim::AdvanceClock(20);
    EXPECT_EQ(rec::Load(host.Engine().data(), rec::engine::JogActive(0)), 1);
    host.StopPlug();
    // The running jog is asked to stop: the stick's release would never be seen again.
    for (std::size_t axis = 0; axis < rec::engine::kAxisCount; ++axis) {
        EXPECT_EQ(rec::Load(host.Engine().data(), rec::engine::JogStopRequest(axis)), 1) << axis;
    }
    host.Present(0);
    // Taken after Present, which changes the input state itself; from here on, any difference
    // could only come from a timer still writing to the records.
    const std::vector<std::uint8_t> after = host.Engine();
    sim::AdvanceClock(1000);
    EXPECT_EQ(host.Engine(), after);
    EXPECT_EQ(sim::RunningTimerCount(), 0);
}

TEST(Lifecycle, InitControlWithNewRecordsStopsTheJogOnTheOldOnes) {
    PluginHost host;
    host.RegisterCallbacks();
    ASSERT_TRUE(host.InitControl());
    host.UpdateWith(0, 2);
    host.UpdateWith(32);
    sim::AdvanceClock(20);
    ASSERT_EQ(rec::Load(host.Engine().data(), rec::engine::JogActive(0)), 1);

    using InitControlFn = bool (*)(void*, void*, void*, void*);
    const auto initControl = reinterpret_cast<InitControlFn>(host.Symbol("InitControl"));
    // A second set of zeroed records, separate from those the host object keeps, so writes to the
    // old and the new set can be told apart.
    std::vector<std::uint8_t> engine(rec::engine::kMinSize), planner(rec::planner::kMinSize),
        view(rec::view::kMinSize), setup(16);
    const std::vector<std::uint8_t> freshEngine = engine;
    ASSERT_TRUE(initControl(engine.data(), setup.data(), planner.data(), view.data()));
    for (std::size_t axis = 0; axis < rec::engine::kAxisCount; ++axis) {
        // host.Engine() is still the old record: the stop requests must go where the jog was
        // running.
        EXPECT_EQ(rec::Load(host.Engine().data(), rec::engine::JogStopRequest(axis)), 1) << axis;
    }
    EXPECT_EQ(engine, freshEngine) << "the new records get nothing of the old jog";
    host.Present(0);
    sim::AdvanceClock(1000);
    // The timer of the old jog must not carry on with either set of records.
    EXPECT_EQ(sim::RunningTimerCount(), 0);
}

TEST(Lifecycle, PostInitControlKeepsOrRenewsTheController) {
    PluginHost host;
    ScratchDir dir;
    // Gives code 5 a function other than its factory 1022, so the logged button tells which
    // settings were in use.
    WriteFile(dir.File("p.xml"),
              "<profile><ZdlVrk420><BUTTON5>1003</BUTTON5></ZdlVrk420></profile>");
    host.RegisterCallbacks();
    ASSERT_TRUE(host.InitControl());
    host.SetProName(dir.File("p.xml"));
    host.PostInitControl();  // the same controller, with the loaded settings
    host.UpdateWith(0, 2);
    host.UpdateWith(5);
    host.UpdateWith(0);
    host.StopPlug();
    host.PostInitControl();  // a fresh controller with the factory map
    // A single Update is enough to decode here, unlike the first one after InitControl.
    host.UpdateWith(5);
    // 1003 shows that the first PostInitControl kept the loaded profile, and 1022 that the one
    // after StopPlug did not.
    EXPECT_EQ(Log().buttons, (std::vector<std::int32_t>{1003, 1022}));
}

}  // namespace
}  // namespace testhost
