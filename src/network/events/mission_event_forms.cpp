/*
 * Translates mission events to and from the flat value lists of server events, driven by the table
 * of forms. Sending picks a form by the event's kind, gathers and clamps the members its bindings
 * name, and passes the list on to be encoded. Receiving finds the form by event type and form
 * marks, then walks the same bindings to put the values back. Both walks must agree on slots:
 * frames are kept in a list of their own, a run of listed values takes one slot for each value,
 * and every other binding takes exactly one.
 */
#include "network/events/mission_event_forms.h"

#include <algorithm>
#include <cmath>

#include "mission/network/mission_event_apply.h"
#include "network/events/mission_event_table.h"

namespace zyn::network {

namespace {

using mission::MissionEvent;
using M = EventMember;

// A prop animation's turn travels in degrees; the event keeps hundredths.
constexpr float kHundredthsOfDegree = 100.0f;
constexpr uint32_t kFirstFlag = 1;  // a prop's turn behind it, a hit's side
// An agent sound's 12 flag bits: its volume class, and whether it is the listener's own.
constexpr uint32_t kSoundVolumeMask = 0x7;
constexpr uint32_t kSoundOwnFlag = 0x8;
constexpr int32_t kWordBits = 32;

// The largest number that fits in the given bits, so 3 bits give 7. The shift is done in 64 bits
// because a 32-bit shift would overflow for a full word.
int64_t largest(int32_t bits) { return (int64_t{1} << bits) - 1; }

// Each value into what its field can carry before the field writer
// quantises it: an id past its width as the largest it can name, a number
// outside the field's box as the nearest edge, a word as its bit pattern.
int64_t integer_in(int64_t value, const EventField& field, const EventContext& context)
{
    const int32_t bits = field_width(field, context);
    switch (field.kind) {
    case FieldKind::unsigned_bits:
        // A clamp would turn negative words into 0; the cast keeps their bits, so -1 becomes
        // 4294967295.
        if (bits >= kWordBits)
            return static_cast<uint32_t>(value);
        return std::clamp<int64_t>(value, 0, largest(bits));
    case FieldKind::id_plus_one:
        // The range sits one lower than the raw field so that -1, meaning none, has a place: 10
        // bits hold -1 to 1022.
        return std::clamp<int64_t>(value, -1, largest(bits) - 1);
    case FieldKind::biased:
        // The range is shifted down by the field's parameter: 4 bits with a parameter of 5 hold -5
        // to 10.
        return std::clamp<int64_t>(value, -field.parameter, largest(bits) - field.parameter);
    case FieldKind::flag:
    case FieldKind::optional:
        return value != 0 ? 1 : 0;
    default:
        return value;
    }
}

float number_in(float value, const EventField& field)
{
    // The top edge is the last step the bits can count to: a minimum of -1, a step of 0.5 and 3
    // bits give -1 + 7 * 0.5 = 2.5.
    const float high = field.min + static_cast<float>(largest(field.bits)) * field.step;
    // The finite test has to come first, because clamp passes a NaN through unchanged. Either
    // infinity also becomes the minimum, not the nearer edge.
    return std::clamp(std::isfinite(value) ? value : field.min, field.min, high);
}

// A missing or non-finite direction travels as straight up.
core::Vec3 unit_in(const core::Vec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The length can be infinite even for finite components when their squares overflow; the small
    // limit keeps the division below away from zero. Otherwise (3, 0, 4) becomes (0.6, 0, 0.8).
    if (!std::isfinite(length) || length < 1e-6f)
        return {0.0f, 0.0f, 1.0f};
    return {v.x / length, v.y / length, v.z / length};
}

core::Vec3 vector_in(const core::Vec3& v, const EventField& field)
{
    if (field.kind == FieldKind::direction)
        return unit_in(v);
    return {number_in(v.x, field), number_in(v.y, field), number_in(v.z, field)};
}

core::Position frame_in(const core::Position& frame, const EventField& field)
{
    // Only the origin is clamped to the field's box; the rotation and the origin's w pass through
    // as they are.
    core::Position clamped = frame;
    const core::Vec3 origin = vector_in(frame.origin.to_vec3(), field);
    clamped.origin = core::Vec4{origin.x, origin.y, origin.z, frame.origin.w};
    return clamped;
}

// The member a field carries, const as the event is.
template <typename Event>
auto integer_member(Event& e, EventMember member) -> decltype(&e.agent)
{
    switch (member) {
    case M::agent:
        return &e.agent;
    case M::other_agent:
        return &e.other_agent;
    case M::missile:
        return &e.missile;
    case M::object:
        return &e.object;
    case M::player:
        return &e.player;
    case M::sound:
        return &e.sound;
    // Both names lead to the same member, but only for reading: integer_to_write answers no_bone
    // with 0 before it gets here, while read_form stores the received number in bone.
    case M::bone:
    case M::no_bone:
        return &e.bone;
    case M::division:
        return &e.division;
    case M::damage_type:
        return &e.damage_type;
    case M::value:
        return &e.value;
    case M::counter:
        return &e.counter;
    case M::cell_x:
        return &e.cells[0];
    case M::cell_y:
        return &e.cells[1];
    case M::cell_z:
        return &e.cells[2];
    // Null tells the caller that the member is not a plain integer, which is how members such as
    // the form marks are recognised.
    default:
        return nullptr;
    }
}

// Works like integer_member for the float members. Null sends the caller on to the next lookup, so
// a member must be listed in only one of these functions.
template <typename Event>
auto number_member(Event& e, EventMember member) -> decltype(&e.seconds)
{
    switch (member) {
    case M::seconds:
        return &e.seconds;
    case M::strength:
        return &e.strength;
    case M::pitch:
        return &e.pitch;
    default:
        return nullptr;
    }
}

template <typename Event>
auto vector_member(Event& e, EventMember member) -> decltype(&e.position)
{
    switch (member) {
    case M::position:
        return &e.position;
    case M::offset:
        return &e.offset;
    case M::other_offset:
        return &e.other_offset;
    case M::direction:
        return &e.direction;
    default:
        return nullptr;
    }
}

// Frames are looked up apart from vectors because they are stored in a separate list and take no
// value slot.
template <typename Event>
auto frame_member(Event& e, EventMember member) -> decltype(&e.frame)
{
    switch (member) {
    case M::frame:
        return &e.frame;
    case M::target:
        return &e.target;
    default:
        return nullptr;
    }
}

// The integer a member writes before clamping; `count` is the number of values the form sends.
int64_t integer_to_write(const MissionEvent& e, EventMember member, int64_t count)
{
    // The cases before the default are values computed from the event or fixed by the form; the
    // rest are read straight from the member.
    switch (member) {
    case M::flags:
        return e.flags;
    case M::any_flag:
        return e.flags != 0 ? 1 : 0;
    case M::first_flag:
        return (e.flags & kFirstFlag) != 0 ? 1 : 0;
    case M::sound_flags:
        // The volume class is masked to its three bits so that it cannot spill into the own flag:
        // class 3 with own set gives 3 + 8 = 11, and class 9 travels as 1.
        return (static_cast<uint32_t>(e.volume_class) & kSoundVolumeMask) | (e.own ? kSoundOwnFlag : 0u);
    case M::death_form:
        // Any flags value other than the one with an action is sent as the plain form, so stray
        // bits cannot produce a third form.
        return e.flags == mission::kDeathFormWithAction ? mission::kDeathFormWithAction : mission::kDeathFormPlain;
    case M::cells_follow:
    case M::form_set:
        return 1;
    case M::no_bone:
    case M::form_clear:
        return 0;
    case M::value_count:
        return count;
    // A member with no integer behind it writes 0, which still fills its slot and keeps the later
    // ones in place.
    default: {
        const int32_t* member_value = integer_member(e, member);
        return member_value != nullptr ? *member_value : 0;
    }
    }
}

// The event's values in the form's field order, each clamped into its field.
EventValues values_of(const MissionEvent& e, const MissionEventForm& form, const EventContext& context)
{
    EventValues v;
    v.type = static_cast<uint16_t>(form.type);
    int64_t count = 0;
    for (const EventBinding& binding : form.fields) {
        const EventField& field = binding.field;
        // The count is cut to what its field can carry, and the list below sends exactly that
        // many: with a 3-bit count, ten values travel as the first seven. The count's binding must
        // therefore come before the list's.
        if (binding.member == M::value_count)
            count = std::min<int64_t>(static_cast<int64_t>(e.values.size()), largest(field_width(field, context)));
        if (binding.member == M::listed_values) {
            for (int64_t i = 0; i < count; ++i)
                v.add_int(integer_in(e.values[static_cast<size_t>(i)], field, context));
        } else if (binding.member == M::turn) {
            // The event keeps hundredths of a degree, so a value of 9050 is written as 90.5. It is
            // written even when the flag before it is clear.
            v.add_float(number_in(static_cast<float>(e.value) / kHundredthsOfDegree, field));
        } else if (const core::Position* frame = frame_member(e, binding.member)) {
            v.add_frame(frame_in(*frame, field));
        } else if (const core::Vec3* vector = vector_member(e, binding.member)) {
            v.add_vector(vector_in(*vector, field));
        } else if (const float* number = number_member(e, binding.member)) {
            v.add_float(number_in(*number, field));
        } else {
            v.add_int(integer_in(integer_to_write(e, binding.member, count), field, context));
        }
    }
    return v;
}

// The form an event travels in; nullptr when it does not travel.
const MissionEventForm* form_to_send(const MissionEvent& e, const EventContext& context)
{
    // Forms are tried in table order and the first that fits wins, so a catch-all row has to stand
    // after the specific rows of its kind.
    for (const MissionEventForm& form : mission_event_forms()) {
        if (form.kind != e.kind)
            continue;
        switch (form.choice) {
        case FormChoice::every:
        case FormChoice::other_sound:
            return &form;
        case FormChoice::object_sounds:
            // This ends the search at once: while objects make no sound, no later row is tried for
            // the event.
            return context.objects_make_sound ? &form : nullptr;
        case FormChoice::sound_type:
            if (e.sound_type == form.variant)
                return &form;
            break;
        case FormChoice::axis:
            // The axis is expressed by the event type alone; a value that no row has as its
            // variant finds no form, and the event does not travel.
            if (e.value == form.variant)
                return &form;
            break;
        }
    }
    return nullptr;
}

// Whether the values' form marks are this form's.
bool marks_match(const EventValues& v, const MissionEventForm& form)
{
    // Marks separate forms that share one event type. A list counts as a single slot here, so a
    // mark has to stand before any listed values; a form without marks always matches.
    int32_t slot = 0;
    for (const EventBinding& binding : form.fields) {
        if (binding.member == M::form_set && v.int_at(slot) == 0)
            return false;
        if (binding.member == M::form_clear && v.int_at(slot) != 0)
            return false;
        if (binding.field.kind != FieldKind::frame)
            ++slot;
    }
    return true;
}

const MissionEventForm* form_received(const EventValues& v)
{
    for (const MissionEventForm& form : mission_event_forms())
        if (static_cast<uint16_t>(form.type) == v.type && marks_match(v, form))
            return &form;
    return nullptr;
}

// The event back from its form's values; ids and numbers as they arrived.
void read_form(const EventValues& v, const MissionEventForm& form, MissionEvent& e)
{
    e.kind = form.kind;
    int32_t slot = 0;
    int32_t frame_slot = 0;
    int32_t count = 0;
    bool cells_follow = true;
    for (const EventBinding& binding : form.fields) {
        const M member = binding.member;
        if (member == M::listed_values) {
            // The received count is not trusted: it is held between zero and the slots left after
            // the current one, so the loop cannot read past the value array.
            const int32_t listed = std::clamp(count, 0, EventValues::kMaxValues - slot);
            for (int32_t i = 0; i < listed; ++i)
                e.values.push_back(v.int_at(slot + i));
            slot += listed;
            continue;
        }
        if (core::Position* frame = frame_member(e, member)) {
            *frame = v.frames[static_cast<size_t>(frame_slot++)];
            continue;
        }
        // The slot is used up even when no branch below stores it, as with a form mark, so the
        // following members stay aligned.
        const int32_t at = slot++;
        if (core::Vec3* vector = vector_member(e, member)) {
            *vector = v.vector_at(at);
        } else if (float* number = number_member(e, member)) {
            *number = v.float_at(at);
        } else if (member == M::turn) {
            // Relies on the flag's binding coming before the turn's. Rounding undoes float error,
            // so 90.5 returns as 9050; with the flag clear the turn is 0 whatever arrived.
            e.value = e.flags != 0 ? static_cast<int32_t>(std::lround(v.float_at(at) * kHundredthsOfDegree)) : 0;
        } else if (member == M::flags || member == M::death_form) {
            e.flags = static_cast<uint32_t>(v.int_at(at));
        } else if (member == M::any_flag || member == M::first_flag) {
            e.flags = v.int_at(at) != 0 ? kFirstFlag : 0u;
        } else if (member == M::sound_flags) {
            // The raw bits stay in flags while the two parts are split out of them: 11 gives own
            // set and volume class 3.
            e.flags = static_cast<uint32_t>(v.int_at(at));
            e.own = (e.flags & kSoundOwnFlag) != 0;
            e.volume_class = static_cast<int32_t>(e.flags & kSoundVolumeMask);
        } else if (member == M::value_count) {
            count = v.int_at(at);
        } else if (member == M::cells_follow) {
            // Without its cells (another server's form) the agent keeps the ones it has.
            cells_follow = v.int_at(at) != 0;
        } else if (int32_t* integer = integer_member(e, member)) {
            // The cells_follow binding must precede the cells for this to work. Forms without that
            // binding keep the starting value of true, so their cells are taken as they arrive.
            const bool is_cell = member == M::cell_x || member == M::cell_y || member == M::cell_z;
            *integer = is_cell && !cells_follow ? mission::kDeathCellsAbsent : v.int_at(at);
        }
    }
    // The sound type is not among the values, so it comes from the form. A type that went out
    // through the catch-all returns as that row's variant, not as its original number.
    if (form.choice == FormChoice::sound_type || form.choice == FormChoice::other_sound)
        e.sound_type = form.variant;
    // The axis is restored from the row that matched the event type, the reverse of the choice in
    // form_to_send.
    if (form.choice == FormChoice::axis)
        e.value = form.variant;
}

}  // namespace

// Looks at the type alone, so true does not promise that mission_event_from_values will find a
// form whose marks also match.
bool is_mission_event_type(int32_t type)
{
    for (const MissionEventForm& form : mission_event_forms())
        if (static_cast<int32_t>(form.type) == type)
            return true;
    return false;
}

bool build_mission_event(const MissionEvent& source, const EventContext& context, wire::NetworkEvent& event)
{
    const MissionEventForm* form = form_to_send(source, context);
    if (form == nullptr)
        return false;
    return build_event_from_values(EventDirection::server_to_client, values_of(source, *form, context), context, event);
}

bool mission_event_from_values(const EventValues& v, MissionEvent& e)
{
    const MissionEventForm* form = form_received(v);
    if (form == nullptr)
        return false;
    // The event is cleared only once a form is found, so a failure leaves it untouched. Without
    // the reset, members the form does not carry would keep old contents and listed values would
    // be added to an earlier list.
    e = MissionEvent();
    read_form(v, *form, e);
    return true;
}

}  // namespace zyn::network
