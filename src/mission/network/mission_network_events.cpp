// The mission's side of the server's spawn, missile and object events: the
// state a server reads off its mission, and a client applying what arrived.
// Everything a client applies came over the network, so every id and
// number is checked against the client's own mission and records first; a
// bad one changes nothing and leaves a line in the log. An id that is
// already live is never taken again (the pool would reset a live agent,
// missile or object under everything that holds it).

#include <cmath>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "mission/mission.h"
#include "mission/network/mission_network_state.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"
#include "script/records/scene_prop_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

// Agent ids cross the network as id plus one, so that -1 can stand for none, while missile and
// object ids cross as plain values. That is why this limit comes from largest_field_id and the
// next two from largest_field_value.
constexpr int32_t kMissionNetworkEventsLargestAgentId = largest_field_id(kStateAgentBits);
constexpr int32_t kMissionNetworkEventsLargestMissileId = largest_field_value(kStateMissileBits);
constexpr int32_t kMissionNetworkEventsLargestObjectId = largest_field_value(kStateObjectBits);
constexpr int32_t kLargestTeam = kRelationTeamCount - 1;
constexpr int32_t kNetworkOverrideMask = 0x1FF;
constexpr uint64_t kItemFlagNoAmount = 0x4;
// At or below this length a velocity has no usable direction, and apply_missile_state does not
// divide by it.
constexpr float kMissionNetworkEventsShortestDirection = 1e-10f;

bool in_range(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }
// -1 passes as no item. With 500 item kinds, 499 is the last that passes and 500 is refused.
bool is_item_kind_or_none(int32_t kind) { return in_range(kind, -1, script::item_kind_count() - 1); }

// One refused event: what was wrong with it, in the log.
bool refuse_event(const char* event, const char* what, int32_t value)
{
    core::log_warning("Synchronization error: %s names %s %d, which this mission does not have", event, what, value);
    // The result is always false, so a check can log and refuse in a single return statement.
    return false;
}

// The object types whose kind is an index into the item table. apply_mission_object_state picks
// the bound for the kind, and the word used in the log, by this answer.
bool is_item_object_type(int32_t type)
{
    return type == kObjectSceneItem || type == kObjectDroppedItem || type == kObjectSpentMissile ||
           type == kObjectSpilledItem || type == kObjectBrokenShield;
}

// A frame facing the yaw (radians, 0 along +y) at the point.
core::Position facing_frame(const core::Vec3& at, float yaw)
{
    core::Position frame;
    frame.set_identity();
    const float sine = std::sin(yaw);
    const float cosine = std::cos(yaw);
    // Yaw 0 gives f = (0, 1, 0) and s = (1, 0, 0); a yaw of pi/2 gives f = (-1, 0, 0) and s = (0,
    // 1, 0). The up axis stays as set_identity left it, so the frame never tilts.
    frame.f = core::Vec4{-sine, cosine, 0.0f, 0.0f};
    frame.s = core::Vec4{cosine, sine, 0.0f, 0.0f};
    frame.origin = core::Vec4{at.x, at.y, at.z, 0.0f};
    return frame;
}

// Runs before the mission is touched and stops at the first value that fails, so a refused spawn
// leaves nothing half made. Only the agent's own id must be given; the other ids may be -1 for
// none.
bool check_agent_spawn(const Mission& m, const AgentSpawnState& state)
{
    constexpr const char* kEvent = "an agent spawn";
    if (!in_range(state.agent, 0, kMissionNetworkEventsLargestAgentId))
        return refuse_event(kEvent, "agent", state.agent);
    if (m.is_live_agent(state.agent)) {
        core::log_warning("Synchronization error: duplicate agent %d", state.agent);
        return false;
    }
    if (!in_range(state.network_player, -1, config::settings::network.iNumPlayersLimit - 1))
        return refuse_event(kEvent, "player", state.network_player);
    if (!in_range(state.troop, -1, script::troop_count() - 1))
        return refuse_event(kEvent, "troop", state.troop);
    if (!in_range(state.team, -1, kLargestTeam))
        return refuse_event(kEvent, "team", state.team);
    if (!in_range(state.command_group, -1, m.team_count() - 1))
        return refuse_event(kEvent, "command group", state.command_group);
    for (int32_t kind : state.items)
        if (!is_item_kind_or_none(kind))
            return refuse_event(kEvent, "item", kind);
    if (!is_item_kind_or_none(state.horse_kind))
        return refuse_event(kEvent, "item", state.horse_kind);
    // Mount and rider are held to the id range only, not to live agents: a horse and its rider
    // name each other, so whichever arrives first names an agent that is not here yet.
    if (!in_range(state.mount, -1, kMissionNetworkEventsLargestAgentId))
        return refuse_event(kEvent, "agent", state.mount);
    if (!in_range(state.rider, -1, kMissionNetworkEventsLargestAgentId))
        return refuse_event(kEvent, "agent", state.rider);
    return true;
}

}  // namespace

