#pragma once
// Agents for the AI's tests: a prepared mission (teams, relations and
// divisions), fighters of two hostile teams placed where a test wants
// them, and the random sequence seeded (RecordTest puts it back).

#include <cstdint>
#include <initializer_list>

#include "config/campaign_settings.h"
#include "core/random/crt_random.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/mission_fixture.h"
#include "support/settings_guard.h"

namespace zyn::mission {

class AiTest : public MissionTest {
protected:
    static constexpr int32_t kOwnTeam = 0;
    static constexpr int32_t kEnemyTeam = 1;

    void SetUp() override
    {
        MissionTest::SetUp();
        the_mission().prepare(0, 0, 0, 0, {-1, -1}, 0, 0);
        core::crt_srand(1);
    }

    // An alive, AI-controlled human of the team at (x, y, 0), facing +y.
    static Agent& add_fighter(int32_t team, float x, float y)
    {
        Agent& agent = add_agent(kAgentHuman, team);
        agent.controller = kControllerAi;
        agent.position = core::Vec4{x, y, 0.0f, 0.0f};
        return agent;
    }
    // A horse under the rider.
    static Agent& mount(Agent& rider)
    {
        Agent& horse = add_agent(kAgentHorse, rider.team);
        horse.position = rider.position;
        horse.rider = rider.id();
        rider.mount = horse.id();
        return horse;
    }
    static void list_enemies(Agent& agent, std::initializer_list<const Agent*> enemies)
    {
        agent.ai.enemy_count = 0;
        for (const Agent* enemy : enemies) {
            EnemyListEntry& entry = agent.ai.enemies[static_cast<size_t>(agent.ai.enemy_count++)];
            entry.agent = enemy->id();
            entry.delta = (enemy->position - agent.position).to_vec3();
            entry.squared_distance = entry.delta.length_squared();
        }
    }

    test_support::SettingsGuard<config::settings::BattleAiSettings> m_battle_ai{config::settings::battle_ai};
};

}  // namespace zyn::mission
