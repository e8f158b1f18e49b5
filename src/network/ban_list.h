#pragma once
// The server's bans: temporary bans by the low 24 bits of a player's unique
// id, which the join handler checks, and the queue of ids that waits for
// the master server.

#include <cstdint>
#include <vector>

struct MasterServerBan {
    uint64_t unique_id = 0;
    bool temporary = false;
};

class BanList {
public:
    // Queues the id for the master server and bans its low 24 bits for the
    // seconds from now (application clock).
    void add_temporary_ban(uint64_t unique_id, int32_t id_24, double seconds);
    // The id's low 24 bits have a ban that has not expired (a negative id never matches).
    [[nodiscard]] bool is_banned(int32_t id_24, double now) const;

    [[nodiscard]] std::vector<MasterServerBan>& master_server_queue() { return m_master_server_queue; }
    void clear();

private:
    struct TemporaryBan {
        int32_t id_24 = -1;
        double expiry = 0.0;  // application clock seconds
    };

    std::vector<TemporaryBan> m_bans;
    std::vector<MasterServerBan> m_master_server_queue;
};