// The server's half of the pair with apply_agent_spawn_state. It only reads the mission, and the
// id goes to get_agent unchecked, so the caller must pass an agent the mission holds.
AgentSpawnState agent_spawn_state(const Mission& m, int32_t id)
{
    const Agent& agent = m.get_agent(id);
    AgentSpawnState state;
    state.agent = id;
    state.network_player = agent.network_player;
    state.troop = agent.troop;
    state.team = agent.team;
    state.command_group = agent.command_group;
    state.party_member = agent.party_member;
    // Only the kind of each item is taken, not its word, so the client makes the items afresh from
    // their kinds.
    for (size_t slot = 0; slot < state.items.size(); ++slot)
        state.items[slot] = agent.items[slot].kind;
    state.horse_kind = agent.horse_item.kind;
    state.mount = agent.mount;
    state.rider = agent.rider;
    state.position = core::Vec3(agent.position.x, agent.position.y, agent.position.z);
    state.facing = agent.facing_yaw;
    state.cell = agent.network_cell;
    // Every status other than alive is sent as dead, and the client then sets kAgentKilled; any
    // finer difference between the statuses is not carried over.
    state.dead = agent.status != kAgentAlive;
    return state;
}

MissileFlightState missile_state(const Mission& m, int32_t id)
{
    // The cast serves only to call get_missile on a const mission. The missile is bound as const
    // and nothing is written through it.
    const Missile& missile = const_cast<Mission&>(m).get_missile(id);
    MissileFlightState state;
    state.missile = id;
    state.position = core::Vec3(missile.position.x, missile.position.y, missile.position.z);
    state.direction = core::Vec3(missile.launch_direction.x, missile.launch_direction.y, missile.launch_direction.z);
    state.speed = missile.speed;
    state.shooter = missile.shooter;
    state.missile_kind = missile.ammunition.kind;
    state.missile_word = missile.ammunition.word;
    state.launcher_kind = missile.launcher.kind;
    state.launcher_word = missile.launcher.word;
    return state;
}

// The agent comes from the caller, as it is not read from the object. What the object rests on is
// sent as a mission object id, which the client turns back into an entity of its own scene.
MissionObjectState mission_object_state(const Mission& m, int32_t id, int32_t agent)
{
    const MissionObject& object = m.get_mission_object(id);
    MissionObjectState state;
    state.object = id;
    state.agent = agent;
    state.rests_on = resting_mission_object(m, id);
    state.type = object.type;
    state.kind = object.kind;
    state.value = object.value;
    state.timed = object.timed;
    state.frame = object.current_frame;
    return state;
}

// Checks first, then spawns through the same spawn_agent request as other agents, then sets what
// the request was not given: the network cell, the mount and the death. False means the event was
// refused or the agent did not get the server's id.
bool apply_agent_spawn_state(Mission& m, const AgentSpawnState& state)
{
    if (!check_agent_spawn(m, state))
        return false;
    SpawnRequest request;
    request.frame = facing_frame(state.position, state.facing);
    // The server's later events name the agent by this id, so the spawn has to give exactly this
    // one; the comparison after spawn_agent holds it to that.
    request.requested_id = state.agent;
    request.troop = state.troop;
    request.team = state.team;
    request.command_group = state.command_group;
    request.party_member = state.party_member;
    const script::Troop* troop = script::find_troop(state.troop);
    // Troop -1 passes the check, so there may be no troop record to take a skin from.
    request.skin = troop != nullptr ? troop->get_skin() : -1;
    request.override_mask = kNetworkOverrideMask;
    request.override_count = kSpawnOverrideCount;
    for (size_t slot = 0; slot < state.items.size(); ++slot)
        request.overrides[slot] = state.items[slot];
    request.network_player = state.network_player;
    if (state.horse_kind >= 0) {
        request.horse_item = script::ItemSlot(state.horse_kind, 0);
        const script::ItemKind* kind = request.horse_item.find_kind();
        // The horse item starts with word 0 and gets its amount here, except for kind 0 and for
        // kinds flagged as having none. When horse_kind is -1 the request keeps its default horse
        // item.
        if (state.horse_kind > 0 && kind != nullptr && !kind->has_flag(kItemFlagNoAmount))
            request.horse_item.init_amount();
    }
    request.rider = state.rider;
    script::ItemSlot chosen_horse;
    const int32_t id = m.spawn_agent(request, chosen_horse);
    if (id != state.agent)
        return false;
    Agent& agent = m.get_agent(id);
    agent.network_cell = state.cell;
    agent.mount = state.mount;
    // An agent that is already dead on the server, as a joining peer may be told of, is spawned
    // like a live one and then turned straight into a corpse without an entity, so no fall is
    // played here.
    if (state.dead) {
        agent.status = kAgentKilled;
        // Comes after the status is set, so that the copy is made from an agent already marked as
        // killed.
        m.agent_spots.copy(m.agent_pool, agent);
        agent.death_state = kDeathCorpse;
        agent.state_timers[kTimerDeath].reset();
        if (agent.entity != nullptr) {
            // The id is taken while the agent still points at its entity. The agent forgets the
            // entity before the scene removes it, so it is never left pointing at a removed one.
            const int32_t entity = agent.entity->id;
            agent.forget_entity();
            if (m.scene)
                m.scene->remove_entity(entity);
        }
    }
    return true;
}

