#pragma once
// A battle on the flat test site with the Sample's own data: its skeletons,
// skins, battle animations, items and their meshes, for the tests that let
// AI soldiers fight through the mission's frame.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mission/flat_site_battle_fixture.h"
#include "mission/mission.h"
#include "mission/sample_battle_resources.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "script/items/item_kind.h"
#include "script/loading/module_record_files.h"

namespace zyn::mission {

class SampleBattleAiTest : public FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        load_sample_battle_data(m_resources);
        if (HasFatalFailure())
            return;
        ASSERT_GT(script::load_item_kinds_file(sample_module_path(), core::EngineString("item_kinds1.txt")), 0);
        // The items' meshes: the blades' sweeps follow their frames, the
        // bows and arrows draw on them.
        load_sample_props(*m_resources);
        ASSERT_FALSE(HasFatalFailure());
        m_saved_skins.swap(resources::face_params().skins);
        m_saved_skin_count = resources::face_params().skin_count;
        resources::load_skins_file(sample_module_path());
        ASSERT_GT(resources::face_params().skin_count, 0);
        load_flat_site_battle(two_team_battle_text("0\n"));
    }
    void TearDown() override
    {
        the_mission().clear();
        resources::face_params().skins.swap(m_saved_skins);
        resources::face_params().skin_count = m_saved_skin_count;
        resources::face_params().reset_face();
        script::clear_item_kinds();  // their meshes belong to the resources unloaded next
        unload_sample_battle_data(m_resources);
        FlatSiteBattleTest::TearDown();
    }

    static std::vector<Agent*> humans_of_team(int32_t team)
    {
        Mission& m = the_mission();
        std::vector<Agent*> found;
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            if (m.get_agent(id).is_human() && m.get_agent(id).team == team)
                found.push_back(&m.get_agent(id));
        return found;
    }

    // An AI-controlled man of normal size on the ground at x, y, turned to
    // yaw, his equipment as his item slots now say.
    static void place_ai(Agent& agent, float x, float y, float yaw)
    {
        agent.refresh_equipment();
        agent.scale = 1.0f;
        agent.position.x = x;
        agent.position.y = y;
        agent.snap_to_ground(false);
        agent.set_facing_yaw(yaw);
        agent.look.set_yaw(yaw);
        agent.controller = kControllerAi;
    }

    std::unique_ptr<resources::ResourceManager> m_resources;
    std::vector<std::unique_ptr<resources::Skin>> m_saved_skins;
    int32_t m_saved_skin_count = 0;
};

// The same battle prepared with one soldier on each side.
class SampleSoldierEachSideTest : public SampleBattleAiTest {
protected:
    void SetUp() override
    {
        SampleBattleAiTest::SetUp();
        if (HasFatalFailure())
            return;
        prepare_soldier_on_each_side();
    }

    // Starts the battle and hands team 0's soldier over with his item slots
    // emptied, placed at (x, y) facing +y as the player's own man; null
    // (with a failure) when the battle has no such soldier.
    static Agent* start_with_players_soldier(const script::ItemSlot& weapon, float x, float y)
    {
        the_mission().start();
        const std::vector<Agent*> men = humans_of_team(0);
        EXPECT_EQ(men.size(), 1u);
        if (men.size() != 1u)
            return nullptr;
        Agent& man = *men[0];
        for (script::ItemSlot& slot : man.items)
            slot = script::ItemSlot();
        man.items[0] = weapon;
        man.wielded = {weapon.is_empty() ? -1 : 0, -1};
        place_ai(man, x, y, 0.0f);
        man.controller = kControllerLocalPlayer;
        the_mission().player_agent = man.id();
        return &man;
    }
};

}  // namespace zyn::mission
