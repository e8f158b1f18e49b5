// The game flow: one request served per call, lowest bit first, through
// the program's window stack; the sides of an encounter and their
// hostility; the battle prepared from the encounter's real parties, fought
// by the mission, and its results back in the parties and the map event
// ended.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "campaign/flow/game_flow_fixture.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "script/records/troop.h"

namespace zyn::campaign {
namespace {

class GameFlowRequestsTest : public GameFlowTest {
protected:
    // The main party has met a band of outlaws: their battle map event is
    // the flow's encounter, the mission template and site requested.
    int32_t meet_outlaws(const std::vector<Stack>& outlaws)
    {
        Game& g = campaign_game();
        const int32_t band = make_party(kOutlawFaction, outlaws);
        const int32_t event = g.create_battle_event(core::Vec2(0.0f, 0.0f), g.main_party, band);
        game_flow().begin_encounter(event);
        game_flow().prepare_battle_sides(1);
        g.request_template = 0;
        g.request_site = 0;
        g.request_value = 0;
        return band;
    }

    static int32_t count_team(int32_t team, int32_t troop)
    {
        const mission::Mission& m = *mission::mission();
        int32_t count = 0;
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id)) {
            const mission::Agent& agent = m.get_agent(id);
            count += agent.is_human() && agent.team == team && agent.troop == troop ? 1 : 0;
        }
        return count;
    }
    // The first `n` live humans of the team and troop end in `status`.
    static void end_agents(int32_t team, int32_t troop, int32_t n, int32_t status)
    {
        mission::Mission& m = *mission::mission();
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use() && n > 0;
             m.agent_pool.next_live_index(id)) {
            mission::Agent& agent = m.get_agent(id);
            if (agent.is_human() && agent.team == team && agent.troop == troop && agent.is_alive()) {
                agent.status = status;
                --n;
            }
        }
    }
};

TEST_F(GameFlowRequestsTest, ABattleAndAnInventoryRequestedTogetherOpenTheBattleFirstAndTheInventoryNext)
{
    meet_outlaws({{4, kSoldier}});
    GameFlow& flow = game_flow();
    flow.requests = kRequestBattle | kRequestInventory;

    flow.process_next_request();
    EXPECT_EQ(open_ids(), std::vector<int32_t>{ui::window_slot(ui::WindowId::battle)});
    ASSERT_EQ(openings(ui::WindowId::battle).size(), 1u);
    EXPECT_EQ(openings(ui::WindowId::battle)[0].timer, kOpenedWindowTimer);
    EXPECT_EQ(flow.requests, kRequestInventory) << "one request per call";
    EXPECT_EQ(flow.mission_counter, 1);
    EXPECT_GT(mission::mission()->agent_pool.live_count(), 0) << "the battle was started";
    EXPECT_TRUE(openings(ui::WindowId::inventory).empty());

    flow.process_next_request();
    EXPECT_EQ(open_ids(), std::vector<int32_t>{ui::window_slot(ui::WindowId::inventory)});
    ASSERT_EQ(openings(ui::WindowId::inventory).size(), 1u);
    EXPECT_EQ(openings(ui::WindowId::inventory)[0].mode, 1) << "the inventory in its trade mode";
    EXPECT_EQ(openings(ui::WindowId::inventory)[0].timer, kOpenedWindowTimer);
    EXPECT_EQ(flow.requests, 0u);
}

// A battle or a conversation mission asked for before any script named its
// scene starts no mission: the menu opens again with a message.
TEST_F(GameFlowRequestsTest, AMissionWithoutASceneToBePlayedInStartsNothingAndTheMenuOpensAgain)
{
    meet_outlaws({{4, kSoldier}});
    GameFlow& flow = game_flow();
    for (const uint32_t request : {kRequestBattle, kRequestConversationMission}) {
        for (const int32_t site : {-1, scene::site_count()}) {
            clear_log();
            campaign_game().request_site = site;
            flow.requests = request;
            flow.process_next_request();
            EXPECT_EQ(open_ids(), std::vector<int32_t>{ui::window_slot(ui::WindowId::game_menu)}) << request;
            EXPECT_TRUE(openings(ui::WindowId::battle).empty()) << request;
            EXPECT_TRUE(openings(ui::WindowId::conversation).empty()) << request;
            EXPECT_EQ(flow.mission_counter, 0) << request << " " << site;
            EXPECT_TRUE(
                logged("WARNING: The mission's scene " + std::to_string(site) + " does not exist; back to the menu."))
                << ::testing::PrintToString(log_lines());
        }
    }
}

