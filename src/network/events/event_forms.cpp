// The event types whose fields depend on a form, a switch or the other
// side's version, and the reader and builder over the catalogue. The forms
// keep fixed value slots, so a reader finds a field at the same index in
// every form that has it:
//
//   client 3 drop_item        [0] hand (-1 when the client's version is below 61)
//   client 23 map_party_order [0] form, [1] order code, [2] target party, [3] point (x, y);
//                             nothing is read from a client below version 1126 (value_count 0)
//   server 13 agent_death     [0] agent, [1] killer, [2] blow, [3] form, [4] values present,
//                             [5..7] values (-10000 when absent), [8] bone, [9] position, [10] 9-bit value (-1)
//   server 20 sound           [0] object form; position form [1] sound, [2] flags, [3] position, [4] pitch;
//                             object form [1] instance, [2] sound, [3] flags

#include <algorithm>

#include "network/events/event_catalogue.h"
#include "network/events/event_field_set.h"
#include "network/events/event_values.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/event_fields.h"

namespace zyn::network {
namespace {

// Peers below this version neither send nor receive the hand, so the reader and the writer test
// the same constant and must change together.
constexpr int32_t kDropHandVersion = 61;
constexpr int32_t kPartyOrderVersion = 1126;
// Lies far outside the -3..124 that a kCell field can carry, so an absent value cannot be mistaken
// for a received one.
constexpr int32_t kAbsentDeathValue = -10000;

// Stores an integer and raises value_count just enough to cover the slot. The count never shrinks
// here, so slots may be filled in any order. The slot must be below EventValues::kMaxValues; the
// forms here go up to 10.
void set(EventValues& values, int32_t slot, int64_t value)
{
    values.values[static_cast<size_t>(slot)].integer = value;
    values.value_count = std::max(values.value_count, slot + 1);
}

// Touches only the slot's vector, so the slot has to be read back with vector_at. value_count
// covers gaps too: a kPartyMove order sets slots 0 and 3, which takes the count from 1 to 4
// although slots 1 and 2 were not written.
void set_vector(EventValues& values, int32_t slot, const core::Vec3& value)
{
    values.values[static_cast<size_t>(slot)].vector = value;
    values.value_count = std::max(values.value_count, slot + 1);
}

void set_number(EventValues& values, int32_t slot, float value)
{
    values.values[static_cast<size_t>(slot)].number = value;
    values.value_count = std::max(values.value_count, slot + 1);
}

// Client 3.
void read_drop_item(wire::BitStream& stream, const EventContext& context, EventValues& values)
{
    set(values, 0, context.peer_version >= kDropHandVersion ? wire::read_biased(stream, 1, 2) : -1);
}
void write_drop_item(const EventValues& values, const EventContext& context, wire::BitStream& stream)
{
    // The arguments are the bias, then the width: bias 1 in 2 bits spans -1..2, so hand -1 travels
    // as 0. An older peer gets an empty payload, matching what read_drop_item takes from it.
    if (context.peer_version >= kDropHandVersion)
        wire::write_biased(stream, values.int_at(0), 1, 2);
}

// Client 23.
enum PartyOrderForm : int32_t { kPartyOrder = 0, kPartyMove = 1 };
void read_map_party_order(wire::BitStream& stream, const EventContext& context, EventValues& values)
{
    // Leaving before the first set keeps value_count at 0, while read_event_values still returns
    // true. The count is how a caller tells this case from an order.
    if (context.peer_version < kPartyOrderVersion)
        return;
    // Four bits can hold 0..15, but only forms 0 and 1 have fields here. With any other form
    // reading stops after slot 0 and value_count stays 1.
    const int32_t form = static_cast<int32_t>(stream.read_bits(4));
    set(values, 0, form);
    if (form == kPartyOrder) {
        set(values, 1, stream.read_bits(4));
        set(values, 2, wire::read_id_plus_one(stream, wire::kPartyIdBits));
    }
    if (form == kPartyOrder || form == kPartyMove) {
        const core::Vec2 point = wire::read_map_point(stream);
        // A slot has no two-component member, so the point is widened with z = 0; the writer takes
        // x and y back out and drops z.
        set_vector(values, 3, core::Vec3(point.x, point.y, 0.0f));
    }
}
void write_map_party_order(const EventValues& values, const EventContext& context, wire::BitStream& stream)
{
    if (context.peer_version < kPartyOrderVersion)
        return;
    const int32_t form = values.int_at(0);
    stream.write_bits(static_cast<uint32_t>(form), 4);
    // Only a kPartyOrder carries the order code and the target party. A kPartyMove goes straight
    // from the form to the point, so slots 1 and 2 are ignored for it.
    if (form == kPartyOrder) {
        stream.write_bits(static_cast<uint32_t>(values.int_at(1)), 4);
        wire::write_id_plus_one(stream, values.int_at(2), wire::kPartyIdBits);
    }
    if (form == kPartyOrder || form == kPartyMove)
        wire::write_map_point(stream, core::Vec2(values.vector_at(3).x, values.vector_at(3).y));
}

// Server 13.
enum DeathForm : int32_t { kDeathPlain = 0, kDeathAtPoint = 1, kDeathWithValue = 2, kDeathAtBone = 3 };
void read_agent_death(wire::BitStream& stream, EventValues& values)
{
    using namespace field;
    set(values, 0, wire::read_id_plus_one(stream, kAgent.bits));
    set(values, 1, wire::read_id_plus_one(stream, kAgent.bits));
    set(values, 2, stream.read_bits(kKillIcon.bits));
    const int32_t form = static_cast<int32_t>(stream.read_bits(kDeathForm.bits));
    set(values, 3, form);
    const bool present = wire::read_flag(stream);
    set(values, 4, present ? 1 : 0);
    // One flag covers the three values together: either 3 x 7 = 21 bits follow or none do.
    for (int32_t i = 0; i < 3; ++i)
        set(values, 5 + i, present ? wire::read_biased(stream, kCell.parameter, kCell.bits) : kAbsentDeathValue);
    set(values, 8, form == kDeathAtBone ? static_cast<int64_t>(stream.read_bits(kBone.bits)) : 0);
    // Forms 1 and 3 carry the point, forms 2 and 3 the last value, and form 3 alone the bone, so
    // form 3 is the longest.
    set_vector(values, 9,
               form == kDeathAtPoint || form == kDeathAtBone
                   ? stream.read_vector3_quantized(kDeathPoint.bits, kDeathPoint.min, kDeathPoint.step)
                   : core::Vec3());
    set(values, 10,
        form == kDeathWithValue || form == kDeathAtBone ? wire::read_id_plus_one(stream, kDeathAction.bits) : -1);
}
void write_agent_death(const EventValues& values, wire::BitStream& stream)
{
    using namespace field;
    wire::write_id_plus_one(stream, values.int_at(0), kAgent.bits);
    wire::write_id_plus_one(stream, values.int_at(1), kAgent.bits);
    stream.write_bits(static_cast<uint32_t>(values.int_at(2)), kKillIcon.bits);
    const int32_t form = values.int_at(3);
    stream.write_bits(static_cast<uint32_t>(form), kDeathForm.bits);
    wire::write_flag(stream, values.int_at(4) != 0);
    if (values.int_at(4) != 0)
        for (int32_t i = 0; i < 3; ++i)
            wire::write_biased(stream, values.int_at(5 + i), kCell.parameter, kCell.bits);
    // The payload has no markers between fields, so bone, point and value must go out in the order
    // read_agent_death takes them, under the same form tests.
    if (form == kDeathAtBone)
        stream.write_bits(static_cast<uint32_t>(values.int_at(8)), kBone.bits);
    if (form == kDeathAtPoint || form == kDeathAtBone)
        stream.write_vector3_quantized(values.vector_at(9), kDeathPoint.bits, kDeathPoint.min, kDeathPoint.step);
    if (form == kDeathWithValue || form == kDeathAtBone)
        wire::write_id_plus_one(stream, values.int_at(10), kDeathAction.bits);
}

// Server 20.
void read_sound(wire::BitStream& stream, const EventContext& context, EventValues& values)
{
    using namespace field;
    // The flag bit exists only when the switch is on, and the short circuit keeps it unread
    // otherwise. Reading it regardless would shift each later field by one bit.
    const bool object_form = context.objects_make_sound && wire::read_flag(stream);
    set(values, 0, object_form ? 1 : 0);
    if (object_form) {
        set(values, 1, stream.read_bits(kPropInstance.bits));
        set(values, 2, stream.read_bits(context.widths.sound));
        set(values, 3, stream.read_bits(kSoundFlags.bits));
        // The object form ends here with four slots. Slots 1 to 3 mean something else in the
        // position form, so slot 0 must be checked before they are used.
        return;
    }
    set(values, 1, stream.read_bits(context.widths.sound));
    set(values, 2, stream.read_bits(kSoundFlags.bits));
    set_vector(values, 3, stream.read_vector3_quantized(kSoundPosition.bits, kSoundPosition.min, kSoundPosition.step));
    set_number(values, 4, stream.read_quantized_float(kPitch.bits, kPitch.min, kPitch.step));
}
void write_sound(const EventValues& values, const EventContext& context, wire::BitStream& stream)
{
    using namespace field;
    // With the switch off the position form is written whatever slot 0 holds, so the other slots
    // must then be laid out for that form.
    const bool object_form = context.objects_make_sound && values.int_at(0) != 0;
    if (context.objects_make_sound)
        wire::write_flag(stream, object_form);
    if (object_form) {
        stream.write_bits(static_cast<uint32_t>(values.int_at(1)), kPropInstance.bits);
        stream.write_bits(static_cast<uint32_t>(values.int_at(2)), context.widths.sound);
        stream.write_bits(static_cast<uint32_t>(values.int_at(3)), kSoundFlags.bits);
        return;
    }
    stream.write_bits(static_cast<uint32_t>(values.int_at(1)), context.widths.sound);
    stream.write_bits(static_cast<uint32_t>(values.int_at(2)), kSoundFlags.bits);
    stream.write_vector3_quantized(values.vector_at(3), kSoundPosition.bits, kSoundPosition.min, kSoundPosition.step);
    stream.write_quantized_float(values.float_at(4), kPitch.bits, kPitch.min, kPitch.step);
}

const EventLayout& layout_of(EventDirection direction, int32_t type)
{
    return direction == EventDirection::client_to_server ? client_event_layout(type) : server_event_layout(type);
}

// Client and server events are numbered separately, so a number names an event only together with
// its direction.
bool is_type(EventDirection direction, int32_t type, EventDirection wanted_direction, int32_t wanted_type)
{
    return direction == wanted_direction && type == wanted_type;
}

}  // namespace

// Fills the values from the catalogue's field list or from one of the readers above. The result
// says only that the type has a reader here; whether the payload ran short is not reported and has
// to be asked of the stream.
bool read_event_values(EventDirection direction, int32_t type, wire::BitStream& stream, const EventContext& context,
                       EventValues& values)
{
    const EventLayout& layout = layout_of(direction, type);
    values.type = static_cast<uint16_t>(type);
    // Only the counts are reset, not the slots, so a caller that reuses the object must go by
    // value_count and the form, not by what a slot holds.
    values.value_count = 0;
    values.frame_count = 0;
    if (layout.owner == EventOwner::game) {
        read_fields(layout.fields, stream, context, values);
        return true;
    }
    // Events owned by EventOwner::network are refused here, although build_event_from_values does
    // write them from their field list.
    if (layout.owner != EventOwner::custom)
        return false;
    constexpr auto C = EventDirection::client_to_server;
    constexpr auto S = EventDirection::server_to_client;
    if (is_type(direction, type, C, static_cast<int32_t>(ClientEvent::drop_item)))
        read_drop_item(stream, context, values);
    else if (is_type(direction, type, C, static_cast<int32_t>(ClientEvent::map_party_order)))
        read_map_party_order(stream, context, values);
    else if (is_type(direction, type, S, static_cast<int32_t>(ServerEvent::agent_death)))
        read_agent_death(stream, values);
    else if (is_type(direction, type, S, static_cast<int32_t>(ServerEvent::sound_at_position)))
        read_sound(stream, context, values);
    else
        return false;
    return true;
}

// Takes the type from the values, not from an argument, so values.type must be set first. The
// context has to describe the receiving peer, since its version, widths and switches decide which
// bits are written.
bool build_event_from_values(EventDirection direction, const EventValues& values, const EventContext& context,
                             wire::NetworkEvent& event)
{
    const int32_t type = values.type;
    const EventLayout& layout = layout_of(direction, type);
    wire::BitStream payload;
    constexpr auto C = EventDirection::client_to_server;
    constexpr auto S = EventDirection::server_to_client;
    if (layout.owner == EventOwner::game || layout.owner == EventOwner::network)
        write_fields(layout.fields, values, context, payload);
    else if (is_type(direction, type, C, static_cast<int32_t>(ClientEvent::drop_item)))
        write_drop_item(values, context, payload);
    else if (is_type(direction, type, C, static_cast<int32_t>(ClientEvent::map_party_order)))
        write_map_party_order(values, context, payload);
    else if (is_type(direction, type, S, static_cast<int32_t>(ServerEvent::agent_death)))
        write_agent_death(values, payload);
    else if (is_type(direction, type, S, static_cast<int32_t>(ServerEvent::sound_at_position)))
        write_sound(values, context, payload);
    else
        return false;
    // The type and delivery settings are assigned only once the payload has been accepted, so a
    // refused payload does not leave the event with a new type.
    if (!event.set_payload(payload))
        return false;
    event.type = static_cast<uint16_t>(type);
    event.send_policy = layout.policy;
    event.expiry_class = layout.expiry;
    return true;
}

}  // namespace zyn::network
