#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mission/mission.h"
#include "mission/flat_site_battle_fixture.h"
#include "core/random/crt_random.h"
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
        {3, 4, 10.0f, 20.0f, 20.0f},   // a hero that gained health loses nothing to the recovery
        {-1, 4, 40.0f, 10.0f, 19.0f},  // without a party: the player's troop takes the main party's first aid
    };
    for (const Case& c : cases) {
        for (auto& [id, party] : campaign().parties)
            party.skill_levels[9] = c.first_aid;
        Agent& captain = fighter(kCaptain, c.party, 0, kAgentWounded);
        captain.spawn_health = c.spawn_health;
        captain.health = c.health;
        the_mission().apply_casualties();
        EXPECT_FLOAT_EQ(script::get_troop(kCaptain).hit_points, c.expected) << "party " << c.party;
        (void)the_mission().agent_pool.free(captain.id());
    }
}

// Stack 0 of the main party has 12 members (seeds 0..11), one wounded.
TEST_F(CasualtiesTest, TheDeadAndTheWoundedLeaveTheirStacks)
{
    const SoldierSeedRow other_stack = campaign().main_party_seeds[1];
    fighter(kSoldier, 3, 0, kAgentKilled).party_member = 5;
    fighter(kSoldier, 3, 0, kAgentWounded).party_member = 6;
    fighter(kSoldier, 3, 0, kAgentAlive);
    fighter(kSoldier, 4, 0, kAgentKilled).party_member = 7;
    core::crt_srand(11);
    const int32_t fresh_first = core::crt_rand();
    const int32_t fresh_second = core::crt_rand();
    core::crt_srand(11);
    the_mission().apply_casualties();
    EXPECT_EQ(stack_of(3, 0).member_count, 11);
    EXPECT_EQ(stack_of(3, 0).wounded_count, 2);
    EXPECT_EQ(stack_of(4, 0).member_count, 19);
    // Only the main party's soldiers keep seeds: the dead one's (5) leaves the
    // row; the wounded one's (6) goes to the last of the 11 living places.
    SoldierSeedRow expected{};
    const std::vector<int32_t> living = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 6};
    std::copy(living.begin(), living.end(), expected.begin());
    for (int32_t i = 11; i < kSeedsPerStack - 2; ++i)
        expected[static_cast<size_t>(i)] = i + 2;
    expected[kSeedsPerStack - 2] = fresh_first;
    expected[kSeedsPerStack - 1] = fresh_second;
    EXPECT_EQ(campaign().main_party_seeds[0], expected);
    EXPECT_EQ(campaign().main_party_seeds[1], other_stack);
}

// The seeds of a stack's members after one of them left the living: the
// row of the first 32 members, the stack's count after the change.
TEST(SoldierSeedsTest, TheSeedLeavesTheRowAndAWoundedOneStaysAmongTheLiving)
{
    constexpr int32_t kFresh = -1;
    struct Case {
        const char* name;
        int32_t member_count;
        int32_t seed;
        bool keep;
        std::vector<int32_t> head;  // the row's first places after the update
        int32_t last;               // the row's last place; kFresh: a new seed
    };
    const Case cases[] = {
        {"killed", 4, 101, false, {100, 102, 103, 104, 105}, kFresh},
        {"wounded", 5, 101, true, {100, 102, 103, 104, 101, 106}, kFresh},
        {"the first", 3, 100, false, {101, 102, 103}, kFresh},
        {"not among the living", 3, 104, false, {100, 101, 102, 103, 104}, 131},
        {"an empty stack", 0, 100, false, {100, 101}, 131},
        {"unknown seed", 5, 7, true, {100, 101, 102, 103, 104, 105}, 131},
        // A full row has no place to spare: the wounded one takes the last.
        {"wounded in a full row", 32, 110, true, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 111}, 110},
        // Past 32 members the wounded one's place lies outside the row.
        {"wounded in a big stack", 40, 131, true, {100, 101}, kFresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoldierSeedRow row{};
        for (int32_t i = 0; i < kSeedsPerStack; ++i)
            row[static_cast<size_t>(i)] = 100 + i;
        core::crt_srand(3);
        const int32_t fresh = core::crt_rand();
        core::crt_srand(3);
        update_soldier_seeds(row, c.member_count, c.seed, c.keep);
        EXPECT_EQ(std::vector<int32_t>(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(c.head.size())), c.head);
        EXPECT_EQ(row.back(), c.last == kFresh ? fresh : c.last);
    }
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
        {3, 20, 1, 14},  // 34 x 7 / 17
        {3, 10, 1, 34}, {3, 5, 1, 34}, {3, 20, 0, -1}, {4, 20, 1, -1},
    };
    script::get_troop(kCaptain).level = 10;
    for (const Case& c : cases) {
        for (auto& [id, party] : campaign().parties)
            for (PartyStack& stack : party.stacks)
                stack.xp = 0;
        script::get_troop(kSoldier).level = c.level;
        script::get_troop(kSoldier).upgrade_troop = c.upgrade;
        Agent& soldier = fighter(kSoldier, c.party, 0, kAgentAlive);
        soldier.hit_total = 34;
        the_mission().apply_casualties();
        // Only the soldier's own stack learns, and only what it earned.
        for (const auto& [id, party] : campaign().parties) {
            for (size_t s = 0; s < party.stacks.size(); ++s) {
                const bool own = id == c.party && s == 0;
                EXPECT_EQ(party.stacks[s].xp, own && c.expected >= 0 ? c.expected : 0)
                    << "level " << c.level << " party " << c.party << ": party " << id << " stack " << s;
            }
        }
        (void)the_mission().agent_pool.free(soldier.id());
    }
}

