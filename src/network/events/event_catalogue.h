#pragma once
// The two event catalogues, client to server (24 types) and server to
// client (64 types): each type's name, its fields in wire order, who reads
// and applies it, and how it is sent. The field lists are data; one reader
// and one writer walk them, so a builder and its reader cannot disagree.
//
// Field notation (event_fields.h): u(n), id+1(n), v+k(n), flag,
// q(n; min, step), vec3(n; min, step), frame(n; min, step), dir(min, step),
// str(max), u64. Two structure fields: `optional` is a flag whose next
// `count` fields follow only when it is set, `repeat` repeats the next field
// as often as the value before it says. Widths that follow the module or
// the player limit are named (EventBitWidths).

#include <cstdint>
#include <span>

#include "wire/events/event_bit_widths.h"
#include "wire/events/network_event.h"

namespace zyn::wire {
class BitStream;
}

namespace zyn::network {

struct EventValues;

enum class ClientEvent : uint16_t {
    mission_ready,
    control_flags,
    pick_up_item,
    drop_item,
    reload_request,
    effect_settings,
    script_event_0,
    script_event_1,
    script_event_2,
    script_event_3,
    script_event_4,
    script_string_event,
    team_chat,
    chat,
    division_order_point,
    player_in_menu,
    use_scene_prop,
    join_request,
    server_info_request,
    leave,
    server_info_request_short,
    scene_download_request,
    script_message,
    map_party_order,
    count
};
static_assert(static_cast<int32_t>(ClientEvent::count) == 24);

enum class ServerEvent : uint16_t {
    mission_info,
    mission_options,
    team_info,
    player_joined,
    player_stats,
    agent_spawn,
    missile,
    mission_object_spawn,
    missile_landed,
    missile_in_bone,
    missile_in_prop,
    missile_in_agent,
    missile_freed,
    agent_death,
    player_team,
    player_troop,
    player_left,
    prop_instance_removed,
    agent_removed,
    agent_expired,
    sound_at_position,
    agent_sound,
    player_knockback,
    agent_leap,
    campaign_family,
    agent_value_wrap_23,
    agent_value_wrap_24,
    agent_value_wrap_25,
    hit_effects,
    agent_mount,
    horse_rider,
    player_value,
    team_chat,
    chat,
    script_event_0,
    script_event_1,
    script_event_2,
    script_event_3,
    script_event_4,
    script_string_event,
    order_message,
    reset_round,
    scene_prop_used,
    prop_animation,
    prop_animation_from,
    prop_animation_stop,
    prop_position,
    particle_burst,
    prop_hit,
    default_sound,
    player_agent,
    agent_factor,
    agent_sound_2,
    server_info,
    header_index,
    leave_notice,
    server_info_short,
    division_agent,
    agent_jump,
    attack_delay,
    agent_action,
    kick,
    scene_chunk,
    join_reply,
    count
};
static_assert(static_cast<int32_t>(ServerEvent::count) == 64);

enum class EventDirection : uint8_t { client_to_server, server_to_client };

enum class FieldKind : uint8_t {
    unsigned_bits,  // u(n)
    id_plus_one,    // id+1(n)
    biased,         // v+k(n), k in `parameter`
    flag,
    quantized,  // q(n; min, step)
    vector3,    // vec3(n; min, step)
    frame,      // frame(n; min, step)
    direction,  // dir(min, step)
    text,       // str(max), max in `parameter`
    word64,     // u64
    optional,   // a flag; the next `parameter` fields follow only when it is set
    repeat,     // the next field, as often as the value before it says
};

// A field's width: a fixed number of bits, or one of the named widths.
enum class WidthName : uint8_t {
    fixed,
    player,
    team,
    faction,
    troop,
    sound,
    skin_or_one,   // the skin width with the compatibility switch, else 1
    player_value,  // 30 with the compatibility switch, else 17
};

struct EventField {
    FieldKind kind = FieldKind::unsigned_bits;
    int16_t bits = 0;
    WidthName width = WidthName::fixed;
    int32_t parameter = 0;
    float min = 0.0f;
    float step = 0.0f;
};

// Who reads and applies a type.
enum class EventOwner : uint8_t {
    network,  // the network core, with code of its own (join, players, connection)
    game,     // read by its field list; applied by the session's mission side (session_mission_side.h)
    custom,   // read by code of its own (forms, switches); applied by the game
    foreign,  // a payload another subsystem defines: the game reads it, or the packet cannot be read
};

struct EventLayout {
    const char* name;
    std::span<const EventField> fields;
    EventOwner owner;
    wire::ExpiryClass expiry = wire::ExpiryClass::never;
    wire::SendPolicy policy = wire::SendPolicy::until_acknowledged;
};

[[nodiscard]] const EventLayout& client_event_layout(int32_t type);  // 0..23; others: an empty foreign layout
[[nodiscard]] const EventLayout& server_event_layout(int32_t type);  // 0..63

// What decides field widths and forms besides the layout.
struct EventContext {
    wire::EventBitWidths widths;
    bool break_compatibility = false;  // [Network] bBreakKaldrinCompatibility
    bool objects_make_sound = false;   // [Battle] bCanObjectsMakeSound: event 20's object form
    int32_t peer_version = 0;          // the other side's build number (forms that depend on it)
};

// The bits a field takes: its own width, or the named width under the context.
[[nodiscard]] int32_t field_width(const EventField& field, const EventContext& context);
// A faction as read from a field of the width: a team or a mission side
// without one travels as all ones of the width, which reads as none (-1).
[[nodiscard]] int32_t faction_from_wire(uint32_t value, int32_t width);

// Reads the fields of a game or custom type into values (their count in
// value_count). False for the other owners.
[[nodiscard]] bool read_event_values(EventDirection direction, int32_t type, wire::BitStream& stream,
                                     const EventContext& context, EventValues& values);
// Builds an event of a game or custom type from values in field order: the
// type, the layout's send policy and expiry class, the payload. False (the
// event unchanged) for the other owners or a payload past 4,080 bits.
[[nodiscard]] bool build_event_from_values(EventDirection direction, const EventValues& values,
                                           const EventContext& context, wire::NetworkEvent& event);

// The field-list walkers, for the network core's own payloads.
void read_fields(std::span<const EventField> fields, wire::BitStream& stream, const EventContext& context,
                 EventValues& values);
void write_fields(std::span<const EventField> fields, const EventValues& values, const EventContext& context,
                  wire::BitStream& stream);

}  // namespace zyn::network
