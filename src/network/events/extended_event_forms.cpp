/*
 * Packs ExtendedEventValues into network events and unpacks payloads into the same struct, with
 * family and subtype choosing the fields. A builder refuses forms it cannot send, writes the
 * header and the fields into a local bit stream, and passes that to finish_event, which adds the
 * type and delivery settings. The readers work on the caller's stream and report through
 * ExtendedRead. State records and script messages are not decoded here: a reader stops where the
 * body begins and hands over its cursor. Payloads carry no field markers, so a change of order or
 * width must be made in writer and reader alike.
 */
#include "network/events/extended_event_forms.h"

#include "campaign/campaign_network_records.h"
#include "campaign/map_events/map_event.h"
#include "campaign/parties/party.h"
#include "network/join/join_offers.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/event_fields.h"
#include "wire/events/network_event.h"

namespace zyn::network {
namespace {

// Ten bits give 1024 steps of 0.05 from -5, so a control spans about -5 to 46.15.
constexpr int32_t kMountControlBits = 10;
constexpr float kMountControlMin = -5.0f;
constexpr float kMountControlStep = 0.05f;
// Serves both as the writer's limit and as the size of the reader's stack buffer, so the two
// cannot drift apart.
constexpr int32_t kPartyNameBytes = 256;
constexpr int32_t kImpulseBits = 11;
constexpr float kImpulseMin = -50.0f;
constexpr float kImpulseStep = 0.05f;
constexpr int32_t kRagdollAgentBits = 10;

// Writes the five bits each extended form starts with: the flag, then the family.
// read_campaign_family_values consumes the flag itself, while read_player_family_values expects
// its caller to have done so.
void begin_extended(wire::BitStream& stream, int32_t family)
{
    wire::write_flag(stream, true);
    stream.write_bits(static_cast<uint32_t>(family), kExtendedFamilyBits);
}

// Assembles the event in a local and copies it out last, so on failure the caller's event keeps
// its old contents.
bool finish_event(const wire::BitStream& stream, ServerEvent type, wire::NetworkEvent& event)
{
    wire::NetworkEvent built;
    built.type = static_cast<uint16_t>(type);
    const EventLayout& layout = server_event_layout(built.type);
    built.send_policy = layout.policy;
    built.expiry_class = layout.expiry;
    if (!built.set_payload(stream))
        return false;
    event = built;
    return true;
}

void write_party_fields(wire::BitStream& s, const ExtendedEventValues& v, const EventContext& context)
{
    using P = PartySubtype;
    // The campaign clock belongs to no party, so it is the one subtype without a leading party id.
    // The reader makes the same exception.
    if (static_cast<P>(v.subtype) != P::campaign_time)
        wire::write_id_plus_one(s, v.subject, wire::kPartyIdBits);
    switch (static_cast<P>(v.subtype)) {
    case P::flags:
        // Party flags use a fixed 64 bits, whereas the clock, held in the same `word`, goes out
        // with a variable length. The two encodings cannot be exchanged.
        s.write_u64(v.word);
        break;
    case P::faction:
        s.write_bits(static_cast<uint32_t>(v.other), context.widths.faction);
        break;
    case P::name:
        s.write_string(v.text, kPartyNameBytes);
        break;
    case P::campaign_time:
        s.write_varint64(v.word);
        break;
    // The flag sits between the two counts on the wire. Each count has 17 bits, so it must lie in
    // 0..131071.
    case P::add_members:
        wire::write_id_plus_one(s, v.other, context.widths.troop);
        s.write_bits(static_cast<uint32_t>(v.count), kNetworkTroopCountBits);
        wire::write_flag(s, v.flag);
        s.write_bits(static_cast<uint32_t>(v.wounded), kNetworkTroopCountBits);
        break;
    case P::insert_stack:
        wire::write_id_plus_one(s, v.other, context.widths.troop);
        s.write_bits(static_cast<uint32_t>(v.count), kNetworkTroopCountBits);
        break;
    case P::stack_wounded:
    case P::stack_size:
        s.write_bits(static_cast<uint32_t>(v.other), kNetworkStackIndexBits);
        s.write_bits(static_cast<uint32_t>(v.count), kNetworkTroopCountBits);
        break;
    case P::remove_stack:
        s.write_bits(static_cast<uint32_t>(v.other), kNetworkStackIndexBits);
        break;
    // Here `count` is the second stack index, not a number of troops, so it takes the 9-bit index
    // width (0..511) instead of 17 bits.
    case P::swap_stacks:
        s.write_bits(static_cast<uint32_t>(v.other), kNetworkStackIndexBits);
        s.write_bits(static_cast<uint32_t>(v.count), kNetworkStackIndexBits);
        break;
    case P::attach:
        wire::write_id_plus_one(s, v.other, wire::kPartyIdBits);
        break;
    default:  // removed, clear_stacks, sort_stacks, detach: the party alone
        break;
    }
}

// Returns nothing because a short read is remembered by the stream; read_campaign_family_values
// checks for it once after this call.
void read_party_fields(wire::BitStream& s, ExtendedEventValues& v, const EventContext& context)
{
    using P = PartySubtype;
    if (static_cast<P>(v.subtype) != P::campaign_time)
        v.subject = wire::read_id_plus_one(s, wire::kPartyIdBits);
    switch (static_cast<P>(v.subtype)) {
    case P::flags:
        v.word = s.read_u64();
        break;
    case P::faction:
        v.other = static_cast<int32_t>(s.read_bits(context.widths.faction));
        break;
    case P::name: {
        char name[kPartyNameBytes];
        // A negative result means no usable name was read. Marking the stream failed turns that
        // into ExtendedRead::unreadable at the end, and v.text stays empty.
        if (s.read_string(name, kPartyNameBytes) < 0)
            s.mark_read_failed();
        else
            v.text = core::EngineString(name);
        break;
    }
    case P::campaign_time:
        v.word = s.read_varint64();
        break;
    case P::add_members:
        v.other = wire::read_id_plus_one(s, context.widths.troop);
        v.count = static_cast<int32_t>(s.read_bits(kNetworkTroopCountBits));
        v.flag = wire::read_flag(s);
        v.wounded = static_cast<int32_t>(s.read_bits(kNetworkTroopCountBits));
        break;
    case P::insert_stack:
        v.other = wire::read_id_plus_one(s, context.widths.troop);
        v.count = static_cast<int32_t>(s.read_bits(kNetworkTroopCountBits));
        break;
    case P::stack_wounded:
    case P::stack_size:
        v.other = static_cast<int32_t>(s.read_bits(kNetworkStackIndexBits));
        v.count = static_cast<int32_t>(s.read_bits(kNetworkTroopCountBits));
        break;
    case P::remove_stack:
        v.other = static_cast<int32_t>(s.read_bits(kNetworkStackIndexBits));
        break;
    case P::swap_stacks:
        v.other = static_cast<int32_t>(s.read_bits(kNetworkStackIndexBits));
        v.count = static_cast<int32_t>(s.read_bits(kNetworkStackIndexBits));
        break;
    case P::attach:
        v.other = wire::read_id_plus_one(s, wire::kPartyIdBits);
        break;
    default:
        break;
    }
}

}  // namespace

// A record can be read only with the widths it was written with, so both ends must derive the
// format from matching contexts. The player limit comes from the caller, the widths from the
// context.
campaign::CampaignRecordFormat campaign_record_format(const EventContext& context, int32_t player_limit)
{
    campaign::CampaignRecordFormat format;
    format.faction_bits = context.widths.faction;
    format.template_bits = context.widths.party_template;
    format.player_bits = context.widths.player;
    format.player_limit = player_limit;
    return format;
}

// Each refusal comes before finish_event, so a form that is not sent leaves the caller's event
// untouched.
bool build_campaign_family_event(const ExtendedEventValues& v, const EventContext& context, wire::NetworkEvent& event)
{
    wire::BitStream s;
    if (!v.extended) {
        // Only servers before build 1079 sent the base form, without the flag.
        s.write_quantized_float(v.vector.x, kMountControlBits, kMountControlMin, kMountControlStep);
        s.write_quantized_float(v.vector.y, kMountControlBits, kMountControlMin, kMountControlStep);
        return finish_event(s, ServerEvent::campaign_family, event);
    }
    switch (static_cast<CampaignFamily>(v.family)) {
    case CampaignFamily::party:
        if (v.subtype == static_cast<int32_t>(PartySubtype::state))
            return false;  // build_party_state_event
        begin_extended(s, v.family);
        s.write_bits(static_cast<uint32_t>(v.subtype), kExtendedSubtypeBits);
        write_party_fields(s, v, context);
        break;
    case CampaignFamily::map_event:
        // The state record has its own builder, build_map_event_state_event. Subtypes 4 to 15
        // would fit in the four bits but have no layout, so they are refused before anything is
        // written.
        if (v.subtype == static_cast<int32_t>(MapEventSubtype::state) ||
            v.subtype > static_cast<int32_t>(MapEventSubtype::player_party))
            return false;
        begin_extended(s, v.family);
        s.write_bits(static_cast<uint32_t>(v.subtype), kExtendedSubtypeBits);
        // The subject is a player here, so its width comes from the context and not from a fixed
        // constant. Ids travel plus one, so -1 is written as 0 and can be sent as "no party" in
        // `other`.
        if (v.subtype == static_cast<int32_t>(MapEventSubtype::player_party)) {
            wire::write_id_plus_one(s, v.subject, context.widths.player);
            wire::write_id_plus_one(s, v.other, wire::kPartyIdBits);
        } else {
            wire::write_id_plus_one(s, v.subject, wire::kMapEventIdBits);
            if (v.subtype == static_cast<int32_t>(MapEventSubtype::party_map_event))
                wire::write_id_plus_one(s, v.other, wire::kMapEventIdBits);
        }
        break;
    case CampaignFamily::ragdoll_impulse:
        begin_extended(s, v.family);
        wire::write_id_plus_one(s, v.subject, kRagdollAgentBits);
        s.write_bits(static_cast<uint32_t>(v.other), kRagdollBoneBits);
        s.write_vector3_quantized(v.vector, kImpulseBits, kImpulseMin, kImpulseStep);
        break;
    // The family number is the whole message: flag and family, five bits in all.
    case CampaignFamily::fov_lock:
        begin_extended(s, v.family);
        break;
    case CampaignFamily::fast_download_url:
        if (v.text.empty())
            return false;
        begin_extended(s, v.family);
        s.write_string(v.text, kMaxFastDownloadBytes);
        break;
    case CampaignFamily::mission_options_2:
        begin_extended(s, v.family);
        // No count is written, so the payload's length rests on kSecondOptionCount; both ends must
        // agree on it and on the order of the options.
        for (bool option : v.options)
            wire::write_flag(s, option);
        break;
    default:
        return false;
    }
    return finish_event(s, ServerEvent::campaign_family, event);
}

bool build_player_family_event(const ExtendedEventValues& v, const EventContext& context, wire::NetworkEvent& event)
{
    // The extended forms of event 1 exist only between peers with the switch.
    if (!context.break_compatibility)
        return false;
    wire::BitStream s;
    switch (static_cast<PlayerFamily>(v.family)) {
    case PlayerFamily::player_skin:
        begin_extended(s, v.family);
        wire::write_id_plus_one(s, v.subject, context.widths.player);
        s.write_bits(static_cast<uint32_t>(v.other), context.widths.skin);
        break;
    case PlayerFamily::player_agent_detach:
        begin_extended(s, v.family);
        wire::write_id_plus_one(s, v.subject, context.widths.player);
        break;
    default:
        return false;  // a script message is built from its stream (script_messages.h)
    }
    // The extended player families travel under the type number of mission_options, so the leading
    // flag is what sets them apart from that event's ordinary form.
    return finish_event(s, ServerEvent::mission_options, event);
}

// Writes the same header and party id as the other party forms, then lets the campaign append its
// record. No length precedes the record, so the receiver must parse it to find its end, using the
// same format.
bool build_party_state_event(const campaign::Party& party, const campaign::CampaignRecordFormat& format,
                             wire::NetworkEvent& event)
{
    wire::BitStream s;
    begin_extended(s, static_cast<int32_t>(CampaignFamily::party));
    s.write_bits(static_cast<uint32_t>(PartySubtype::state), kExtendedSubtypeBits);
    wire::write_id_plus_one(s, party.id, wire::kPartyIdBits);
    campaign::write_party_record(s, party, format);
    return finish_event(s, ServerEvent::campaign_family, event);
}

// The slot is written as the map event's id and is supplied by the caller. Unlike the party
// record, this one takes no format.
bool build_map_event_state_event(int32_t event_slot, const campaign::MapEvent& map_event, wire::NetworkEvent& event)
{
    wire::BitStream s;
    begin_extended(s, static_cast<int32_t>(CampaignFamily::map_event));
    s.write_bits(static_cast<uint32_t>(MapEventSubtype::state), kExtendedSubtypeBits);
    wire::write_id_plus_one(s, event_slot, wire::kMapEventIdBits);
    campaign::write_map_event_record(s, map_event);
    return finish_event(s, ServerEvent::campaign_family, event);
}

ExtendedRead read_campaign_family_values(wire::BitStream& s, const EventContext& context, ExtendedEventValues& v)
{
    // Clears whatever an earlier event left, so fields the form does not use hold their defaults.
    v = ExtendedEventValues{};
    // The version test must come first: an older server sends no flag, and reading one would take
    // the first bit of the first control. A 1078 payload is 20 bits of controls; from 1079 on the
    // base form is a 0 bit and then those 20.
    v.extended = context.peer_version >= kMountControlFormVersion && wire::read_flag(s);
    if (!v.extended) {
        v.vector.x = s.read_quantized_float(kMountControlBits, kMountControlMin, kMountControlStep);
        v.vector.y = s.read_quantized_float(kMountControlBits, kMountControlMin, kMountControlStep);
        return s.read_failed() ? ExtendedRead::unreadable : ExtendedRead::read;
    }
    v.family = static_cast<int32_t>(s.read_bits(kExtendedFamilyBits));
    switch (static_cast<CampaignFamily>(v.family)) {
    case CampaignFamily::party:
        v.subtype = static_cast<int32_t>(s.read_bits(kExtendedSubtypeBits));
        if (v.subtype == static_cast<int32_t>(PartySubtype::state)) {
            v.subject = wire::read_id_plus_one(s, wire::kPartyIdBits);
            // Taken after the id, so the cursor marks the record's first bit and the stream
            // already stands there for the caller to read on.
            v.body_cursor = s.cursor();
            return s.read_failed() ? ExtendedRead::unreadable : ExtendedRead::state;
        }
        // PartySubtype names all sixteen values four bits can hold, so unlike the map event family
        // this one needs no unknown case.
        read_party_fields(s, v, context);
        break;
    case CampaignFamily::map_event:
        v.subtype = static_cast<int32_t>(s.read_bits(kExtendedSubtypeBits));
        switch (static_cast<MapEventSubtype>(v.subtype)) {
        case MapEventSubtype::state:
            v.subject = wire::read_id_plus_one(s, wire::kMapEventIdBits);
            v.body_cursor = s.cursor();
            return s.read_failed() ? ExtendedRead::unreadable : ExtendedRead::state;
        case MapEventSubtype::removed:
            v.subject = wire::read_id_plus_one(s, wire::kMapEventIdBits);
            break;
        case MapEventSubtype::party_map_event:
            v.subject = wire::read_id_plus_one(s, wire::kPartyIdBits);
            v.other = wire::read_id_plus_one(s, wire::kMapEventIdBits);
            break;
        case MapEventSubtype::player_party:
            v.subject = wire::read_id_plus_one(s, context.widths.player);
            v.other = wire::read_id_plus_one(s, wire::kPartyIdBits);
            break;
        // Subtypes 4 to 15 have no layout, so the length of what follows cannot be told and the
        // rest is left unread.
        default:
            return ExtendedRead::unknown;
        }
        break;
    case CampaignFamily::ragdoll_impulse:
        v.subject = wire::read_id_plus_one(s, kRagdollAgentBits);
        v.other = static_cast<int32_t>(s.read_bits(kRagdollBoneBits));
        v.vector = s.read_vector3_quantized(kImpulseBits, kImpulseMin, kImpulseStep);
        break;
    case CampaignFamily::fov_lock:
        break;
    case CampaignFamily::fast_download_url: {
        char url[kMaxFastDownloadBytes];
        // A failed string is recorded on the stream, as for a party name, so the last check
        // reports it and v.text stays empty.
        if (s.read_string(url, kMaxFastDownloadBytes) < 0)
            s.mark_read_failed();
        else
            v.text = core::EngineString(url);
        break;
    }
    case CampaignFamily::mission_options_2:
        for (bool& option : v.options)
            option = wire::read_flag(s);
        break;
    default:
        // The failure is tested first because a family number cut off by the payload's end means
        // nothing and must not be reported as an unknown family.
        return s.read_failed() ? ExtendedRead::unreadable : ExtendedRead::unknown;
    }
    // The reads above are not checked one by one. After unreadable, the values may be partly
    // filled and must not be used.
    return s.read_failed() ? ExtendedRead::unreadable : ExtendedRead::read;
}

// Starts at the family bits, since the caller has already consumed the flag; `extended` simply
// keeps its default of true.
ExtendedRead read_player_family_values(wire::BitStream& s, const EventContext& context, ExtendedEventValues& v)
{
    v = ExtendedEventValues{};
    v.family = static_cast<int32_t>(s.read_bits(kExtendedFamilyBits));
    switch (static_cast<PlayerFamily>(v.family)) {
    case PlayerFamily::script_message:
        // Only the start of the message is noted here; its contents are left in the stream for the
        // caller.
        v.body_cursor = s.cursor();
        return s.read_failed() ? ExtendedRead::unreadable : ExtendedRead::script;
    case PlayerFamily::player_skin:
        v.subject = wire::read_id_plus_one(s, context.widths.player);
        v.other = static_cast<int32_t>(s.read_bits(context.widths.skin));
        break;
    case PlayerFamily::player_agent_detach:
        v.subject = wire::read_id_plus_one(s, context.widths.player);
        break;
    default:
        return s.read_failed() ? ExtendedRead::unreadable : ExtendedRead::unknown;
    }
    return s.read_failed() ? ExtendedRead::unreadable : ExtendedRead::read;
}

// Leaves `extended` at true, so build_campaign_family_event takes the family path. Only the ids
// and the count are set: add_members also needs `wounded` and `flag` from the caller, and name
// needs `text`. For swap_stacks, other 0 and count 2 name stacks 0 and 2.
ExtendedEventValues party_event_values(PartySubtype subtype, int32_t party, int32_t other, int32_t count)
{
    ExtendedEventValues values;
    values.family = static_cast<int32_t>(CampaignFamily::party);
    values.subtype = static_cast<int32_t>(subtype);
    values.subject = party;
    values.other = other;
    values.count = count;
    return values;
}

// For `removed` the default `other` of -1 is harmless, because the builder writes that field only
// for party_map_event and player_party.
ExtendedEventValues map_event_values(MapEventSubtype subtype, int32_t subject, int32_t other)
{
    ExtendedEventValues values;
    values.family = static_cast<int32_t>(CampaignFamily::map_event);
    values.subtype = static_cast<int32_t>(subtype);
    values.subject = subject;
    values.other = other;
    return values;
}

}  // namespace zyn::network
