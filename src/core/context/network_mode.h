#pragma once
// The network mode: what this program is in a multiplayer game. Code that
// has authority only on the server tests the server side; code that must
// defer to a server tests the client side.

#include <cstdint>

namespace zyn::core {

enum class NetworkMode : int32_t {
    single_player = 0,
    client = 1,             // of a battle server
    standalone_server = 2,  // a server without a local player
    hosted_server = 3,      // a server run by a playing host
    campaign_client = 4,    // of a networked campaign
    campaign_server = 5,
};

[[nodiscard]] constexpr bool is_client_mode(NetworkMode mode)
{
    return mode == NetworkMode::client || mode == NetworkMode::campaign_client;
}

[[nodiscard]] constexpr bool is_server_mode(NetworkMode mode)
{
    return mode == NetworkMode::standalone_server || mode == NetworkMode::hosted_server ||
           mode == NetworkMode::campaign_server;
}

[[nodiscard]] constexpr bool is_standalone_server_mode(NetworkMode mode)
{
    return mode == NetworkMode::standalone_server || mode == NetworkMode::campaign_server;
}

}  // namespace zyn::core
