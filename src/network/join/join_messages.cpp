/*
 * Turns the messages of a join into bit-packed event payloads and back. Each build function writes
 * its fields to a BitStream and passes it to finish, which sets the event's type and payload; the
 * matching read function takes the same fields in the same order. Nothing in the stream marks
 * where a field begins, so a changed width or order must be made on both sides, and both ends need
 * matching EventContext values. The join readers return nothing about a short stream: the caller
 * learns of it from the stream's read_failed().
 */
#include "network/join/join_messages.h"

#include "core/log/log.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/event_fields.h"
#include "wire/events/network_event.h"

namespace zyn::network {
namespace {

constexpr int32_t kVersionBits = 11;
constexpr int32_t kWidthBits = 5;
constexpr int32_t kBannerBits = 10;
constexpr int32_t kKindBits = 2;
constexpr int32_t kBloodBits = 2;
constexpr int32_t kMaxSkippedBlock = (1 << kVersionBits) - 1;
// Has to exceed the largest limit given to read_text, 400 for the mission text, and also bounds
// the overlong names that read_join_request can skip.
constexpr int32_t kTextBuffer = 512;
constexpr int32_t kCampaignServerVersion = 1120;  // servers above this read the campaign flag

int32_t skin_width(const EventContext& context) { return context.break_compatibility ? context.widths.skin : 1; }

// A string field into text; a refused or short one reads as empty (the
// stream's read failure tells the caller).
core::EngineString read_text(wire::BitStream& stream, int32_t max, bool* too_long = nullptr)
{
    char buffer[kTextBuffer];
    const int32_t length = stream.read_string(buffer, max);
    if (too_long)
        *too_long = length >= max;
    if (stream.read_failed() || length < 0 || length >= max)
        return core::EngineString();
    return core::EngineString(buffer);
}

// A team without a faction (-1) travels as the width's highest value. The
// width holds the faction count itself, so no faction's id reaches that
// value, and it reads back as none: the factions a client echoes in
// mission_ready are then the server's own, which it must match.
int32_t read_faction(wire::BitStream& stream, int32_t width)
{
    return faction_from_wire(stream.read_bits(width), width);
}

void write_mission_values(wire::BitStream& stream, const MissionDescription& mission, const EventContext& context)
{
    stream.write_bits(mission.seed, 32);
    stream.write_bits(static_cast<uint32_t>(mission.mission_template), 16);
    // As unsigned, -1 is all ones, and the field keeps its low bits: 15 at a width of 4, which
    // read_faction turns back into -1.
    stream.write_bits(static_cast<uint32_t>(mission.factions[0]), context.widths.faction);
    stream.write_bits(static_cast<uint32_t>(mission.factions[1]), context.widths.faction);
}

void read_mission_values(wire::BitStream& stream, MissionDescription& mission, const EventContext& context)
{
    mission.seed = stream.read_bits(32);
    mission.mission_template = static_cast<int32_t>(stream.read_bits(16));
    mission.factions[0] = read_faction(stream, context.widths.faction);
    mission.factions[1] = read_faction(stream, context.widths.faction);
}

void finish(wire::NetworkEvent& event, uint16_t type, const wire::BitStream& payload)
{
    event.type = type;
    if (!event.set_payload(payload))
        core::log_warning("Network event %d was not built: its fields pass the payload", type);
}

}  // namespace

// The site number and the two texts are left out because mission_ready doesn't carry them;
// read_mission_ready leaves them as they were.
bool MissionDescription::matches(const MissionDescription& other) const
{
    return site_crc == other.site_crc && sco_crc == other.sco_crc && seed == other.seed &&
           mission_template == other.mission_template && factions == other.factions;
}

std::array<int32_t, 5> compared_widths(const wire::EventBitWidths& widths)
{
    // The order is that of JoinRequest::widths, so the two arrays can be compared element by
    // element.
    return {widths.faction, widths.troop, widths.item, widths.scene_prop, widths.sound};
}

void build_join_request_event(wire::NetworkEvent& event, const JoinRequest& request, int32_t server_version,
                              const EventContext& context)
{
    wire::BitStream payload;
    payload.write_bits(request.client_value, 32);
    payload.write_u64(request.player_id);
    payload.write_string(request.profile.name, kMaxNameBytes);
    payload.write_string(request.password, kMaxNameBytes);
    payload.write_bits(static_cast<uint32_t>(request.profile.skin), skin_width(context));
    wire::write_id_plus_one(payload, request.profile.banner, kBannerBits);
    for (uint64_t key : request.profile.face_keys)
        payload.write_u64(key);
    payload.write_bits(static_cast<uint32_t>(request.profile.blood_stain_level), kBloodBits);
    wire::write_flag(payload, request.profile.particle_effects);
    // The server's version picks the tail, since the reader finds these fields by position alone.
    // Version 60 gets a zero marker and a zero count, 61 to 1120 the version and widths, and 1121
    // upward the campaign flag too.
    const bool marker = server_version >= kMarkerVersion;
    payload.write_u64(marker ? kJoinMarker : 0);
    if (marker) {
        payload.write_bits(static_cast<uint32_t>(request.version), kVersionBits);
        for (int32_t width : request.widths)
            payload.write_bits(static_cast<uint32_t>(width), kWidthBits);
        if (server_version > kCampaignServerVersion)
            wire::write_flag(payload, request.campaign);
    } else {
        // Without the marker these 11 bits are the length of a byte block, so 0 says that none
        // follows.
        payload.write_bits(0, kVersionBits);
    }
    finish(event, static_cast<uint16_t>(ClientEvent::join_request), payload);
}

void read_join_request(wire::BitStream& stream, const EventContext& context, JoinRequest& request)
{
    request.client_value = stream.read_bits(32);
    request.player_id = stream.read_u64();
    // A name of 50 bytes or more is refused by the reader; the request is
    // still read to its end (its length field skips the bytes) and refused
    // by the join with code 11.
    const int32_t name_start = stream.cursor();
    char buffer[kTextBuffer];
    // Looks at the string's 16-bit length first, to tell an overlong name from one that read_text
    // can take; for the latter the cursor goes back, because read_text reads the length itself.
    const uint32_t name_length = stream.read_bits(16);
    // Lengths from 50 to 511 fit the buffer and are skipped in full: a 60-byte name moves the
    // cursor 480 bits, to the start of the password. The name itself isn't stored, and
    // name_too_long is what tells the caller.
    if (!stream.read_failed() && name_length >= static_cast<uint32_t>(kMaxNameBytes) &&
        name_length < static_cast<uint32_t>(kTextBuffer)) {
        request.name_too_long = true;
        (void)stream.read_bits_to_bytes(buffer, static_cast<int32_t>(name_length) * 8);
    } else {
        stream.set_cursor(name_start);
        request.profile.name = read_text(stream, kMaxNameBytes);
    }
    request.password = read_text(stream, kMaxNameBytes);
    request.profile.skin = static_cast<int32_t>(stream.read_bits(skin_width(context)));
    request.profile.banner = wire::read_id_plus_one(stream, kBannerBits);
    for (uint64_t& key : request.profile.face_keys)
        key = stream.read_u64();
    request.profile.blood_stain_level = static_cast<int32_t>(stream.read_bits(kBloodBits));
    request.profile.particle_effects = wire::read_flag(stream);
    // Any other value, not just 0, counts as no marker, and what comes after it is then read as a
    // counted block of bytes.
    request.has_marker = stream.read_u64() == kJoinMarker;
    if (request.has_marker) {
        request.version = static_cast<int32_t>(stream.read_bits(kVersionBits));
        // A server of our version reads the widths and, from a client that
        // sends it, the campaign flag.
        request.has_widths = true;
        for (int32_t& width : request.widths)
            width = static_cast<int32_t>(stream.read_bits(kWidthBits));
        // The reader goes by the client's version, where the builder went by the server's. Both
        // bounds fall at 1121, so between two programs of that version or later the flag is both
        // sent and read.
        if (request.version >= kCampaignFlagVersion)
            request.campaign = wire::read_flag(stream);
    } else {
        request.version = 0;
        const int32_t count = static_cast<int32_t>(stream.read_bits(kVersionBits));
        // The count comes from an 11-bit field and so can't pass 2047, the cap in the loop; a
        // count of 3 skips 24 bits.
        for (int32_t i = 0; i < count && i <= kMaxSkippedBlock; ++i)
            (void)stream.read_bits(8);
    }
}

void build_join_reply_event(wire::NetworkEvent& event, const JoinReply& reply, const EventContext& context)
{
    wire::BitStream payload;
    wire::write_flag(payload, reply.accepted);
    // A refusal ends after its code, and read_join_reply returns at the same point with the other
    // fields of the reply untouched.
    if (!reply.accepted) {
        payload.write_bits(static_cast<uint32_t>(reply.refusal), 32);
    } else {
        wire::write_id_plus_one(payload, reply.slot, context.widths.player);
        payload.write_bits(static_cast<uint32_t>(reply.kind), kKindBits);
        payload.write_bits(static_cast<uint32_t>(reply.mission.site), 16);
        // The seed, template and factions come before the checksums here but after them in
        // mission_info and mission_ready, so the shared helper covers just these four values.
        write_mission_values(payload, reply.mission, context);
        payload.write_bits(reply.connection_value, 32);
        payload.write_u64(reply.mission.site_crc);
        payload.write_u64(reply.mission.sco_crc);
        payload.write_string(reply.mission.site_name, kMaxNameBytes);
        payload.write_string(reply.mission.mission_text, kMaxMissionTextBytes);
    }
    finish(event, static_cast<uint16_t>(ServerEvent::join_reply), payload);
}

void read_join_reply(wire::BitStream& stream, const EventContext& context, JoinReply& reply)
{
    reply.accepted = wire::read_flag(stream);
    if (!reply.accepted) {
        reply.refusal = static_cast<int32_t>(stream.read_bits(32));
        return;
    }
    reply.slot = wire::read_id_plus_one(stream, context.widths.player);
    reply.kind = static_cast<wire::JoinType>(stream.read_bits(kKindBits));
    reply.mission.site = static_cast<int32_t>(stream.read_bits(16));
    read_mission_values(stream, reply.mission, context);
    reply.connection_value = stream.read_bits(32);
    reply.mission.site_crc = stream.read_u64();
    reply.mission.sco_crc = stream.read_u64();
    reply.mission.site_name = read_text(stream, kMaxNameBytes);
    reply.mission.mission_text = read_text(stream, kMaxMissionTextBytes);
}

void build_mission_info_event(wire::NetworkEvent& event, const MissionDescription& mission, const EventContext& context)
{
    wire::BitStream payload;
    payload.write_bits(static_cast<uint32_t>(mission.site), 16);
    payload.write_u64(mission.site_crc);
    payload.write_u64(mission.sco_crc);
    write_mission_values(payload, mission, context);
    payload.write_string(mission.site_name, kMaxNameBytes);
    payload.write_string(mission.mission_text, kMaxMissionTextBytes);
    finish(event, static_cast<uint16_t>(ServerEvent::mission_info), payload);
}

void read_mission_info(wire::BitStream& stream, const EventContext& context, MissionDescription& mission)
{
    mission.site = static_cast<int32_t>(stream.read_bits(16));
    mission.site_crc = stream.read_u64();
    mission.sco_crc = stream.read_u64();
    read_mission_values(stream, mission, context);
    mission.site_name = read_text(stream, kMaxNameBytes);
    mission.mission_text = read_text(stream, kMaxMissionTextBytes);
}

void build_mission_options_event(wire::NetworkEvent& event, const MissionOptions& options, const EventContext& context)
{
    wire::BitStream payload;
    // The plain form announces itself with a 0 flag, as read_mission_options takes a 1 there for
    // the extended form. Without the switch there is no such flag, and the payload begins with
    // options.first.
    if (context.break_compatibility)
        wire::write_flag(payload, false);
    wire::write_flag(payload, options.first);
    payload.write_bits(static_cast<uint32_t>(options.second), 2);
    payload.write_bits(static_cast<uint32_t>(options.third), 3);
    if (context.break_compatibility) {
        wire::write_flag(payload, options.fourth);
        wire::write_flag(payload, options.fifth);
    }
    finish(event, static_cast<uint16_t>(ServerEvent::mission_options), payload);
}

bool read_mission_options(wire::BitStream& stream, const EventContext& context, MissionOptions& options)
{
    // The switch is tested first so that no flag is read without it. On false, options is
    // unchanged and the cursor stands just after the flag, where a reader of the extended form can
    // go on.
    if (context.break_compatibility && wire::read_flag(stream))
        return false;
    options.first = wire::read_flag(stream);
    options.second = static_cast<int32_t>(stream.read_bits(2));
    options.third = static_cast<int32_t>(stream.read_bits(3));
    if (context.break_compatibility) {
        options.fourth = wire::read_flag(stream);
        options.fifth = wire::read_flag(stream);
    }
    return true;
}

void build_mission_ready_event(wire::NetworkEvent& event, const MissionDescription& mission,
                               const EventContext& context)
{
    // Sends back the values that MissionDescription::matches compares and no others, so a value
    // added there has to be added here and in read_mission_ready.
    wire::BitStream payload;
    payload.write_u64(mission.site_crc);
    payload.write_u64(mission.sco_crc);
    write_mission_values(payload, mission, context);
    finish(event, static_cast<uint16_t>(ClientEvent::mission_ready), payload);
}

void read_mission_ready(wire::BitStream& stream, const EventContext& context, MissionDescription& mission)
{
    mission.site_crc = stream.read_u64();
    mission.sco_crc = stream.read_u64();
    // Factions come back through read_faction, so a team without one is -1 again and can equal the
    // server's own value.
    read_mission_values(stream, mission, context);
}

}  // namespace zyn::network
