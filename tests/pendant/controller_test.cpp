// The controller's factory settings and the mapping of stick codes to axes and directions.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "pendant/controller.h"

namespace {

using pendant::PendantController;

// Other tests build on these values. Entry 5 is 1022, for example, which is why the decoder tests
// expect "DoButton 1022" when they present code 5.
TEST(PendantControllerTest, FactorySettingsAreThePlasmaTorchLayout) {
    const PendantController c;
    // The button map's values by pendant code.
    const std::array<std::int32_t, 32> expected = {
        0, 0, 0, 0, 10000, 1022, 1023, 1024, 113,   1008, 1009, 1010, 110, 10001, 1003, 1021,
        0, 0, 0, 0, 10002, 109,  108,  1014, 10003, 123,  221,  0,    110, 1001,  1003, 1021};
    for (std::size_t n = 0; n < expected.size(); ++n) {
        EXPECT_EQ(c.settings.buttonMap[n], expected[n]) << "entry " << n;
    }
    EXPECT_EQ(c.settings.hardwareConnection, 1);
    EXPECT_EQ(c.settings.defaultLayout, 1);
    EXPECT_EQ(c.settings.axis, (std::array<std::int32_t, 4>{0, 1, 2, 3}));
    EXPECT_EQ(c.settings.axisNeg, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(c.loadPosition, (std::array<double, 3>{0.0, 0.0, 0.0}));
    EXPECT_TRUE(c.lineBuffer.str().empty());
}

// An axis or direction of 100 stands for none; real directions are 0 and 1.
struct StickCodeCase {
    std::uint16_t code;
    std::int32_t axis;
    std::int32_t direction;
};

// Factory stick: slots 1 to 4 on X, Y, Z, A, none reversed. All three blocks behave alike.
TEST(PendantControllerTest, StickCodesMapToSlotAxisAndDirection) {
    // The stick codes run from 32 to 55 in blocks of eight, with two codes for each slot. For 45,
    // 45 - 32 = 13 lies at place 5 of its block, which gives slot 2 (5 / 2) and direction 1 (5 %
    // 2). 31 and 56 are the nearest codes outside the range.
    const StickCodeCase cases[] = {
        {32, 0, 0},
        {33, 0, 1},
        {34, 1, 0},
        {35, 1, 1},
        {36, 2, 0},
        {37, 2, 1},
        {38, 3, 0},
        {39, 3, 1},
        {40, 0, 0},
        {41, 0, 1},
        {42, 1, 0},
        {43, 1, 1},
        {44, 2, 0},
        {45, 2, 1},
        {46, 3, 0},
        {47, 3, 1},
        {48, 0, 0},
        {49, 0, 1},
        {50, 1, 0},
        {51, 1, 1},
        {52, 2, 0},
        {53, 2, 1},
        {54, 3, 0},
        {55, 3, 1},
        // No stick code: no axis, no direction.
        {0, 100, 100},
        {5, 100, 100},
        {31, 100, 100},
        {56, 100, 100},
        {63, 100, 100},
        {0xFFFF, 100, 100},
    };
    const PendantController c;
    for (const StickCodeCase& k : cases) {
        EXPECT_EQ(pendant::AxisOfCode(c.settings, k.code), k.axis) << "code " << k.code;
        EXPECT_EQ(pendant::DirectionOfCode(c.settings, k.code), k.direction) << "code " << k.code;
    }
}

TEST(PendantControllerTest, ReversedSlotSwapsItsDirections) {
    PendantController c;
    // Slot 1 owns the codes 34 and 35, 42 and 43, and 50 and 51, so one flag reverses it in all
    // three blocks.
    c.settings.axisNeg[1] = 1;
    EXPECT_EQ(pendant::DirectionOfCode(c.settings, 34), 1);
    EXPECT_EQ(pendant::DirectionOfCode(c.settings, 35), 0);
    EXPECT_EQ(pendant::DirectionOfCode(c.settings, 42), 1);
    EXPECT_EQ(pendant::DirectionOfCode(c.settings, 51), 0);
    // Other slots are unaffected.
    EXPECT_EQ(pendant::DirectionOfCode(c.settings, 32), 0);
    // 37 belongs to slot 2, whose flag is still 0, and keeps its direction of 1.
    EXPECT_EQ(pendant::DirectionOfCode(c.settings, 37), 1);
}

TEST(PendantControllerTest, AnyNonzeroReverseFlagReversesAndDirectionsStayZeroOrOne) {
    // The flag is tested for being nonzero and is not used in arithmetic: a result derived from
    // 255 or INT32_MIN could fall outside 0 and 1.
    for (const std::int32_t flag : {2, -1, 255, INT32_MIN, INT32_MAX}) {
        PendantController c;
        c.settings.axisNeg[0] = flag;
        EXPECT_EQ(pendant::DirectionOfCode(c.settings, 32), 1) << "flag " << flag;
        EXPECT_EQ(pendant::DirectionOfCode(c.settings, 33), 0) << "flag " << flag;
    }
}

TEST(PendantControllerTest, AxisSettingOutsideTheMachineDrivesNoAxis) {
    // Axes 0 to 5 are valid, so -1 and 6 are the nearest values outside on either side.
    for (const std::int32_t setting : {-1, 6, 7, 100, INT32_MIN, INT32_MAX}) {
        PendantController c;
        c.settings.axis[2] = setting;
        // 36, 45 and 52 are codes of slot 2, one from each block. Slot 1, read through 34, keeps
        // its axis.
        EXPECT_EQ(pendant::AxisOfCode(c.settings, 36), 100) << "axis " << setting;
        EXPECT_EQ(pendant::AxisOfCode(c.settings, 45), 100) << "axis " << setting;
        EXPECT_EQ(pendant::AxisOfCode(c.settings, 52), 100) << "axis " << setting;
        EXPECT_EQ(pendant::AxisOfCode(c.settings, 34), 1);
    }
    PendantController c;
    // The setting is the axis itself, so slots may name axes in any order, including 4 and 5,
    // which the factory settings leave out. Code 35 is slot 1 and gives 4; code 54 is slot 3 and
    // gives 0.
    c.settings.axis = {5, 4, 3, 0};
    EXPECT_EQ(pendant::AxisOfCode(c.settings, 32), 5);
    EXPECT_EQ(pendant::AxisOfCode(c.settings, 35), 4);
    EXPECT_EQ(pendant::AxisOfCode(c.settings, 54), 0);
}

}  // namespace
