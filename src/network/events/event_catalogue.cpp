/*
 * Holds the field lists of client and server events as constant tables, and walks them to turn
 * bits into EventValues and back. A layout is looked up by event type; its field list goes to
 * read_fields or write_fields, which take the fields in list order and pass them to read_one or
 * write_one. Widths are worked out on the way by field_width from the caller's EventContext. Both
 * walkers count through the value slots with a FieldCursor, so they must advance it alike. No
 * field is tagged in the stream: two sides that differ in a list, a width or a slot rule misread
 * what follows.
 */
#include "network/events/event_catalogue.h"

#include <algorithm>
#include <array>

#include "core/log/log.h"
#include "network/events/event_field_set.h"
#include "network/events/event_values.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/event_fields.h"

namespace zyn::network {
namespace {

using field::biased;
using field::dir;
using field::flag;
using field::frame;
using field::id1;
using field::optional;
using field::q;
using field::repeat;
using field::str;
using field::u;
using field::u64;
using field::vec3;

// These stand for widths known only at run time. The lists can stay constexpr because field_width
// swaps the name for a number of bits when a field is read or written.
constexpr WidthName kPlayer = WidthName::player;
constexpr WidthName kTeam = WidthName::team;
constexpr WidthName kFaction = WidthName::faction;
constexpr WidthName kTroop = WidthName::troop;

using field::kAgent;
using field::kAttackDelay;
using field::kBone;
using field::kBoneFrame;
using field::kCell;
using field::kDamageType;
using field::kDivision;
using field::kDuration;
using field::kHitDirection;
using field::kHitOffset;
using field::kHitStrength;
using field::kMissileId;
using field::kOrderCount;
using field::kOrderKind;
using field::kPitch;
using field::kPlayerId;
using field::kPropFrame;
using field::kPropHitPoints;
using field::kPropInstance;
using field::kSceneFrame;
using field::kSoundFlags;
using field::kSoundId;
using field::kSoundPosition;
using field::kTurn;
using field::kTurnFollows;
using field::kWord;

// Client to server.
constexpr EventField kMissionReady[] = {u64(), u64(), u(32), u(16), u(kFaction), u(kFaction)};
constexpr EventField kControlFlags[] = {u(32)};
// Shared by both directions: pick_up_item uses it, and so do prop_instance_removed,
// scene_prop_used and prop_animation_stop. A field added here changes all four payloads.
constexpr EventField kPropOnly[] = {kPropInstance};
constexpr EventField kReloadRequest[] = {u(10)};
constexpr EventField kEffectSettings[] = {u(2), flag()};
// The event type itself tells how many words follow the 7 bits, from none to four; no count is
// sent. A list must therefore stay paired with its own row in both tables.
constexpr EventField kScript0[] = {u(7)};
constexpr EventField kScript1[] = {u(7), kWord};
constexpr EventField kScript2[] = {u(7), kWord, kWord};
constexpr EventField kScript3[] = {u(7), kWord, kWord, kWord};
constexpr EventField kScript4[] = {u(7), kWord, kWord, kWord, kWord};
constexpr EventField kScriptString[] = {u(7), str(300)};
constexpr EventField kChatLine[] = {str(300)};
// Each component has 17 bits, so 131,071 steps of 0.01 above -50 reach about 1,260.71.
constexpr EventField kOrderPoint[] = {vec3(17, -50.0f, 0.01f)};
constexpr EventField kFlagOnly[] = {flag()};
constexpr EventField kUseProp[] = {kPropInstance, flag()};
constexpr EventField kSlotIndex[] = {u(16)};
// The second value is sent with 1 added, so -1 travels as 0 and 16 bits hold -1 to 65,534.
constexpr EventField kSceneDownload[] = {u(16), biased(16, 1)};

// Server to client.
constexpr EventField kTeamInfo[] = {id1(kTeam), u(kFaction), biased(13, 1000), biased(13, 1000), u(13), u(13)};
constexpr EventField kPlayerJoined[] = {id1(kPlayer), str(256), u(WidthName::skin_or_one),
                                        id1(10),      u64(),    u64(),
                                        u64(),        u64(),    id1(kTeam),
                                        id1(kTroop)};
// The bias lets a negative number travel unsigned: -1000 goes as 0 and 13 bits reach up to 7,191.
// The plain 13-bit field beside it holds 0 to 8,191 and cannot go below zero.
constexpr EventField kPlayerStats[] = {id1(kPlayer), biased(13, 1000), u(13)};
constexpr EventField kMissileLanded[] = {kMissileId, kSceneFrame};
constexpr EventField kMissileInBone[] = {kMissileId, kAgent, kBone, kBoneFrame};
constexpr EventField kMissileInProp[] = {kMissileId, kPropInstance, kPropFrame};
constexpr EventField kMissileInAgent[] = {kMissileId, kAgent, kBoneFrame};
constexpr EventField kMissileOnly[] = {kMissileId};
constexpr EventField kPlayerTeam[] = {id1(kPlayer), id1(kTeam)};
constexpr EventField kPlayerTroop[] = {id1(kPlayer), id1(kTroop)};
constexpr EventField kPlayerOnly[] = {id1(kPlayer)};
constexpr EventField kAgentOnly[] = {kAgent};
constexpr EventField kAgentSound[] = {kAgent, kSoundId, kSoundFlags, kSoundPosition, kPitch};
constexpr EventField kPlayerKnockback[] = {field::kKnockback};
constexpr EventField kAgentFlag[] = {kAgent, flag()};
// Fields carry no names into EventValues, so the two agents and the two offsets are told apart
// only by their position. Swapping a pair would still read without error, but with the meanings
// exchanged.
constexpr EventField kHitEffects[] = {kAgent, kAgent, kHitOffset, kHitOffset, kHitDirection, kHitStrength, kDamageType};
constexpr EventField kAgentMount[] = {kAgent, kAgent, kCell, kCell, kCell};
constexpr EventField kHorseRider[] = {kAgent, kAgent};
constexpr EventField kPlayerValue[] = {u(WidthName::player_value)};
constexpr EventField kPlayerChat[] = {id1(kPlayer), str(300)};
// repeat() takes its count from the slot filled just before it, so kOrderCount must stay directly
// in front and kWord directly behind.
constexpr EventField kOrderMessage[] = {kPlayerId, kOrderKind, kOrderCount, repeat(), kWord};
constexpr EventField kPropAnimation[] = {kPropInstance, kSceneFrame, kDuration, kTurnFollows, kTurn};
constexpr EventField kPropAnimationFrom[] = {kPropInstance, kSceneFrame, kSceneFrame, kDuration, kTurnFollows, kTurn};
constexpr EventField kPropPosition[] = {kPropInstance, kSceneFrame};
constexpr EventField kParticleBurst[] = {u(14), kSceneFrame, kDuration};
constexpr EventField kPropHit[] = {kPropInstance, kAgent, kSceneFrame, kPropHitPoints, flag()};
constexpr EventField kPlayerAgent[] = {id1(kPlayer), kAgent};
// Ten bits in steps of 0.01 cover 0 to 10.23.
constexpr EventField kAgentFactor[] = {kAgent, u(2), q(10, 0.0f, 0.01f)};
constexpr EventField kDivisionAgent[] = {kDivision, kAgent};
constexpr EventField kAttackDelayOnly[] = {kAttackDelay};

// An empty list does not mean an empty payload: join_request has one, yet its handler reads a
// request with read_join_request. The walkers touch no bits for it, and read_fields leaves
// value_count at 0.
constexpr std::span<const EventField> kNone{};

using O = EventOwner;
using E = wire::ExpiryClass;

// Indexed by the value of ClientEvent, so rows must stand in the order of the enumerators. The
// compiler rejects a row too many, but a missing one only shifts later rows and leaves the last
// entry with a null name and no fields. Rows that name no expiry or policy take never and
// until_acknowledged.
constexpr std::array<EventLayout, static_cast<size_t>(ClientEvent::count)> kClientLayouts = {{
    {"mission_ready", kMissionReady, O::network},
    {"control_flags", kControlFlags, O::game},
    {"pick_up_item", kPropOnly, O::game},
    {"drop_item", kNone, O::custom},
    {"reload_request", kReloadRequest, O::network},
    {"effect_settings", kEffectSettings, O::network},
    {"script_event", kScript0, O::game},
    {"script_event", kScript1, O::game},
    {"script_event", kScript2, O::game},
    {"script_event", kScript3, O::game},
    {"script_event", kScript4, O::game},
    {"script_string_event", kScriptString, O::game},
    {"team_chat", kChatLine, O::game},
    {"chat", kChatLine, O::game},
    {"division_order_point", kOrderPoint, O::game},
    {"player_in_menu", kFlagOnly, O::network},
    {"use_scene_prop", kUseProp, O::game},
    {"join_request", kNone, O::network},
    {"server_info_request", kSlotIndex, O::game, E::after_600_ms},
    {"leave", kNone, O::network},
    {"server_info_request_short", kSlotIndex, O::game},
    {"scene_download_request", kSceneDownload, O::game},
    {"script_message", kNone, O::foreign},
    {"map_party_order", kNone, O::custom},
}};

// Indexed by the value of ServerEvent, under the same ordering rule as the client table. The name
// is no key: the three agent_value_wrap rows sit at indexes 25 to 27, though their enumerators end
// in 23 to 25, and the script_event rows share one name too. The chat rows spell out E::never only
// because the send policy comes after it.
constexpr std::array<EventLayout, static_cast<size_t>(ServerEvent::count)> kServerLayouts = {{
    {"mission_info", kNone, O::network},
    {"mission_options", kNone, O::network},
    {"team_info", kTeamInfo, O::network},
    {"player_joined", kPlayerJoined, O::network},
    {"player_stats", kPlayerStats, O::network},
    {"agent_spawn", kNone, O::foreign},
    {"missile", kNone, O::foreign},
    {"mission_object_spawn", kNone, O::foreign},
    {"missile_landed", kMissileLanded, O::game},
    {"missile_in_bone", kMissileInBone, O::game},
    {"missile_in_prop", kMissileInProp, O::game},
    {"missile_in_agent", kMissileInAgent, O::game},
    {"missile_freed", kMissileOnly, O::game},
    {"agent_death", kNone, O::custom},
    {"player_team", kPlayerTeam, O::network},
    {"player_troop", kPlayerTroop, O::network},
    {"player_left", kPlayerOnly, O::network},
    {"prop_instance_removed", kPropOnly, O::game},
    {"agent_removed", kAgentOnly, O::game},
    {"agent_expired", kAgentOnly, O::game, E::after_600_ms},
    {"sound_at_position", kNone, O::custom},
    {"agent_sound", kAgentSound, O::game},
    {"player_knockback", kPlayerKnockback, O::game, E::after_600_ms},
    {"agent_leap", kAgentOnly, O::game, E::after_600_ms},
    {"campaign_family", kNone, O::foreign},
    {"agent_value_wrap", kAgentFlag, O::game},
    {"agent_value_wrap", kAgentFlag, O::game},
    {"agent_value_wrap", kAgentFlag, O::game},
    {"hit_effects", kHitEffects, O::game, E::single_send},
    {"agent_mount", kAgentMount, O::game},
    {"horse_rider", kHorseRider, O::game},
    {"player_value", kPlayerValue, O::network},
    {"team_chat", kPlayerChat, O::game, E::never, wire::SendPolicy::resend_on_loss},
    {"chat", kPlayerChat, O::game, E::never, wire::SendPolicy::resend_on_loss},
    {"script_event", kScript0, O::game},
    {"script_event", kScript1, O::game},
    {"script_event", kScript2, O::game},
    {"script_event", kScript3, O::game},
    {"script_event", kScript4, O::game},
    {"script_string_event", kScriptString, O::game},
    {"order_message", kOrderMessage, O::game},
    {"reset_round", kNone, O::game},
    {"scene_prop_used", kPropOnly, O::game},
    {"prop_animation", kPropAnimation, O::game},
    {"prop_animation_from", kPropAnimationFrom, O::game},
    {"prop_animation_stop", kPropOnly, O::game},
    {"prop_position", kPropPosition, O::game},
    {"particle_burst", kParticleBurst, O::game, E::single_send},
    {"prop_hit", kPropHit, O::game},
    {"default_sound", kNone, O::game},
    {"player_agent", kPlayerAgent, O::network},
    {"agent_factor", kAgentFactor, O::game},
    {"agent_sound_2", kAgentSound, O::game},
    {"server_info", kNone, O::foreign, E::after_300_ms},
    {"header_index", kPlayerOnly, O::network},
    {"leave_notice", kNone, O::network},
    {"server_info_short", kNone, O::foreign, E::after_300_ms},
    {"division_agent", kDivisionAgent, O::game},
    {"agent_jump", kAgentOnly, O::game},
    {"attack_delay", kAttackDelayOnly, O::game},
    {"agent_action", kAgentFlag, O::game, E::after_600_ms},
    {"kick", kNone, O::network},
    {"scene_chunk", kNone, O::foreign, E::single_send},
    {"join_reply", kNone, O::network},
}};

// Returned for a type outside the tables, so a lookup always yields a valid reference and callers
// need no null check.
constexpr EventLayout kUnknownLayout{"unknown", kNone, O::foreign};
constexpr int32_t kNoFaction = -1;

}  // namespace

// The width must be the one the value was read with: 15 from a 4-bit field is none, while 15 from
// a 5-bit field is faction 15. The walkers store the raw number for a u(kFaction) field, so this
// conversion is left to the caller. The all-ones value can never name a real faction.
int32_t faction_from_wire(uint32_t value, int32_t width)
{
    return value == wire::low_bit_mask(width) ? kNoFaction : static_cast<int32_t>(value);
}

// Reading and writing both get their widths here, so the two peers must hold matching contexts.
// One bit of difference in a named width shifts the fields behind it.
int32_t field_width(const EventField& field, const EventContext& context)
{
    const wire::EventBitWidths& widths = context.widths;
    switch (field.width) {
    case WidthName::fixed:
        return field.bits;
    case WidthName::player:
        return widths.player;
    case WidthName::team:
        return widths.team;
    case WidthName::faction:
        return widths.faction;
    case WidthName::troop:
        return widths.troop;
    case WidthName::sound:
        return widths.sound;
    case WidthName::skin_or_one:
        // The switch changes the size of the payload, not only its meaning, so both ends must have
        // it set alike.
        return context.break_compatibility ? widths.skin : 1;
    case WidthName::player_value:
        return context.break_compatibility ? 30 : 17;
    }
    // Reached only by a width the switch does not list. A new WidthName without a case would end
    // here and use `bits`, which is 0 unless the field sets it.
    return field.bits;
}

namespace {

// The value slots a field list takes (an optional's fields and a repeat's
// copies keep theirs when absent).
constexpr int32_t kMaxRepeat = 31;  // a repeat count travels in 5 bits

// Reads or writes the scalar of one field at the stream; `slot` is the
// value index, frames and the text have their own.
struct FieldCursor {
    // Slot the next value field uses. It goes on counting past kMaxValues; the users clamp it when
    // they index.
    int32_t value = 0;
    // Frames are counted apart, so a frame between two value fields leaves no gap in the value
    // slots.
    int32_t frame = 0;
};

// Reads one field and moves the cursor past it. Only the member of EventValue that suits the
// field's kind is set; the others keep what they held.
void read_one(const EventField& field, wire::BitStream& stream, const EventContext& context, EventValues& values,
              FieldCursor& at)
{
    // Beyond the last slot, values land in that last slot again. Their bits are still consumed, so
    // the fields behind them stay aligned in the stream.
    EventValue& value = values.values[static_cast<size_t>(std::min(at.value, EventValues::kMaxValues - 1))];
    const int32_t n = field_width(field, context);
    switch (field.kind) {
    case FieldKind::unsigned_bits:
        value.integer = stream.read_bits(n);
        break;
    case FieldKind::id_plus_one:
        value.integer = wire::read_id_plus_one(stream, n);
        break;
    case FieldKind::biased:
        value.integer = wire::read_biased(stream, field.parameter, n);
        break;
    case FieldKind::flag:
    case FieldKind::optional:
        value.integer = wire::read_flag(stream) ? 1 : 0;
        break;
    case FieldKind::quantized:
        value.number = stream.read_quantized_float(n, field.min, field.step);
        break;
    case FieldKind::vector3:
        value.vector = stream.read_vector3_quantized(n, field.min, field.step);
        break;
    case FieldKind::direction:
        value.vector = stream.read_unit_vector(field.min, field.step);
        break;
    case FieldKind::word64:
        // The 64 bits are kept as a signed number and cast back in write_one, so values with the
        // top bit set survive the round trip unchanged.
        value.integer = static_cast<int64_t>(stream.read_u64());
        break;
    case FieldKind::frame:
        if (at.frame < EventValues::kMaxFrames)
            wire::read_frame(stream, values.frames[static_cast<size_t>(at.frame)], n, field.min, field.step);
        ++at.frame;
        // Kept up to date here, while value_count is set once at the end of read_fields. A list
        // without frames leaves frame_count as the caller passed it.
        values.frame_count = std::min(at.frame, EventValues::kMaxFrames);
        return;
    case FieldKind::text: {
        char buffer[512];
        // The field's maximum counts as buffer size and is capped by the local buffer, so str(300)
        // reads with a size of 300.
        const int32_t size = std::min(field.parameter, static_cast<int32_t>(sizeof buffer));
        const int32_t length = stream.read_string(buffer, size);
        // A failed read or a length that does not fit gives an empty string, not a shortened one.
        // With str(300), length 299 is kept and 300 is not.
        values.text = !stream.read_failed() && length >= 0 && length < size ? core::EngineString(buffer)
                                                                            : core::EngineString();
        return;
    }
    // The walkers expand a repeat themselves, so the marker has no bits of its own and takes no
    // slot.
    case FieldKind::repeat:
        return;
    }
    // Reached by the kinds that fill a value slot. Frame, text and repeat return earlier, and
    // slots_of leaves out the same three.
    ++at.value;
}

// Mirror of read_one: a kind must use the same encoding, width and cursor step in both.
// value_count is not consulted, so the caller has to fill the slots the list will reach.
void write_one(const EventField& field, const EventValues& values, const EventContext& context, wire::BitStream& stream,
               FieldCursor& at)
{
    // The clamp keeps the index inside the array; a list longer than the slots writes the last one
    // again.
    const EventValue& value = values.values[static_cast<size_t>(std::min(at.value, EventValues::kMaxValues - 1))];
    const int32_t n = field_width(field, context);
    switch (field.kind) {
    case FieldKind::unsigned_bits:
        stream.write_bits(static_cast<uint32_t>(value.integer), n);
        break;
    case FieldKind::id_plus_one:
        wire::write_id_plus_one(stream, static_cast<int32_t>(value.integer), n);
        break;
    case FieldKind::biased:
        wire::write_biased(stream, static_cast<int32_t>(value.integer), field.parameter, n);
        break;
    case FieldKind::flag:
    case FieldKind::optional:
        // Any nonzero integer is sent as a set flag and comes back as 1.
        wire::write_flag(stream, value.integer != 0);
        break;
    case FieldKind::quantized:
        stream.write_quantized_float(value.number, n, field.min, field.step);
        break;
    case FieldKind::vector3:
        stream.write_vector3_quantized(value.vector, n, field.min, field.step);
        break;
    case FieldKind::direction:
        stream.write_unit_vector(value.vector, field.min, field.step);
        break;
    case FieldKind::word64:
        stream.write_u64(static_cast<uint64_t>(value.integer));
        break;
    case FieldKind::frame:
        wire::write_frame(stream, values.frames[static_cast<size_t>(std::min(at.frame, EventValues::kMaxFrames - 1))],
                          n, field.min, field.step);
        ++at.frame;
        return;
    case FieldKind::text:
        stream.write_string(values.text, field.parameter);
        return;
    case FieldKind::repeat:
        return;
    }
    ++at.value;
}

// Number of value slots from field i to the end of what an optional at i covers.
int32_t slots_of(std::span<const EventField> fields, size_t first, size_t count)
{
    int32_t slots = 0;
    // The second bound stops at the end of the list when `count` reaches beyond it.
    for (size_t i = first; i < first + count && i < fields.size(); ++i) {
        const FieldKind kind = fields[i].kind;
        // These kinds never advance the value cursor in read_one and write_one. A new kind without
        // a value slot has to be added here as well, or the fields behind an absent optional land
        // in the wrong slots.
        if (kind != FieldKind::frame && kind != FieldKind::text && kind != FieldKind::repeat)
            ++slots;
    }
    return slots;
}

}  // namespace

// Appends in field order. When the slots are full the value is dropped without notice and
// value_count stays at kMaxValues.
void EventValues::add_int(int64_t value)
{
    if (value_count < kMaxValues)
        values[static_cast<size_t>(value_count++)].integer = value;
}

// Fills `number`, which write_one uses only for quantized fields. An integer kind at this position
// would take `integer` and miss the value.
void EventValues::add_float(float value)
{
    if (value_count < kMaxValues)
        values[static_cast<size_t>(value_count++)].number = value;
}

void EventValues::add_vector(const core::Vec3& value)
{
    if (value_count < kMaxValues)
        values[static_cast<size_t>(value_count++)].vector = value;
}

// Frames have their own array and count, so they may be added before or after the values; only
// their order among themselves matters.
void EventValues::add_frame(const core::Position& frame)
{
    if (frame_count < kMaxFrames)
        frames[static_cast<size_t>(frame_count++)] = frame;
}

// The result refers to a constant table and stays valid for the whole run.
const EventLayout& client_event_layout(int32_t type)
{
    // The type is signed, so a negative one is caught before the cast would turn it into a huge
    // index.
    if (type < 0 || type >= static_cast<int32_t>(kClientLayouts.size()))
        return kUnknownLayout;
    return kClientLayouts[static_cast<size_t>(type)];
}

const EventLayout& server_event_layout(int32_t type)
{
    if (type < 0 || type >= static_cast<int32_t>(kServerLayouts.size()))
        return kUnknownLayout;
    return kServerLayouts[static_cast<size_t>(type)];
}

// Fills `values` from the stream in list order. It neither stops at a failed read nor reports one,
// so a caller that needs to know asks stream.read_failed() afterwards.
void read_fields(std::span<const EventField> fields, wire::BitStream& stream, const EventContext& context,
                 EventValues& values)
{
    FieldCursor at;
    for (size_t i = 0; i < fields.size(); ++i) {
        const EventField& field = fields[i];
        // For order_message with a count of 3 in slot 2, the words go to slots 3, 4 and 5 and
        // value_count ends at 6. A count of 0 reads no word and leaves value_count at 3.
        if (field.kind == FieldKind::repeat) {
            // The value before says how often the next field comes.
            const int32_t count = at.value > 0 ? std::clamp(values.int_at(at.value - 1), 0, kMaxRepeat) : 0;
            if (i + 1 < fields.size())
                for (int32_t k = 0; k < count; ++k)
                    read_one(fields[i + 1], stream, context, values, at);
            // Steps over the repeated field, which has been dealt with even when the count was 0.
            // Without this the loop would read it once more as a plain field.
            ++i;
            continue;
        }
        read_one(field, stream, context, values, at);
        // read_one has just stored the flag and advanced, so the flag sits one slot back.
        if (field.kind == FieldKind::optional && values.int_at(at.value - 1) == 0) {
            const size_t covered = static_cast<size_t>(field.parameter);
            // Absent fields keep their slots, so later fields have the same index either way. With
            // a flag in slot 1 covering two value fields, the cursor goes from 2 to 4 and the next
            // field fills slot 4. The skipped slots are not cleared and hold what was there
            // before.
            at.value += slots_of(fields, i + 1, covered);
            i += covered;
        }
    }
    // Counts the slots skipped for absent fields too, so it can exceed the number of values
    // actually read.
    values.value_count = std::min(at.value, EventValues::kMaxValues);
}

// Must take the same steps as read_fields. The caller lays out the slots as the reader would: gaps
// for the fields of an unset optional, and a count directly before the repeated values.
void write_fields(std::span<const EventField> fields, const EventValues& values, const EventContext& context,
                  wire::BitStream& stream)
{
    FieldCursor at;
    for (size_t i = 0; i < fields.size(); ++i) {
        const EventField& field = fields[i];
        if (field.kind == FieldKind::repeat) {
            // The count itself went out in the previous turn of the loop, as an ordinary field;
            // here it only decides how many slots follow.
            const int32_t count = at.value > 0 ? std::clamp(values.int_at(at.value - 1), 0, kMaxRepeat) : 0;
            if (i + 1 < fields.size())
                for (int32_t k = 0; k < count; ++k)
                    write_one(fields[i + 1], values, context, stream, at);
            ++i;
            continue;
        }
        write_one(field, values, context, stream, at);
        if (field.kind == FieldKind::optional && values.int_at(at.value - 1) == 0) {
            const size_t covered = static_cast<size_t>(field.parameter);
            // Moves past the slots the caller left for the absent fields; nothing but the cleared
            // flag is sent for them.
            at.value += slots_of(fields, i + 1, covered);
            i += covered;
        }
    }
}

}  // namespace zyn::network
