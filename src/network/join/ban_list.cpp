/*
 * Keeps timed bans, each matching by id or by address, and queues each banned id for the master
 * server; add_temporary_ban reads the network clock itself, so is_banned needs a now from the same
 * clock.
 */
#include "network/join/ban_list.h"

#include <algorithm>

#include "wire/packets/network_clock.h"

namespace zyn::network {

void BanList::add_temporary_ban(uint64_t unique_id, int32_t id_24, double seconds, uint32_t ipv4)
{
    const double now = wire::network_seconds();
    m_master_server_queue.push_back(MasterServerBan{unique_id, true});
    // Expired bans match nothing; dropping them keeps the list to the live ones.
    std::erase_if(m_bans, [now](const TemporaryBan& ban) { return ban.expiry <= now; });
    m_bans.push_back(TemporaryBan{id_24, ipv4, now + seconds});
}

bool BanList::is_banned(int32_t id_24, uint32_t ipv4, double now) const
{
    return std::any_of(m_bans.begin(), m_bans.end(), [id_24, ipv4, now](const TemporaryBan& ban) {
        // A ban ends on the exact second: 60 seconds from 100 no longer match at 160.
        if (ban.expiry <= now)
            return false;
        return (ban.id_24 >= 0 && ban.id_24 == id_24) || (ban.ipv4 != 0 && ban.ipv4 == ipv4);
    });
}

void BanList::clear()
{
    m_bans.clear();
    m_master_server_queue.clear();
}

}  // namespace zyn::network
