// Template groups: the counts the battle size and the advantage give, the
// troops they choose from the two sides' parties, and the rows their agents
// stand in at their entry points on flat open ground.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/context/game_context.h"
#include "core/files/text_file_reader.h"
#include "mission/mission.h"
#include "mission/mission_fixture.h"
#include "resources/bodies/manifold.h"
#include "scene/scene.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/records/mission_template.h"
#include "script/records/troop.h"

namespace zyn::mission {
namespace {

// These three are the indexes the troops get from their order in the text SetUp loads, so
// reordering captain, soldier and raider there would silently change which troop each test means.
constexpr int32_t kGroupsCaptain = 0;
constexpr int32_t kGroupsSoldier = 1;
constexpr int32_t kRaider = 2;
constexpr int32_t kGroupsMainParty = 3;
constexpr int32_t kGroupsEnemyParty = 5;
constexpr uint64_t kHeroFlag = 0x10;

// Every test starts with the same three troops, four template groups, flat site and two parties,
// but without a scene: a test that spawns calls prepare, then build_flat_scene, then asks for a
// count.
class MissionGroupsTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        script::TroopText captain;
        captain.id = "trp_captain";
        captain.flags = kHeroFlag;
        script::TroopText soldier;
        soldier.id = "trp_soldier";
        script::TroopText raider;
        raider.id = "trp_raider";
        load_troops(captain.text() + soldier.text() + raider.text(), 3);
        // 40 is well above the 5 and 15 hit points below which a wounded man stays out, so the
        // captain is fit unless a test lowers it.
        script::get_troop(kGroupsCaptain).hit_points = 40.0f;

        // Group 0 friendly (team 0) at entry 0, group 1 enemy (team 1) at
        // entry 1, group 2 a single hero, group 3 an enemy group for the
        // empty-list mend.
        core::TextFileReader reader;
        // The first number of a group row is its entry point and the second its flags. 4098 is
        // 0x1002 and 8193 is 0x2001: bit 0x1 is common to the two enemy groups, while the friendly
        // one has 0x2. Row 2 has the 8 that fixes its count at one.
        open_text(reader, "1\n"
                          "mt_battle Battle 0 0 Battle\n4\n"
                          "0 4098 0 0 10 0\n"
                          "1 8193 0 0 10 0\n"
                          "2 8 0 0 50 0\n"
                          "3 1 0 0 10 0\n"
                          "0\n");
        script::read_mission_templates(reader);
        core::TextFileReader sites;
        open_text(sites, "1\nscn_flat Flat 0 none none 0 0 100 100 -10 0x0\n 0\n 0\n 0\n");
        scene::read_sites(sites);

        campaign().player_troop = kGroupsCaptain;
        for (auto& [id, party] : campaign().parties)
            party.attached.clear();
        // The main party has 41 men, more than the 26 the largest spawn here takes, so its stacks
        // never run dry. The captain stands in stack 0 and is therefore reached before the
        // soldiers.
        campaign().parties = {
            {kGroupsMainParty, {.stacks = {{kGroupsCaptain, 1, 0, 0, 0}, {kGroupsSoldier, 40, 0, 0, 0}}}},
            {kGroupsEnemyParty, {.stacks = {{kRaider, 60, 0, 0, 0}}}},
        };
    }
    void TearDown() override
    {
        // The site and template tables outlive the fixture object, so they are emptied here,
        // before the base class takes down the rest.
        scene::clear_sites();
        script::clear_mission_templates();
        MissionTest::TearDown();
    }

    // Flat ground over the site, entry point e's cursor at its origin facing +y.
    static void build_flat_scene(const std::vector<core::Vec4>& origins)
    {
        Mission& m = the_mission();
        // The scene and its ground reach 10 units past the site's 0 to 100 square on each side,
        // which leaves room for rows that run away from an entry point.
        m.scene = std::make_unique<scene::Scene>(core::Vec2{-10.0f, -10.0f}, core::Vec2{110.0f, 110.0f}, 5, 5, 0);
        auto manifold = std::make_unique<resources::Manifold>();
        const core::Vec3 ground[4] = {{-10.0f, -10.0f, 0.0f},
                                      {110.0f, -10.0f, 0.0f},
                                      {110.0f, 110.0f, 0.0f},
                                      {-10.0f, 110.0f, 0.0f}};
        manifold->add_polygon(4, ground);
        m.scene->set_static_collision(std::move(manifold));
        for (size_t e = 0; e < origins.size(); ++e) {
            EntryPoint& entry = m.entry_points[e];
            entry.cursor.set_identity();
            entry.cursor.origin = origins[e];
            // All three frames agree and no row is counted yet, so a restart of the rows can only
            // bring the cursor back to this origin.
            entry.origin_frame = entry.row_start = entry.cursor;
            entry.rows = entry.in_row = 0;
        }
    }

