// The look direction: yaws wrapped into range with the pitch kept, and the
// turn intensity that fades within half a second.

#include "core/math/math_constants.h"
#include "mission/agent/motion/look_direction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/clock_fixture.h"
#include "core/tasks/game_clock.h"

namespace zyn::mission {
namespace {

using core::kPi;

class LookDirectionTest : public core::ClockTest {};

TEST_F(LookDirectionTest, AYawIsWrappedAndAPitchOfOneIsHeldBelowIt)
{
    LookDirection look;
    look.direction.z = 1.0f;
    look.set_yaw(7.0f);
    EXPECT_FLOAT_EQ(look.yaw, 7.0f - 2.0f * kPi);
    EXPECT_FLOAT_EQ(look.direction.z, 0.999f);
    const float horizontal = std::hypot(look.direction.x, look.direction.y);
    EXPECT_NEAR(horizontal, 0.0447f, 0.0001f);
    EXPECT_NEAR(std::atan2(-look.direction.x, look.direction.y), look.yaw, 1e-4f);
    look.set_yaw(1e20f);
    EXPECT_LE(std::fabs(look.yaw), kPi + 1e-4f) << "kept within +-100 pi first";
}

TEST_F(LookDirectionTest, TurnIntensityGrowsWithTurnsAndFadesWithTime)
{
    core::clock_ticks[core::kMissionClock] = 1000000;  // 10 s
    LookDirection look;
    look.set_yaw(1.0f);
    EXPECT_FLOAT_EQ(look.turn_intensity, 0.01f);
    core::clock_ticks[core::kMissionClock] += 10000;  // 0.1 s later
    look.set_yaw(2.0f);
    EXPECT_FLOAT_EQ(look.turn_intensity, 0.018f);
    core::clock_ticks[core::kMissionClock] += 60000;  // 0.6 s later: faded out
    look.set_vector(core::Vec4{-1.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(look.turn_intensity, 0.01f * std::fabs(2.0f - kPi / 2.0f), 1e-6f);
    EXPECT_FLOAT_EQ(look.yaw, kPi / 2.0f);
    EXPECT_FLOAT_EQ(look.last_change, 10.7f);
}

}  // namespace
}  // namespace zyn::mission