TEST_F(GameFlowRequestsTest, EachRequestBitOpensItsWindow)
{
    struct Case {
        uint32_t request;
        ui::WindowId window;
        int32_t mode;
    };
    const Case cases[] = {
        {kRequestPartyWindow, ui::WindowId::party, 4},
        {kRequestPresentation, ui::WindowId::presentation, 0},
        {kRequestNotes, ui::WindowId::notes, 0},
        {kRequestMap, ui::WindowId::campaign_map, 0},
        {0x4, ui::WindowId::game_menu, 0},
        {0, ui::WindowId::game_menu, 0},
    };
    for (const Case& c : cases) {
        game_flow().requests = c.request;
        game_flow().process_next_request();
        EXPECT_EQ(open_ids(), std::vector<int32_t>{ui::window_slot(c.window)}) << std::hex << c.request;
        ASSERT_FALSE(openings(c.window).empty());
        EXPECT_EQ(openings(c.window).back().mode, c.mode) << std::hex << c.request;
        EXPECT_EQ(game_flow().requests, 0u);
    }
}

TEST_F(GameFlowRequestsTest, WithNoRequestAPendingReturnFromBattleRunsThePostBattleStepAndOpensTheMap)
{
    Game& g = campaign_game();
    meet_outlaws({{4, kSoldier}});
    g.push_pending_screen(1, 0);
    ASSERT_EQ(game_flow().after_battle_pending, 1);
    game_flow().requests = 0;
    game_flow().process_next_request();
    EXPECT_TRUE(g.screen_stack.empty());
    EXPECT_EQ(game_flow().after_battle_pending, 0);
    EXPECT_EQ(open_ids(), std::vector<int32_t>{ui::window_slot(ui::WindowId::campaign_map)});
    ASSERT_EQ(openings(ui::WindowId::campaign_map).size(), 1u);
    EXPECT_EQ(openings(ui::WindowId::campaign_map)[0].timer, 0) << "the map after a battle keeps its timer";
}

// After the battle no hero stack of the main party or of the enemy carries
// a wounded count, a captured hero's included; regular troops keep theirs.
TEST_F(GameFlowRequestsTest, AfterTheBattleNoHeroStackOfThePartiesCountsWounded)
{
    Game& g = campaign_game();
    const int32_t band = meet_outlaws({{4, kSoldier, 2}, {1, kCaptain, 1}});
    party(band).get_stack(1).flags = kPrisonerStack;
    party(g.main_party).get_stack(0).wounded = 1;
    party(g.main_party).get_stack(1).wounded = 3;
    game_flow().after_battle();
    EXPECT_EQ(party(g.main_party).get_stack(0).wounded, 0) << "the player's hero";
    EXPECT_EQ(party(g.main_party).get_stack(1).wounded, 3) << "the player's soldiers";
    EXPECT_EQ(party(band).get_stack(0).wounded, 2) << "the outlaws";
    EXPECT_EQ(party(band).get_stack(1).wounded, 0) << "the captured hero";
}

// The two parties of a battle the player comes upon; their ids lie past
// the faction count, so reading hostility from a faction record by party
// id would read outside the table.
TEST_F(GameFlowRequestsTest, TheHostileSideOfABattleComeUponIsReadFromThePartiesFactions)
{
    struct Case {
        int32_t faction_a;
        int32_t faction_b;
        uint8_t fighting;
        int32_t enemy_index;  // of (b, a)
    };
    const Case cases[] = {
        {kOutlawFaction, kKingdomFaction, 1, 1},
        {kKingdomFaction, kOutlawFaction, 1, 0},
        {kOutlawFaction, kOutlawFaction, 0, 0},  // both hostile: no fight
        {kKingdomFaction, kKingdomFaction, 0, 0},
    };
    make_filler_parties(kFactionCount + 2);
    Game& g = campaign_game();
    for (const Case& c : cases) {
        const int32_t a = make_party(c.faction_a, {{3, kSoldier}});
        const int32_t b = make_party(c.faction_b, {{3, kSoldier}});
        ASSERT_GE(std::min(a, b), g.faction_count());
        const int32_t event = g.create_battle_event(core::Vec2(0.0f, 0.0f), a, b);
        GameFlow& flow = game_flow();
        flow.begin_encounter(event);
        EXPECT_EQ(flow.encounter_kind, kEncounterComesUpon);
        EXPECT_EQ(flow.player_side, kPlayerOnlyCameUpon);
        flow.prepare_battle_sides(0);
        EXPECT_EQ(flow.encounter_parties, (std::array<int32_t, 2>{b, a}));
        EXPECT_EQ(flow.fighting, c.fighting) << c.faction_a << " against " << c.faction_b;
        EXPECT_EQ(flow.enemy_index, c.enemy_index) << c.faction_a << " against " << c.faction_b;
        EXPECT_EQ((flow.requests & kRequestConversation) != 0, c.fighting != 0);
        g.map_events.get(event).end();
    }
}

