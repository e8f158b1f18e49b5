#pragma once
// Everything a server-query answer can contain, gathered at most once a
// second by the server's owner and then read by every answer of that second.

#include <cstdint>
#include <string>
#include <vector>

#include "network/query/ogp_wire.h"

namespace zyn::network {

constexpr int kOgpTeamCount = 4;
constexpr int kOgpMaxRules = 256;

struct OgpTeamInfo {
    std::string name;
    int32_t score = 0;
    uint16_t average_ping = 0;
    uint16_t average_loss = 0;
    uint32_t player_count = 0;
    uint16_t colour = 0;
};

struct OgpPlayerInfo {
    uint8_t flags = 0;  // bit 0 alive, bit 1 dead
    uint32_t slot = 0;
    std::string name;
    int32_t team = 0;
    std::string class_name;
    std::string race_name;
    int32_t score = 0;
    uint32_t kills = 0;
    uint32_t deaths = 0;
    uint32_t id = 0;
    uint16_t ping = 0;
};

struct OgpRule {
    std::string name;
    std::string value;
};

struct OgpServerInfo {
    // What this server can answer; a request's flags are cut down to these.
    OgpFlags<2> request_mask;
    OgpFlags<3> server_mask;
    OgpFlags<1> mod_mask;
    OgpFlags<1> map_mask;
    OgpFlags<1> team_mask;
    OgpFlags<4> player_mask;
    OgpFlags<1> addon_mask;

    std::string game_name;
    bool has_password = false;
    std::string host_name;
    uint16_t connect_port = 0;
    std::string mod_name;
    std::string mod_version;  // empty when the module has none
    std::string game_type;
    std::string map_name;
    std::string map_file_name;
    uint32_t player_count = 0;
    uint32_t slot_maximum = 0;
    uint32_t bot_count = 0;
    uint32_t reserved_slots = 0;

    OgpTeamInfo teams[kOgpTeamCount];
    std::vector<OgpPlayerInfo> players;
    std::vector<OgpRule> rules;  // at most kOgpMaxRules
};

// The masks of the fields this server fills, and the add-on it names itself
// by; the owner fills the rest.
void ogp_set_supported_fields(OgpServerInfo& info);

}  // namespace zyn::network
