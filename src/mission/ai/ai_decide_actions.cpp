// One action decision of an AI agent, about ten times a second: it follows
// the path towards the move target, steers around what is in the way,
// notices being stuck, works out where to look and aim, turns the way
// point into movement keys, fights (melee or missile) and crouches, and
// turns the heading into the AI look. Movement keys and commands act at once;
// the attack, defence and fire bits of the decision word reach the agent
// after its reaction delay.

#include <cmath>

#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/ai/ai_decisions.h"
#include "mission/ai/ai_think_scratch.h"
#include "mission/teams/team.h"
#include "script/records/troop.h"

namespace zyn::mission {

float ai_rand() { return core::random_unit_float(); }

int32_t ai_troop_level(const Agent& agent)
{
    const script::Troop* record = script::find_troop(agent.troop);
    return record ? record->level : 0;
}

float horizontal_distance(const core::Vec4& a, const core::Vec4& b) { return std::hypot(b.x - a.x, b.y - a.y); }

core::Vec4 smoothed_velocity_of(const Agent& agent)
{
    return core::Vec4{agent.smoothed_velocity[0], agent.smoothed_velocity[1], agent.smoothed_velocity[2], 0.0f};
}

const Division* find_ai_division(const Agent& agent)
{
    return agent.get_team().divisions.empty() ? nullptr : &agent.get_division_record();
}

const Division* find_ai_formation_division(const Agent& agent)
{
    return agent.get_team().divisions.empty() ? nullptr : &agent.get_formation_division();
}

void Agent::decide_ai_actions()
{
    AiDecisionState state;
    state.previous_decision = ai_think_scratch().previous_decision_word;
    choose_ai_way_point(*this, state);
    steer_ai_agent(*this, state);
    aim_ai_heading(*this, state);
    // The movement keys come before the fight's decisions, which may take
    // them back (an archer stands still to shoot); the keys need to know
    // whether the agent fights.
    state.fighting = find_ai_fight_target(*this) != nullptr;
    decide_ai_movement_input(*this, state);
    decide_ai_combat(*this, state);
    decide_ai_crouch(*this, state);
    set_ai_look(*this, state);
}

}  // namespace zyn::mission
