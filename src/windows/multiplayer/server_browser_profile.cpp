/*
 * Translates between the general number and text fields of a player's profile and the browser's
 * list source, filter and favourite servers. Each reader has a matching writer, and both go
 * through the same index enums and flag bits, so a position changed there also changes what an
 * already stored profile means. The readers check ranges and drop unusable entries, while the
 * writers store what they are given. Nothing is kept between calls: the functions work only on the
 * profile passed in.
 */
#include "windows/multiplayer/server_browser_profile.h"

#include <limits>

#include "network/profiles/player_profile.h"

namespace zyn::windows {
namespace {

// The filter's values in the profile's client settings, in this order.
enum BrowserSetting : size_t {
    // These positions are the stored layout. A new setting belongs at the end; one put in between
    // would shift the meaning of the values after it in existing profiles.
    kBrowserFilterOn = 0,
    kBrowserHasPlayers,
    kBrowserPasswordFree,
    kBrowserVersionCompatible,
    kBrowserPingLimit,
    kBrowserGameType,
};

// A favourite's fields in a profile server entry.
enum FavouriteText : size_t { kFavouriteName = 0, kFavouriteModule, kFavouriteGameType, kFavouriteMap };
// Positions in values_e, under the same rule: append, do not insert.
enum FavouriteValue : size_t {
    kFavouritePlayers = 0,
    kFavouriteMaxPlayers,
    kFavouritePing,
    kFavouriteMultiplayerVersion,
    kFavouriteModuleVersion,
    kFavouriteFlags,
};
// The two flags are separate bits of one value, so a dedicated server with a password stores 3.
constexpr int32_t kFavouriteDedicatedFlag = 1;
constexpr int32_t kFavouritePasswordFlag = 2;
constexpr int32_t kFavouriteMaxPort = std::numeric_limits<uint16_t>::max();

// The count is one past the last valid choice: with 5 choices, 4 stays 4, while 5 and -1 become 0.
int32_t choice_or_zero(int32_t value, int32_t count) { return value >= 0 && value < count ? value : 0; }

}  // namespace

ServerBrowserChoices read_browser_choices(const network::PlayerProfile& profile)
{
    ServerBrowserChoices choices;
    // The range is checked before the cast, so the enum holds one of its named values; a stored 3
    // reads as 0, the internet list.
    choices.source = static_cast<ServerListSource>(choice_or_zero(profile.client_setting_0, kServerListSourceCount));
    const auto& values = profile.client_settings;
    choices.filter.enabled = values[kBrowserFilterOn] != 0;
    choices.filter.has_players = values[kBrowserHasPlayers] != 0;
    choices.filter.password_free = values[kBrowserPasswordFree] != 0;
    choices.filter.version_compatible = values[kBrowserVersionCompatible] != 0;
    choices.filter.ping_limit = choice_or_zero(values[kBrowserPingLimit], kServerPingLimitChoices);
    // Only negative values are corrected, as the number of game types comes from the module's
    // scripts and is not known here.
    choices.filter.game_type = values[kBrowserGameType] > 0 ? values[kBrowserGameType] : 0;
    return choices;
}

void store_browser_choices(network::PlayerProfile& profile, const ServerBrowserChoices& choices)
{
    profile.client_setting_0 = static_cast<int32_t>(choices.source);
    auto& values = profile.client_settings;
    values[kBrowserFilterOn] = choices.filter.enabled ? 1 : 0;
    values[kBrowserHasPlayers] = choices.filter.has_players ? 1 : 0;
    values[kBrowserPasswordFree] = choices.filter.password_free ? 1 : 0;
    values[kBrowserVersionCompatible] = choices.filter.version_compatible ? 1 : 0;
    values[kBrowserPingLimit] = choices.filter.ping_limit;
    values[kBrowserGameType] = choices.filter.game_type;
}

std::vector<network::ServerEntry> read_favourites(const network::PlayerProfile& profile)
{
    std::vector<network::ServerEntry> favourites;
    for (const network::ProfileServerEntry& stored : profile.servers) {
        // An entry needs an address and a port from 1 to 65535. The check also keeps the narrowing
        // below exact, since 65536 would become port 0. A skipped entry is lost for good once the
        // returned list is stored back.
        if (stored.name.empty() || stored.value_a <= 0 || stored.value_a > kFavouriteMaxPort)
            continue;
        network::ServerEntry entry;
        entry.address = stored.name.c_str();
        entry.port = static_cast<uint16_t>(stored.value_a);
        entry.mission_template_id = stored.value_b;
        entry.scene_id = stored.value_c;
        entry.missed = stored.value_d > 0 ? stored.value_d : 0;
        entry.server_name = stored.texts[kFavouriteName].c_str();
        entry.module_name = stored.texts[kFavouriteModule].c_str();
        entry.game_type_name = stored.texts[kFavouriteGameType].c_str();
        entry.map_name = stored.texts[kFavouriteMap].c_str();
        entry.player_count = stored.values_e[kFavouritePlayers];
        entry.max_players = stored.values_e[kFavouriteMaxPlayers];
        entry.ping = stored.values_e[kFavouritePing];
        entry.multiplayer_version = stored.values_e[kFavouriteMultiplayerVersion];
        entry.module_version = stored.values_e[kFavouriteModuleVersion];
        entry.dedicated = (stored.values_e[kFavouriteFlags] & kFavouriteDedicatedFlag) != 0;
        entry.password = (stored.values_e[kFavouriteFlags] & kFavouritePasswordFlag) != 0;
        // The 64-bit time is kept as two 32-bit halves, the low one first. Each half becomes
        // unsigned before it is widened, or a negative low half would fill the upper bits with
        // ones: halves of -1 and 1 give 8589934591.
        entry.last_seen = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(stored.values_f[0])) |
                                               static_cast<uint64_t>(static_cast<uint32_t>(stored.values_f[1])) << 32);
        favourites.push_back(entry);
    }
    return favourites;
}

