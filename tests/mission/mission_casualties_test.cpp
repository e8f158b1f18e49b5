#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mission/mission.h"
#include "flat_site_battle_fixture.h"
#include "script/records/troop.h"

namespace zyn::mission {
namespace {

class CasualtiesTest : public FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        load_flat_site_battle("0\n");  // no mission templates: the results need only the troops
    }
    // A human of the troop that fought for the party's stack and ended in that state.
    static Agent& fighter(int32_t troop, int32_t party, int32_t stack, int32_t status)
    {
        Agent& agent = add_agent();
        agent.troop = troop;
        agent.party = party;
        agent.party_stack = stack;
        agent.status = status;
        return agent;
    }
};

// A hero that spawned with 40 and ends with 10, in a party whose first-aid
// level is 4, keeps 10 + (0.1 + 0.05 x 4) x 30 = 19.
TEST_F(CasualtiesTest, AHeroKeepsItsHealthAndWhatFirstAidSaves)
{
    struct Case {
        int32_t party;
        int32_t first_aid;
        float spawn_health;
        float health;
        float expected;
    };
    const Case cases[] = {
        {3, 4, 40.0f, 10.0f, 19.0f},
        {3, 0, 40.0f, 10.0f, 13.0f},
        {3, 4, 10.0f, 20.0f, 20.0f},  // a hero that gained health loses nothing to the recovery
        {-1, 4, 40.0f, 10.0f, 19.0f}, // without a party: the player's troop takes the main party's first aid
    };
    for (const Case& c : cases) {
        m_campaign.skill_levels = {{9, c.first_aid}};
        Agent& captain = fighter(kCaptain, c.party, 0, kAgentWounded);
        captain.spawn_health = c.spawn_health;
        captain.health = c.health;
        the_mission().apply_casualties();
        EXPECT_FLOAT_EQ(script::get_troop(kCaptain).hit_points, c.expected) << "party " << c.party;
        (void)the_mission().agent_pool.free(captain.id());
    }
}

TEST_F(CasualtiesTest, TheDeadAndTheWoundedLeaveTheirStacks)
{
    fighter(kSoldier, 3, 0, kAgentKilled).party_member = 5;
    fighter(kSoldier, 3, 0, kAgentWounded).party_member = 6;
    fighter(kSoldier, 3, 0, kAgentAlive);
    fighter(kSoldier, 4, 0, kAgentKilled).party_member = 7;
    the_mission().apply_casualties();
    EXPECT_EQ(m_campaign.parties[3][0].member_count, 11);
    EXPECT_EQ(m_campaign.parties[3][0].wounded_count, 2);
    EXPECT_EQ(m_campaign.parties[4][0].member_count, 19);
    // Only the main party's soldiers keep seeds: the dead one's is replaced, the wounded one's kept.
    std::vector<TwoPartyCampaign::SeedUpdate> updates = m_campaign.seed_updates;
    std::sort(updates.begin(), updates.end(), [](const auto& a, const auto& b) { return a.seed < b.seed; });
    EXPECT_EQ(updates, (std::vector<TwoPartyCampaign::SeedUpdate>{{0, 5, false}, {0, 6, true}}));
}

// A soldier of level 20 while the player's troop has level 10 learns 7/17
// of its hit total; heroes, other parties and troops without an upgrade learn nothing here.
TEST_F(CasualtiesTest, MainPartySoldiersLearnFromTheirHits)
{
    struct Case {
        int32_t party;
        int32_t level;
        int32_t upgrade;
        int32_t expected;  // -1: no experience given
    };
    const Case cases[] = {
        {3, 20, 1, 14},   // 34 x 7 / 17
        {3, 10, 1, 34},
        {3, 5, 1, 34},
        {3, 20, 0, -1},
        {4, 20, 1, -1},
    };
    script::get_troop(kCaptain).level = 10;
    for (const Case& c : cases) {
        m_campaign.experience.clear();
        script::get_troop(kSoldier).level = c.level;
        script::get_troop(kSoldier).upgrade_troop = c.upgrade;
        Agent& soldier = fighter(kSoldier, c.party, 0, kAgentAlive);
        soldier.hit_total = 34;
        the_mission().apply_casualties();
        if (c.expected < 0) {
            EXPECT_TRUE(m_campaign.experience.empty()) << "level " << c.level << " party " << c.party;
        } else {
            ASSERT_EQ(m_campaign.experience.size(), 1u) << "level " << c.level;
            EXPECT_EQ(m_campaign.experience[0], c.expected) << "level " << c.level;
        }
        (void)the_mission().agent_pool.free(soldier.id());
    }
}

}  // namespace
}  // namespace zyn::mission
