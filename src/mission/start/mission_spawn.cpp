// Spawning: every soldier and horse enters the mission through
// spawn_agent. The record is filled from the troop or the horse item, the
// figure is built, the equipment chosen and the weapons drawn, then the
// commanders are reconsidered and the template's spawn event runs.

#include <cmath>

#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/network/network_players.h"
#include "mission/start/mission_spawn.h"
#include "script/items/item_kind.h"
#include "script/records/skill.h"
#include "script/records/troop.h"
#include "script/triggers/trigger_context.h"

namespace zyn::mission {

namespace {

constexpr float kClientSpawnRaise = 0.3f;  // clients wait for the server's ground
constexpr int32_t kLastRelationTeam = 7;   // single player: command groups outside 0..7 land here
constexpr float kNetworkCellSize = 20.0f;
constexpr int32_t kBaseHealth = 35;
constexpr int32_t kHealthPerIronflesh = 2;
constexpr uint32_t kAiStartsAlarmed = 0x10;
constexpr uint32_t kAiAlarmBit = 0x1;
constexpr uint32_t kOverrideHeadIfHideable = 0x200;
constexpr uint64_t kItemFlagHideableHead = 0x80000000ull;
constexpr uint32_t kTemplateDrawsPlayerWeapons = 0x2 | 0x4;
constexpr int32_t kSpawnEvent = -25;
constexpr int32_t kHorseSlot = script::kEquipmentHorse;
constexpr uint32_t kMissionSpawnMessageColour = 0xFFFFFFFF;

bool is_player_troop_agent(int32_t troop, int32_t network_player, int32_t player_troop)
{
    const core::GameContext& context = core::game_context();
    switch (context.network_mode) {
    case core::NetworkMode::single_player:
        return troop >= 0 && troop == player_troop;
    case core::NetworkMode::client:
    case core::NetworkMode::hosted_server:
    case core::NetworkMode::campaign_client:
        return network_player >= 0 && network_player == network_players().local_player();
    default:
        return false;
    }
}

// The slot is taken from the override list (bit i of the mask, or the head
// slot of a troop whose own helmet may be hidden).
bool is_overridden(const script::Troop& troop, uint32_t mask, int32_t slot)
{
    if ((mask & (1u << slot)) != 0)
        return true;
    if (slot != script::kEquipmentHead || (mask & kOverrideHeadIfHideable) == 0)
        return false;
    const script::ItemKind* head = troop.equipment[script::kEquipmentHead].find_kind();
    return !troop.equipment[script::kEquipmentHead].is_empty() && head && head->has_flag(kItemFlagHideableHead);
}

// Slot i of the troop as an agent takes it: the troop's own, or the first
// entry of the list that fits (used up when `consume`).
script::ItemSlot choose_agent_slot(const script::Troop& troop, uint32_t mask, int32_t slot,
                                   std::array<int32_t, kAgentItemSlotCount>& list, int32_t count, bool& from_troop)
{
    from_troop = !is_overridden(troop, mask, slot);
    if (from_troop)
        return troop.equipment[static_cast<size_t>(slot)];
    for (int32_t i = 0; i < count && i < kAgentItemSlotCount; ++i) {
        int32_t& entry = list[static_cast<size_t>(i)];
        if (entry < 0)
            continue;
        script::ItemSlot candidate(entry, 0);
        if (!troop.can_equip(candidate, slot))
            continue;
        entry = -1;
        const script::ItemKind* kind = candidate.find_kind();
        const int32_t type = kind ? kind->get_type() : 0;
        if (candidate.kind > 0 && !candidate.has_ammo_count() &&
            (type == script::kItemTypeHorse || type == script::kItemTypeShield ||
             type == script::kItemTypeWithHitPoints))
            candidate.word = static_cast<uint32_t>(candidate.get_hit_points());
        return candidate;
    }
    return script::ItemSlot{};
}

// A new agent may take over divisions of its command group: every agent in
// single player, a player's agent in the server modes; clients learn
// commanders from the server.
void reconsider_commanders(Mission& m, const Agent& agent)
{
    const core::GameContext& context = core::game_context();
    int32_t record = agent.command_group;
    if (context.is_single_player()) {
        if (record < 0 || record > kLastRelationTeam)
            record = kLastRelationTeam;
    } else if (context.is_server() && agent.network_player >= 0) {
        if (record < 0 || record >= m.team_count())
            record = m.team_count() - 1;
    } else {
        return;
    }
    if (record >= 0 && record < m.team_count())
        m.get_team(record).update_commander(agent.id(), false);
}

}  // namespace

void announce_spawned_agent(int32_t id)
{
    if (id < 0 || !core::game_context().is_server())
        return;
    MissionEvent event;
    event.kind = MissionEventKind::agent_spawned;
    event.agent = id;
    mission_network().send_event(event);
}

int32_t Mission::spawn_agent(const SpawnRequest& request, script::ItemSlot& chosen_horse)
{
    const core::GameContext& context = core::game_context();
    const bool horse = !request.horse_item.is_empty();
    // The id: a new one, or the one asked for.
    int32_t id = request.requested_id;
    if (id < 0) {
        id = agent_pool.allocate();
        agent_pool.get(id).reset();
    } else {
        if (!agent_pool.allocate_at(id))
            return -1;
    }
    Agent& agent = agent_pool.get(id);
    // The player's own agent.
    if (!horse && is_player_troop_agent(request.troop, request.network_player, campaign.player_troop)) {
        player_agent = id;
        player_spawn_position = request.frame.origin;
        // A network game's player may play another troop each round; the
        // campaign follows the troop the player now plays.
        if (!context.is_single_player())
            campaign.player_troop = request.troop;
        player_state_ring.empty();
        player_action_ring.empty();
        player_spawned = true;
    }
    // The agent's record from the request.
    agent.reset();
    agent.horse_item = request.horse_item;
    agent.party = request.party;
    agent.party_stack = request.stack;
    agent.party_member = request.party_member;
    agent.troop = request.troop;
    agent.network_player = request.network_player;
    agent.skin = request.skin;
    agent.spawn_flags = request.override_mask;
    agent.spawn_override_count = std::min(request.override_count, kAgentItemSlotCount);
    for (size_t i = 0; i < request.overrides.size(); ++i)
        agent.spawn_overrides[i] = request.overrides[i];
    agent.set_team(request.team);
    agent.command_group = request.command_group;
    // The position and the network cell.
    agent.position = request.frame.origin;
    agent.position.w = 0.0f;
    if (context.is_client())
        agent.position.z += kClientSpawnRaise;
    agent.network_cell = {static_cast<int32_t>(std::floor(agent.position.x / kNetworkCellSize)),
                          static_cast<int32_t>(std::floor(agent.position.y / kNetworkCellSize)),
                          static_cast<int32_t>(std::floor(agent.position.z / kNetworkCellSize))};
    // The facing and the look.
    agent.set_facing_vector(core::Vec3{request.frame.f.x, request.frame.f.y, 0.0f});
    agent.look.set_vector(agent.facing);
    agent.look.update_turn_intensity(agent.facing_yaw);
    agent.look.set_yaw(agent.facing_yaw);
    // The kind and the troop's values.
    if (!horse) {
        const script::Troop* troop = script::find_troop(request.troop);
        agent.kind = kAgentHuman;
        if (troop) {
            agent.division = troop->troop_class;
            const int32_t ironflesh = std::min(troop->get_skill_level(script::kSkillIronflesh),
                                               script::skills()[script::kSkillIronflesh].max_level);
            agent.max_health = static_cast<float>(troop->get_attribute(script::kAttributeStrength) + kBaseHealth +
                                                  kHealthPerIronflesh * ironflesh);
            agent.health = troop->is_hero() ? troop->hit_points : agent.max_health;
        }
    } else {
        agent.kind = kAgentHorse;
        agent.max_health = agent.health = static_cast<float>(request.horse_item.get_hit_points());
        const uint32_t armour = static_cast<uint32_t>(request.horse_item.get_body_armor());
        agent.horse_ratings = {armour, armour, armour};
        agent.rider = agent.spawn_rider = request.rider;
        agent.team = agent.command_group = agent.division = -1;
    }
    agent.health_ceiling = static_cast<int32_t>(std::ceil(agent.health));
    agent.spawn_health = agent.health;
    // The AI's alarm and the status.
    agent.ai.ai_flags = static_cast<int32_t>((static_cast<uint32_t>(agent.ai.ai_flags) & ~kAiAlarmBit) |
                                             ((request.ai_flags & kAiStartsAlarmed) != 0 ? kAiAlarmBit : 0u));
    agent.spawn_flags = request.override_mask;
    agent.status = kAgentAlive;
    // The controller.
    if (id == player_agent)
        agent.controller = kControllerLocalPlayer;
    else if (context.is_single_player() || request.network_player < 0)
        agent.controller = kControllerAi;
    // The items start empty.
    for (script::ItemSlot& item : agent.items)
        item = script::ItemSlot{};
    agent.item_from_troop.fill(1);
    create_agent_entity(id);
    agent.ai.behaviour = 0;
    // The horse is chosen now, so that the weapons are drawn as a rider's.
    chosen_horse = script::ItemSlot{};
    if (!horse && request.troop >= 0) {
        if (const script::Troop* troop = script::find_troop(request.troop)) {
            std::array<int32_t, kAgentItemSlotCount> list = agent.spawn_overrides;
            bool from_troop = true;
            chosen_horse = choose_agent_slot(*troop, agent.spawn_flags, kHorseSlot, list, agent.spawn_override_count,
                                             from_troop);
        }
        if (!chosen_horse.is_empty())
            agent.mount = 0;
    }
    // The player (where the template asks) and a server's agents draw their weapons.
    const bool draws_weapons = (context.is_single_player() && id == player_agent &&
                                (template_flags & kTemplateDrawsPlayerWeapons) != 0) ||
                               context.is_server();
    if (!horse && draws_weapons) {
        agent.cycle_weapon(1);
        agent.cycle_weapon(0);
    }
    if (!horse)
        agent.refresh_wielded_items();
    agent.mount = -1;
    reconsider_commanders(*this, agent);
    announce_arrival(id);
    if (id == player_agent)
        refresh_player_armour_meshes();
    // The spawn trigger's parameters.
    core::ScriptRegisters& registers = core::script_registers();
    registers.set_trigger_param(0, id);
    registers.set_trigger_param(1, request.entry);
    agent.visual_flag = 0;
    agent_spots.copy(agent_pool, agent);
    // The spawn event's scripts act on the new agent as their current one.
    script::trigger_context().current_agent = id;
    run_template_triggers(kSpawnEvent);
    return id;
}

int32_t Mission::spawn_agent_with_horse(const SpawnRequest& request)
{
    script::ItemSlot chosen_horse;
    SpawnRequest human = request;
    human.horse_item = script::ItemSlot{};
    human.rider = -1;
    const int32_t rider = spawn_agent(human, chosen_horse);
    if (chosen_horse.is_empty()) {
        announce_spawned_agent(rider);
        return rider;
    }
    SpawnRequest mount;
    mount.frame = request.frame;
    mount.entry = request.entry;
    mount.troop = request.troop;
    mount.party = request.party;
    mount.stack = request.stack;
    mount.horse_item = chosen_horse;
    mount.rider = rider;
    script::ItemSlot unused;
    const int32_t horse = spawn_agent(mount, unused);
    if (is_live_agent(rider))
        get_agent(rider).mount = horse;
    if (request.troop >= 0 && request.troop == campaign.player_troop)
        player_horse = horse;
    announce_spawned_agent(rider);
    announce_spawned_agent(horse);
    return rider;
}

void Mission::equip_agent_from_troop(int32_t id)
{
    Agent& agent = get_agent(id);
    if (!agent.is_human()) {
        for (script::ItemSlot& item : agent.items)
            item = script::ItemSlot{};
        return;
    }
    const script::Troop* troop = script::find_troop(agent.troop);
    if (!troop)
        return;
    std::array<int32_t, kAgentItemSlotCount> list = agent.spawn_overrides;
    for (int32_t slot = 0; slot < kAgentItemSlotCount; ++slot) {
        bool from_troop = true;
        agent.items[static_cast<size_t>(slot)] = choose_agent_slot(*troop, agent.spawn_flags, slot, list,
                                                                   agent.spawn_override_count, from_troop);
        if (from_troop)
            agent.item_from_troop[static_cast<size_t>(slot)] = 1;
    }
}

void Mission::announce_arrival(int32_t id)
{
    if (!is_live_agent(player_agent))
        return;
    const int32_t relation = get_agent_relation(player_agent, id);
    if (announce_enemy_arrivals && relation == kRelationHostile) {
        announce_enemy_arrivals = false;
        core::show_screen_message(core::localize(core::EngineString("ui_new_enemies_have_arrived")),
                                  kMissionSpawnMessageColour);
    } else if (announce_friendly_arrivals && relation == kRelationFriendly) {
        announce_friendly_arrivals = false;
        core::show_screen_message(core::localize(core::EngineString("ui_reinforcements_have_arrived")),
                                  kMissionSpawnMessageColour);
    }
}

}  // namespace zyn::mission
