// The battle advantage of two sides meeting on the map: the healthy troops'
// ratio scaled by the battle's size, the leaders' tactics, and the limits
// when one side has no fit troops at all.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/game_party_fixture.h"

namespace zyn::campaign {
namespace {

// Compares compute_battle_advantage with expected whole numbers for parties built from stacks of
// regulars, prisoners and heroes. Healthy troops are counted on both sides, with an ally added to
// the own side and attached parties to the enemy's. Their ratio gives a value that is 0 for equal
// sides, positive when the own side is stronger and held between -20 and 20. The leaders' tactics
// then shift it. A side without healthy troops skips the ratio and gets a limit.
constexpr int32_t kTacticsSkill = 15;
constexpr int32_t kNoParty = -1;

class GameBattleAdvantageTest : public GamePartyTest {};

// The stacks become fresh parties for each case. The expected number is seen from the own side.
struct AdvantageCase {
    std::string what;
    std::vector<PartyStack> own;
    std::vector<PartyStack> enemy;
    std::vector<PartyStack> ally;  // empty: no ally party
    int32_t expected;
};

TEST_F(GameBattleAdvantageTest, TheHealthyTroopsRatioScaledByTheBattleSizeGivesTheAdvantage)
{
    // The stronger side's ratio less 1 is the base, negative when the enemy is stronger: 100 / 25
    // - 1 = 3, and 10 against 40 gives 1 - 4 = -3. The second argument of regulars is the number
    // of wounded, so regulars(40, 30) brings 10 fighters and meets 10 enemies evenly.
    const std::vector<AdvantageCase> cases = {
        {"100 against 25: nearest(1 x 3)", {regulars(100)}, {regulars(25)}, {}, 3},
        {"equal sides", {regulars(20)}, {regulars(20)}, {}, 0},
        {"10 against 40: 1 - 4", {regulars(10)}, {regulars(40)}, {}, -3},
        {"an ally's healthy troops side with the own", {regulars(50)}, {regulars(25)}, {regulars(50)}, 3},
        {"a small battle weighs half: 0.5 x 3 rounds up", {regulars(30)}, {regulars(10)}, {}, 2},
        {"one half rounds down, also below 0", {regulars(5)}, {regulars(20)}, {}, -2},
        {"wounded and prisoners of the own party do not fight",
         {regulars(40, 30), prisoners(40)},
         {regulars(10)},
         {},
         0},
        {"the enemy's wounded do not fight", {regulars(25)}, {regulars(100, 75)}, {}, 0},
        {"a huge ratio stops at 20", {regulars(10000)}, {regulars(1)}, {}, 20},
        {"a hopeless one at -20", {regulars(1)}, {regulars(10000)}, {}, -20},
    };
    for (const AdvantageCase& c : cases) {
        const int32_t own = make_party(c.own);
        const int32_t enemy = make_party(c.enemy);
        // An empty list means no party at all and is passed as -1, not as a party without troops.
        const int32_t ally = c.ally.empty() ? kNoParty : make_party(c.ally);
        EXPECT_EQ(campaign().compute_battle_advantage(own, enemy, ally), c.expected) << c.what;
    }
}

TEST_F(GameBattleAdvantageTest, TheEnemysAttachedPartiesFightWithIt)
{
    const int32_t own = make_party({regulars(100)});
    const int32_t enemy = make_party({regulars(10)});
    // The rider brings the enemy to 25, giving 100 / 25 - 1 = 3. Counting the host alone would
    // make it ten to one.
    campaign().attach_party(make_party({regulars(15)}), enemy);
    EXPECT_EQ(campaign().compute_battle_advantage(own, enemy, kNoParty), 3) << "100 against 10 + 15";
}

TEST_F(GameBattleAdvantageTest, HalfOfEachLeadersTacticsMovesTheAdvantage)
{
    script::get_troop(kPlayerHero).set_skill_level(kTacticsSkill, 7);
    script::get_troop(kHero).set_skill_level(kTacticsSkill, 4);
    // Both sides have a hero and 20 regulars, so the troops give 0 and the result is tactics
    // alone: 7 / 2 - 4 / 2 = 3 - 2 = 1 in whole numbers, and -1 with the sides swapped.
    const int32_t own = make_party({hero(kPlayerHero), regulars(20)});
    const int32_t enemy = make_party({hero(kHero), regulars(20)});
    EXPECT_EQ(campaign().compute_battle_advantage(own, enemy, kNoParty), 7 / 2 - 4 / 2);
    EXPECT_EQ(campaign().compute_battle_advantage(enemy, own, kNoParty), 4 / 2 - 7 / 2);
}

TEST_F(GameBattleAdvantageTest, AnEnemyWithoutHealthyTroopsGivesTheFullAdvantage)
{
    // Half of 8 would take 4 off the result. The expected 20 shows that this leader's skill does
    // not lower the limit.
    script::get_troop(kHero).set_skill_level(kTacticsSkill, 8);
    const int32_t own = make_party({regulars(3)});
    const int32_t removed = make_party({regulars(50)});
    // The 50 regulars stay in its stacks; the mark alone must keep them from being counted.
    campaign().get_party(removed)->live = kPartyRemoved;
    const std::vector<std::pair<std::string, int32_t>> enemies = {
        {"only wounded troops", make_party({hero(kHero), regulars(30, 30)})},
        {"no troops at all", make_party({})},
        {"an id the table never issued", 9999},
        {"no party", kNoParty},
        {"a removed party", removed},
    };
    // The hero counts as a healthy troop until his hit points drop, so this has to come before the
    // loop for the first case to hold wounded alone.
    script::get_troop(kHero).hit_points = 1.0f;  // the enemy's leader lies wounded too
    for (const auto& [what, enemy] : enemies)
        EXPECT_EQ(campaign().compute_battle_advantage(own, enemy, kNoParty), 20) << what;
}

TEST_F(GameBattleAdvantageTest, ASideWithoutFitTroopsFacesTheFullDisadvantage)
{
    const int32_t enemy = make_party({regulars(10)});
    EXPECT_EQ(campaign().compute_battle_advantage(kNoParty, enemy, kNoParty), -20) << "no own party";
    EXPECT_EQ(campaign().compute_battle_advantage(make_party({regulars(5, 5)}), enemy, kNoParty), -20)
        << "only wounded";
    // With both sides empty the two limits compete. The enemy's lack of troops decides, so the
    // result is 20 and not -20.
    EXPECT_EQ(campaign().compute_battle_advantage(kNoParty, kNoParty, kNoParty), 20)
        << "no troops anywhere: the enemy has none";
}

}  // namespace
}  // namespace zyn::campaign