// A soldier of level 20 brought down in the battle gives its enemy
// (20 + 10)^2 / 10 = 90 x 3 = 270 experience, which the killer's stack
// earns when the battle's results are written; a blow that leaves the
// enemy standing earns nothing.
class KillExperienceTest : public FlatSiteBattleTest {
protected:
    static constexpr float kFrame = 0.05f;
    // The first live human of the team and troop, or null.
    static Agent* soldier_of_team(int32_t team)
    {
        Mission& m = the_mission();
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            if (m.get_agent(id).is_human() && m.get_agent(id).team == team && m.get_agent(id).troop == kSoldier)
                return &m.get_agent(id);
        return nullptr;
    }
};

TEST_F(KillExperienceTest, AKillInTheBattleGivesTheKillersStackItsExperience)
{
    load_flat_site_battle(two_team_battle_text("0\n"));
    campaign().parties = {
        {kMainPartyId, {.stacks = {{kSoldier, 3, 0, 0, 0}}}},
        {kEnemyPartyId, {.stacks = {{kSoldier, 1, 0, 0, 0}}}},
    };
    the_mission().prepare(0, 0, 0, 0, {-1, kEnemyPartyId}, 0, 1);
    script::get_troop(kSoldier).level = 20;
    script::get_troop(kSoldier).upgrade_troop = kSoldier;
    script::get_troop(kCaptain).level = 20;  // the player's troop: no share for a higher level
    Mission& m = the_mission();
    m.start();
    m.update(kFrame, true);
    Agent* ours = soldier_of_team(0);  // not the player's captain: a hero learns through the campaign
    Agent* theirs = soldier_of_team(1);
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(theirs, nullptr);
    m.get_team_relations(0).relations[1] = kRelationHostile;
    m.get_team_relations(1).relations[0] = kRelationHostile;
    struct Blow {
        float raw_damage;
        int32_t status;
        int32_t hit_total;
    };
    const Blow blows[] = {{5.0f, kAgentAlive, 0}, {300.0f, kAgentKilled, 270}};
    for (const Blow& b : blows) {
        Hit hit;
        hit.attacker = ours->id();
        hit.raw_damage = b.raw_damage;
        hit.damage_type = 0;
        hit.bone = 0;
        (void)m.queue_hit(ours->id(), theirs->id(), hit);
        m.update(kFrame, true);
        EXPECT_EQ(theirs->status, b.status) << b.raw_damage;
        EXPECT_EQ(ours->hit_total, b.hit_total) << b.raw_damage;
    }
    m.apply_casualties();
    EXPECT_EQ(stack_of(kMainPartyId, 0).xp, 270);
    EXPECT_EQ(stack_of(kEnemyPartyId, 0).xp, 0);
    EXPECT_EQ(stack_of(kEnemyPartyId, 0).member_count, 0);
}

}  // namespace
}  // namespace zyn::mission
