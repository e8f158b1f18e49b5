#pragma once
// The payloads of the join: the client's join request (client event 17),
// the server's join reply (server event 63), the mission announcement
// (server event 0) and the client's mission_ready (client event 0).
//
// join_request, in order:
//   u(32) client value; u64 player id; str(50) name; str(50) password;
//   skin u(skin width) with the compatibility switch, else u(1); id+1(10) banner;
//   4 x u64 face keys; u(2) blood stain level; flag particle effects;
//   u64 marker: 0x5A594E32 ("ZYN2") when the server's version is at least 61, else 0;
//   with the marker: u(11) version; then, for a server of version 61 and up,
//   5 x u(5) widths (faction, troop, item, scene prop, sound), and for a
//   server above 1120 a flag: the client plays the networked campaign;
//   without the marker: u(11) count and that many bytes (this client writes 0).
// join_reply: flag 1 (accepted), id+1(player width) slot, u(2) player kind,
//   u(16) site, u(32) seed, u(16) template, 2 x u(faction width) factions,
//   u(32) connection value, u64 site record checksum, u64 scene-object
//   checksum, str(50) site name, str(400) mission text;
//   or flag 0 (refused) and u(32) the refusal code.
// mission_info: u(16) site, u64, u64 checksums, u(32) seed, u(16) template,
//   2 x u(faction width) factions, str(50) site name, str(400) mission text.
// mission_ready: u64, u64 checksums, u(32) seed, u(16) template, 2 x u(faction width) factions.
// In each, a team without a faction (-1) travels as the faction width's highest value.

#include <array>
#include <cstdint>

#include "core/text/engine_string.h"
#include "network/events/event_catalogue.h"
#include "wire/peers/peer.h"

namespace zyn::wire {
class BitStream;
struct NetworkEvent;
}  // namespace zyn::wire

namespace zyn::network {

constexpr int32_t kBuildNumber = 1136;          // this program's version in the join
constexpr uint64_t kJoinMarker = 0x5A594E32;    // "ZYN2", from the highest byte down
constexpr int32_t kMarkerVersion = 61;          // servers from this version read the marker
constexpr int32_t kCampaignFlagVersion = 1121;  // clients from this version send the campaign flag
constexpr int32_t kMaxNameBytes = 50;
constexpr int32_t kMaxMissionTextBytes = 400;

// The mission a server runs or announces.
struct MissionDescription {
    int32_t site = -1;
    uint32_t seed = 0;
    int32_t mission_template = -1;
    std::array<int32_t, 2> factions{-1, -1};  // of teams 0 and 1
    uint64_t site_crc = 0;                    // checksum of the site record
    uint64_t sco_crc = 0;                     // checksum of the site's scene-object file
    core::EngineString site_name;
    core::EngineString mission_text;  // 400 bytes at most

    // The six values mission_ready compares.
    [[nodiscard]] bool matches(const MissionDescription& other) const;
};

// The joining player's values from its profile and settings.
struct JoinProfile {
    core::EngineString name;
    int32_t skin = 0;
    int32_t banner = -1;
    std::array<uint64_t, 4> face_keys{};
    int32_t blood_stain_level = 0;  // 0..3
    bool particle_effects = true;
};

struct JoinRequest {
    uint32_t client_value = 0;
    uint64_t player_id = 0;
    JoinProfile profile;
    core::EngineString password;
    bool has_marker = false;
    int32_t version = 0;  // 0 without the marker
    bool has_widths = false;
    std::array<int32_t, 5> widths{};  // faction, troop, item, scene prop, sound
    bool campaign = false;
    bool name_too_long = false;  // the name was refused by the reader (50 bytes or more)
};

enum JoinRefusal : int32_t {
    kRefusedServerFull = 2,
    kRefusedFullForNonPrivate = 3,
    kRefusedWrongPassword = 4,
    kRefusedNameTaken = 7,
    kRefusedPlayer = 11,  // banned or an invalid name
    kRefusedVersionOrMode = 12,
    kRefusedDataMismatch = 14,
};

// The five multiplayer mission options of server event 1.
struct MissionOptions {
    bool first = false;
    int32_t second = 0;   // 0..3
    int32_t third = 0;    // 0..7
    bool fourth = false;  // with the compatibility switch
    bool fifth = false;   // with the compatibility switch
};

struct JoinReply {
    bool accepted = false;
    int32_t refusal = 0;
    int32_t slot = -1;
    wire::JoinType kind = wire::JoinType::public_slot;
    MissionDescription mission;
    uint32_t connection_value = 0;
};

// The client's request for a server of server_version.
void build_join_request_event(wire::NetworkEvent& event, const JoinRequest& request, int32_t server_version,
                              const EventContext& context);
// The server's reading (the client's version decides the fields after the marker).
void read_join_request(wire::BitStream& stream, const EventContext& context, JoinRequest& request);

void build_join_reply_event(wire::NetworkEvent& event, const JoinReply& reply, const EventContext& context);
void read_join_reply(wire::BitStream& stream, const EventContext& context, JoinReply& reply);

void build_mission_info_event(wire::NetworkEvent& event, const MissionDescription& mission,
                              const EventContext& context);
void read_mission_info(wire::BitStream& stream, const EventContext& context, MissionDescription& mission);

void build_mission_ready_event(wire::NetworkEvent& event, const MissionDescription& mission,
                               const EventContext& context);
void read_mission_ready(wire::BitStream& stream, const EventContext& context, MissionDescription& mission);

// mission_options, plain form: with the compatibility switch a flag 0 first
// (1 starts an extended form, which another subsystem reads), then flag,
// u(2), u(3), and with the switch two more flags. The reader returns false,
// reading only that first flag, for an extended form.
void build_mission_options_event(wire::NetworkEvent& event, const MissionOptions& options, const EventContext& context);
[[nodiscard]] bool read_mission_options(wire::BitStream& stream, const EventContext& context, MissionOptions& options);

// The five widths a join request compares, from the context's widths.
[[nodiscard]] std::array<int32_t, 5> compared_widths(const wire::EventBitWidths& widths);

}  // namespace zyn::network
