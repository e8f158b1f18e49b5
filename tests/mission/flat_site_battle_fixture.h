#pragma once
// A mission over a small flat site (scn_flat, 100 x 80 units) with two
// troops, the captain (a hero of 40 hit points) and the soldier, and the
// mission templates a test gives as text; the mission is cleared and the
// records emptied afterwards.

#include <string>

#include "core/files/text_file_reader.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/mission_fixture.h"
#include "scene/sites/site_table.h"
#include "script/records/mission_template.h"
#include "script/records/troop.h"

namespace zyn::mission {

class FlatSiteBattleTest : public MissionTest {
protected:
    static constexpr int32_t kCaptain = 0;
    static constexpr int32_t kSoldier = 1;
    static constexpr int32_t kMainPartyId = 3;
    static constexpr int32_t kEnemyPartyId = 5;

    void load_flat_site_battle(const std::string& mission_templates)
    {
        script::TroopText captain;
        captain.id = "trp_captain";
        captain.flags = 0x10;
        script::TroopText soldier;
        soldier.id = "trp_soldier";
        load_troops(captain.text() + soldier.text(), 2);
        script::get_troop(kCaptain).hit_points = 40.0f;
        core::TextFileReader reader;
        open_text(reader, mission_templates);
        script::read_mission_templates(reader);
        core::TextFileReader sites;
        open_text(sites, "1\nscn_flat Flat 0 none none -40 -30 60 50 -10 0x0\n 0\n 0\n 0\n");
        scene::read_sites(sites);
        campaign().player_troop = kCaptain;
        for (auto& [id, party] : campaign().parties)
            party.attached.clear();
    }
    // mt_battle with a group of team 0 (the player's) and one of team 1,
    // then the template's triggers ("<count>" and the records).
    static std::string two_team_battle_text(const std::string& triggers)
    {
        return "1\nmt_battle Battle 0 0 Battle\n2\n0 4098 0 0 2 0\n1 8193 0 0 2 0\n" + triggers;
    }
    // One soldier on each side: the main party's (team 0) and party 5's (team 1).
    void prepare_soldier_against_soldier()
    {
        load_flat_site_battle(two_team_battle_text("0\n"));
        prepare_soldier_on_each_side();
    }
    // The same in the two-team battle already loaded.
    void prepare_soldier_on_each_side()
    {
        campaign().parties = {
            {kMainPartyId, {.stacks = {{kSoldier, 1, 0, 0, 0}}}},
            {kEnemyPartyId, {.stacks = {{kSoldier, 1, 0, 0, 0}}}},
        };
        the_mission().prepare(0, 0, 0, 0, {-1, kEnemyPartyId}, 0, 1);
    }
    // The first live human of the team, or null.
    static Agent* human_of_team(int32_t team)
    {
        Mission& m = the_mission();
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            if (m.get_agent(id).is_human() && m.get_agent(id).team == team)
                return &m.get_agent(id);
        return nullptr;
    }
    // The agent stood on the ground at (x, y).
    static void place(Agent& agent, float x, float y)
    {
        agent.scale = 1.0f;  // the site's troops have no skin to give them theirs
        agent.position.x = x;
        agent.position.y = y;
        agent.snap_to_ground(false);
    }

    void TearDown() override
    {
        the_mission().clear();
        scene::clear_sites();
        script::clear_mission_templates();
        MissionTest::TearDown();
    }
};

}  // namespace zyn::mission
