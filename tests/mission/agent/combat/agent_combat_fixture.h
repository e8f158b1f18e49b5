#pragma once
// Agents under scripted control words for the locomotion and melee tests:
// the mission fixture with an action table read through the real reader
// (every action of priority 1, the attacks and defences at 10, the kicks
// and jumps higher), the mission clock restored afterwards, and a frame
// step in the agent step's order for the parts these tests exercise. The
// animation step is stood in for by play(): a requested action starts
// playing at once (at its start progress when one was asked for) and runs
// for `action_seconds`.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/battle_settings.h"
#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/animation/action.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/mission_fixture.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

constexpr int32_t kCombatTableSize = 600;
constexpr float kFrame = 0.01f;  // seconds per scripted frame

class AgentCombatTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        m_saved_clock = core::clock_ticks[core::kMissionClock];
        core::clock_ticks[core::kMissionClock] = 1000ull *
                                                 core::kClockTicksPerUnit;  // 1000 s: stamps set ahead stay positive
        action_table().actions.clear();
        std::ostringstream text;
        text << kCombatTableSize << "\n";
        for (int32_t i = 0; i < kCombatTableSize; ++i)
            text << "act_" << i << " 0 " << priority_of(i) << " 0\n";
        core::TextFileReader reader;
        open_text(reader, text.str());
        read_actions(reader);
        ASSERT_EQ(action_table().count(), kCombatTableSize);
    }
    void TearDown() override
    {
        action_table().actions.clear();
        core::clock_ticks[core::kMissionClock] = m_saved_clock;
        MissionTest::TearDown();
    }

    static uint32_t priority_of(int32_t action)
    {
        if (action >= 20 && action <= 24)
            return 30;  // kicks
        if (action == 3)
            return 35;  // the human jump holds the legs
        if (action >= 178 && action <= 490)
            return 10;  // attacks, defences and their reactions
        return 1;
    }

    // A live human at the origin, in the grid, controlled by the local player.
    Agent& add_human(int32_t team = 0, const core::Vec4& at = core::Vec4{})
    {
        Agent& agent = add_agent(kAgentHuman, team);
        agent.position = at;
        agent.controller = kControllerLocalPlayer;
        agent.grid_cell = the_mission().agent_grid.add(&agent, agent.position);
        return agent;
    }

    // Stands in for the animation step: requests start playing, progress runs.
    void play(Agent& agent, float dt)
    {
        for (ActionChannel& channel : agent.channels) {
            if (channel.requested != channel.action) {
                channel.action = channel.requested;
                channel.progress = channel.start_progress >= 0.0f ? channel.start_progress : 0.0f;
                channel.start_progress = -1.0f;
            } else if (channel.action >= 0) {
                channel.progress = std::min(channel.progress + dt / action_seconds, 1.0f);
            }
        }
    }

    static void advance(float dt) { core::advance_clock(core::kMissionClock, dt); }

    // One frame of a human or horse under its control words, in the agent
    // step's order: the run flags, the action state, the weapon use, then
    // the stand-in animation and the clock.
    void step(Agent& agent, float dt = kFrame)
    {
        agent.step_flags[0] = agent.step_flags[1];
        agent.step_flags[1] = 0;
        agent.check_running_start();
        agent.update_action_state(dt, false);
        agent.update_weapon_use(dt);
        play(agent, dt);
        advance(dt);
    }

    // Item kinds through the real reader; their ids are their indices.
    void load_items(const std::vector<script::ItemText>& items) { load_item_kinds(items); }

    // Puts item kind `kind` into weapon slot `slot` and the hand.
    static void wield(Agent& agent, int32_t hand, int32_t slot, int32_t kind)
    {
        agent.items[static_cast<size_t>(slot)] = script::ItemSlot(kind, 0);
        agent.wielded[static_cast<size_t>(hand)] = slot;
    }

    float action_seconds = 0.5f;

private:
    uint64_t m_saved_clock = 0;
};

}  // namespace zyn::mission
