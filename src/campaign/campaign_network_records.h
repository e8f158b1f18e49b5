#pragma once
// The two bit-stream records by which a campaign server sends a party or a
// map event to its clients, after the event's header (and, for a party,
// its id + 1 in 17 bits, which the caller reads).
//
// Positions outside -500 .. 810.71 are sent clamped to those bounds, a
// bearing as its angle in [0, 2 pi).
//
// Party record: name (a string of at most 255 bytes), the custom-name bit,
// the second text (at most 255 bytes), x and y in 17 bits each as
// (v + 500) / 0.01, the bearing / 0.005 in 11 bits, the faction, the
// template and the player index + 1 (0 none) in the widths the module's
// counts give, and the 64-bit flags word.
// Map-event record: the kind bit, x and y as above, the two parties' ids + 1
// in 17 bits each.
//
// What arrives is checked before anything is applied: a record that ran
// short, or names a party the client's table does not hold live, a faction,
// template or player that does not exist, or a map-event slot beyond the
// bound, is dropped whole (false, logged once per kind).

#include <cstdint>

namespace zyn::wire {
class BitStream;
}

namespace zyn::campaign {

class Game;
class Party;
class MapEvent;

constexpr int32_t kNetworkPartyIdBits = 17;
constexpr int32_t kNetworkPositionBits = 17;
constexpr float kNetworkPositionMin = -500.0f;
constexpr float kNetworkPositionStep = 0.01f;
constexpr int32_t kNetworkBearingBits = 11;
constexpr float kNetworkBearingStep = 0.005f;
constexpr int32_t kNetworkTextLimit = 256;  // texts are cut to 255 bytes
// Map-event slots a client mirrors at most: a record naming a higher slot
// would grow the pool without bound.
constexpr int32_t kMaxNetworkMapEventSlots = 4096;

// The widths the module's record counts and the player limit give (both
// ends compute the same), and the limits the values are checked against.
struct CampaignRecordFormat {
    int32_t faction_bits = 1;
    int32_t template_bits = 1;
    int32_t player_bits = 8;
    int32_t player_limit = 0;  // player indices below it exist
};

void write_party_record(wire::BitStream& stream, const Party& party, const CampaignRecordFormat& format);
// Reads the record of party `party_id`; with `apply`, puts it on the party
// and rebuilds its map entity. False when it was dropped (nothing applied).
bool read_party_record(Game& game, int32_t party_id, wire::BitStream& stream, const CampaignRecordFormat& format,
                       bool apply);

void write_map_event_record(wire::BitStream& stream, const MapEvent& event);
// Reads the record of map-event slot `event`; with `apply`, the slot is made
// live with the record's kind, place and parties and its entity built.
bool read_map_event_record(Game& game, int32_t event, wire::BitStream& stream, bool apply);

}  // namespace zyn::campaign
