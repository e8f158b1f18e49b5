// Agent state for scripts: who the player's agent is, an agent's life,
// side, frame and velocity, its hit points and kill counts, the hits a
// script deals, what the agent carries and wields, and whether it left the
// field at its edge. Each agent operand passes the agent check first; a
// failed check ends the operation with its condition kept.

#include <algorithm>

#include "core/math/numeric_helpers.h"
#include "core/math/position.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "operations/agents/agent_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "scene/entities/entity.h"
#include "script/interpreter/script_errors.h"
#include "script/items/item_kind.h"

namespace zyn::operations {

namespace {

constexpr int32_t kRelationAlly = 1;
constexpr int32_t kRelationEnemy = -1;
constexpr int32_t kMixedSides = 2;           // the mission's side word when both lists fight with the player
constexpr uint64_t kItemFlagNoRefill = 0x4;  // ammunition that a refill leaves alone
constexpr int32_t kShieldHand = 1;
constexpr int32_t kMendedShield = 0;  // refill_amount(0) gives a shield its hit points back

void store_player_agent(script::OperationCall& call)
{
    const mission::Mission* m = mission::mission();
    call.store_int(m != nullptr && m->is_live_agent(m->player_agent) ? m->player_agent : -1);
}

template <bool (mission::Agent::*Test)() const>
void test_agent(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 0))
        call.condition = (agent->*Test)();
}

// True when the player's agent takes the agent for an ally; nothing (the
// condition kept) while the player has no agent.
void test_ally(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr)
        return;
    mission::Mission& m = *running_mission();
    if (!m.is_live_agent(m.player_agent))
        return;
    call.condition = m.get_agent_relation(m.player_agent, agent->id()) == kRelationAlly;
}

// Whether the agent fights on the player's side of the mission's two lists.
void test_player_side(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr)
        return;
    mission::Mission& m = *running_mission();
    if (!m.is_live_agent(m.player_agent))
        return;
    const int32_t relation = m.get_agent_relation(m.player_agent, agent->id());
    const bool allies_count = m.side_mode == 0 || (m.side_mode == kMixedSides && m.other_side == 1);
    call.condition = relation == (allies_count ? kRelationAlly : kRelationEnemy);
}

// The identity frame at the agent's feet, turned to where it looks when it has a figure.
void store_look_frame(script::OperationCall& call)
{
    core::Position* out = get_position_register(call, 0);
    const mission::Agent* agent = out ? get_agent_operand(call, 1) : nullptr;
    if (agent == nullptr)
        return;
    out->set_identity();
    out->origin = agent->position;
    if (agent->entity != nullptr) {
        out->f = agent->look.direction;
        out->orthonormalize();
    }
}

void store_frame(script::OperationCall& call)
{
    core::Position* out = get_position_register(call, 0);
    const mission::Agent* agent = out ? get_agent_operand(call, 1) : nullptr;
    if (agent == nullptr)
        return;
    if (agent->entity != nullptr) {
        *out = agent->entity->get_frame();
    } else {
        out->set_identity();
        out->origin = agent->position;
    }
}

void set_frame(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    const core::Position* at = agent ? get_position_register(call, 1) : nullptr;
    if (at == nullptr)
        return;
    agent->position = at->origin;
    agent->set_facing_vector(at->f.to_vec3());
    agent->snap_to_ground(false);
}

// Never reports: a bad id only makes it false.
void test_live_id(script::OperationCall& call)
{
    const mission::Mission* m = mission::mission();
    call.condition = m != nullptr && m->is_live_agent(call.ints[0]);
}

template <auto Field>
void store_field(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 1))
        call.store_int(agent->*Field);
}

void store_horse_item(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 1))
        call.store_int(agent->horse_item.kind);
}

// Absolute 1: the hit points, truncated; else their share of the maximum in percent.
void store_hit_points(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(call, 1);
    if (agent == nullptr)
        return;
    if (call.values[2] == 1)
        call.store(core::truncate_float_to_int64(agent->health));
    else if (agent->max_health > 0.0f)
        call.store(core::truncate_float_to_int64(agent->health * 100.0f / agent->max_health));
    else
        call.store(0);  // an agent without a maximum has no share of it
}

void set_hit_points(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr)
        return;
    const int32_t v = call.values[2] == 1 ? call.ints[1]
                                          : core::truncate_float_to_int32(static_cast<float>(call.values[1]) *
                                                                          agent->max_health / 100.0f);
    const int32_t end = core::truncate_float_to_int32(agent->max_health + 1.0f);
    agent->set_health(static_cast<float>(clamp_to_range(v, 0, std::max(end, 1))));
}

// Agent a strikes agent b: the given damage (at most 1000) or, without
// one, the best damage of what a wields, times a's damage factor; b takes
// the blow at once.
void deal_hit(script::OperationCall& call)
{
    mission::Agent* a = get_agent_operand(call, 0);
    mission::Agent* b = a ? get_agent_operand(call, 1) : nullptr;
    if (b == nullptr || !script::check_item_kind_id(call.ints[3]) || !b->is_alive())
        return;
    mission::Hit hit = make_scripted_hit(*a, *b, call.ints[2], call.ints[3]);
    b->keep_strongest_hit(hit);
    b->apply_pending_hit();
}

void store_kill_count(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 1))
        call.store_int(call.values[2] == 0 ? agent->kill_count : agent->knock_out_count);
}

