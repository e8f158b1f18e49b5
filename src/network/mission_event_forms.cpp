/*
 * Turns mission events into the positioned values of server events, and such values back into
 * mission events. For sending, build_mission_event lets values_of choose the event type and add
 * the values in a fixed order, most of them held to what their bits can express, and passes them
 * on to build_event_from_values. For receiving, mission_event_from_values picks the values out by
 * position, so its indices must match the order of the adds. Integers, floats and vectors share
 * one run of positions, while frames are counted apart in v.frames. Both directions consult
 * is_mission_event_type, so a new two-way event needs a place in all three.
 */
#include "network/mission_event_forms.h"

#include <algorithm>
#include <cmath>

#include "mission/mission_event_apply.h"
#include "wire/event_fields.h"

namespace zyn::network {

namespace {

using mission::MissionEvent;
using Kind = mission::MissionEventKind;

// The plain number is needed to compare with values.type and to step from one event type to the
// next.
int32_t type_of(ServerEvent event) { return static_cast<int32_t>(event); }

// Field boxes of the payloads, as the catalogue writes them.
struct Box {
    // A box covers min to min + (2^bits - 1) * step. kAttackDelayBox with its 8 bits runs from 0
    // to 255 * 0.01 = 2.55, so a delay of 4 seconds is cut to 2.55.
    int32_t bits;
    float min;
    float step;
};
constexpr Box kAttackDelayBox{8, 0.0f, 0.01f};
constexpr Box kSoundPointBox{15, -50.0f, 0.05f};
constexpr Box kPitchBox{5, -0.1f, 0.08f};
constexpr Box kHitOffsetBox{10, -10.0f, 0.02f};
constexpr Box kStrengthBox{12, 0.0f, 0.25f};
// 17 bits reach -50 + 131071 * 0.01 = 1260.71, with a step five times finer than that of sound
// points.
constexpr Box kSceneFrameBox{17, -50.0f, 0.01f};
constexpr Box kBoneFrameBox{10, -10.0f, 0.02f};
constexpr Box kObjectFrameBox{13, -40.0f, 0.01f};
constexpr Box kDeathPointBox{11, -50.0f, 0.05f};
constexpr Box kDurationBox{17, 0.0f, 0.01f};
// The range is lopsided, from -3000 to -3000 + 1048575 * 0.01 = 7485.75, so turns of many full
// circles fit: twenty of them are 7200.
constexpr Box kTurnBox{20, -3000.0f, 0.01f};  // degrees
constexpr Box kKnockbackBox{12, -100.0f, 0.05f};
constexpr int32_t kPropHitPointBits = 14;
// With 14 bits the hit points run from -1000 to 16383 - 1000 = 15383, so a prop's points can be
// sent below zero.
constexpr int32_t kPropHitPointBias = 1000;
constexpr uint32_t kPropTurningFlag = 1;      // prop_animation: `value` is the turn
constexpr float kHundredthsOfDegree = 100.0f;
constexpr int32_t kSoundFlagBits = 12;
constexpr int32_t kDamageTypeBits = 2;
constexpr int32_t kDivisionBits = 7;
constexpr int32_t kBoneBits = 6;
constexpr int32_t kOrderKindBits = 5;
constexpr int32_t kOrderCountBits = 5;
constexpr int32_t kKillIconBits = 5;
constexpr int32_t kDeathActionBits = 9;
constexpr int32_t kCellBits = 7;
// With 7 bits a cell runs from -3 to 127 - 3 = 124.
constexpr int32_t kCellBias = 3;
constexpr int32_t kAxes = 3;
// An agent sound's 12 flag bits: its volume class, and whether it is the listener's own.
constexpr uint32_t kSoundVolumeMask = 0x7;
constexpr uint32_t kSoundOwnFlag = 0x8;
// Event 13's value slots (event_forms.cpp).
constexpr int32_t kDeathCellsPresentAt = 4;
// These positions follow from the order of adds in values_of: agent, other agent, icon and form
// fill 0 to 3, the cells' presence is 4, the three cells fill 5 to 7 and push the bone to 8. The
// writer doesn't use these constants, so a value inserted there must be matched here by hand.
constexpr int32_t kDeathCellsAt = 5;
constexpr int32_t kDeathBoneAt = 8;
constexpr int32_t kDeathPointAt = 9;
constexpr int32_t kDeathActionAt = 10;

// The highest number that fits: 8 bits give 255. The shift is done in 64 bits because 1 << 31
// would overflow an int.
int64_t largest(int32_t bits) { return (int64_t{1} << bits) - 1; }
// Takes 64 bits so that uint32_t flags with the top bit set arrive as large positive numbers and
// are capped, instead of turning negative and becoming 0. Values that really are negative become
// 0.
int64_t unsigned_in(int64_t value, int32_t bits) { return std::clamp<int64_t>(value, 0, largest(bits)); }
// One of the 2^bits codes is left for -1, which lowers the highest id by one: 5 bits hold -1 to
// 30, not 31.
int64_t id_in(int32_t id, int32_t bits) { return std::clamp<int64_t>(id, -1, largest(bits) - 1); }
// The result is still the real value; the bias only moves the permitted range and is not added
// here. That is why mission_event_from_values takes cells and hit points as they come, without
// subtracting anything.
int64_t biased_in(int32_t value, int32_t bias, int32_t bits) { return std::clamp<int64_t>(value, -bias, largest(bits) - bias); }
// The finite check has to come first: comparisons with NaN are false, so std::clamp would let it
// through. Infinities become box.min as well, even the positive one, which does not end up at the
// high end.
float number_in(float value, const Box& box)
{
    const float high = box.min + static_cast<float>(largest(box.bits)) * box.step;
    return std::clamp(std::isfinite(value) ? value : box.min, box.min, high);
}
core::Vec3 vector_in(const core::Vec3& v, const Box& box) { return {number_in(v.x, box), number_in(v.y, box), number_in(v.z, box)}; }
// Only the origin is held to the box. The rest of the frame, origin.w included, is copied
// unchanged.
core::Position frame_in(const core::Position& frame, const Box& box)
{
    core::Position clamped = frame;
    const core::Vec3 origin = vector_in(frame.origin.to_vec3(), box);
    clamped.origin = core::Vec4{origin.x, origin.y, origin.z, frame.origin.w};
    return clamped;
}
// Scales to length 1: (3, 0, 4) has length 5 and gives (0.6, 0, 0.8). A vector shorter than 1e-6
// has no usable direction and its division could give NaN, so it becomes +z. So does one with a
// NaN or infinite part, or with squares that overflow a float.
core::Vec3 unit_in(const core::Vec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!std::isfinite(length) || length < 1e-6f) return {0.0f, 0.0f, 1.0f};
    return {v.x / length, v.y / length, v.z / length};
}

// Agent ids keep -1, so an event can leave an agent unnamed. Missile and object ids have no such
// code and are held to 0 or more.
void add_agent(EventValues& values, int32_t agent) { values.add_int(id_in(agent, wire::kAgentIdBits)); }
void add_missile(EventValues& values, int32_t missile) { values.add_int(unsigned_in(missile, wire::kMissileIdBits)); }
void add_object(EventValues& values, int32_t object) { values.add_int(unsigned_in(object, wire::kPropInstanceIdBits)); }

// A prop animation's duration and turn: the flag, then the turn in degrees when it is set.
void add_duration_and_turn(EventValues& v, const MissionEvent& e)
{
    // Must be called right after the object, so that duration, flag and turn land at positions 1,
    // 2 and 3. Frames added in between take no position, which lets both animation events share
    // this.
    v.add_float(number_in(e.seconds, kDurationBox));
    const bool turning = (e.flags & kPropTurningFlag) != 0;
    v.add_int(turning ? 1 : 0);
    // e.value counts hundredths of a degree, so 9000 goes out as 90.0. Without the flag there is
    // no turn value at all, so a value added after this one would have no fixed position.
    if (turning) v.add_float(number_in(static_cast<float>(e.value) / kHundredthsOfDegree, kTurnBox));
}

// The same read back; the duration is value 1, after the object.
void read_duration_and_turn(const EventValues& v, MissionEvent& e)
{
    e.seconds = v.float_at(1);
    e.flags = v.int_at(2) != 0 ? kPropTurningFlag : 0u;
    // Rounds because the turn may return slightly off after being sent in steps: 89.9999 * 100
    // would truncate to 8999, while lround gives 9000. Position 3 is read only when the flag says
    // that a turn was written.
    e.value = e.flags != 0 ? static_cast<int32_t>(std::lround(v.float_at(3) * kHundredthsOfDegree)) : 0;
}

// The values of the kind's event; its type 0 when the kind does not travel.
EventValues values_of(const MissionEvent& e, const EventContext& context)
{
    EventValues v;
    // Cases that break before calling this keep type 0, and build_mission_event then returns false
    // for them.
    const auto typed = [&v](ServerEvent type) { v.type = static_cast<uint16_t>(type); };
    switch (e.kind) {
    case Kind::attack_delay:
        typed(ServerEvent::attack_delay);
        v.add_float(number_in(e.seconds, kAttackDelayBox));
        break;
    case Kind::object_removed:
        typed(ServerEvent::prop_instance_removed);
        add_object(v, e.object);
        break;
    case Kind::object_sound:
        // Has to precede typed(), or a context without object sounds would still get an event, one
        // with a type but no values.
        if (!context.objects_make_sound) break;
        typed(ServerEvent::sound_at_position);
        // The leading 1 tells an object's sound from a slot sound, which starts with 0 under the
        // same event type.
        v.add_int(1);
        add_object(v, e.object);
        v.add_int(unsigned_in(e.sound, context.widths.sound));
        v.add_int(unsigned_in(e.flags, kSoundFlagBits));
        break;
    case Kind::agent_sound: {
        // Packs both into the low four bits: volume class 3 for the listener's own sound gives 3 |
        // 8 = 11. A class above 7 loses its higher bits. e.flags plays no part on this path,
        // although the reader fills it with the packed bits.
        const uint32_t flags = (static_cast<uint32_t>(e.volume_class) & kSoundVolumeMask) | (e.own ? kSoundOwnFlag : 0u);
        if (e.sound_type == 0) {
            // A slot sound travels by place alone.
            typed(ServerEvent::sound_at_position);
            v.add_int(0);
        } else {
            // A sound type other than 0 and 1 goes out as agent_sound_2 and comes back as 2. The
            // agent takes position 0, where a slot sound has its 0, so sound, flags, place and
            // pitch sit at 1 to 4 in both forms.
            typed(e.sound_type == 1 ? ServerEvent::agent_sound : ServerEvent::agent_sound_2);
            add_agent(v, e.agent);
        }
        v.add_int(unsigned_in(e.sound, context.widths.sound));
        v.add_int(flags);
        v.add_vector(vector_in(e.position, kSoundPointBox));
        v.add_float(number_in(e.pitch, kPitchBox));
        break;
    }
    case Kind::hit_effects:
        typed(ServerEvent::hit_effects);
        add_agent(v, e.agent);
        add_agent(v, e.other_agent);
        v.add_vector(vector_in(e.offset, kHitOffsetBox));
        v.add_vector(vector_in(e.other_offset, kHitOffsetBox));
        // Normalised instead of boxed, which keeps each part within -1 to 1 whatever length the
        // direction came with.
        v.add_vector(unit_in(e.direction));
        v.add_float(number_in(e.strength, kStrengthBox));
        v.add_int(unsigned_in(e.damage_type, kDamageTypeBits));
        break;
    // The names cross: this kind travels as agent_leap, while agent_scripted_jump travels as
    // agent_jump. The reader crosses them back, so the two must be changed together.
    case Kind::agent_jump:
        typed(ServerEvent::agent_leap);
        add_agent(v, e.agent);
        break;
    case Kind::agent_scripted_jump:
        typed(ServerEvent::agent_jump);
        add_agent(v, e.agent);
        break;
    case Kind::agent_mount:
        typed(ServerEvent::agent_mount);
        add_agent(v, e.agent);
        add_agent(v, e.other_agent);
        for (int32_t cell : e.cells) v.add_int(biased_in(cell, kCellBias, kCellBits));
        break;
    case Kind::horse_rider:
        typed(ServerEvent::horse_rider);
        add_agent(v, e.agent);
        add_agent(v, e.other_agent);
        break;
    case Kind::agent_removed:
        typed(ServerEvent::agent_removed);
        add_agent(v, e.agent);
        break;
    case Kind::hit_confirmed:  // carries nothing: the player it goes to is the shooter
        typed(ServerEvent::default_sound);
        break;
    case Kind::agent_knockback:  // the player it goes to moves his own agent
        typed(ServerEvent::player_knockback);
        v.add_vector(vector_in(e.direction, kKnockbackBox));
        break;
    case Kind::division_commander:
        typed(ServerEvent::division_agent);
        v.add_int(unsigned_in(e.division, kDivisionBits));
        add_agent(v, e.agent);
        break;
    case Kind::agent_fade:
        typed(ServerEvent::agent_expired);
        add_agent(v, e.agent);
        break;
    case Kind::agent_fall:
        typed(ServerEvent::agent_action);
        add_agent(v, e.agent);
        // Any non-zero value is sent as 1, so a value of 5 comes back as 1.
        v.add_int(e.value != 0 ? 1 : 0);
        break;
    case Kind::agent_cell_step:
        // The axis travels as the event type itself: 0, 1 and 2 give agent_value_wrap_23, _24 and
        // _25, which must therefore stay consecutive. Another value would land on an unrelated
        // type, so it breaks while the type is still 0.
        if (e.value < 0 || e.value >= kAxes) break;
        v.type = static_cast<uint16_t>(type_of(ServerEvent::agent_value_wrap_23) + e.value);
        add_agent(v, e.agent);
        v.add_int(e.flags != 0 ? 1 : 0);
        break;
    case Kind::missile_ended:
        typed(ServerEvent::missile_freed);
        add_missile(v, e.missile);
        break;
    case Kind::missile_in_scene:
        typed(ServerEvent::missile_landed);
        add_missile(v, e.missile);
        v.add_frame(frame_in(e.frame, kSceneFrameBox));
        break;
    case Kind::missile_in_bone:
        typed(ServerEvent::missile_in_bone);
        add_missile(v, e.missile);
        add_agent(v, e.agent);
        v.add_int(unsigned_in(e.bone, kBoneBits));
        v.add_frame(frame_in(e.frame, kBoneFrameBox));
        break;
    case Kind::missile_in_object:
        typed(ServerEvent::missile_in_prop);
        add_missile(v, e.missile);
        add_object(v, e.object);
        v.add_frame(frame_in(e.frame, kObjectFrameBox));
        break;
    // Travels as missile_in_agent and shares the bone's box, whose origin runs from -10 to 10.46
    // on each axis, not the wider box of objects.
    case Kind::missile_in_shield:
        typed(ServerEvent::missile_in_agent);
        add_missile(v, e.missile);
        add_agent(v, e.agent);
        v.add_frame(frame_in(e.frame, kBoneFrameBox));
        break;
    case Kind::order_message: {
        typed(ServerEvent::order_message);
        v.add_int(id_in(e.player, context.widths.player));
        v.add_int(unsigned_in(e.value, kOrderKindBits));
        // The count has 5 bits, so values after the 31st are dropped. It is added ahead of them
        // because the reader takes from it how many follow.
        const auto count = std::min<int64_t>(static_cast<int64_t>(e.values.size()), largest(kOrderCountBits));
        v.add_int(count);
        // The cast hands over the same 32 bits as an unsigned number, so -1 is added as 4294967295
        // and is not clamped.
        for (int64_t i = 0; i < count; ++i) v.add_int(static_cast<uint32_t>(e.values[static_cast<size_t>(i)]));
        break;
    }
    case Kind::agent_death:
        typed(ServerEvent::agent_death);
        add_agent(v, e.agent);
        add_agent(v, e.other_agent);
        v.add_int(unsigned_in(e.value, kKillIconBits));
        // Flags other than kDeathFormWithAction are sent as the plain form, so the reader gets one
        // of two values from here.
        v.add_int(e.flags == mission::kDeathFormWithAction ? mission::kDeathFormWithAction : mission::kDeathFormPlain);
        v.add_int(1);  // the cells follow
        for (int32_t cell : e.cells) v.add_int(biased_in(cell, kCellBias, kCellBits));
        v.add_int(0);  // no bone
        v.add_vector(vector_in(e.position, kDeathPointBox));
        v.add_int(id_in(e.counter, kDeathActionBits));
        break;
    // Scene prop events: moves, animations and hits.
    case Kind::prop_animation:
        typed(ServerEvent::prop_animation);
        add_object(v, e.object);
        v.add_frame(frame_in(e.frame, kSceneFrameBox));
        add_duration_and_turn(v, e);
        break;
    case Kind::prop_animation_from:
        typed(ServerEvent::prop_animation_from);
        add_object(v, e.object);
        v.add_frame(frame_in(e.frame, kSceneFrameBox));
        // Second frame, so it comes back from v.frames[1]. Swapping these two adds would swap
        // start and target on the receiving side.
        v.add_frame(frame_in(e.target, kSceneFrameBox));
        add_duration_and_turn(v, e);
        break;
    case Kind::prop_animation_stop:
        typed(ServerEvent::prop_animation_stop);
        add_object(v, e.object);
        break;
    case Kind::prop_position:
        typed(ServerEvent::prop_position);
        add_object(v, e.object);
        v.add_frame(frame_in(e.frame, kSceneFrameBox));
        break;
    case Kind::prop_used:
        typed(ServerEvent::scene_prop_used);
        add_object(v, e.object);
        break;
    case Kind::prop_hit:
        typed(ServerEvent::prop_hit);
        add_object(v, e.object);
        add_agent(v, e.agent);
        v.add_frame(frame_in(e.frame, kSceneFrameBox));
        // The frame before it takes no position, so the hit points are value 2 and the flag is
        // value 3.
        v.add_int(biased_in(e.value, kPropHitPointBias, kPropHitPointBits));
        // Only the lowest flag bit travels; the others are lost.
        v.add_int((e.flags & 1u) != 0 ? 1 : 0);
        break;
    default:
        break;  // the creations, a client's requests and the agent factors go their own ways
    }
    return v;
}

}  // namespace