    // Finds the agents by the group number kept in their spawn_value, leaving out any that are not
    // human. The result is in pool order, not in order of their places, and its pointers belong to
    // the mission's pool.
    static std::vector<const Agent*> humans_of_group(int32_t group)
    {
        std::vector<const Agent*> out;
        const Mission& m = the_mission();
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id)) {
            const Agent& agent = m.get_agent(id);
            if (agent.is_human() && agent.spawn_value == group)
                out.push_back(&agent);
        }
        return out;
    }
};

TEST_F(MissionGroupsTest, CountsFollowTheBattleSizeAndTheSidesAdvantage)
{
    Mission& m = the_mission();
    // The braces hold the enemy parties, with -1 for a place left empty, so the raiders are the
    // only enemy.
    m.prepare(0, 0, 0, 0, {-1, kGroupsEnemyParty}, 0, 1);
    struct Case {
        int32_t advantage;
        int32_t group;
        int32_t asked;
        int32_t pending;
    };
    // The products are 26.188, 5.24 and 52.38, and the expected counts are their whole parts. The
    // advantage is given from the friendly side, which is why -15 shrinks group 0 to a fifth but
    // doubles group 1.
    const Case cases[] = {
        {0, 0, 10, 26},                     // 2.6188 x 10 = 26.188
        {0, 1, 10, 26},   {-15, 0, 10, 5},  // 0.2 x 26.188
        {-15, 1, 10, 52},                   // the enemy sees +15: 2 x 26.188
        {15, 0, 10, 52},  {0, 2, 50, 1},    // flag 8: one
        {-60, 0, 1, 1},                     // never below one
    };
    for (const Case& c : cases) {
        script::MissionTemplateGroup& group = m.get_template().groups[static_cast<size_t>(c.group)];
        // Groups 0 and 1 come up in several cases, so the count is emptied to show one call's
        // result alone.
        group.pending_count = 0;
        m.battle_advantage = c.advantage;
        m.add_group_count(c.group, c.asked);
        EXPECT_EQ(group.pending_count, c.pending) << "group " << c.group << " at advantage " << c.advantage;
    }
    // The cases above all rest on this factor, so a failure here explains theirs.
    EXPECT_FLOAT_EQ(battle_size_factor(0.0f), 2.6188f);
}

TEST_F(MissionGroupsTest, AGroupsAgentsStandInRowsOfElevenThatAlternate)
{
    Mission& m = the_mission();
    m.prepare(0, 0, 0, 0, {-1, kGroupsEnemyParty}, 0, 1);
    const core::Vec4 origin{50.0f, 20.0f, 0.0f, 0.0f};
    build_flat_scene({origin, core::Vec4{50.0f, 80.0f, 0.0f, 0.0f}});
    // 10 asked at the factor 2.6188 makes 26 agents: two full rows of eleven and a third of four.
    m.add_group_count(0, 10);
    m.spawn_reinforcements();

    const std::vector<const Agent*> ours = humans_of_group(0);
    ASSERT_EQ(ours.size(), 26u);
    ASSERT_TRUE(m.is_live_agent(m.player_agent));
    const Agent& player = m.get_agent(m.player_agent);
    EXPECT_EQ(player.troop, kGroupsCaptain) << "the main party's first soldier is the player";
    EXPECT_NEAR(player.position.x, origin.x, 1e-4f);
    EXPECT_NEAR(player.position.y, origin.y, 1e-4f);
    // Rows 1.8 apart; odd rows half a place to one side, even rows back in line.
    std::vector<std::pair<int32_t, int32_t>> expected;
    std::vector<std::pair<int32_t, int32_t>> actual;
    // Whole centimetres can be sorted and compared exactly, where the raw floats could differ in
    // their last digits.
    auto centimetres = [](float v) { return static_cast<int32_t>(std::lround(v * 100.0f)); };
    for (int32_t k = 0; k < 26; ++k) {
        // Agent 11 opens row 1 at (50 - 0.6, 20 - 1.8) = (49.4, 18.2). Agent 25, the last, has
        // place 3 of row 2 and stands at (50 + 3.6, 20 - 3.6) = (53.6, 16.4).
        const int32_t row = k / 11;
        const int32_t place = k % 11;
        expected.emplace_back(centimetres(origin.x + 1.2f * static_cast<float>(place) + (row % 2 != 0 ? -0.6f : 0.0f)),
                              centimetres(origin.y - 1.8f * static_cast<float>(row)));
        actual.emplace_back(centimetres(ours[static_cast<size_t>(k)]->position.x),
                            centimetres(ours[static_cast<size_t>(k)]->position.y));
        EXPECT_EQ(ours[static_cast<size_t>(k)]->team, 0);
    }
    // Both lists are sorted because the test fixes which places are taken, not which agent takes
    // which; only the player's place is checked by itself above.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);
    // Spawning moves the whole count from pending to spawned, so a second call would have nothing
    // left to bring in.
    EXPECT_EQ(m.get_template().groups[0].pending_count, 0);
    EXPECT_EQ(m.get_template().groups[0].spawned_count, 26);
    // The main party's stack of soldiers counted who went in.
    EXPECT_EQ(stack_of(kGroupsMainParty, 1).spawned_count, 25);
}

