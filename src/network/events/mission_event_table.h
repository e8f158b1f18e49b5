#pragma once
// The forms of the mission's events as server events: one row per form
// names the mission event kind, the server event type it travels as and,
// in the type's field order, which member of the MissionEvent each field
// carries with the field itself (event_field_set.h: width and range). The
// builder, the reader and the clamping all walk these rows, so a field's
// slot, width and range are written once.

#include <cstdint>
#include <span>

#include "mission/network/mission_network.h"
#include "network/events/event_catalogue.h"

namespace zyn::network {

// What a field of a form carries.
enum class EventMember : uint8_t {
    agent,
    other_agent,
    missile,
    object,
    player,
    sound,
    bone,
    division,
    damage_type,
    value,
    counter,
    flags,        // every flag bit, as it is
    any_flag,     // one bit: whether any flag is set (read back as flag 1)
    first_flag,   // one bit: flag 1
    sound_flags,  // the volume class and whether the sound is the listener's own
    death_form,   // the death's form: with its action, or plain
    seconds,
    strength,
    pitch,
    position,
    offset,
    other_offset,
    direction,
    cell_x,
    cell_y,
    cell_z,
    cells_follow,  // written set; read clear, the agent keeps the cells it has
    no_bone,       // written 0; read as the bone
    turn,          // a prop's turn in hundredths of a degree, sent as degrees behind flag 1
    frame,
    target,
    value_count,    // how many of `values` follow (as many as the field can count)
    listed_values,  // the values themselves, one field each
    form_set,       // a form mark: written 1, and a set mark picks this form back
    form_clear,     // a form mark: written 0, and a clear mark picks this form back
};

struct EventBinding {
    EventMember member;
    EventField field;
};

// Which events of the form's kind take the form.
enum class FormChoice : uint8_t {
    every,          // the kind's only form
    sound_type,     // the agent sound whose sound type is `variant`
    other_sound,    // the agent sound of any sound type the earlier forms did not take
    axis,           // the cell step along axis `variant` (the event's value)
    object_sounds,  // only while objects make sound
};

struct MissionEventForm {
    mission::MissionEventKind kind;
    ServerEvent type;
    FormChoice choice;
    int32_t variant;  // the sound type or axis the choice names; read back into the event
    std::span<const EventBinding> fields;
};

// Every form, a kind's forms in the order they are tried.
[[nodiscard]] std::span<const MissionEventForm> mission_event_forms();

}  // namespace zyn::network