// The list both directions go by. player_knockback is absent on purpose of the check in
// build_mission_event, which admits it by name: it can be built, but mission_event_from_values
// refuses it.
bool is_mission_event_type(int32_t type)
{
    switch (static_cast<ServerEvent>(type)) {
    case ServerEvent::missile_landed:
    case ServerEvent::missile_in_bone:
    case ServerEvent::missile_in_prop:
    case ServerEvent::missile_in_agent:
    case ServerEvent::missile_freed:
    case ServerEvent::agent_death:
    case ServerEvent::prop_instance_removed:
    case ServerEvent::agent_removed:
    case ServerEvent::agent_expired:
    case ServerEvent::sound_at_position:
    case ServerEvent::agent_sound:
    case ServerEvent::agent_sound_2:
    case ServerEvent::agent_leap:
    case ServerEvent::agent_jump:
    case ServerEvent::agent_value_wrap_23:
    case ServerEvent::agent_value_wrap_24:
    case ServerEvent::agent_value_wrap_25:
    case ServerEvent::hit_effects:
    case ServerEvent::agent_mount:
    case ServerEvent::horse_rider:
    case ServerEvent::order_message:
    case ServerEvent::division_agent:
    case ServerEvent::attack_delay:
    case ServerEvent::agent_action:
    case ServerEvent::prop_animation:
    case ServerEvent::prop_animation_from:
    case ServerEvent::prop_animation_stop:
    case ServerEvent::prop_position:
    case ServerEvent::scene_prop_used:
    case ServerEvent::prop_hit:
    case ServerEvent::default_sound: return true;
    default: return false;
    }
}

