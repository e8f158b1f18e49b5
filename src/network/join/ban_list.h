#pragma once
// The server's bans: temporary bans that the join handler checks, and the
// queue of ids that waits for the master server.
//
// A ban holds the player's id (its low 24 bits, what scripts see) and the
// IPv4 address the player joined from. The id is the client's own choice,
// so a banned player could come back under another one: a join is refused
// when either the id or the address matches a ban that has not expired.

#include <cstdint>
#include <vector>

namespace zyn::network {

struct MasterServerBan {
    uint64_t unique_id = 0;
    bool temporary = false;
};

class BanList {
public:
    // Queues the id for the master server and bans its low 24 bits, and the
    // address when it is not 0, for the seconds from now (network clock).
    void add_temporary_ban(uint64_t unique_id, int32_t id_24, double seconds, uint32_t ipv4 = 0);
    // A ban that has not expired matches the id's low 24 bits (a negative id
    // never matches) or the address (0 never matches).
    [[nodiscard]] bool is_banned(int32_t id_24, uint32_t ipv4, double now) const;

    [[nodiscard]] std::vector<MasterServerBan>& master_server_queue() { return m_master_server_queue; }
    void clear();

private:
    struct TemporaryBan {
        int32_t id_24 = -1;
        uint32_t ipv4 = 0;
        double expiry = 0.0;  // network seconds
    };

    std::vector<TemporaryBan> m_bans;
    std::vector<MasterServerBan> m_master_server_queue;
};

}  // namespace zyn::network
