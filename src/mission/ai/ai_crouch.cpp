// Crouching of AI crossbowmen and gunners: the front rank of a division
// holding its position kneels to shoot once it stands in its place; anyone
// else who crouches stands up again once still. A toggle takes at least
// 0.2 s after the last.

#include <cmath>

#include "config/battle_settings.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/wielded_items.h"
#include "mission/ai/ai_decisions.h"
#include "mission/teams/division.h"

namespace zyn::mission {

namespace {

constexpr float kToggleDelay = 0.2f;
constexpr float kNearPlace = 10.0f;
constexpr float kStillSpeed = 0.1f;
constexpr uint32_t kCapabilityNoCrouch = 0x20000;
constexpr int32_t kCrouchingBehaviours[] = {0, 1, 9};

bool holds_firearm_or_crossbow(const Agent& agent)
{
    const script::ItemKind* kind = wielded_kind(agent, 0);
    if (!kind || (capability_low(kind) & kCapabilityNoCrouch) != 0)
        return false;
    const int32_t type = kind->get_type();
    return type == script::kItemTypeCrossbow || type == script::kItemTypePistol || type == script::kItemTypeMusket;
}

bool in_crouching_behaviour(int32_t behaviour)
{
    for (int32_t b : kCrouchingBehaviours)
        if (b == behaviour)
            return true;
    return false;
}

bool kneels_in_front_rank(const Agent& agent, const AiDecisionState& state)
{
    const AgentAi& ai = agent.ai;
    const Division* division = find_ai_division(agent);
    if (!division || ai.formation_offset[1] != 0.0f || state.on_prop || (ai.input_word & kInputFootMovement) != 0 ||
        !in_crouching_behaviour(ai.behaviour) || !holds_firearm_or_crossbow(agent))
        return false;
    if (division->movement_order != kMoveHoldPosition)
        return false;
    core::Vec4 place;
    agent.get_formation_position(place);
    return horizontal_distance(agent.position, place) <= kNearPlace;
}

}  // namespace

void decide_ai_crouch(Agent& agent, const AiDecisionState& state)
{
    AgentAi& ai = agent.ai;
    if (!config::settings::battle.bCanCrouch || !agent.is_human() || ai.crouch_allowed == 0)
        return;
    const bool ready = ai.crouch_timer.get_elapsed_seconds() >= 0.0f;
    if (kneels_in_front_rank(agent, state)) {
        if (agent.crouching == 0 && ready) {
            ai.command_word |= kCommandToggleCrouch;
            ai.crouch_timer.reset_delayed(kToggleDelay);
        }
        return;
    }
    if (agent.crouching == 0) {
        ai.crouch_timer.reset_delayed(kToggleDelay);
        return;
    }
    const bool still = std::hypot(agent.local_speed[0], agent.local_speed[1]) < kStillSpeed;
    if (still && ready) {
        ai.command_word |= kCommandToggleCrouch;
        ai.crouch_timer.reset_delayed(kToggleDelay);
    }
}

}  // namespace zyn::mission