TEST_F(MissionGroupsTest, MainPartyMembersKeepTheirSeedsAndHeroesHaveNone)
{
    Mission& m = the_mission();
    m.prepare(0, 0, 0, 0, {-1, kGroupsEnemyParty}, 0, 1);
    build_flat_scene({core::Vec4{50.0f, 20.0f, 0.0f, 0.0f}});
    // 2 x 2.6188 = 5.24, which gives the captain and four soldiers.
    m.add_group_count(0, 2);  // 5 agents
    m.spawn_reinforcements();
    std::vector<int32_t> seeds;
    for (const Agent* agent : humans_of_group(0))
        seeds.push_back(agent->party_member);
    std::sort(seeds.begin(), seeds.end());
    // The player (a hero) has none; stack 1's members 0..3 their stored seeds.
    EXPECT_EQ(seeds, (std::vector<int32_t>{-1, 1000, 1001, 1002, 1003}));
}

TEST_F(MissionGroupsTest, AGroupWithAnEmptySideListIsExhaustedInsteadOfDividingByZero)
{
    Mission& m = the_mission();
    m.prepare(0, 0, 0, 0, {-1, -1}, 0, 1);  // no enemy parties
    build_flat_scene({});
    // A count is asked for so that the empty side list, and not a lack of demand, is what keeps
    // agents out.
    m.add_group_count(3, 10);
    // With no party to draw from, the choice answers troop -1 and marks the group exhausted;
    // spawn_reinforcements must then end without an agent although men were asked for.
    const GroupTroopChoice choice = m.choose_group_troop(3);
    EXPECT_EQ(choice.troop, -1);
    EXPECT_TRUE(m.group_exhausted[3]);
    m.spawn_reinforcements();
    EXPECT_EQ(m.agent_pool.live_count(), 0);
}

TEST_F(MissionGroupsTest, AWoundedHeroStaysOutButThePlayerIsExempt)
{
    Mission& m = the_mission();
    script::get_troop(kGroupsCaptain).hit_points = 3.0f;  // below both thresholds (5 for the player, 15 for heroes)
    m.prepare(0, 0, 0, 0, {-1, kGroupsEnemyParty}, 0, 1);
    build_flat_scene({core::Vec4{50.0f, 20.0f, 0.0f, 0.0f}});
    // The player still comes first from stack 0.
    const GroupTroopChoice first = m.choose_group_troop(0);
    EXPECT_EQ(first.troop, kGroupsCaptain);
    // A hero other than the player below its threshold is never chosen.
    campaign().player_troop = -1;
    // The captain is now the enemy party's only man, so refusing him leaves group 1 nobody else to
    // choose and it has to be marked exhausted.
    campaign().parties[kGroupsEnemyParty].stacks = {{kGroupsCaptain, 1, 0, 0, 0}};
    // Cleared so that his wound is what keeps him out, not a mark left from being chosen as the
    // player above.
    script::get_troop(kGroupsCaptain).in_battle = 0;
    const GroupTroopChoice hero = m.choose_group_troop(1);
    EXPECT_EQ(hero.troop, -1);
    EXPECT_TRUE(m.group_exhausted[1]);
}

