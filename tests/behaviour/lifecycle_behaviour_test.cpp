// The plug-in's life as the host drives it, through its exports only: the names it exports, the
// stubs and the COM entry points, the first Update, StopPlug, InitControl with new records and
// PostInitControl. The same cases run natively and on the DLL under wine.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/behaviour/host.h"
#include "tests/support/jog_cases.h"

#if defined(_WIN32)
#define ZDL_COM_CALL __stdcall
#else
#define ZDL_COM_CALL
#endif

namespace behaviour {
namespace {

namespace e = rec::engine;

// The port and pin of pendant input entry k, as the host samples them.
std::pair<int, int> InputLine(const Host& h, std::size_t k) {
    return {h.Engine(e::InputPort(k)), h.Engine(e::InputPin(k))};
}

// A host with its callbacks and records handed over, no profile named yet.
std::unique_ptr<Host> Initialised() {
    std::unique_ptr<Host> h = MakeHost();
    if (h != nullptr) {
        h->RegisterCallbacks();
        EXPECT_TRUE(h->InitControl());
    }
    return h;
}

TEST(Exports, AllTwentyThreeNamesAreExported) {
    const auto h = MakeHost();
    ASSERT_NE(h, nullptr);
    for (const char* name : plugin_abi::kExportNames) {
        EXPECT_NE(h->Symbol(name), nullptr) << name;
    }
}

TEST(Exports, StubsAndComEntryPointsAnswerAsDocumented) {
    const auto h = Initialised();
    ASSERT_NE(h, nullptr);
    const std::vector<std::uint8_t> before = h->EngineBytes();
    for (const char* name : {"DoDwell", "Home", "JogOff", "JogOn", "Probe", "Purge", "Reset"}) {
        reinterpret_cast<plugin_abi::VoidExport>(h->Symbol(name))();
    }
    EXPECT_EQ(h->EngineBytes(), before);
    EXPECT_EQ(Host::TakeCalls(), Calls{});

    using GetClassObject = std::int32_t(ZDL_COM_CALL*)(const void*, const void*, void**);
    using Result = std::int32_t(ZDL_COM_CALL*)();
    constexpr std::uint32_t kClassNotAvailable = 0x80040111u;
    const std::uint8_t anyClass[16] = {1, 2, 3, 4};
    void* object = h.get();
    const auto get = reinterpret_cast<GetClassObject>(h->Symbol("DllGetClassObject"));
    EXPECT_EQ(static_cast<std::uint32_t>(get(anyClass, anyClass, &object)), kClassNotAvailable);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(reinterpret_cast<Result>(h->Symbol("DllCanUnloadNow"))(), 0);
}

TEST(Lifecycle, FirstUpdateSetsUpTheLinesAndLaterOnesDecodeOncePerPress) {
    const auto h = Initialised();
    ASSERT_NE(h, nullptr);
    using namespace jog;
    using enum pendant::Reason;
    constexpr auto kUpdate = pendant::ReadBy::kUpdate;
    h->UpdateWith(5);  // input setup only: nothing is decoded in this call
    ExpectTold(*h, kUpdate, 0, Told{pendant::Did::kRoutedLines}, h->Name());
    EXPECT_EQ(Host::TakeCalls(), Calls{});
    EXPECT_EQ(InputLine(*h, 0), (std::pair<int, int>{2, 13}));
    for (int i = 0; i < 10; ++i) {
        h->UpdateWith(5);
        ExpectTold(*h, kUpdate, 5, i == 0 ? Button(1022) : Nothing(kHeld),
                   "held, Update " + std::to_string(i + 1));
    }
    h->UpdateWith(0);
    ExpectTold(*h, kUpdate, 0, Nothing(kNothingPressed), "released");
    for (int i = 0; i < 3; ++i) {
        h->UpdateWith(5);
        ExpectTold(*h, kUpdate, 5, i == 0 ? Button(1022) : Nothing(kHeld),
                   "pressed again, Update " + std::to_string(i + 1));
    }
    EXPECT_EQ(Host::TakeCalls(), (Calls{"DoButton 1022", "DoButton 1022"}));
}

TEST(Lifecycle, StopPlugEndsTheControllerAndTheTimer) {
    const auto h = Initialised();
    ASSERT_NE(h, nullptr);
    h->UpdateWith(0);
    h->UpdateWith(0);
    h->UpdateWith(32);  // the stick takes over
    ASSERT_TRUE(h->Tick());
    EXPECT_EQ(h->Engine(e::JogActive(0)), 1);
    h->StopPlug();
    // The running jog is asked to stop: the stick's release would never be seen again.
    for (std::size_t axis = 0; axis < e::kAxisCount; ++axis) {
        EXPECT_EQ(h->Engine(e::JogStopRequest(axis)), 1) << axis;
    }
    h->Present(0);
    const std::vector<std::uint8_t> after = h->EngineBytes();
    EXPECT_FALSE(h->JogTimerStillRuns());
    EXPECT_EQ(h->EngineBytes(), after);
}

TEST(Lifecycle, InitControlWithNewRecordsStopsTheJogOnTheOldOnes) {
    const auto h = Initialised();
    ASSERT_NE(h, nullptr);
    h->UpdateWith(0);
    h->UpdateWith(0);
    h->UpdateWith(32);
    ASSERT_TRUE(h->Tick());
    ASSERT_EQ(h->Engine(e::JogActive(0)), 1);

    using InitControlFn = bool (*)(void*, void*, void*, void*);
    const auto initControl = reinterpret_cast<InitControlFn>(h->Symbol("InitControl"));
    std::vector<std::uint8_t> engine(e::kMinSize), planner(rec::planner::kMinSize),
        view(rec::view::kMinSize), setup(16);
    const std::vector<std::uint8_t> freshEngine = engine;
    ASSERT_TRUE(initControl(engine.data(), setup.data(), planner.data(), view.data()));
    for (std::size_t axis = 0; axis < e::kAxisCount; ++axis) {
        EXPECT_EQ(h->Engine(e::JogStopRequest(axis)), 1) << axis;
    }
    EXPECT_EQ(engine, freshEngine) << "the new records get nothing of the old jog";
    // The plug-in holds these records now: it is stopped while they still stand.
    h->StopPlug();
    EXPECT_FALSE(h->JogTimerStillRuns());
}

TEST(Lifecycle, PostInitControlKeepsOrRenewsTheController) {
    const auto h = Initialised();
    ASSERT_NE(h, nullptr);
    h->WriteProfile("<profile><ZdlVrk420><BUTTON5>1003</BUTTON5></ZdlVrk420></profile>");
    h->SetProName();
    h->PostInitControl();  // the same controller, with the loaded settings
    h->UpdateWith(0);
    h->UpdateWith(0);
    h->UpdateWith(5);
    h->UpdateWith(0);
    h->StopPlug();
    h->PostInitControl();  // a fresh controller with the factory map
    h->UpdateWith(0);      // nobody read the lines since StopPlug: a press counts from 0
    ExpectTold(*h, pendant::ReadBy::kUpdate, 0, jog::Nothing(pendant::Reason::kNothingPressed),
               "the first Update after PostInitControl");
    h->UpdateWith(5);
    ExpectTold(*h, pendant::ReadBy::kUpdate, 5, jog::Button(1022), "the press after it");
    EXPECT_EQ(Host::TakeCalls(), (Calls{"DoButton 1003", "DoButton 1022"}));
}

}  // namespace
}  // namespace behaviour
