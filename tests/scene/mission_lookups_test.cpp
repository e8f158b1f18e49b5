// Angle wrapping, ammunition for weapons and direction codes.

#include "core/math/math_constants.h"
#include "scene/mission_lookups.h"

#include <gtest/gtest.h>

namespace zyn::scene {

namespace {

TEST(MissionLookupsTest, AnglesWrapIntoTheirRanges)
{
    const float two_pi = core::kTwoPi;
    EXPECT_FLOAT_EQ(wrap_angle_positive(-1.0f), two_pi - 1.0f);
    EXPECT_FLOAT_EQ(wrap_angle_positive(two_pi + 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(wrap_angle_positive(2.0f), 2.0f);
    // The repeated form takes off as many turns as it needs: three turns plus 0.5 comes back to
    // 0.5, and one negative turn minus 0.5 to -0.5, which keeps its sign. The tolerance allows for
    // rounding over several turns.
    EXPECT_NEAR(wrap_angle_repeated(3 * two_pi + 0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(wrap_angle_repeated(-two_pi - 0.5f), -0.5f, 1e-5f);
    // 4.0 lies above pi, so one turn comes off and leaves about -2.283; -4.0 below mirrors it and
    // gains one turn.
    EXPECT_FLOAT_EQ(wrap_angle_once(4.0f), 4.0f - two_pi);
    EXPECT_FLOAT_EQ(wrap_angle_once(3 * two_pi), 2 * two_pi) << "only one turn";
    EXPECT_FLOAT_EQ(wrap_angle_once(-4.0f), two_pi - 4.0f);
}

TEST(MissionLookupsTest, AmmunitionFitsOnlyItsWeapons)
{
    struct Case {
        int32_t ammo;
        int32_t weapon;
        bool fits;
    };
    // Ammunition 18 fits two weapons, and the crossed pairs 5 with 9 and 6 with 8 must fail.
    const Case cases[] = {{5, 8, true},  {6, 9, true},  {18, 16, true}, {18, 17, true},
                          {5, 9, false}, {6, 8, false}, {8, 8, false},  {18, 15, false}};
    for (const Case& c : cases)
        EXPECT_EQ(is_ammo_for_weapon(c.ammo, c.weapon), c.fits) << c.ammo << " " << c.weapon;
}

TEST(MissionLookupsTest, DirectionCodesMatchTheirCounterparts)
{
    struct Case {
        int32_t a;
        int32_t b;
        bool match;
    };
    // Equal codes are not enough: 3 with 3 and 0 with 0 match, but 1 with 1 and 4 with 4 do not,
    // while 5 on the left accepts both 4 and 0.
    const Case cases[] = {{5, 4, true}, {2, 1, true},  {1, 2, true},  {3, 3, true},  {1, 1, false},
                          {0, 0, true}, {0, 4, false}, {4, 4, false}, {0, 1, false}, {5, 0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(directions_match(c.a, c.b), c.match) << c.a << " " << c.b;
}

}  // namespace

}  // namespace zyn::scene
