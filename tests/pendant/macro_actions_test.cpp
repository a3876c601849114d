// The plug-in's own button functions and the stick's step move: the exact G-code lines, DRO
// changes, script text and key messages they give the host. The tables of heights, load
// positions and tip volts are the behaviour tests' (tests/support/macro_cases.h).
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "pendant/own_functions.h"
#include "tests/pendant/host_fixture.h"
#include "tests/support/macro_cases.h"

namespace pendant_test {
namespace {

using Calls = std::vector<std::string>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class MacroActionsTest : public HostFixture {
  protected:
    // Only the G-code lines, in order.
    Calls Lines() {
        // TakeCalls hands over the log and empties it, so each comparison sees only the lines sent
        // since the one before.
        Calls lines;
        for (const std::string& call : TakeCalls()) {
            // With start position 0, rfind matches only at the front of the string, so this is a
            // prefix test. "Code M05" is kept as "M05", and "GetDRO 1017" is dropped.
            if (call.rfind("Code ", 0) == 0) {
                lines.push_back(call.substr(5));
            }
        }
        return lines;
    }
};

TEST_F(MacroActionsTest, RefXYRaisesZThenReferencesXAndY) {
    for (const behaviour::RefHeightCase& k : behaviour::kRefHeightCases) {
        DroValues()[54] = k.height;
        pendant::RefXY(Controller());
        // The whole log is compared, not just the lines, so an extra call, a second read of DRO 54
        // or the reference move sent before the Z line would fail.
        EXPECT_EQ(TakeCalls(),
                  (Calls{"GetDRO 54", std::string("Code ") + k.line, "Code G28.1 X1Y1"}));
    }
}

TEST_F(MacroActionsTest, LoadMaterialStopsTheSpindleAndTravelsZFirst) {
    DroValues()[1017] = 10.0;
    DroValues()[1018] = 5.5;
    DroValues()[1019] = 1.0;
    pendant::LoadMaterial(Controller());
    // All three reads come before the first line, so a position can be refused before anything
    // moves. The spindle stops first, then Z travels alone, and only then do X and Y.
    EXPECT_EQ(TakeCalls(), (Calls{"GetDRO 1017", "GetDRO 1018", "GetDRO 1019", "Code M05",
                                  "Code G00 Z1", "Code G00 X10 Y5.5"}));
    // The position read is also kept in the controller, in the order X, Y, Z.
    EXPECT_EQ(Controller().loadPosition, (std::array<double, 3>{10.0, 5.5, 1.0}));

    // Coordinates carry six significant digits and no trailing zeros: 123.456789 is sent as
    // 123.457, while 2.25 and 0.5 stay as they are.
    DroValues()[1017] = 123.456789;
    DroValues()[1018] = 0.5;
    DroValues()[1019] = 2.25;
    pendant::LoadMaterial(Controller());
    EXPECT_EQ(Lines(), (Calls{"M05", "G00 Z2.25", "G00 X123.457 Y0.5"}));
}

// Every position of the table, the ones refused included.
TEST_F(MacroActionsTest, LoadMaterialSendsNothingUnlessAllThreeArePositive) {
    for (const behaviour::LoadMaterialCase& k : behaviour::LoadMaterialCases()) {
        DroValues()[1017] = k.position[0];
        DroValues()[1018] = k.position[1];
        DroValues()[1019] = k.position[2];
        pendant::LoadMaterial(Controller());
        // Lines also discards the logged DRO reads, so a refused position compares equal to an
        // empty list.
        EXPECT_EQ(Lines(), k.lines)
            << k.position[0] << " " << k.position[1] << " " << k.position[2];
    }
}

TEST_F(MacroActionsTest, TipVoltsMoveByOneFromTheWholeNumberAndNotifyTheHost) {
    for (const behaviour::TipVoltsCase& k : behaviour::TipVoltsCases()) {
        DroValues()[1010] = k.dro;
        (k.up ? pendant::TipVoltsUp : pendant::TipVoltsDown)(Controller());
        // A null written value marks a case where the DRO must stay as it is: the read is still
        // logged, but no write follows.
        const Calls expected = k.written == nullptr
                                   ? Calls{"GetDRO 1010"}
                                   : Calls{"GetDRO 1010", std::string("SetDRO 1010 ") + k.written};
        EXPECT_EQ(TakeCalls(), expected) << k.dro << (k.up ? " up" : " down");
        // The script text follows the DRO write: with no write there is no notification either,
        // and the field stays empty.
        EXPECT_EQ(ScriptText(), k.written == nullptr ? "" : behaviour::kTipVoltsScript)
            << k.dro << (k.up ? " up" : " down");
        // The field goes back to the host's empty string for the next case.
        host::HostString field;
        // The field lies in raw record bytes, so memcpy carries the handle in and out without
        // counting a reference. The old block is therefore released by hand before the new handle
        // overwrites it.
        std::memcpy(&field, planner_.data() + kScriptTextOffset, sizeof field);
        host::ReleaseHostString(field);
        field = strings_.Make("");
        std::memcpy(planner_.data() + kScriptTextOffset, &field, sizeof field);
    }
}

TEST_F(MacroActionsTest, ScriptTextGoesThroughTheHostsStringStorage) {
    host::HostString field = strings_.Make("a much longer old script text");
    // A second reference to the same block stands for a copy the host still holds, so the field is
    // not the only owner when the script text is written.
    host::HostString hostCopy = tools::HeapStringManager::Share(field);
    std::memcpy(planner_.data() + kScriptTextOffset, &field, sizeof field);
    // Counted after the setup's own Make, so that only allocations made by the tip volts functions
    // show in the difference.
    const long allocationsBefore = strings_.Allocations();

    DroValues()[1010] = 5.0;
    pendant::TipVoltsUp(Controller());
    EXPECT_EQ(ScriptText(), "NotifyPlugins(25501)");
    EXPECT_EQ(strings_.Allocations(), allocationsBefore + 1) << "a shared block gets a new one";
    // Had the new text been written into the shared block, the host's copy would have changed with
    // it.
    EXPECT_EQ(std::string(host::HostStringText(hostCopy)), "a much longer old script text");

    // The first call left the field with a block nobody else holds, so this one can write in place
    // and the count stays at one more than before.
    pendant::TipVoltsDown(Controller());
    EXPECT_EQ(strings_.Allocations(), allocationsBefore + 1) << "its own block is reused";
    EXPECT_EQ(ScriptText(), "NotifyPlugins(25501)");
    host::ReleaseHostString(hostCopy);
    TakeCalls();
}

TEST_F(MacroActionsTest, TorchKeysArePostedDownThenUpToTheMainWindow) {
    HostWindow(0x00C0FFEE);
    pendant::TorchUp(Controller());
    // The window changes between the two calls, so a handle remembered from the first would send
    // the second pair of messages to the wrong window.
    HostWindow(0x12345678);
    pendant::TorchDown(Controller());
    const auto posted = sim::TakePostedMessages();
    ASSERT_EQ(posted.size(), 4u);
    // Messages 256 and 257 are WM_KEYDOWN and WM_KEYUP; keys 85 and 68 are the letters U and D.
    const struct {
        std::uintptr_t window;
        unsigned message;
        std::uintptr_t key;
    } expected[] = {
        {0x00C0FFEE, 256, 85}, {0x00C0FFEE, 257, 85}, {0x12345678, 256, 68}, {0x12345678, 257, 68}};
    for (std::size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(posted[i].window), expected[i].window);
        EXPECT_EQ(posted[i].message, expected[i].message);
        EXPECT_EQ(posted[i].wParam, expected[i].key);
        EXPECT_EQ(posted[i].lParam, 0);
    }
    // The keys go through the message queue alone; no G-code, DRO or button call accompanies them.
    EXPECT_EQ(TakeCalls(), Calls{});
}

struct StepCase {
    std::uint16_t code;
    const char* line;
};

TEST_F(MacroActionsTest, StepMovesTheSlotAxisByTheIncrementWithFourDecimals) {
    HostPlannerF64(kPosition + 8 * 0, 1.0);
    HostPlannerF64(kStepIncrement, 0.1);
    pendant::StepMove(Controller().settings, 48);
    pendant::StepMove(Controller().settings, 49);
    // Even codes step forward and odd ones back. Nothing here moves the recorded position after a
    // step, so both start from 1.0: 1.0 + 0.1 gives X1.1000 and 1.0 - 0.1 gives X0.9000.
    EXPECT_EQ(Lines(), (Calls{"X1.1000 G1", "X0.9000 G1"}));

    // Slot 2 on Z, reversed.
    Controller().settings.axis[1] = 2;
    // Reversing swaps the two directions of the slot: code 50 now gives 0.5 - 0.25 = 0.2500 and
    // code 51 gives 0.7500.
    Controller().settings.axisNeg[1] = 1;
    HostPlannerF64(kPosition + 8 * 2, 0.5);
    HostPlannerF64(kStepIncrement, 0.25);
    pendant::StepMove(Controller().settings, 50);
    pendant::StepMove(Controller().settings, 51);
    EXPECT_EQ(Lines(), (Calls{"Z0.2500 G1", "Z0.7500 G1"}));

    HostPlannerF64(kPosition + 8 * 2, -2.5);
    pendant::StepMove(Controller().settings, 50);
    EXPECT_EQ(Lines(), Calls{"Z-2.7500 G1"});

    // Each slot on each axis letter.
    Controller().settings.axis = {3, 4, 5, 1};
    Controller().settings.axisNeg = {0, 0, 0, 0};
    // The smallest increment that four decimals can still show.
    HostPlannerF64(kStepIncrement, 0.0001);
    for (std::size_t i = 0; i < 6; ++i) {
        // Each axis gets a position of its own, so reading the wrong one shows in the number even
        // when the letter is right.
        HostPlannerF64(kPosition + 8 * i, 10.0 * static_cast<double>(i));
    }
    // One code from each slot pair. Code 55 is the backward code of slot 4, which is set to axis
    // 1: 10 - 0.0001 gives Y9.9999.
    for (const std::uint16_t code : std::array<std::uint16_t, 4>{48, 50, 52, 55}) {
        pendant::StepMove(Controller().settings, code);
    }
    EXPECT_EQ(Lines(), (Calls{"A30.0001 G1", "B40.0001 G1", "C50.0001 G1", "Y9.9999 G1"}));
}

TEST_F(MacroActionsTest, HugeTargetsAreWrittenInFull) {
    HostPlannerF64(kPosition, 1e308);
    // A zero increment still sends a line, with the position itself as the target.
    HostPlannerF64(kStepIncrement, 0.0);
    pendant::StepMove(Controller().settings, 48);
    HostPlannerF64(kPosition, -1.7976931348623157e308);
    pendant::StepMove(Controller().settings, 48);
    const Calls lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 3), "X10");
    // The axis letter, the 309 digits of 1e308, ".0000" and " G1". A fixed buffer sized for
    // ordinary coordinates could not hold this.
    EXPECT_EQ(lines[0].size(), 1 + 309 + 5 + 3);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 8), ".0000 G1");
    EXPECT_EQ(lines[1].substr(0, 21), "X-1797693134862315708");
    // One character longer than the positive line, for the minus sign.
    EXPECT_EQ(lines[1].size(), 1 + 1 + 309 + 5 + 3);
}

