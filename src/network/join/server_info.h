#pragma once
// A server's description, the answer to a searching client's information
// request (server events 53, and 56 without its last 64 bits), and what
// the client makes of it. The multiplayer version travels encoded when the
// compatibility switch is on, so that servers and clients with different
// settings see each other as incompatible. The option list ends with the
// networked-campaign flag, the server's build number and a marker.

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"
#include "network/events/event_catalogue.h"

namespace zyn::network {

constexpr int32_t kDefaultMultiplayerVersion = 1157;
constexpr uint32_t kServerInfoMarker = 0xBEEFCAFEu;
constexpr int32_t kServerInfoCampaignBuild = 1121;  // servers from this build send the campaign flag
constexpr int32_t kIncompatibleVersion = 9999;
// Option entries a client reads at most: a longer list is not a server's.
constexpr int32_t kMaxServerOptions = 64;

struct ServerInfo {
    core::EngineString name;
    int32_t multiplayer_version = kDefaultMultiplayerVersion;  // as the server has it (decoded on a client)
    int32_t module_version = 0;
    core::EngineString module_name;
    int32_t site = 0;
    core::EngineString site_name;
    int32_t mission_template = 0;
    core::EngineString template_name;
    int32_t players = 0;
    int32_t max_players = 0;
    bool password = false;
    bool second_flag = false;
    std::vector<uint32_t> options;  // the module's, then campaign flag, build, marker
    float answer_delay = 0.0f;      // seconds, at most 1
    uint64_t reserved = 0;          // event 53 only
};

// The option list's trailer: the server's build number (0 without the
// marker) and its campaign flag (0 before build 1121).
struct ServerInfoTrailer {
    int32_t build = 0;
    bool campaign = false;
};
[[nodiscard]] ServerInfoTrailer read_server_info_trailer(const std::vector<uint32_t>& options);

// The sent multiplayer version as a client reads it: its own version when
// both run the switch and agree, 9999 for a switched server ahead of it,
// 0 when only one side runs the switch.
[[nodiscard]] int32_t decode_multiplayer_version(int32_t sent, int32_t own_version, bool break_compatibility);

// A listed server's ping in milliseconds: the slot's average when it has
// ping samples, else the time from the request's sending to the answer's
// arrival, less the 0.2 s a server of build 1121 or later holds its answer
// back; never below 0.
[[nodiscard]] int32_t server_list_ping(int32_t ping_samples, int32_t average_ping, double request_sent,
                                       double answer_arrived, int32_t decoded_version);

// Event 53 (`short_form` false) or 56. False when the event cannot be built.
[[nodiscard]] bool build_server_info_event(const ServerInfo& info, bool short_form, const EventContext& context,
                                           wire::NetworkEvent& event);
// Reads it back, the version still encoded. False when it ran short or its
// option list is longer than a server's.
[[nodiscard]] bool read_server_info(wire::BitStream& stream, bool short_form, const EventContext& context,
                                    ServerInfo& info);

}  // namespace zyn::network