// Launches the server's missile here under the server's id. The shooter only has to be a possible
// agent id or -1; it is not required to be live.
bool apply_missile_state(Mission& m, const MissileFlightState& state)
{
    constexpr const char* kEvent = "a missile";
    if (!in_range(state.missile, 0, kMissionNetworkEventsLargestMissileId))
        return refuse_event(kEvent, "missile", state.missile);
    if (m.is_live_missile(state.missile)) {
        core::log_warning("Synchronization error: duplicate missile %d", state.missile);
        return false;
    }
    // The missile itself must be a real item kind, so the range starts at 0; the launcher below
    // may be -1.
    if (!in_range(state.missile_kind, 0, script::item_kind_count() - 1))
        return refuse_event(kEvent, "item", state.missile_kind);
    if (!is_item_kind_or_none(state.launcher_kind))
        return refuse_event(kEvent, "item", state.launcher_kind);
    if (!in_range(state.shooter, -1, kMissionNetworkEventsLargestAgentId))
        return refuse_event(kEvent, "agent", state.shooter);
    // The direction arrives in coarse steps and is rarely of length one, so direction and speed
    // are multiplied and then split again into a unit direction and a matching speed. For example
    // (0.6, 0.795, 0) at 40 gives the velocity (24, 31.8, 0) and a speed of about 39.84.
    core::Vec4 velocity{state.direction.x * state.speed, state.direction.y * state.speed,
                        state.direction.z * state.speed, 0.0f};
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    // A missile with next to no velocity is pointed along +y, which avoids a division by zero; its
    // speed stays as computed.
    const core::Vec4 direction = speed > kMissionNetworkEventsShortestDirection ? velocity * (1.0f / speed)
                                                                                : core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    const core::Vec4 at{state.position.x, state.position.y, state.position.z, 0.0f};
    const script::ItemSlot launcher(state.launcher_kind, state.launcher_word);
    const script::ItemSlot ammunition(state.missile_kind, state.missile_word);
    // Success means the mission used the requested id, since the events that later end or stick
    // this missile find it by that id.
    return m.launch_missile(false, at, direction, launcher, ammunition, state.shooter, speed, speed, state.missile) ==
           state.missile;
}

// Adds the server's object under the server's id, then sets its timed flag and finds what it rests
// on. All checks come before add_mission_object, so a refused object leaves the mission as it was.
bool apply_mission_object_state(Mission& m, const MissionObjectState& state)
{
    constexpr const char* kEvent = "a mission object";
    if (!in_range(state.object, 0, kMissionNetworkEventsLargestObjectId))
        return refuse_event(kEvent, "object", state.object);
    if (m.is_live_mission_object(state.object)) {
        const MissionObject& existing = m.get_mission_object(state.object);
        core::log_message("Synchronization error: duplicate object %d (%d, %d, %d => %d, %d, %d)", state.object,
                          existing.type, existing.kind, existing.value, state.type, state.kind, state.value);
        return false;
    }
    // This relies on kObjectSceneProp and kObjectAddedProp being the lowest and highest object
    // types; a new type outside these two would be refused.
    if (!in_range(state.type, kObjectSceneProp, kObjectAddedProp))
        return refuse_event(kEvent, "object type", state.type);
    // One past the largest kind allowed, chosen by type: the item table for item objects, the
    // scene prop table for the two prop types, and the object id range for the remaining types.
    const int32_t kinds = is_item_object_type(state.type) ? script::item_kind_count()
                          : state.type == kObjectSceneProp || state.type == kObjectAddedProp
                              ? script::scene_prop_kind_count()
                              : kMissionNetworkEventsLargestObjectId + 1;
    if (!in_range(state.kind, 0, kinds - 1))
        return refuse_event(kEvent, is_item_object_type(state.type) ? "item" : "scene prop kind", state.kind);
    if (!in_range(state.agent, -1, kMissionNetworkEventsLargestAgentId))
        return refuse_event(kEvent, "agent", state.agent);
    // Only the range is checked here. Whether the object below is live is tested after the add,
    // because a missing support costs this object its link and not its existence.
    if (!in_range(state.rests_on, -1, kMissionNetworkEventsLargestObjectId))
        return refuse_event(kEvent, "object", state.rests_on);
    const int32_t id = m.add_mission_object(state.type, state.kind, state.value, state.frame, state.agent,
                                            state.object);
    if (id != state.object)
        return false;
    MissionObject& object = m.get_mission_object(id);
    object.timed = state.timed;
    // Cleared first, so the link stays -1 when nothing was named, when the object below is not
    // live, or when it has no entity with a flagged body.
    object.rests_on_entity = -1;
    if (state.rests_on >= 0 && m.is_live_mission_object(state.rests_on)) {
        // The event names a mission object, while the link is kept as an entity id, so the id is
        // looked up in this mission.
        const scene::Entity* below = m.get_mission_object(state.rests_on).entity;
        if (below != nullptr && below->has_flagged_body())
            object.rests_on_entity = below->id;
    }
    return true;
}

}  // namespace zyn::mission
