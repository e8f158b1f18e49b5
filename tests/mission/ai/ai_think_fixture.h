#pragma once
// AI agents for a test: agents standing at chosen places with entities of
// their own (no skeleton: the eye sits at the agent's height, looking where
// it looks), troops of level 1 and 30 and a riding hero, the mission clock
// moved by hand and the random sequence seeded. The clock, the random
// sequence, the AI and battle settings are put back afterwards.

#include <gtest/gtest.h>

#include <deque>

#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/random/crt_random.h"
#include "core/tasks/game_clock.h"
#include "mission/mission.h"
#include "mission/mission_fixture.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "support/settings_guard.h"

namespace zyn::mission {

class AiThinkTest : public MissionTest {
protected:
    static constexpr int32_t kRecruit = 0;  // level 1
    static constexpr int32_t kVeteran = 1;  // level 30
    static constexpr int32_t kHero = 2;     // level 10, a hero who rides (skill 24 at 3)
    static constexpr uint32_t kSeed = 49;

    void SetUp() override
    {
        MissionTest::SetUp();
        core::crt_srand(kSeed);  // the same draws on every run, whatever ran before
        script::TroopText recruit;
        recruit.id = "trp_recruit";
        recruit.level = 1;
        script::TroopText veteran;
        veteran.id = "trp_veteran";
        veteran.level = 30;
        script::TroopText hero;
        hero.id = "trp_hero";
        hero.level = 10;
        hero.flags = 0x10;
        hero.skills = {{24, 3}};
        load_troops(recruit.text() + veteran.text() + hero.text(), 3);
        Mission& m = the_mission();
        for (int32_t team = 0; team < kRelationTeamCount; ++team)
            m.get_team_relations(team).reset(team);
        if (m.teams.size() < static_cast<size_t>(kRelationTeamCount))
            m.teams.resize(kRelationTeamCount);
        for (int32_t group = 0; group < kRelationTeamCount; ++group)
            m.teams[static_cast<size_t>(group)].reset(group);
    }
    void TearDown() override
    {
        Mission& m = the_mission();
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            m.get_agent(id).entity = nullptr;
        m.scene.reset();
        core::clock_ticks[core::kMissionClock] = m_clock;
        core::crt_set_rand_state(m_rand);
        MissionTest::TearDown();
    }

    // An AI agent fresh from its reset at (x, y, 0) facing +y, with an
    // entity there; its timers start now.
    Agent& place(float x, float y, int32_t team = 0, int32_t kind = kAgentHuman)
    {
        Agent& agent = add_agent(kind, team);
        agent.controller = kControllerAi;
        agent.position = core::Vec4{x, y, 0.0f, 0.0f};
        scene::Entity& entity = m_entities.emplace_back();
        entity.frame.set_identity();
        entity.frame.origin = agent.position;
        agent.entity = &entity;
        agent.ai.reset();
        return agent;
    }
    // Every agent placed so far out of the way of the next case.
    static void kill_everyone()
    {
        Mission& m = the_mission();
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            m.get_agent(id).status = kAgentKilled;
    }
    static void advance(float seconds)
    {
        core::clock_ticks[core::kMissionClock] += static_cast<uint64_t>(seconds * 100000.0f);
    }
    static int64_t now() { return static_cast<int64_t>(core::clock_ticks[core::kMissionClock]); }

    std::deque<scene::Entity> m_entities;
    uint64_t m_clock = core::clock_ticks[core::kMissionClock];
    uint32_t m_rand = core::crt_rand_state();
    test_support::SettingsGuard<config::settings::BattleAiSettings> m_battle_ai{config::settings::battle_ai};
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
};

}  // namespace zyn::mission
