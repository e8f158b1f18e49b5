#pragma once
// What a server tells its clients about the things it creates in a mission:
// a spawned agent, a launched missile, an added mission object. Each is a
// plain record the server fills from its mission (Mission::agent_spawn_state
// and its neighbours) and a client applies to its own (Mission::apply_...),
// and each travels as one network event whose payload the functions below
// write and read: the event's ids first, then the state.
//
// The writers clamp every value to what its field can carry before they
// quantise it, so a value out of range never spills into the next field:
// an origin below -50 travels as -50, above 1260.71 as 1260.71, an id past
// its width as the largest it can name. The readers read whatever arrives;
// a field whose bits are missing at the end reads as 0 (an id + 1 as -1).
// Checking what was read against the client's mission is the appliers' job.

#include <array>
#include <cstdint>

#include "core/math/position.h"
#include "core/math/vec3.h"
#include "wire/events/event_bit_widths.h"

namespace zyn::wire {
class BitStream;
}

namespace zyn::mission {

class Mission;

constexpr int32_t kSpawnStateItemCount = 10;

struct AgentSpawnState {
    int32_t agent = -1;
    int32_t network_player = -1;
    int32_t troop = -1;
    int32_t team = -1;
    int32_t command_group = -1;
    int32_t party_member = 0;
    std::array<int32_t, kSpawnStateItemCount> items{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // kinds by slot
    int32_t horse_kind = -1;  // the horse item a horse agent was spawned with
    int32_t mount = -1;
    int32_t rider = -1;
    core::Vec3 position;
    float facing = 0.0f;            // radians
    std::array<int32_t, 3> cell{};  // floor of the position / 20 on each axis
    bool dead = false;
};

struct MissileFlightState {
    int32_t missile = -1;
    core::Vec3 position;
    core::Vec3 direction;
    float speed = 0.0f;
    int32_t shooter = -1;
    int32_t missile_kind = -1;
    uint32_t missile_word = 0;
    int32_t launcher_kind = -1;
    uint32_t launcher_word = 0;
};

struct MissionObjectState {
    int32_t object = -1;
    int32_t agent = -1;
    int32_t rests_on = -1;  // the object whose entity this one rests on; -1 none
    int32_t type = 0;
    int32_t kind = 0;
    int32_t value = 0;
    bool timed = false;
    core::Position frame;
};

// Field ranges the writers clamp to.
constexpr float kStateOriginMin = -50.0f;
constexpr float kStateOriginStep = 0.01f;
constexpr int32_t kStateOriginBits = 17;
constexpr int32_t kStateAgentBits = 10;
constexpr int32_t kStateMissileBits = 10;
constexpr int32_t kStateObjectBits = 14;

// The largest value of an n-bit field, and of an id + 1 field.
[[nodiscard]] constexpr int32_t largest_field_value(int32_t bits) { return static_cast<int32_t>((1u << bits) - 1u); }
[[nodiscard]] constexpr int32_t largest_field_id(int32_t bits) { return largest_field_value(bits) - 1; }

void write_agent_spawn_event(wire::BitStream& stream, const AgentSpawnState& state, const wire::EventBitWidths& widths);
void read_agent_spawn_event(wire::BitStream& stream, const wire::EventBitWidths& widths, AgentSpawnState& state);
void write_missile_event(wire::BitStream& stream, const MissileFlightState& state, const wire::EventBitWidths& widths);
void read_missile_event(wire::BitStream& stream, const wire::EventBitWidths& widths, MissileFlightState& state);
void write_mission_object_event(wire::BitStream& stream, const MissionObjectState& state,
                                const wire::EventBitWidths& widths);
void read_mission_object_event(wire::BitStream& stream, const wire::EventBitWidths& widths, MissionObjectState& state);

// Server: the state of a live agent, missile or object (no check); an
// object's agent is the one it was added for.
[[nodiscard]] AgentSpawnState agent_spawn_state(const Mission& m, int32_t id);
[[nodiscard]] MissileFlightState missile_state(const Mission& m, int32_t id);
[[nodiscard]] MissionObjectState mission_object_state(const Mission& m, int32_t id, int32_t agent);
// The live mission object whose entity the object's entity rests on; -1 none.
[[nodiscard]] int32_t resting_mission_object(const Mission& m, int32_t id);

// Client: spawns, launches or adds what the server announced, under the
// server's id. False, with a line in the log and the mission unchanged,
// when an id is out of range or already live, or a troop, item, kind or
// team names nothing of this client's.
bool apply_agent_spawn_state(Mission& m, const AgentSpawnState& state);
bool apply_missile_state(Mission& m, const MissileFlightState& state);
bool apply_mission_object_state(Mission& m, const MissionObjectState& state);

}  // namespace zyn::mission
