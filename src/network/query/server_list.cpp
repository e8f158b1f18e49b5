/*
 * Decides which found servers the browser shows and keeps the favourites in step with searches.
 * Filtering leaves the list alone and returns pointers into it, while the favourite functions
 * change the vectors they are given. Entries are matched by same_server(), so a server that
 * changes its name stays the same favourite. An entry's last_seen and missed carry the purge state
 * from one search to the next.
 */
#include "network/query/server_list.h"

#include <algorithm>
#include <iterator>

namespace zyn::network {

bool server_is_filtered_out(const ServerEntry& entry, const ServerFilter& filter, const RunningModule& module)
{
    if (!filter.enabled)
        return false;
    if (filter.has_players && entry.player_count <= 0)
        return true;
    if (filter.version_compatible &&
        (entry.multiplayer_version != module.multiplayer_version || entry.module_name != module.name))
        return true;
    if (filter.password_free && entry.password)
        return true;
    // The filter holds the game type plus one, so 3 asks the module about type 2. Without a hook
    // the wanted template is -1, which matches only entries that still have the default.
    if (filter.game_type > 0) {
        const int32_t wanted = module.mission_template_of_game_type
                                   ? module.mission_template_of_game_type(filter.game_type - 1)
                                   : -1;
        if (entry.mission_template_id != wanted)
            return true;
    }
    // A choice outside the table filters nothing. Choice 2 hides pings above 100, and a ping of
    // exactly 100 stays.
    if (filter.ping_limit > 0 && filter.ping_limit < static_cast<int32_t>(std::size(kServerPingLimits)) &&
        entry.ping > kServerPingLimits[filter.ping_limit])
        return true;
    return false;
}

std::vector<const ServerEntry*> visible_servers(const std::vector<ServerEntry>& servers, const ServerFilter& filter,
                                                const RunningModule& module, FilteredOut& hidden)
{
    hidden = {};
    std::vector<const ServerEntry*> shown;
    for (const ServerEntry& entry : servers) {
        if (server_is_filtered_out(entry, filter, module)) {
            ++hidden.servers;
            // A negative player count adds nothing, so it cannot lower the total.
            hidden.players += std::max(entry.player_count, 0);
        } else {
            // The pointer is good only until the servers vector is changed or destroyed.
            shown.push_back(&entry);
        }
    }
    return shown;
}

void update_favourites_after_search(std::vector<ServerEntry>& favourites, std::vector<ServerEntry>& found, int64_t now,
                                    const FavouritePurge& purge)
{
    std::vector<bool> seen(favourites.size(), false);
    std::vector<ServerEntry> kept;
    for (const ServerEntry& entry : found) {
        bool favourite = false;
        for (size_t i = 0; i < favourites.size(); ++i) {
            if (!favourites[i].same_server(entry))
                continue;
            // The whole entry is overwritten first, so last_seen and missed must be set after it
            // or the found entry's values would replace them.
            favourites[i] = entry;
            favourites[i].last_seen = now;
            favourites[i].missed = 0;
            seen[i] = true;
            favourite = true;
        }
        if (favourite)
            kept.push_back(entry);
    }
    found = std::move(kept);
    std::vector<ServerEntry> still;
    for (size_t i = 0; i < favourites.size(); ++i) {
        ServerEntry& favourite = favourites[i];
        if (!seen[i])
            ++favourite.missed;
        // Both limits must be exceeded. With the defaults, a favourite goes at the eighth miss in
        // a row at the earliest, and only when last seen over 604800 seconds ago; many quick
        // searches alone do not remove it.
        if (favourite.missed > purge.tries && now - favourite.last_seen > purge.seconds)
            continue;
        still.push_back(std::move(favourite));
    }
    favourites = std::move(still);
}

void add_favourite(std::vector<ServerEntry>& favourites, const ServerEntry& server, int64_t now)
{
    // Copying before the loop keeps the source intact even when server refers to an entry of
    // favourites.
    ServerEntry favourite = server;
    favourite.last_seen = now;
    favourite.missed = 0;
    for (ServerEntry& existing : favourites) {
        if (existing.same_server(server)) {
            existing = favourite;
            return;
        }
    }
    favourites.push_back(favourite);
}

void remove_favourite(std::vector<ServerEntry>& favourites, std::vector<ServerEntry>& listed, const ServerEntry& server)
{
    const ServerEntry key = server;  // the server may be one of the removed entries
    const auto same = [&key](const ServerEntry& entry) { return entry.same_server(key); };
    favourites.erase(std::remove_if(favourites.begin(), favourites.end(), same), favourites.end());
    listed.erase(std::remove_if(listed.begin(), listed.end(), same), listed.end());
}

std::vector<ServerEntry>& program_server_list()
{
    // Built on the first call and then shared, so a change through the returned reference is seen
    // by all callers.
    static std::vector<ServerEntry> servers;
    return servers;
}

}  // namespace zyn::network
