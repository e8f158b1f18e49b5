#pragma once
// A started battle over the flat site whose soldiers wear the Sample's
// human skeleton with its skeleton bodies (the ragdoll capsules), on the
// physics kit a test chooses: Bullet, or the fake that keeps what it was
// asked. Ragdoll and corpse settings are put back afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/mission.h"
#include "mission/sample_battle_resources.h"
#include "platform/physics/fake_physics_kit.h"
#include "resources/animation/skeleton_bodies.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "scene/physics/physics_bridge.h"
#include "script/items/item_kind.h"
#include "script/loading/module_record_files.h"
#include "support/settings_guard.h"

namespace zyn::mission {

class RagdollMissionTest : public FlatSiteBattleTest {
protected:
    static constexpr int32_t kMainParty = 3;
    static constexpr int32_t kEnemyParty = 5;

    // The kit first (the mission's start makes the world on it), then the
    // Sample's skeletons, skins, items and skeleton bodies; `soldiers` a side.
    void start_battle(bool bullet, int32_t soldiers)
    {
        if (bullet) {
            scene::physics_bridge().start();
        } else {
            auto kit = std::make_unique<platform::FakePhysicsKit>();
            m_fake = kit.get();
            scene::physics_bridge().start_with_kit(std::move(kit));
        }
        load_sample_battle_data(m_resources);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(script::load_item_kinds_file(sample_module_path(), core::EngineString("item_kinds1.txt")), 0);
        // The heads and the weapons' meshes.
        load_sample_props(*m_resources);
        ASSERT_FALSE(HasFatalFailure());
        m_saved_skins.swap(resources::face_params().skins);
        m_saved_skin_count = resources::face_params().skin_count;
        resources::load_skins_file(sample_module_path());
        const std::optional<std::string> bodies = test_support::read_file_bytes(
            test_support::source_dir() + "/game/Modules/Sample/Data/skeleton_bodies.xml");
        ASSERT_TRUE(bodies.has_value());
        resources::skeleton_body_defs().clear();
        ASSERT_TRUE(resources::read_skeleton_bodies_text(bodies->data(), bodies->size()));
        edit_skeleton_bodies();
        resources::apply_skeleton_bodies();
        load_flat_site_battle(two_team_battle_text("0\n"));
        campaign().parties = {
            {kMainParty, {.stacks = {{kSoldier, soldiers, 0, 0, 0}}}},
            {kEnemyParty, {.stacks = {{kSoldier, soldiers, 0, 0, 0}}}},
        };
        the_mission().prepare(0, 0, 0, 0, {-1, kEnemyParty}, 0, 1);
        the_mission().start();
        ASSERT_TRUE(scene::physics_bridge().has_world());
    }
    // A test may change the definitions before they reach the skeletons.
    virtual void edit_skeleton_bodies() {}

    void TearDown() override
    {
        the_mission().clear();
        scene::physics_bridge().shut_down();
        resources::skeleton_body_defs().clear();
        resources::face_params().skins.swap(m_saved_skins);
        resources::face_params().skin_count = m_saved_skin_count;
        resources::face_params().reset_face();
        script::clear_item_kinds();
        unload_sample_battle_data(m_resources);
        FlatSiteBattleTest::TearDown();
    }

    // The live humans with a body in the scene, in id order.
    static std::vector<Agent*> soldiers()
    {
        std::vector<Agent*> found;
        Mission& m = the_mission();
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            if (m.get_agent(id).is_human() && m.get_agent(id).entity)
                found.push_back(&m.get_agent(id));
        return found;
    }
    // Stood apart on the ground in a row, so that bodies fall clear of each other.
    static void line_up(const std::vector<Agent*>& agents)
    {
        float x = -20.0f;
        for (Agent* agent : agents) {
            place(*agent, x, 0.0f);
            agent->controller = kControllerAi;
            x += 3.0f;
        }
    }
    // A blow no one survives, applied in the agent's next step.
    static void strike_dead(Agent& agent)
    {
        Hit hit;
        hit.damage = 1000.0f;
        hit.attacker = -1;
        agent.keep_strongest_hit(hit);
    }

    std::unique_ptr<resources::ResourceManager> m_resources;
    std::vector<std::unique_ptr<resources::Skin>> m_saved_skins;
    int32_t m_saved_skin_count = 0;
    platform::FakePhysicsKit* m_fake = nullptr;
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
    test_support::SettingsGuard<config::settings::PhysicsSettings> m_physics{config::settings::physics};
};

}  // namespace zyn::mission
