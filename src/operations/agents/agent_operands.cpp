/*
 * Reads and converts the operands that agent operations share, builds the hit that a script has
 * one agent deal another, and passes changed agent factors from the server to its clients.
 */
#include "operations/agents/agent_operands.h"

#include <algorithm>

#include "core/context/game_context.h"
#include "core/math/numeric_helpers.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/hit.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "script/interpreter/operation_call.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {
constexpr float kMaxScriptedDamage = 1000.0f;  // before the attacker's damage factor
}  // namespace

mission::Agent* get_agent_operand(const script::OperationCall& call, int32_t operand)
{
    return get_agent_operand(call.ints[operand]);
}

bool is_factor_percent(const script::OperationCall& call, int32_t operand)
{
    return is_within(call.ints[operand], 0, kMaxFactorPercent + 1);
}

float percent_to_factor(int64_t percent) { return static_cast<float>(percent) / 100.0f; }

int64_t factor_to_percent(float factor) { return core::round_to_int64(factor * 100.0f); }

mission::Hit make_scripted_hit(mission::Agent& a, const mission::Agent& b, int32_t damage_operand, int32_t item_kind)
{
    mission::Hit hit;
    hit.attacker = a.id();
    hit.flags |= mission::kHitFlagScripted;
    hit.point = b.position;
    float damage = 0.0f;
    if (damage_operand > 0) {
        // The limit comes before the attacker's factor: an operand of 5000 counts as 1000, which a
        // factor of 1.5 then makes 1500.
        damage = std::min(static_cast<float>(damage_operand), kMaxScriptedDamage);
    } else {
        // With no damage given, the largest of both damage figures of the items in either hand is
        // used; empty hands leave it at 0.
        for (int32_t hand = 0; hand < mission::kHandCount; ++hand) {
            const script::ItemSlot wielded = a.get_wielded_item(hand);
            if (wielded.is_empty())
                continue;
            damage = std::max(
                {damage, static_cast<float>(wielded.get_damage(true)), static_cast<float>(wielded.get_damage(false))});
        }
    }
    if (item_kind > 0)
        hit.weapon = script::ItemSlot(item_kind);
    // Called once the attacker, the flags and any named weapon are in the hit, but before its
    // damage is.
    a.classify_kill_icon(hit);
    hit.damage = damage * a.factors[mission::kFactorMeleeDamage];
    // raw_damage keeps the scaled damage as it was before the cap on the next line.
    hit.raw_damage = hit.damage;
    hit.damage = std::min(hit.damage, mission::kMaxRawDamage);
    return hit;
}

void broadcast_agent_factor(int32_t agent, int32_t factor, float value)
{
    if (!core::game_context().is_server())
        return;
    mission::MissionEvent event;
    event.kind = mission::MissionEventKind::agent_factor;
    event.agent = agent;
    // The event's value names the factor, and strength carries what it is now.
    event.value = factor;
    event.strength = value;
    mission::mission_network().send_event(event);
}

}  // namespace zyn::operations
