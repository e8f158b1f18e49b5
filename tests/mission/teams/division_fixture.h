#pragma once
// A mission with fresh teams and relations (team 0 against team 1), a
// movement area of 0..100 x 0..100 inside a scene rectangle of the same
// size, and soldiers placed by hand. Fresh divisions all aim at one point
// and would form one formation, so each division's target is set apart
// (division d at (10 + 8d, 10)); a test links divisions by giving them one
// target. the advanced-formation and crouch
// settings and the mission clock are put back afterwards.

#include <cstddef>
#include <vector>

#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/tasks/game_clock.h"
#include "mission/mission.h"
#include "mission/mission_fixture.h"
#include "support/settings_guard.h"

namespace zyn::mission {

class DivisionTest : public MissionTest {
protected:
    static constexpr float kAreaSize = 100.0f;
    static constexpr float kTargetStep = 8.0f;

    void SetUp() override
    {
        MissionTest::SetUp();
        m_saved_clock = core::clock_ticks[core::kMissionClock];
        core::clock_ticks[core::kMissionClock] = 0;
        Mission& m = the_mission();
        for (int32_t i = 0; i < kRelationTeamCount; ++i)
            m.team_relations[static_cast<size_t>(i)].reset(i);
        for (int32_t i = 0; i < m.team_count(); ++i) {
            Team& team = m.teams[static_cast<size_t>(i)];
            team.reset(i);
            for (int32_t d = 0; d < kTeamDivisionCount; ++d)
                team.get_division(d).target_position = core::Vec4{10.0f + kTargetStep * static_cast<float>(d), 10.0f,
                                                                  0.0f, 0.0f};
        }
        m.inner_bounds = {0.0f, 0.0f, kAreaSize, kAreaSize};
        m.outer_bounds = {0.0f, 0.0f, kAreaSize, kAreaSize};
        m.division_timer = mission_timer();
    }
    void TearDown() override
    {
        core::clock_ticks[core::kMissionClock] = m_saved_clock;
        MissionTest::TearDown();
    }

    // An alive AI soldier of the team (and command group) in a division at
    // (x, y), in the lowest free slot, so that soldiers made one after the
    // other come in id order.
    static Agent& soldier(int32_t team, int32_t division, float x = 50.0f, float y = 50.0f)
    {
        Mission& m = the_mission();
        int32_t id = 0;
        while (m.is_live_agent(id))
            ++id;
        EXPECT_TRUE(m.agent_pool.allocate_at(id));
        Agent& agent = m.get_agent(id);
        agent.reset();
        agent.kind = kAgentHuman;
        agent.team = team;
        agent.command_group = team;
        agent.status = kAgentAlive;
        agent.controller = kControllerAi;
        agent.division = division;
        agent.position = core::Vec4{x, y, 0.0f, 0.0f};
        return agent;
    }
    static Division& division_of(int32_t group, int32_t division)
    {
        return the_mission().get_team(group).get_division(division);
    }
    // The agent commands exactly the given divisions of the record; the
    // others have no commander (a reset names agent 0).
    static void set_commanded(Team& team, int32_t agent, const std::vector<int32_t>& commanded)
    {
        for (Division& division : team.divisions)
            division.commander = -1;
        for (int32_t d : commanded)
            team.get_division(d).commander = agent;
    }
    // On a hosted server, the agent of connected network player `player`
    // (its command group), commanding exactly the given divisions.
    Agent& network_commander(int32_t player, const std::vector<int32_t>& commanded)
    {
        core::game_context().network_mode = core::NetworkMode::hosted_server;
        m_network.disconnect_all();
        m_network.connect(player);
        Agent& agent = soldier(0, 0);
        agent.command_group = player;
        agent.network_player = player;
        agent.controller = kControllerRemotePlayer;
        set_commanded(the_mission().get_team(player), agent.id(), commanded);
        return agent;
    }
    // Runs the formation step's rebuild now.
    static void rebuild()
    {
        the_mission().division_timer.set_elapsed(0.0f);
        the_mission().update_divisions();
    }
    static void advance_clock(float seconds) { core::advance_clock(core::kMissionClock, seconds); }

    uint64_t m_saved_clock = 0;
    test_support::SettingsGuard<bool> m_advanced{config::settings::battle_ai.bUseAdvancedFormation};
    test_support::SettingsGuard<bool> m_crouch{config::settings::battle.bCanCrouch};
};

}  // namespace zyn::mission