// Replaces the profile's whole server list, so the caller must pass every favourite that is to
// remain, in the wanted order.
void store_favourites(network::PlayerProfile& profile, const std::vector<network::ServerEntry>& favourites)
{
    profile.servers.clear();
    for (const network::ServerEntry& entry : favourites) {
        network::ProfileServerEntry stored;
        stored.name = entry.address.c_str();
        stored.value_a = entry.port;
        stored.value_b = entry.mission_template_id;
        stored.value_c = entry.scene_id;
        stored.value_d = entry.missed;
        stored.texts[kFavouriteName] = entry.server_name.c_str();
        stored.texts[kFavouriteModule] = entry.module_name.c_str();
        stored.texts[kFavouriteGameType] = entry.game_type_name.c_str();
        stored.texts[kFavouriteMap] = entry.map_name.c_str();
        stored.values_e[kFavouritePlayers] = entry.player_count;
        stored.values_e[kFavouriteMaxPlayers] = entry.max_players;
        stored.values_e[kFavouritePing] = entry.ping;
        stored.values_e[kFavouriteMultiplayerVersion] = entry.multiplayer_version;
        stored.values_e[kFavouriteModuleVersion] = entry.module_version;
        stored.values_e[kFavouriteFlags] = (entry.dedicated ? kFavouriteDedicatedFlag : 0) |
                                           (entry.password ? kFavouritePasswordFlag : 0);
        // Split in the order read_favourites() joins the halves: 4294967297 is stored as 1 and 1.
        const uint64_t seen = static_cast<uint64_t>(entry.last_seen);
        stored.values_f[0] = static_cast<int32_t>(static_cast<uint32_t>(seen));
        stored.values_f[1] = static_cast<int32_t>(static_cast<uint32_t>(seen >> 32));
        profile.servers.push_back(stored);
    }
}

}  // namespace zyn::windows
