// A troop's experience and levels: the level table as the settings scale
// it, the points each level-up grants, the messages the player sees, and a
// table that ends at its last level with an experience that saturates.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "campaign/troops/troop_experience.h"
#include "campaign/troops/troop_levels.h"
#include "script/records/troop.h"
#include "campaign/troops/troop_progress_fixture.h"

namespace zyn::campaign {
namespace {

// Grants experience to heroes through the Game or a party stack and checks the level, points and
// message lines that result. Level boundaries are running totals: 600 reaches level 2 and 1360
// level 3, each scaled by fLevelBoundaryMultiplier. A grant can cross several boundaries, and each
// one crossed pays its own points. Troop records keep their values between grants, so tests either
// build on the earlier total or reset it. The fixture restores the changed settings afterwards.
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

class TroopExperienceTest : public TroopProgressTest {
protected:
    // Both heroes start from level 1 with no experience, so the totals in the tests can be read
    // straight against the table.
    void SetUp() override
    {
        TroopProgressTest::SetUp();
        for (const int32_t hero : {kPlayerHero, kHero}) {
            script::get_troop(hero).level = 1;
            script::get_troop(hero).experience = 0;
        }
    }
    static script::Troop& hero() { return script::get_troop(kHero); }
};

struct LevelCase {
    std::vector<int32_t> grants;
    int32_t level;
    int32_t experience;
};

TEST_F(TroopExperienceTest, ALevelOneHeroClimbsTheTableAtItsBoundaries)
{
    // Pins the table to its unscaled boundaries. The last row also shows a limit on a single
    // grant: 40000 adds only 29999, which ends at level 14.
    config::settings::campaign.fLevelBoundaryMultiplier = 1.0f;
    const std::vector<LevelCase> cases = {
        {{599}, 1, 599},       {{600}, 2, 600},   {{600, 759}, 2, 1359},
        {{600, 760}, 3, 1360}, {{1360}, 3, 1360},  // two levels in one grant
        {{-50}, 1, 0},                             // a negative grant gives nothing
        {{40000}, 14, 29999},
    };
    for (const LevelCase& c : cases) {
        // Level and experience are reset together; a level left from the previous row would make
        // the climb start too high.
        hero().level = 1;
        hero().experience = 0;
        for (const int32_t xp : c.grants)
            game()->add_troop_xp(kHero, xp);
        EXPECT_EQ(hero().level, c.level) << c.grants.front();
        EXPECT_EQ(hero().experience, c.experience) << c.grants.front();
    }
}

TEST_F(TroopExperienceTest, TheBoundaryMultiplierScalesEveryLevelsNeed)
{
    // The first boundary becomes 600 x 1.5 = 900, so 899 must still leave the hero at level 1.
    config::settings::campaign.fLevelBoundaryMultiplier = 1.5f;
    game()->add_troop_xp(kHero, 899);
    EXPECT_EQ(hero().level, 1);
    game()->add_troop_xp(kHero, 1);  // 600 x 1.5
    EXPECT_EQ(hero().level, 2);
}

// One level-up: from_level is the level being left, not the one reached.
struct PointsCase {
    float per_level;
    int32_t from_level;
    int32_t points;
};

TEST_F(TroopExperienceTest, EachLevelUpGrantsTheRoundedPointsOrAPointOnEveryNthLevel)
{
    // From 1 point per level up, the setting is rounded, with 2.5 going to the even 2. Below 1 it
    // sets how often a point comes: 0.5 pays when leaving an even level, 0.3 when leaving level 3
    // but not 4. Zero and negative settings pay nothing.
    const std::vector<PointsCase> cases = {
        {0.5f, 1, 0}, {0.5f, 2, 1}, {0.5f, 3, 0}, {0.5f, 4, 1}, {1.4f, 1, 1},  {1.6f, 1, 2},
        {2.5f, 1, 2}, {0.3f, 3, 1}, {0.3f, 4, 0}, {0.0f, 2, 0}, {-1.0f, 2, 0}, {1.0f, 7, 1},
    };
    for (const PointsCase& c : cases)
        EXPECT_EQ(get_level_up_points(c.per_level, c.from_level), c.points) << c.per_level << " " << c.from_level;
}

TEST_F(TroopExperienceTest, HalfASkillPointPerLevelGrantsAPointOnlyOnLevelUpsFromEvenLevels)
{
    auto& settings = config::settings::campaign;
    settings.fSkillPointsPerLevel = 0.5f;
    settings.fWeaponPointsPerLevel = 10.0f;
    settings.fAttributePointsPerLevel = 1.6f;
    // The points start at zero so that the sums below count just these four level-ups.
    hero().skill_points = hero().proficiency_points = hero().attribute_points = 0;

    game()->add_troop_xp(kHero, 600);  // from level 1
    EXPECT_EQ(hero().skill_points, 0);
    game()->add_troop_xp(kHero, 760);  // from level 2
    EXPECT_EQ(hero().skill_points, 1);
    // Grants are differences between boundaries, so each total lands exactly on the next one: 1360
    // + 936 = 2296 reaches level 4.
    game()->add_troop_xp(kHero, 2296 - 1360);  // from level 3
    EXPECT_EQ(hero().skill_points, 1);
    game()->add_troop_xp(kHero, 3426 - 2296);  // from level 4
    EXPECT_EQ(hero().level, 5);
    EXPECT_EQ(hero().skill_points, 2);
    // Four level-ups pay 4 x 10 proficiency points. Attribute points are rounded per level, so 1.6
    // becomes 2 and the sum is 8, where rounding 6.4 at the end would give 6.
    EXPECT_EQ(hero().proficiency_points, 40);
    EXPECT_EQ(hero().attribute_points, 8);
}

TEST_F(TroopExperienceTest, TheTableEndsAtItsLastLevelAndTheExperienceSaturates)
{
    struct EndCase {
        float multiplier;
        int32_t level;
        int32_t experience;
        int32_t grant;
        int32_t level_after;
    };
    // Experience near the 32-bit limit tests the end of the table and the saturation together.
    // With multiplier 0 every boundary is 0, so even a grant of 0 climbs to the last level. The
    // row at level 80 keeps its level but still gains experience.
    const std::vector<EndCase> cases = {
        {1.0f, kMaxExperienceLevel, kMaxInt - 10, 29999, kMaxExperienceLevel},
        {1.0f, kMaxExperienceLevel - 1, kMaxInt - 10, 29999, kMaxExperienceLevel},
        // Below 1 every boundary lies within a saturated experience's reach.
        {0.5f, 1, kMaxInt - 5, 100, kMaxExperienceLevel},
        {0.0f, 1, 0, 0, kMaxExperienceLevel},
        // Above 1 the last boundary lies beyond the 32-bit range.
        {1.5f, kMaxExperienceLevel - 1, kMaxInt - 5, 100, kMaxExperienceLevel - 1},
        {1.0f, 80, 0, 10, 80},  // a level a script set past the table
    };
    for (const EndCase& c : cases) {
        config::settings::campaign.fLevelBoundaryMultiplier = c.multiplier;
        hero().level = c.level;
        hero().experience = c.experience;
        game()->add_troop_xp(kHero, c.grant);
        EXPECT_EQ(hero().level, c.level_after) << c.multiplier << " " << c.level;
        // The limit is tested by subtraction because adding first could overflow a signed integer.
        // For kMaxInt - 10 and a grant of 29999 the expected value is kMaxInt.
        EXPECT_EQ(hero().experience, c.experience > kMaxInt - c.grant ? kMaxInt : c.experience + c.grant);
    }
}

TEST_F(TroopExperienceTest, AStacksHeroExperienceSaturatesToo)
{
    Party& main = main_party();
    script::get_troop(kPlayerHero).experience = kMaxInt - 3;
    // Stack 0 holds the player's hero, so this grant arrives through the party rather than
    // add_troop_xp and must stop at the same limit.
    main.add_stack_xp(0, 100);
    EXPECT_EQ(script::get_troop(kPlayerHero).experience, kMaxInt);
}

TEST_F(TroopExperienceTest, TheUpgradeExperienceReadsTheTableTwoLevelsOnWithinItsEnd)
{
    struct UpgradeCase {
        int32_t level;
        int32_t xp;
    };
    // A level 1 troop uses the boundary of level 3: 1360 x 0.006 + 30 = 38.16, cut to 38. Levels
    // 61 to 63 share one value because the lookup stops at the table's end.
    const std::vector<UpgradeCase> cases = {
        {1, static_cast<int32_t>(1360 * 0.006 + 30.0)},
        {61, static_cast<int32_t>(2050460000 * 0.006 + 30.0)},
        {62, static_cast<int32_t>(2050460000 * 0.006 + 30.0)},
        {63, static_cast<int32_t>(2050460000 * 0.006 + 30.0)},
    };
    for (const UpgradeCase& c : cases) {
        script::get_troop(kRecruit).level = c.level;
        EXPECT_EQ(get_upgrade_xp(kRecruit), c.xp) << c.level;
    }
    // A troop id of -1 has no level to look up and gets the default.
    EXPECT_EQ(get_upgrade_xp(-1), kDefaultUpgradeXp);
}

TEST_F(TroopExperienceTest, ThePlayerSeesTheGainAndTheNewLevelAndTheLevelsOfTheMainPartysHeroes)
{
    config::settings::messages.bShowExperienceGain = true;
    game()->add_troop_xp(kPlayerHero, 600);
    // The gain line comes before the level line. shown_lines empties the log, so each later check
    // sees only what came after it.
    EXPECT_EQ(shown_lines(),
              (std::vector<std::string>{"<c=-1>You got 600 experience.", "<c=16773120>You have advanced to level 2."}));

    // The hero has to be in the main party for its level to be announced. Its gain gets no line,
    // although the setting is still on.
    main_party().add_members(kHero, 1, 0, 0, true);
    game()->add_troop_xp(kHero, 600);
    EXPECT_EQ(shown_lines(), std::vector<std::string>{"<c=16773120>" + std::string(hero().get_name().c_str()) +
                                                      " has advanced to level 2."});

    // No gain line while the campaign has not started showing gold changes,
    // or with the setting off; the level line stays.
    game()->show_gold_changes = 0;
    game()->add_troop_xp(kPlayerHero, 760);
    EXPECT_EQ(shown_lines(), std::vector<std::string>{"<c=16773120>You have advanced to level 3."});
    game()->show_gold_changes = 1;
    config::settings::messages.bShowExperienceGain = false;
    // Five points reach no new boundary, so with the gain line off nothing at all is shown.
    game()->add_troop_xp(kPlayerHero, 5);
    EXPECT_TRUE(shown_lines().empty());
}

}  // namespace
}  // namespace zyn::campaign
