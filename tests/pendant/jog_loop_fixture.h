// The jog loop's fixture: a machine whose axes each have their own full-scale velocity and second
// value, the lines routed, and the stick's steps (enter stick mode, one 20 ms sample) with what a
// jog leaves in the host's records. Shared by the jog loop's tests and the jog timer's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tests/pendant/host_fixture.h"

namespace pendant_test {

inline constexpr std::int32_t kFullScale[6] = {1000, 2000, 3000, 4000, 5000, 6000};
inline constexpr std::int32_t kSecond[6] = {11, 22, 33, 44, 55, 66};

class JogLoopTest : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        for (std::size_t i = 0; i < 6; ++i) {
            HostPlannerI32(kVelocityTable + 4 * i, kFullScale[i]);
            HostPlannerI32(kSecondTable + 4 * i, kSecond[i]);
        }
        RouteLines();
    }

    // The decoder sees the stick pushed and hands the pendant to the jog loop.
    void EnterStick(unsigned code) {
        Present(code);
        Update();
        ASSERT_TRUE(plugin::Module().decoder.stickMode);
    }
    // One 20 ms sample of the lines.
    void Sample(unsigned code) {
        Present(code);
        Tick();
    }

    void ExpectJog(std::size_t axis, std::int32_t direction) {
        EXPECT_EQ(ValueB(axis), kSecond[axis]) << "axis " << axis;
        EXPECT_EQ(ValueA(axis), kFullScale[axis]) << "axis " << axis;
        EXPECT_EQ(StopRequest(axis), 0) << "axis " << axis;
        EXPECT_EQ(Jogging(axis), 1) << "axis " << axis;
        EXPECT_EQ(Direction(axis), direction) << "axis " << axis;
    }
    void ExpectAllStopsRequested() {
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(StopRequest(i), 1) << "axis " << i;
        }
    }
    void ExpectNoJogFieldWritten() {
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(Velocity(i), 0);
            EXPECT_EQ(ValueA(i), 0);
            EXPECT_EQ(ValueB(i), 0);
            EXPECT_EQ(StopRequest(i), 0);
            EXPECT_EQ(Jogging(i), 0);
            EXPECT_EQ(Direction(i), 0);
        }
    }
};

}  // namespace pendant_test