bool build_mission_event(const MissionEvent& source, const EventContext& context, wire::NetworkEvent& event)
{
    const EventValues values = values_of(source, context);
    // A push travels as the player's knockback, which his side applies itself.
    const bool knockback = values.type == type_of(ServerEvent::player_knockback);
    // Type 0 from values_of ends here, before `event` is touched. A true result then depends on
    // build_event_from_values alone.
    if (!is_mission_event_type(values.type) && !knockback) return false;
    return build_event_from_values(EventDirection::server_to_client, values, context, event);
}

// The inverse of values_of. A refused type returns false before `e` is reset, so the caller's
// event keeps its content. Numbers are taken as they arrive, with no second clamp to the boxes;
// the order count is the exception.
bool mission_event_from_values(const EventValues& v, MissionEvent& e)
{
    if (!is_mission_event_type(v.type)) return false;
    // Clears what an earlier event left in `e`. Each case sets only its own members, and
    // order_message appends to e.values, so old content would otherwise mix in.
    e = MissionEvent();
    const auto type = static_cast<ServerEvent>(v.type);
    switch (type) {
    case ServerEvent::attack_delay:
        e.kind = Kind::attack_delay;
        e.seconds = v.float_at(0);
        break;
    case ServerEvent::prop_instance_removed:
        e.kind = Kind::object_removed;
        e.object = v.int_at(0);
        break;
    case ServerEvent::sound_at_position:
        // Position 0 decides the form: non-zero is an object's sound with the object next, zero is
        // a slot sound whose agent keeps its default.
        if (v.int_at(0) != 0) {
            e.kind = Kind::object_sound;
            e.object = v.int_at(1);
            e.sound = v.int_at(2);
            e.flags = static_cast<uint32_t>(v.int_at(3));
            break;
        }
        e.kind = Kind::agent_sound;
        e.sound_type = 0;
        e.sound = v.int_at(1);
        e.flags = static_cast<uint32_t>(v.int_at(2));
        e.position = v.vector_at(3);
        e.pitch = v.float_at(4);
        // Undoes the packing of values_of: flags of 11 give own = true and volume class 3. e.flags
        // keeps the whole number besides.
        e.own = (e.flags & kSoundOwnFlag) != 0;
        e.volume_class = static_cast<int32_t>(e.flags & kSoundVolumeMask);
        break;
    case ServerEvent::agent_sound:
    case ServerEvent::agent_sound_2:
        e.kind = Kind::agent_sound;
        e.sound_type = type == ServerEvent::agent_sound ? 1 : 2;
        e.agent = v.int_at(0);
        e.sound = v.int_at(1);
        e.flags = static_cast<uint32_t>(v.int_at(2));
        e.position = v.vector_at(3);
        e.pitch = v.float_at(4);
        e.own = (e.flags & kSoundOwnFlag) != 0;
        e.volume_class = static_cast<int32_t>(e.flags & kSoundVolumeMask);
        break;
    case ServerEvent::hit_effects:
        e.kind = Kind::hit_effects;
        e.agent = v.int_at(0);
        e.other_agent = v.int_at(1);
        e.offset = v.vector_at(2);
        e.other_offset = v.vector_at(3);
        e.direction = v.vector_at(4);
        e.strength = v.float_at(5);
        e.damage_type = v.int_at(6);
        break;
    case ServerEvent::agent_leap:
        e.kind = Kind::agent_jump;
        e.agent = v.int_at(0);
        break;
    case ServerEvent::agent_jump:
        e.kind = Kind::agent_scripted_jump;
        e.agent = v.int_at(0);
        break;
    case ServerEvent::agent_mount:
        e.kind = Kind::agent_mount;
        e.agent = v.int_at(0);
        e.other_agent = v.int_at(1);
        for (int32_t axis = 0; axis < kAxes; ++axis) e.cells[static_cast<size_t>(axis)] = v.int_at(2 + axis);
        break;
    case ServerEvent::horse_rider:
        e.kind = Kind::horse_rider;
        e.agent = v.int_at(0);
        e.other_agent = v.int_at(1);
        break;
    case ServerEvent::default_sound:
        e.kind = Kind::hit_confirmed;
        break;
    case ServerEvent::agent_removed:
        e.kind = Kind::agent_removed;
        e.agent = v.int_at(0);
        break;
    case ServerEvent::division_agent:
        e.kind = Kind::division_commander;
        e.division = v.int_at(0);
        e.agent = v.int_at(1);
        break;
    case ServerEvent::agent_expired:
        e.kind = Kind::agent_fade;
        e.agent = v.int_at(0);
        break;
    case ServerEvent::agent_action:
        e.kind = Kind::agent_fall;
        e.agent = v.int_at(0);
        e.value = v.int_at(1);
        break;
    case ServerEvent::agent_value_wrap_23:
    case ServerEvent::agent_value_wrap_24:
    case ServerEvent::agent_value_wrap_25:
        e.kind = Kind::agent_cell_step;
        e.agent = v.int_at(0);
        // The distance from the first of the three types is the axis, so agent_value_wrap_25 gives
        // 2.
        e.value = v.type - type_of(ServerEvent::agent_value_wrap_23);
        e.flags = v.int_at(1) != 0 ? 1u : 0u;
        break;
    case ServerEvent::missile_freed:
        e.kind = Kind::missile_ended;
        e.missile = v.int_at(0);
        break;
    case ServerEvent::missile_landed:
        e.kind = Kind::missile_in_scene;
        e.missile = v.int_at(0);
        e.frame = v.frames[0];
        break;
    case ServerEvent::missile_in_bone:
        e.kind = Kind::missile_in_bone;
        e.missile = v.int_at(0);
        e.agent = v.int_at(1);
        e.bone = v.int_at(2);
        e.frame = v.frames[0];
        break;
    case ServerEvent::missile_in_prop:
        e.kind = Kind::missile_in_object;
        e.missile = v.int_at(0);
        e.object = v.int_at(1);
        e.frame = v.frames[0];
        break;
    case ServerEvent::missile_in_agent:
        e.kind = Kind::missile_in_shield;
        e.missile = v.int_at(0);
        e.agent = v.int_at(1);
        e.frame = v.frames[0];
        break;
    case ServerEvent::order_message: {
        e.kind = Kind::order_message;
        e.player = v.int_at(0);
        e.value = v.int_at(1);
        // The received count is not taken at its word: three values come before the list, so at
        // most kMaxValues - 3 can follow, and a larger count would index past them. A negative
        // count gives an empty list.
        const int32_t count = std::clamp(v.int_at(2), 0, EventValues::kMaxValues - 3);
        for (int32_t i = 0; i < count; ++i) e.values.push_back(v.int_at(3 + i));
        break;
    }
    case ServerEvent::agent_death:
        e.kind = Kind::agent_death;
        e.agent = v.int_at(0);
        e.other_agent = v.int_at(1);
        e.value = v.int_at(2);
        // The form is kept as it came, without being reduced to the two that values_of sends.
        e.flags = static_cast<uint32_t>(v.int_at(3));
        // Without its cells (another server's form) the agent keeps the ones it has.
        for (int32_t axis = 0; axis < kAxes; ++axis)
            e.cells[static_cast<size_t>(axis)] = v.int_at(kDeathCellsPresentAt) != 0 ? v.int_at(kDeathCellsAt + axis)
                                                                                     : mission::kDeathCellsAbsent;
        e.bone = v.int_at(kDeathBoneAt);
        e.position = v.vector_at(kDeathPointAt);
        e.counter = v.int_at(kDeathActionAt);
        break;
    case ServerEvent::prop_animation:
        e.kind = Kind::prop_animation;
        e.object = v.int_at(0);
        e.frame = v.frames[0];
        read_duration_and_turn(v, e);
        break;
    case ServerEvent::prop_animation_from:
        e.kind = Kind::prop_animation_from;
        e.object = v.int_at(0);
        e.frame = v.frames[0];
        e.target = v.frames[1];
        read_duration_and_turn(v, e);
        break;
    case ServerEvent::prop_animation_stop:
        e.kind = Kind::prop_animation_stop;
        e.object = v.int_at(0);
        break;
    case ServerEvent::prop_position:
        e.kind = Kind::prop_position;
        e.object = v.int_at(0);
        e.frame = v.frames[0];
        break;
    case ServerEvent::scene_prop_used:
        e.kind = Kind::prop_used;
        e.object = v.int_at(0);
        break;
    case ServerEvent::prop_hit:
        e.kind = Kind::prop_hit;
        e.object = v.int_at(0);
        e.agent = v.int_at(1);
        e.frame = v.frames[0];
        e.value = v.int_at(2);
        e.flags = v.int_at(3) != 0 ? 1u : 0u;
        break;
    // Reached only if is_mission_event_type lists a type that has no case here. By then `e` has
    // already been reset.
    default: return false;
    }
    return true;
}

}  // namespace zyn::network