void set_shield_proof(script::OperationCall& call)
{
    if (mission::Agent* agent = get_agent_operand(call, 0))
        agent->shield_invulnerable = call.values[1] != 0 ? 1 : 0;
}

void store_wielded_item(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(call, 1);
    if (agent != nullptr && is_within(call.ints[2], 0, mission::kHandCount))
        call.store_int(agent->get_wielded_item(call.ints[2]).kind);
}

bool holds_missile_item(const script::ItemSlot& slot)
{
    const script::ItemKind* kind = slot.find_kind();
    return kind != nullptr && kind->is_missile_item();
}

void store_ammo(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(call, 1);
    if (agent == nullptr)
        return;
    if (call.values[2] != 0) {
        call.store_int(agent->get_ammo_left(-1));
        return;
    }
    int32_t total = 0;
    for (int32_t slot = 0; slot < mission::kWeaponSlotCount; ++slot) {
        const script::ItemSlot& item = agent->items[static_cast<size_t>(slot)];
        if (holds_missile_item(item))
            total += item.get_ammo_left();
    }
    call.store_int(total);
}

void refill_ammo(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr)
        return;
    for (int32_t slot = 0; slot < mission::kWeaponSlotCount; ++slot) {
        const script::ItemSlot& item = agent->items[static_cast<size_t>(slot)];
        if (item.kind <= 0 || !holds_missile_item(item) || (item.find_kind()->flags & kItemFlagNoRefill) != 0)
            continue;
        script::ItemSlot full = item;
        full.set_amount_byte(0);
        agent->set_item_slot_data(slot, full.word);
    }
}

void test_has_item(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr || !script::check_item_kind_id(call.ints[1]))
        return;
    call.condition = std::any_of(agent->items.begin(), agent->items.end(),
                                 [&](const script::ItemSlot& slot) { return slot.kind == call.ints[1]; });
}

// The velocity over the ground (the horse's for a rider) as the register's
// origin, z 0; the register's axes stay as they are.
void store_velocity(script::OperationCall& call)
{
    core::Position* out = get_position_register(call, 0);
    const mission::Agent* agent = out ? get_agent_operand(call, 1) : nullptr;
    if (agent == nullptr)
        return;
    const core::Vec3 velocity = agent->get_world_velocity();
    out->origin.x = velocity.x;
    out->origin.y = velocity.y;
    out->origin.z = 0.0f;
}

// The shield in the shield hand gets its hit points back; anything else
// in that hand, or an empty hand, stays as it is.
void repair_shield(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr || agent->shield_hand_free)
        return;
    const int32_t slot = agent->wielded[kShieldHand];
    if (!is_within(slot, 0, mission::kWeaponSlotCount))
        return;
    const script::ItemSlot& held = agent->items[static_cast<size_t>(slot)];
    if (!held.is_type_7())
        return;
    script::ItemSlot mended = held;
    (void)mended.refill_amount(kMendedShield);
    agent->set_item_slot_data(slot, mended.word);
}

void test_left_at_boundary(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call, 0))
        call.condition = agent->left_at_boundary != 0;
}

constexpr OperationEntry kAgentStateOperations[] = {
    {script::kOpStorePlayerAgent, store_player_agent},
    {script::kOpAgentIsAlive, test_agent<&mission::Agent::is_alive>},
    {script::kOpAgentIsWounded, test_agent<&mission::Agent::is_wounded>},
    {script::kOpAgentIsHuman, test_agent<&mission::Agent::is_human>},
    {script::kOpAgentIsAlly, test_ally},
    {script::kOpAgentIsAi, test_agent<&mission::Agent::is_ai>},
    {script::kOpAgentIsOnPlayerSide, test_player_side},
    {script::kOpStoreAgentLookFrame, store_look_frame},
    {script::kOpStoreAgentFrame, store_frame},
    {script::kOpSetAgentFrame, set_frame},
    {script::kOpAgentIdIsLive, test_live_id},
    {script::kOpStoreAgentMount, store_field<&mission::Agent::mount>},
    {script::kOpStoreAgentRider, store_field<&mission::Agent::rider>},
    {script::kOpStoreAgentParty, store_field<&mission::Agent::party>},
    {script::kOpStoreAgentGroup, store_field<&mission::Agent::spawn_value>},
    {script::kOpStoreAgentTroop, store_field<&mission::Agent::troop>},
    {script::kOpStoreAgentHorseItem, store_horse_item},
    {script::kOpStoreAgentHitPoints, store_hit_points},
    {script::kOpSetAgentHitPoints, set_hit_points},
    {script::kOpDealAgentHit, deal_hit},
    {script::kOpStoreAgentKillCount, store_kill_count},
    {script::kOpStoreAgentPlayer, store_field<&mission::Agent::network_player>},
    {script::kOpSetAgentShieldProof, set_shield_proof},
    {script::kOpStoreAgentWieldedItem, store_wielded_item},
    {script::kOpStoreAgentAmmo, store_ammo},
    {script::kOpRefillAgentAmmo, refill_ammo},
    {script::kOpAgentHasItem, test_has_item},
    {script::kOpStoreAgentVelocity, store_velocity},
    {script::kOpRepairAgentShield, repair_shield},
    {script::kOpAgentLeftAtBoundary, test_left_at_boundary},
};
static_assert(entries_match(kAgentStateOperations, kAgentStateOpcodes));

}  // namespace

std::span<const OperationEntry> agent_state_operations() { return kAgentStateOperations; }

}  // namespace zyn::operations