TEST_F(MacroActionsTest, StepMoveSendsNothingItCannotMakeSoundly) {
    HostPlannerF64(kStepIncrement, 1.0);
    struct Case {
        const char* what;
        double position;
        double increment;
        std::uint16_t code;
    };
    // The last two cases start from finite numbers, but their targets overflow: 1.7e308 + 1.7e308
    // is beyond the largest double, so checking the inputs alone would not be enough.
    const Case cases[] = {
        {"NaN position", kNaN, 1.0, 48},
        {"NaN position", kNaN, 1.0, 49},
        {"infinite position", kInf, 1.0, 48},
        {"infinite position", -kInf, 1.0, 49},
        {"NaN increment", 1.0, kNaN, 48},
        {"infinite increment", 0.0, -kInf, 48},
        {"infinite increment", 0.0, -kInf, 49},
        {"target above range", 1.7e308, 1.7e308, 48},
        {"target below range", -1.7e308, 1.7e308, 49},
    };
    for (const Case& k : cases) {
        HostPlannerF64(kPosition, k.position);
        HostPlannerF64(kStepIncrement, k.increment);
        pendant::StepMove(Controller().settings, k.code);
        EXPECT_EQ(Lines(), Calls{}) << k.what << ", code " << k.code;
    }
    // A slot set to an axis the machine does not have.
    HostPlannerF64(kPosition, 1.0);
    HostPlannerF64(kStepIncrement, 1.0);
    // Valid axes are 0 to 5, so -1 and 6 lie just outside, and the larger values would index far
    // beyond the records.
    for (const std::int32_t setting : {-1, 6, 100, INT32_MAX}) {
        Controller().settings.axis[0] = setting;
        pendant::StepMove(Controller().settings, 48);
        EXPECT_EQ(Lines(), Calls{}) << "axis " << setting;
    }
    // Codes that are no step codes.
    Controller().settings.axis[0] = 0;
    // 47 and 56 are the direct neighbours of the step codes 48 to 55.
    for (const std::uint16_t code : std::array<std::uint16_t, 6>{0, 32, 47, 56, 63, 0xFFFF}) {
        pendant::StepMove(Controller().settings, code);
    }
    EXPECT_EQ(Lines(), Calls{});
}

TEST_F(MacroActionsTest, StepWhileTheEngineIsBusyIsDroppedNotKept) {
    RouteLines();
    HostPlannerF64(kPosition, 1.0);
    HostPlannerF64(kStepIncrement, 0.5);
    SetBusy(true);
    Present(48);
    Update();
    EXPECT_EQ(Lines(), Calls{});
    SetBusy(false);
    // Code 48 is still on the lines and the engine is now idle, yet the press was already used up
    // while it was busy.
    Update();
    Update();
    EXPECT_EQ(Lines(), Calls{}) << "the press is not remembered";
    // Only a release followed by a new press counts as another step, which then goes from 1.0 to
    // 1.5.
    Present(0);
    Update();
    Present(48);
    Update();
    EXPECT_EQ(Lines(), Calls{"X1.5000 G1"});
}

}  // namespace
}  // namespace pendant_test
