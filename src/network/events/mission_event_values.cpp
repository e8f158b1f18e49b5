/*
 * Converts three mission states to and from the numbered slots of EventValues, and packs them into
 * network events. Reading goes from payload to state to values in read_mission_creation_payload,
 * and the functions ending in from_values later rebuild the state from those slots. Sending skips
 * the values: the state is written straight to a bit stream, which finish_event wraps. The two
 * sides of the slot code agree only by position, so a field added to one must be added at the same
 * place in the other.
 */
#include "network/events/mission_event_values.h"

#include "network/events/event_catalogue.h"
#include "wire/bits/bit_stream.h"

namespace zyn::network {

namespace {

// Slots of the agent spawn's values.
constexpr int32_t kSpawnItemsAt = 6;
// Six single fields, agent to party_member, fill slots 0 to 5, so the items start at 6 and the
// horse kind sits right after the last of them. Both constants restate the order of the add calls
// in agent_spawn_values; a new field ahead of the items has to move kSpawnItemsAt too.
constexpr int32_t kSpawnHorseAt = kSpawnItemsAt + mission::kSpawnStateItemCount;

int32_t type_of(ServerEvent event) { return static_cast<int32_t>(event); }

EventValues agent_spawn_values(const mission::AgentSpawnState& state)
{
    EventValues values;
    values.type = static_cast<uint16_t>(ServerEvent::agent_spawn);
    values.add_int(state.agent);
    values.add_int(state.network_player);
    values.add_int(state.troop);
    values.add_int(state.team);
    values.add_int(state.command_group);
    values.add_int(state.party_member);
    for (int32_t kind : state.items)
        values.add_int(kind);
    values.add_int(state.horse_kind);
    values.add_int(state.mount);
    values.add_int(state.rider);
    // A vector takes one slot, as an integer or a float does, which is why agent_spawn_from_values
    // can step a single index through mixed kinds.
    values.add_vector(state.position);
    values.add_float(state.facing);
    for (int32_t cell : state.cell)
        values.add_int(cell);
    values.add_int(state.dead ? 1 : 0);
    return values;
}

// The slots run missile 0, position 1, direction 2, speed 3, shooter 4, then kind and word of the
// missile at 5 and 6 and of the launcher at 7 and 8.
EventValues missile_values(const mission::MissileFlightState& state)
{
    EventValues values;
    values.type = static_cast<uint16_t>(ServerEvent::missile);
    values.add_int(state.missile);
    values.add_vector(state.position);
    values.add_vector(state.direction);
    values.add_float(state.speed);
    values.add_int(state.shooter);
    values.add_int(state.missile_kind);
    values.add_int(state.missile_word);
    values.add_int(state.launcher_kind);
    values.add_int(state.launcher_word);
    return values;
}

EventValues mission_object_values(const mission::MissionObjectState& state)
{
    EventValues values;
    values.type = static_cast<uint16_t>(ServerEvent::mission_object_spawn);
    values.add_int(state.object);
    values.add_int(state.agent);
    values.add_int(state.rests_on);
    values.add_int(state.type);
    values.add_int(state.kind);
    values.add_int(state.value);
    values.add_int(state.timed ? 1 : 0);
    // Read back from frames[0] and not by a slot number, so it has to stay the first frame added.
    values.add_frame(state.frame);
    return values;
}

bool finish_event(ServerEvent type, const wire::BitStream& payload, wire::NetworkEvent& event)
{
    // Built aside and copied over only once set_payload accepts the bits, so a failure leaves the
    // caller's event as it was.
    wire::NetworkEvent built;
    built.type = static_cast<uint16_t>(type);
    const EventLayout& layout = server_event_layout(type_of(type));
    built.send_policy = layout.policy;
    built.expiry_class = layout.expiry;
    if (!built.set_payload(payload))
        return false;
    event = built;
    return true;
}

}  // namespace

bool is_mission_creation_event(int32_t type)
{
    return type == type_of(ServerEvent::agent_spawn) || type == type_of(ServerEvent::missile) ||
           type == type_of(ServerEvent::mission_object_spawn);
}

// A matching type replaces values whole; for another type neither the stream nor values is
// touched. True tells only that the type was taken, not whether the stream held enough bits.
bool read_mission_creation_payload(int32_t type, wire::BitStream& stream, const wire::EventBitWidths& widths,
                                   EventValues& values)
{
    if (type == type_of(ServerEvent::agent_spawn)) {
        mission::AgentSpawnState state;
        mission::read_agent_spawn_event(stream, widths, state);
        values = agent_spawn_values(state);
        return true;
    }
    if (type == type_of(ServerEvent::missile)) {
        mission::MissileFlightState state;
        mission::read_missile_event(stream, widths, state);
        values = missile_values(state);
        return true;
    }
    if (type == type_of(ServerEvent::mission_object_spawn)) {
        mission::MissionObjectState state;
        mission::read_mission_object_event(stream, widths, state);
        values = mission_object_values(state);
        return true;
    }
    return false;
}

mission::AgentSpawnState agent_spawn_from_values(const EventValues& values)
{
    mission::AgentSpawnState state;
    int32_t at = 0;
    state.agent = values.int_at(at++);
    state.network_player = values.int_at(at++);
    state.troop = values.int_at(at++);
    state.team = values.int_at(at++);
    state.command_group = values.int_at(at++);
    state.party_member = values.int_at(at++);
    for (int32_t& kind : state.items)
        kind = values.int_at(at++);
    // Read by its fixed slot, after which the index restarts one past it, so the later fields line
    // up with kSpawnHorseAt however far the item loop moved.
    state.horse_kind = values.int_at(kSpawnHorseAt);
    at = kSpawnHorseAt + 1;
    state.mount = values.int_at(at++);
    state.rider = values.int_at(at++);
    state.position = values.vector_at(at++);
    state.facing = values.float_at(at++);
    for (int32_t& cell : state.cell)
        cell = values.int_at(at++);
    state.dead = values.int_at(at) != 0;
    return state;
}

mission::MissileFlightState missile_from_values(const EventValues& values)
{
    mission::MissileFlightState state;
    int32_t at = 0;
    state.missile = values.int_at(at++);
    state.position = values.vector_at(at++);
    state.direction = values.vector_at(at++);
    state.speed = values.float_at(at++);
    state.shooter = values.int_at(at++);
    state.missile_kind = values.int_at(at++);
    // The slot holds a signed number and the cast keeps its 32 bits, so a stored -1 comes back as
    // 4294967295.
    state.missile_word = static_cast<uint32_t>(values.int_at(at++));
    state.launcher_kind = values.int_at(at++);
    state.launcher_word = static_cast<uint32_t>(values.int_at(at));
    return state;
}

mission::MissionObjectState mission_object_from_values(const EventValues& values)
{
    mission::MissionObjectState state;
    int32_t at = 0;
    state.object = values.int_at(at++);
    state.agent = values.int_at(at++);
    state.rests_on = values.int_at(at++);
    state.type = values.int_at(at++);
    state.kind = values.int_at(at++);
    state.value = values.int_at(at++);
    state.timed = values.int_at(at) != 0;
    state.frame = values.frames[0];
    return state;
}

bool build_agent_spawn_event(const mission::AgentSpawnState& state, const wire::EventBitWidths& widths,
                             wire::NetworkEvent& event)
{
    wire::BitStream payload;
    mission::write_agent_spawn_event(payload, state, widths);
    return finish_event(ServerEvent::agent_spawn, payload, event);
}

bool build_missile_event(const mission::MissileFlightState& state, const wire::EventBitWidths& widths,
                         wire::NetworkEvent& event)
{
    wire::BitStream payload;
    mission::write_missile_event(payload, state, widths);
    return finish_event(ServerEvent::missile, payload, event);
}

bool build_mission_object_event(const mission::MissionObjectState& state, const wire::EventBitWidths& widths,
                                wire::NetworkEvent& event)
{
    wire::BitStream payload;
    mission::write_mission_object_event(payload, state, widths);
    return finish_event(ServerEvent::mission_object_spawn, payload, event);
}

}  // namespace zyn::network
