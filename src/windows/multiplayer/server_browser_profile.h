#pragma once
// What the server browser keeps in the player's profile: the list source,
// the filter's five choices and whether it is on, and the favourite servers
// with when each was last seen and how many searches in a row missed it.
// The profile's server entries are general records; this file gives their
// fields the browser's meaning, and checks what it reads back (the profile
// file is outside input).

#include <cstdint>
#include <vector>

#include "network/query/server_list.h"

namespace zyn::network {
struct PlayerProfile;
}

namespace zyn::windows {

enum class ServerListSource : int32_t { internet = 0, local_network = 1, favourites = 2 };
constexpr int32_t kServerListSourceCount = 3;
constexpr int32_t kServerPingLimitChoices = 5;  // off, 75, 100, 150, 200

struct ServerBrowserChoices {
    ServerListSource source = ServerListSource::internet;
    network::ServerFilter filter;
};

// The profile's choices; values out of range read as their defaults.
[[nodiscard]] ServerBrowserChoices read_browser_choices(const network::PlayerProfile& profile);
void store_browser_choices(network::PlayerProfile& profile, const ServerBrowserChoices& choices);

[[nodiscard]] std::vector<network::ServerEntry> read_favourites(const network::PlayerProfile& profile);
void store_favourites(network::PlayerProfile& profile, const std::vector<network::ServerEntry>& favourites);

}  // namespace zyn::windows
