#pragma once
// The server browser's lists: one entry per answering server, the player's
// filter over them, and the favourites kept in the player profile, which
// remember when each was last seen and forget the ones that stay dead.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zyn::network {

struct ServerEntry {
    std::string address;  // host text as listed
    uint16_t port = 0;
    std::string server_name;
    std::string module_name;
    std::string game_type_name;
    std::string map_name;
    int32_t player_count = 0;
    int32_t max_players = 0;
    int32_t ping = 0;
    int32_t multiplayer_version = 0;
    int32_t module_version = 0;
    int32_t mission_template_id = -1;
    int32_t scene_id = -1;
    bool dedicated = false;
    bool password = false;
    std::vector<uint32_t> advertised_values;  // the option list of the server's answer, as it came
    // Favourites only: seconds of the calendar clock, and the searches in a
    // row that did not find it.
    int64_t last_seen = 0;
    int32_t missed = 0;

    [[nodiscard]] bool same_server(const ServerEntry& other) const
    {
        return port == other.port && address == other.address;
    }
};

constexpr int kServerPingLimits[] = {0, 75, 100, 150, 200};  // by ping-limit choice; 0 off

struct ServerFilter {
    bool enabled = false;
    bool has_players = false;
    bool password_free = false;
    bool version_compatible = false;
    int32_t ping_limit = 0;  // 0 off, 1..4
    int32_t game_type = 0;   // 0 any, else the module's game type + 1
};

struct RunningModule {
    std::string name;
    int32_t multiplayer_version = 0;
    // The mission template of a game type of the module (what the module's
    // hook answers); -1 when it names none.
    std::function<int32_t(int32_t game_type)> mission_template_of_game_type;
};

[[nodiscard]] bool server_is_filtered_out(const ServerEntry& entry, const ServerFilter& filter,
                                          const RunningModule& module);

struct FilteredOut {
    int32_t servers = 0;
    int32_t players = 0;
};
// The rows the filter shows, and what it hid.
[[nodiscard]] std::vector<const ServerEntry*> visible_servers(const std::vector<ServerEntry>& servers,
                                                              const ServerFilter& filter, const RunningModule& module,
                                                              FilteredOut& hidden);

struct FavouritePurge {
    int32_t tries = 7;
    int64_t seconds = 604800;
};

// After a search of the favourites: the found favourites take the found
// entry and are seen now; found servers that are not favourites leave the
// list; the favourites not found miss once more and go when they missed
// more than purge.tries times and were last seen more than purge.seconds ago.
void update_favourites_after_search(std::vector<ServerEntry>& favourites, std::vector<ServerEntry>& found, int64_t now,
                                    const FavouritePurge& purge);

// A favourite of the server, seen now; it replaces one of the same address.
void add_favourite(std::vector<ServerEntry>& favourites, const ServerEntry& server, int64_t now);
// Every favourite and every listed entry of the server's address and port.
void remove_favourite(std::vector<ServerEntry>& favourites, std::vector<ServerEntry>& listed,
                      const ServerEntry& server);

// The program's list of the servers its last search found: the browser
// fills it, scripts read the advertised values of the server they play on.
[[nodiscard]] std::vector<ServerEntry>& program_server_list();

}  // namespace zyn::network
