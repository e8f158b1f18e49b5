/*
 * Writes parties and map events into a bit stream and reads them back into the client's Game. Each
 * reader takes the fields in exactly the order and widths its writer used, so a change to one
 * needs the same change in the other. A reader first consumes the record, then, if asked to apply
 * it, checks its references against the Game, and only then changes anything. Applying a record
 * also replaces the party's or event's entity on the map.
 */
#include "campaign/campaign_network_records.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "campaign/game.h"
#include "campaign/map_events/map_event.h"
#include "campaign/parties/party.h"
#include "campaign/party_templates/party_template.h"
#include "core/log/log.h"
#include "core/math/math_constants.h"
#include "core/math/position.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "wire/bits/bit_stream.h"

namespace zyn::campaign {

namespace {

void write_text(wire::BitStream& stream, const core::EngineString& text)
{
    stream.write_string(text, kNetworkTextLimit);
}

// Leaves text untouched when the read fails. The buffer starts zeroed, and its size is the same
// limit that write_text passes.
bool read_text(wire::BitStream& stream, core::EngineString& text)
{
    char buffer[kNetworkTextLimit] = {};
    (void)stream.read_string(buffer, kNetworkTextLimit);
    if (stream.read_failed())
        return false;
    text = core::EngineString(buffer);
    return true;
}

// The largest value the position's bits hold.
constexpr float kNetworkPositionMax = kNetworkPositionMin +
                                      static_cast<float>((1 << kNetworkPositionBits) - 1) * kNetworkPositionStep;

void write_position(wire::BitStream& stream, float x, float y)
{
    // A value past the bounds would wrap round to the far side of the map.
    stream.write_quantized_float(std::clamp(x, kNetworkPositionMin, kNetworkPositionMax), kNetworkPositionBits,
                                 kNetworkPositionMin, kNetworkPositionStep);
    stream.write_quantized_float(std::clamp(y, kNetworkPositionMin, kNetworkPositionMax), kNetworkPositionBits,
                                 kNetworkPositionMin, kNetworkPositionStep);
}

// Brings a bearing into one positive turn, since its quantized range starts at 0. fmod keeps the
// sign of its input, so -pi/2 stays -pi/2 and needs a full turn added to give 3pi/2, while 5pi
// comes down to pi.
float wrapped_bearing(float bearing)
{
    const float turn = std::fmod(bearing, core::kTwoPi);
    return turn < 0.0f ? turn + core::kTwoPi : turn;
}

core::Vec2 read_position(wire::BitStream& stream)
{
    // Read into locals one after the other, because C++ does not fix the order in which function
    // arguments are evaluated and x was written first.
    const float x = stream.read_quantized_float(kNetworkPositionBits, kNetworkPositionMin, kNetworkPositionStep);
    const float y = stream.read_quantized_float(kNetworkPositionBits, kNetworkPositionMin, kNetworkPositionStep);
    return core::Vec2(x, y);
}

// The result is false in every case, so that a reader can log the reason and fail in a single
// return.
bool drop(const char* what, const char* why, int32_t value)
{
    core::log_warning_once("A campaign %s record from the server was dropped: %s (%d)", what, why, value);
    return false;
}

// A party id + 1 as sent: 0 for none, else a party the table holds live.
bool sent_party_exists(const Game& game, uint32_t sent)
{
    // Zero is tested first, so the id -1 is never looked up; a sent 8 asks for party 7.
    return sent == 0 || game.party_exists(static_cast<int32_t>(sent) - 1);
}

}  // namespace

// The widths of faction, template and player come from format, so writer and reader must be given
// equal formats or each later field is read from the wrong bits.
void write_party_record(wire::BitStream& stream, const Party& party, const CampaignRecordFormat& format)
{
    write_text(stream, party.name);
    stream.write_bits(party.custom_name ? 1u : 0u, 1);
    write_text(stream, party.extra_text);
    write_position(stream, party.position.x, party.position.y);
    stream.write_quantized_float(wrapped_bearing(party.bearing), kNetworkBearingBits, 0.0f, kNetworkBearingStep);
    stream.write_bits(static_cast<uint32_t>(party.faction), format.faction_bits);
    stream.write_bits(static_cast<uint32_t>(party.party_template), format.template_bits);
    stream.write_u64(party.flags);
    // Shifted by one so that slot -1 travels as 0; the reader subtracts it again.
    stream.write_bits(static_cast<uint32_t>(party.player_slot + 1), format.player_bits);
}

// With apply false the record is read past and the Game is left alone. The id comes from the
// caller and is not part of the record.
bool read_party_record(Game& game, int32_t party_id, wire::BitStream& stream, const CampaignRecordFormat& format,
                       bool apply)
{
    core::EngineString name;
    core::EngineString second;
    if (!read_text(stream, name))
        return drop("party", "its name ran short or is too long", party_id);
    const bool custom = stream.read_bits(1) != 0;
    if (!read_text(stream, second))
        return drop("party", "its second text ran short or is too long", party_id);
    const core::Vec2 at = read_position(stream);
    const float bearing = stream.read_quantized_float(kNetworkBearingBits, 0.0f, kNetworkBearingStep);
    const int32_t faction = static_cast<int32_t>(stream.read_u32(format.faction_bits));
    const int32_t party_template = static_cast<int32_t>(stream.read_u32(format.template_bits));
    const uint64_t flags = stream.read_u64();
    const int32_t player = static_cast<int32_t>(stream.read_u32(format.player_bits)) - 1;
    // Checked once for all the numeric fields, before any of them is used.
    if (stream.read_failed())
        return drop("party", "it ran short", party_id);
    if (!apply)
        return true;
    if (!game.party_exists(party_id))
        return drop("party", "it names no party the client holds", party_id);
    // A bit field can hold more values than the table has entries: 5 bits carry up to 31 even if
    // there are only 20 factions.
    if (faction >= game.faction_count())
        return drop("party", "it names no faction", faction);
    if (party_template >= static_cast<int32_t>(party_templates().size()))
        return drop("party", "it names no party template", party_template);
    // Only the upper end is tested, as -1 is a valid value here.
    if (player >= format.player_limit)
        return drop("party", "it names no player", player);

    Party& party = *game.get_party(party_id);
    // The old entity leaves its scene and the party drops its entity and mesh pointers before
    // create_party_map_entity builds a new one from the new fields.
    if (party.map_entity != nullptr) {
        if (scene::Scene* scene = party.map_entity->scene)
            scene->remove_entity(party.map_entity->id);
        party.map_entity = nullptr;
        party.label_mesh = nullptr;
        party.icon_meshes = {};
    }
    party.name = name;
    party.custom_name = custom;
    party.extra_text = second;
    // The record carries x and y only, so the party keeps its height, which the entity's frame
    // below uses too.
    party.position = core::Vec3(at.x, at.y, party.position.z);
    party.bearing = bearing;
    party.faction = faction;
    party.party_template = party_template;
    party.flags = flags;
    party.player_slot = player;
    party.label_dirty = true;
    game.create_party_map_entity(party_id);
    // The call above may leave the party without an entity; the fields are applied all the same.
    if (party.map_entity != nullptr) {
        core::Position frame;
        frame.set_identity();
        frame.rotate_z(bearing);
        frame.origin = core::Vec4{at.x, at.y, party.position.z, 1.0f};
        party.map_entity->frame = frame;
        party.map_entity->moved = true;
    }
    return true;
}

// Party ids are sent plus one, so -1 for no party becomes 0 and party 7 becomes 8. The kind
// shrinks to one bit: battle or not.
void write_map_event_record(wire::BitStream& stream, const MapEvent& event)
{
    stream.write_bits(event.kind == kMapEventBattle ? 1u : 0u, 1);
    write_position(stream, event.position.x, event.position.y);
    stream.write_bits(static_cast<uint32_t>(event.party_a + 1), kNetworkPartyIdBits);
    stream.write_bits(static_cast<uint32_t>(event.party_b + 1), kNetworkPartyIdBits);
}

bool read_map_event_record(Game& game, int32_t event, wire::BitStream& stream, bool apply)
{
    const int32_t kind = static_cast<int32_t>(stream.read_u32(1));
    const core::Vec2 at = read_position(stream);
    const uint32_t first = stream.read_u32(kNetworkPartyIdBits);
    const uint32_t second = stream.read_u32(kNetworkPartyIdBits);
    if (stream.read_failed())
        return drop("map event", "it ran short", event);
    if (!apply)
        return true;
    // The slot is the caller's number, so it is bounded before it is used to index map_events.
    if (event < 0 || event >= kMaxNetworkMapEventSlots)
        return drop("map event", "its slot is out of bounds", event);
    if (!sent_party_exists(game, first) || !sent_party_exists(game, second))
        return drop("map event", "it names no party the client holds", event);
    // A record for a live slot replaces the event there. Its entity is taken out of the scene
    // first, or it would stay on the map with no event pointing to it.
    if (game.map_events.is_live(event)) {
        MapEvent& old = game.map_events.get(event);
        if (old.entity != nullptr && old.entity->scene != nullptr)
            old.entity->scene->remove_entity(old.entity->id);
        old.entity = nullptr;
    }
    if (!game.map_events.allocate_at(event))
        return drop("map event", "its slot cannot be made", event);
    // Looked up after allocate_at, which prepares the slot, rather than reusing the earlier
    // reference.
    MapEvent& record = game.map_events.get(event);
    record.kind = kind;
    record.position = at;
    record.party_a = static_cast<int32_t>(first) - 1;
    record.party_b = static_cast<int32_t>(second) - 1;
    // Comes last, when the kind, position and parties are already set.
    game.create_map_event_entity(event);
    return true;
}

}  // namespace zyn::campaign
