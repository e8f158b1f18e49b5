/*
 * Packs agent spawns, missiles and mission objects into a bit stream on the sending side and
 * unpacks them on the receiving side. The stream carries no field names or lengths, so each reader
 * must take the same fields in the same order and widths as its writer; a change to one needs the
 * same change in the other. Both peers must also use equal EventBitWidths, or every later field
 * shifts. Writers clamp numbers into their fields, while readers only rebuild them. Whether an id
 * or kind fits the mission is checked afterwards, by the apply functions in
 * mission_network_events.cpp.
 */
#include "mission/network/mission_network_state.h"

#include <algorithm>
#include <cmath>

#include "wire/bits/bit_stream.h"
#include "wire/events/event_fields.h"

namespace zyn::mission {

namespace {

// Sent as id plus one, so three bits hold -1 to 6.
constexpr int32_t kTeamSlotBits = 3;
constexpr int32_t kWordBits = 32;
// Makes the stored number positive for a yaw down to -4. Ten bits of 0.01 then reach from -4 to
// 6.23, which covers -pi to pi.
constexpr float kFacingOffset = 4.0f;  // radians added before quantising
constexpr float kFacingStep = 0.01f;
constexpr int32_t kFacingBits = 10;
// Lets slightly negative cells through: seven bits hold -3 to 124, and cell -2 is stored as 1.
constexpr int32_t kCellBias = 3;
constexpr int32_t kCellBits = 7;
constexpr float kDirectionMin = -1.01f;
constexpr float kDirectionStep = 0.005f;
constexpr int32_t kDirectionBits = 9;
// Twelve bits of 0.05 hold speeds from 0 to 204.75; a faster missile is sent at the top value.
constexpr float kSpeedStep = 0.05f;
constexpr int32_t kSpeedBits = 12;
constexpr int32_t kObjectTypeBits = 4;

float largest_quantised(int32_t bits, float min, float step)
{
    return min + static_cast<float>(largest_field_value(bits)) * step;
}

// Truncating quantisation of a value clamped into the field.
void write_clamped_quantised(wire::BitStream& stream, float value, int32_t bits, float min, float step)
{
    // Infinities and NaN are replaced by the minimum first. std::clamp would let NaN through, and
    // converting NaN to an integer is undefined.
    const float clamped = std::clamp(std::isfinite(value) ? value : min, min, largest_quantised(bits, min, step));
    // The error is always downwards and under one step: a direction part of 0.503 is 302.6 steps,
    // is sent as 302 and reads back as 0.5.
    const auto steps = static_cast<uint32_t>((clamped - min) / step);
    // Float rounding at the top of the range could give one step too many, which would not fit in
    // the field.
    stream.write_bits(std::min(steps, static_cast<uint32_t>(largest_field_value(bits))), bits);
}

float read_quantised(wire::BitStream& stream, int32_t bits, float min, float step)
{
    return min + static_cast<float>(stream.read_bits(bits)) * step;
}

// The nearest step, an exact half going down, clamped into the field.
void write_rounded(wire::BitStream& stream, float value, float offset, float step, int32_t bits)
{
    // Subtracting a half before ceil rounds to the nearest step. Speed 12.34 is 246.8 steps, is
    // sent as 247 and reads back as 12.35. A value that is not finite is sent as step 0.
    const float steps = std::isfinite(value) ? std::ceil((value + offset) / step - 0.5f) : 0.0f;
    // Clamped while still a float, because converting a negative float to an unsigned integer is
    // undefined.
    const float clamped = std::clamp(steps, 0.0f, static_cast<float>(largest_field_value(bits)));
    stream.write_bits(static_cast<uint32_t>(clamped), bits);
}

// For ids that may be none: -1 is stored as 0. Anything below -1 becomes -1, and an id too large
// for the field becomes the largest it can hold.
void write_id(wire::BitStream& stream, int32_t id, int32_t bits)
{
    wire::write_id_plus_one(stream, std::clamp(id, -1, largest_field_id(bits)), bits);
}

// For numbers that are never none. A negative value is sent as 0, so a caller that needs "none"
// must send it another way, as write_mission_object_event does with a flag.
void write_value(wire::BitStream& stream, int32_t value, int32_t bits)
{
    stream.write_bits(static_cast<uint32_t>(std::clamp(value, 0, largest_field_value(bits))), bits);
}

void write_origin(wire::BitStream& stream, const core::Vec3& origin)
{
    write_clamped_quantised(stream, origin.x, kStateOriginBits, kStateOriginMin, kStateOriginStep);
    write_clamped_quantised(stream, origin.y, kStateOriginBits, kStateOriginMin, kStateOriginStep);
    write_clamped_quantised(stream, origin.z, kStateOriginBits, kStateOriginMin, kStateOriginStep);
}

core::Vec3 read_origin(wire::BitStream& stream)
{
    // Read into locals because C++ does not fix the order in which function arguments are
    // evaluated; reading inside the constructor call could swap the axes.
    const float x = read_quantised(stream, kStateOriginBits, kStateOriginMin, kStateOriginStep);
    const float y = read_quantised(stream, kStateOriginBits, kStateOriginMin, kStateOriginStep);
    const float z = read_quantised(stream, kStateOriginBits, kStateOriginMin, kStateOriginStep);
    return core::Vec3(x, y, z);
}

// A frame's origin clamped like any position; the rotation's quaternion
// values lie within the field by construction.
void write_frame(wire::BitStream& stream, const core::Position& frame)
{
    // Works on a copy, so the caller's frame keeps its own origin; only the sent one is clamped.
    core::Position clamped = frame;
    const float high = largest_quantised(kStateOriginBits, kStateOriginMin, kStateOriginStep);
    clamped.origin.x = std::clamp(std::isfinite(frame.origin.x) ? frame.origin.x : kStateOriginMin, kStateOriginMin,
                                  high);
    clamped.origin.y = std::clamp(std::isfinite(frame.origin.y) ? frame.origin.y : kStateOriginMin, kStateOriginMin,
                                  high);
    clamped.origin.z = std::clamp(std::isfinite(frame.origin.z) ? frame.origin.z : kStateOriginMin, kStateOriginMin,
                                  high);
    wire::write_frame(stream, clamped, kStateOriginBits, kStateOriginMin, kStateOriginStep);
}

}  // namespace

void write_agent_spawn_event(wire::BitStream& stream, const AgentSpawnState& state, const wire::EventBitWidths& widths)
{
    write_id(stream, state.agent, kStateAgentBits);
    write_id(stream, state.network_player, widths.player);
    write_id(stream, state.troop, widths.troop);
    write_id(stream, state.team, kTeamSlotBits);
    // Uses the player width because a network player's agent has its player slot as command group,
    // as spawn_joining_players sets it.
    write_id(stream, state.command_group, widths.player);
    // Sent whole, so every bit of the signed number, the sign included, survives the casts on both
    // sides.
    stream.write_bits(static_cast<uint32_t>(state.party_member), kWordBits);
    for (int32_t kind : state.items)
        write_id(stream, kind, widths.item);
    write_id(stream, state.horse_kind, widths.item);
    write_id(stream, state.mount, kStateAgentBits);
    write_id(stream, state.rider, kStateAgentBits);
    write_origin(stream, state.position);
    write_rounded(stream, state.facing, kFacingOffset, kFacingStep, kFacingBits);
    for (int32_t cell : state.cell)
        write_value(stream, cell + kCellBias, kCellBits);
    wire::write_flag(stream, state.dead);
}

void read_agent_spawn_event(wire::BitStream& stream, const wire::EventBitWidths& widths, AgentSpawnState& state)
{
    state.agent = wire::read_id_plus_one(stream, kStateAgentBits);
    state.network_player = wire::read_id_plus_one(stream, widths.player);
    state.troop = wire::read_id_plus_one(stream, widths.troop);
    state.team = wire::read_id_plus_one(stream, kTeamSlotBits);
    state.command_group = wire::read_id_plus_one(stream, widths.player);
    state.party_member = static_cast<int32_t>(stream.read_bits(kWordBits));
    for (int32_t& kind : state.items)
        kind = wire::read_id_plus_one(stream, widths.item);
    state.horse_kind = wire::read_id_plus_one(stream, widths.item);
    state.mount = wire::read_id_plus_one(stream, kStateAgentBits);
    state.rider = wire::read_id_plus_one(stream, kStateAgentBits);
    state.position = read_origin(stream);
    // Undoes the offset and step of the writer: a yaw of 1.5708 is stored as 557 and comes back as
    // 1.57.
    state.facing = static_cast<float>(stream.read_bits(kFacingBits)) * kFacingStep - kFacingOffset;
    for (int32_t& cell : state.cell)
        cell = static_cast<int32_t>(stream.read_bits(kCellBits)) - kCellBias;
    state.dead = wire::read_flag(stream);
}

void write_missile_event(wire::BitStream& stream, const MissileFlightState& state, const wire::EventBitWidths& widths)
{
    write_value(stream, state.missile, kStateMissileBits);
    write_origin(stream, state.position);
    write_clamped_quantised(stream, state.direction.x, kDirectionBits, kDirectionMin, kDirectionStep);
    write_clamped_quantised(stream, state.direction.y, kDirectionBits, kDirectionMin, kDirectionStep);
    write_clamped_quantised(stream, state.direction.z, kDirectionBits, kDirectionMin, kDirectionStep);
    write_rounded(stream, state.speed, 0.0f, kSpeedStep, kSpeedBits);
    write_id(stream, state.shooter, kStateAgentBits);
    write_id(stream, state.missile_kind, widths.item);
    // Item words are opaque here and cross with all 32 bits, unlike an agent's items, of which
    // only the kind is sent.
    stream.write_bits(state.missile_word, kWordBits);
    write_id(stream, state.launcher_kind, widths.item);
    stream.write_bits(state.launcher_word, kWordBits);
}

void read_missile_event(wire::BitStream& stream, const wire::EventBitWidths& widths, MissileFlightState& state)
{
    // A plain value, so it cannot come out as -1; the shooter and the item kinds can.
    state.missile = static_cast<int32_t>(stream.read_bits(kStateMissileBits));
    state.position = read_origin(stream);
    const float x = read_quantised(stream, kDirectionBits, kDirectionMin, kDirectionStep);
    const float y = read_quantised(stream, kDirectionBits, kDirectionMin, kDirectionStep);
    const float z = read_quantised(stream, kDirectionBits, kDirectionMin, kDirectionStep);
    state.direction = core::Vec3(x, y, z);
    state.speed = static_cast<float>(stream.read_bits(kSpeedBits)) * kSpeedStep;
    state.shooter = wire::read_id_plus_one(stream, kStateAgentBits);
    state.missile_kind = wire::read_id_plus_one(stream, widths.item);
    state.missile_word = stream.read_bits(kWordBits);
    state.launcher_kind = wire::read_id_plus_one(stream, widths.item);
    state.launcher_word = stream.read_bits(kWordBits);
}

void write_mission_object_event(wire::BitStream& stream, const MissionObjectState& state,
                                const wire::EventBitWidths& widths)
{
    write_value(stream, state.object, kStateObjectBits);
    write_id(stream, state.agent, kStateAgentBits);
    const bool rests = state.rests_on >= 0;
    // The id follows only when the flag is set, so the reader must branch on the same flag to stay
    // in step with the stream.
    wire::write_flag(stream, rests);
    if (rests)
        write_value(stream, state.rests_on, kStateObjectBits);
    write_id(stream, state.type, kObjectTypeBits);
    // The scene prop width is used for the kind whatever the object's type, and the reader does
    // the same.
    write_value(stream, state.kind, widths.scene_prop);
    stream.write_bits(static_cast<uint32_t>(state.value), kWordBits);
    stream.write_bits(state.timed ? 1u : 0u, kWordBits);
    write_frame(stream, state.frame);
}

void read_mission_object_event(wire::BitStream& stream, const wire::EventBitWidths& widths, MissionObjectState& state)
{
    state.object = static_cast<int32_t>(stream.read_bits(kStateObjectBits));
    state.agent = wire::read_id_plus_one(stream, kStateAgentBits);
    state.rests_on = wire::read_flag(stream) ? static_cast<int32_t>(stream.read_bits(kStateObjectBits)) : -1;
    state.type = wire::read_id_plus_one(stream, kObjectTypeBits);
    state.kind = static_cast<int32_t>(stream.read_bits(widths.scene_prop));
    state.value = static_cast<int32_t>(stream.read_bits(kWordBits));
    // The flag takes a full word; the writer sends 0 or 1, and anything but 0 counts as timed.
    state.timed = stream.read_bits(kWordBits) != 0;
    // Gives the frame definite values before read_frame fills it in.
    state.frame.set_identity();
    wire::read_frame(stream, state.frame, kStateOriginBits, kStateOriginMin, kStateOriginStep);
}

}  // namespace zyn::mission