TEST_F(MissionGroupsTest, AddingReinforcementsRestartsTheRowsAndAsksForTheMessage)
{
    Mission& m = the_mission();
    m.prepare(0, 0, 0, 0, {-1, kGroupsEnemyParty}, 0, 1);
    build_flat_scene({core::Vec4{50.0f, 20.0f, 0.0f, 0.0f}, core::Vec4{50.0f, 80.0f, 0.0f, 0.0f}});
    EntryPoint& entry = m.entry_points[1];
    // The rows and the cursor are put out of place on purpose, so that the checks below can tell a
    // restart from an entry nobody touched.
    entry.rows = 3;
    entry.in_row = 4;
    entry.cursor.origin = core::Vec4{1.0f, 2.0f, 3.0f, 0.0f};
    m.add_reinforcements(1, 10);
    EXPECT_EQ(entry.rows, 0);
    EXPECT_EQ(entry.in_row, 0);
    EXPECT_EQ(entry.cursor.origin, (core::Vec4{50.0f, 80.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(m.announce_enemy_arrivals);
    EXPECT_FALSE(m.announce_friendly_arrivals);
    EXPECT_EQ(m.get_template().groups[1].pending_count, 26);
    // The template's groups are numbered 0 to 3, so 7 is out of range and must be ignored rather
    // than used as an index.
    m.add_reinforcements(7, 10);  // no such group: nothing changes
    EXPECT_EQ(m.get_template().groups[1].pending_count, 26);
}

// A site's visitors leave their entry list last first; in a network game
// the team and command group listed beside each go with it (a group of -1
// is the team's own), in single player the group's flags decide.
TEST_F(MissionGroupsTest, VisitorsComeLastFirstWithTheirListedTeamsInNetworkGames)
{
    script::clear_mission_templates();
    core::TextFileReader reader;
    // One group at entry 0 with flags 16 replaces the four party groups, and its troops come from
    // the site's visitors at that entry.
    open_text(reader, "1\nmt_visit Visit 0 0 Visit\n1\n0 16 0 0 1 0\n0\n");
    script::read_mission_templates(reader);
    Mission& m = the_mission();
    m.prepare(0, 0, 0, 0, {-1, -1}, 0, 1);
    scene::SiteEntrySlot& visitors = scene::find_site(0)->entry_slots[0];
    // Put back on the last line of the test. The checks in between are all EXPECTs, which let the
    // test run on; a failing ASSERT would leave the changed mode to later tests.
    const core::NetworkMode saved = core::game_context().network_mode;
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    // The three lists run side by side: the raider at index 1 has team 1 and group -1, so he is
    // expected with command group 1, his team's own.
    visitors.values = {kGroupsSoldier, kRaider, kGroupsCaptain};
    visitors.teams = {0, 1, 1};
    visitors.groups = {2, -1, 5};
    struct Expected {
        int32_t troop;
        int32_t team;
        int32_t group;
    };
    for (const Expected e : {Expected{kGroupsCaptain, 1, 5}, Expected{kRaider, 1, 1}, Expected{kGroupsSoldier, 0, 2}}) {
        const GroupTroopChoice choice = m.choose_group_troop(0);
        EXPECT_EQ(choice.troop, e.troop);
        EXPECT_EQ(choice.team, e.team) << e.troop;
        EXPECT_EQ(choice.command_group, e.group) << e.troop;
    }
    EXPECT_TRUE(visitors.teams.empty());
    EXPECT_TRUE(visitors.groups.empty());

    core::game_context().network_mode = core::NetworkMode::single_player;
    visitors.values = {kGroupsSoldier};
    // A visitor without a listed team or group shows what the flags alone give, for comparison
    // with the listed one below.
    const GroupTroopChoice unlisted = m.choose_group_troop(0);
    // The choice above took the only visitor off the list, so he is entered again.
    visitors.values = {kGroupsSoldier};
    visitors.teams = {1};
    visitors.groups = {5};
    const GroupTroopChoice choice = m.choose_group_troop(0);
    EXPECT_EQ(choice.troop, kGroupsSoldier);
    EXPECT_EQ(choice.team, unlisted.team);
    EXPECT_EQ(choice.command_group, unlisted.command_group);
    // If the flags happened to give team 1 as well, the equal teams above would prove nothing
    // about the list being ignored.
    EXPECT_NE(choice.team, 1);
    core::game_context().network_mode = saved;
}

}  // namespace
}  // namespace zyn::mission
