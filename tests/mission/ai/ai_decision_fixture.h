#pragma once
// AI agents deciding their actions without a started mission: the combat
// fixture's agents and actions, two teams at war, a novice (level 1, no
// proficiency) and a veteran (level 30, proficient with everything), a
// sword, a shield, a bow with arrows and a crossbow with bolts. decide()
// runs one action decision as the think scheduler does: the AI's words
// cleared and the previous decision word handed over. The random sequence
// is seeded and put back afterwards.

#include <gtest/gtest.h>

#include <string>

#include "core/random/crt_random.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/agent_combat_fixture.h"
#include "mission/ai/ai_decisions.h"
#include "mission/ai/ai_think_scratch.h"
#include "mission/teams/team_relations.h"

namespace zyn::mission {

class AiDecisionTest : public AgentCombatTest {
protected:
    static constexpr int32_t kNovice = 0;
    static constexpr int32_t kVeteran = 1;
    static constexpr int32_t kSword = 0;
    static constexpr int32_t kShield = 1;
    static constexpr int32_t kBow = 2;
    static constexpr int32_t kArrows = 3;
    static constexpr int32_t kCrossbow = 4;
    static constexpr int32_t kBolts = 5;
    static constexpr int32_t kSwordLength = 95;

    void SetUp() override
    {
        AgentCombatTest::SetUp();
        m_saved_rand = core::crt_rand_state();
        core::crt_srand(7);
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        sword.speed_rating = 100;
        sword.weapon_length = kSwordLength;
        sword.swing_damage = 30;
        sword.capabilities = 0xf0f;  // attacks and blocks in every direction
        script::ItemText shield;
        shield.id = "itm_shield";
        shield.flags = script::kItemTypeShield;
        shield.hit_points = 100;
        shield.weapon_length = 50;
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        bow.speed_rating = 90;
        bow.missile_speed = 5000;
        bow.leg_armor = 90;
        script::ItemText arrows;
        arrows.id = "itm_arrows";
        arrows.flags = script::kItemTypeArrows;
        arrows.max_ammo = 30;
        arrows.weapon_length = 90;
        script::ItemText crossbow = bow;
        crossbow.id = "itm_crossbow";
        crossbow.flags = script::kItemTypeCrossbow;
        crossbow.max_ammo = 1;
        script::ItemText bolts = arrows;
        bolts.id = "itm_bolts";
        bolts.flags = script::kItemTypeBolts;
        load_items({sword, shield, bow, arrows, crossbow, bolts});
        script::TroopText novice;
        novice.id = "trp_novice";
        novice.level = 1;
        script::TroopText veteran;
        veteran.id = "trp_veteran";
        veteran.level = 30;
        for (int32_t& proficiency : veteran.proficiencies)
            proficiency = 150;
        load_troops(novice.text() + veteran.text(), 2);
        Mission& m = the_mission();
        m.get_team_relations(0).relations[1] = kRelationHostile;
        m.get_team_relations(1).relations[0] = kRelationHostile;
        m.get_team_relations(0).relations[0] = kRelationFriendly;
        m.get_team_relations(1).relations[1] = kRelationFriendly;
    }
    void TearDown() override
    {
        core::crt_set_rand_state(m_saved_rand);
        ai_think_scratch() = AiThinkScratch{};
        AgentCombatTest::TearDown();
    }

    // An AI human of the troop at the point, facing along +y.
    Agent& add_ai(int32_t team, const core::Vec4& at, int32_t troop)
    {
        Agent& agent = add_human(team, at);
        agent.controller = kControllerAi;
        agent.troop = troop;
        return agent;
    }

    // Takes the agent out of the mission (grid and pool).
    static void remove(Agent& agent)
    {
        Mission& m = the_mission();
        (void)m.agent_grid.remove(agent.grid_cell);
        agent.status = kAgentLeft;
        (void)m.agent_pool.free(agent.id());
    }

    // The agent fights the target: it looks at it and moves to it.
    static void set_on(Agent& agent, const Agent& target)
    {
        agent.ai.combat_target = target.id();
        agent.ai.look_flags = kLookAtTarget;
        agent.ai.move_flags = kMoveToAgent;
        agent.ai.followed_agent = target.id();
        agent.ai.move_target_position = target.position;
    }

    static void face(Agent& agent, const Agent& other)
    {
        const core::Vec4 d = other.position - agent.position;
        agent.set_facing_vector(core::Vec3{d.x, d.y, 0.0f}.normalized());
    }

    // One action decision after `previous` was decided.
    static void decide(Agent& agent, uint32_t previous = 0)
    {
        ai_think_scratch().previous_decision_word = previous;
        agent.ai.input_word = 0;
        agent.ai.command_word = 0;
        agent.ai.decision_word = 0;
        agent.decide_ai_actions();
    }

private:
    uint32_t m_saved_rand = 0;
};

}  // namespace zyn::mission
