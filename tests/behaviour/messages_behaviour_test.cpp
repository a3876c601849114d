// What the plug-in tells the user in a message box when the host calls it before InitControl:
// natively the simulated platform records the box; under wine the DLL shows it and a user who
// reads it answers OK (a display is needed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/behaviour/host.h"

namespace behaviour {
namespace {

constexpr const char* kDisplayName = "zdl_pendant - Zandrel VRK-420 pendant";
constexpr const char* kNoController = "Cannot load Zandrel MPG commands, object not created yet!";

TEST(Lifecycle, SetProNameWithoutControllerWarnsAndStillNames) {
    const auto h = MakeHost();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->SetProName(), kDisplayName);
    EXPECT_EQ(h->TakeMessageBoxes(), std::vector<std::string>{kNoController});
}

TEST(Lifecycle, EntryPointsBeforeInitControlDoNothingHarmful) {
    const auto h = MakeHost();
    ASSERT_NE(h, nullptr);
    h->RegisterCallbacks();
    h->Update();
    h->StopPlug();
    h->StopPlug();
    h->Config({});  // no dialog opens
    EXPECT_EQ(h->TakeMessageBoxes(), std::vector<std::string>{kNoController});
    EXPECT_FALSE(h->JogTimerStillRuns());
    EXPECT_EQ(Host::TakeCalls(), Calls{});
}

}  // namespace
}  // namespace behaviour