TEST_F(GameFlowRequestsTest, TheBattleIsFoughtByTheEncountersPartiesAndItsResultsComeBackIntoThem)
{
    Game& g = campaign_game();
    const int32_t band = meet_outlaws({{5, kSoldier, 1}});
    const int32_t event = party(band).map_event;
    // The soldier earns upgrade experience from the hits he deals.
    script::get_troop(kSoldier).upgrade_troop = kSoldier;
    GameFlow& flow = game_flow();
    flow.joined_battle = 1;  // the encounter menu marks a battle whose results count
    flow.requests = kRequestBattle;
    flow.process_next_request();

    // The mission's campaign is the real parties, stack for stack.
    const mission::MissionCampaign& data = mission::mission()->campaign;
    EXPECT_EQ(data.main_party, g.main_party);
    EXPECT_EQ(data.player_troop, kCaptain);
    ASSERT_TRUE(data.is_party_in_use(band));
    ASSERT_EQ(data.find_party(band)->stacks.size(), 1u);
    EXPECT_EQ(data.find_party(band)->stacks[0].member_count, 5);
    EXPECT_EQ(data.find_party(band)->stacks[0].wounded_count, 1);
    ASSERT_EQ(data.find_party(g.main_party)->stacks.size(), 2u);
    EXPECT_EQ(data.find_party(g.main_party)->stacks[1].member_count, 6);
    // The main party fights on team 0 (its captain and six soldiers), the
    // band's four healthy men on team 1.
    EXPECT_EQ(count_team(0, kCaptain), 1);
    EXPECT_EQ(count_team(0, kSoldier), 6);
    EXPECT_EQ(count_team(1, kSoldier), 4);

    end_agents(0, kSoldier, 2, mission::kAgentKilled);
    end_agents(0, kSoldier, 1, mission::kAgentWounded);
    end_agents(1, kSoldier, 3, mission::kAgentKilled);
    end_agents(1, kSoldier, 1, mission::kAgentWounded);
    mission::Mission& m = *mission::mission();
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        if (m.get_agent(id).team == 0 && m.get_agent(id).troop == kSoldier)
            m.get_agent(id).hit_total = 10;
    }
    flow.end_mission(true);

    const Party& main = party(g.main_party);
    ASSERT_EQ(main.stack_count, 2);
    EXPECT_EQ(main.get_stack(0).troop, kCaptain);
    EXPECT_EQ(main.get_stack(0).count, 1) << "the hero stays";
    EXPECT_EQ(main.get_stack(1).count, 4) << "two of six killed";
    EXPECT_EQ(main.get_stack(1).wounded, 1);
    EXPECT_GT(main.get_stack(1).experience + static_cast<float>(main.get_stack(1).upgradable), 0.0f)
        << "the soldiers' hits became experience";
    const Party& outlaws = party(band);
    ASSERT_EQ(outlaws.stack_count, 1);
    EXPECT_EQ(outlaws.get_stack(0).count, 2) << "three of five killed";
    EXPECT_EQ(outlaws.get_stack(0).wounded, 2) << "the wounded man stays wounded, one more wounded";
    EXPECT_GE(script::get_troop(kCaptain).hit_points, 0.0f);

    // The post-battle step ends the map event and frees the main party.
    flow.on_menu_result(1);
    EXPECT_EQ(flow.requests, kRequestAfterBattle);
    EXPECT_EQ(g.encounter_active, 0);
    flow.process_next_request();
    EXPECT_FALSE(g.map_events.is_live(event));
    EXPECT_EQ(party(g.main_party).map_event, -1);
    EXPECT_EQ(open_ids(), std::vector<int32_t>{ui::window_slot(ui::WindowId::campaign_map)});
}

TEST_F(GameFlowRequestsTest, AMissionWhoseResultsDoNotCountLeavesThePartiesAsTheyWere)
{
    const int32_t band = meet_outlaws({{5, kSoldier}});
    GameFlow& flow = game_flow();
    flow.requests = kRequestBattle;
    flow.process_next_request();
    end_agents(1, kSoldier, 3, mission::kAgentKilled);
    flow.end_mission(true);
    EXPECT_EQ(party(band).get_stack(0).count, 5);
}

TEST_F(GameFlowRequestsTest, ResetKeepsTheMissionCounter)
{
    GameFlow& flow = game_flow();
    flow.mission_counter = 7;
    flow.requests = kRequestNotes;
    flow.encounter_parties = {4, 5};
    flow.reset();
    EXPECT_EQ(flow.mission_counter, 7);
    EXPECT_EQ(flow.requests, 0u);
    EXPECT_EQ(flow.encounter_parties, (std::array<int32_t, 2>{-1, -1}));
    EXPECT_EQ(flow.mission_template, -1);
}

}  // namespace
}  // namespace zyn::campaign
