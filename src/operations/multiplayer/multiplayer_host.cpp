#include "operations/multiplayer/multiplayer_host.h"

#include <mutex>

#include "core/seam.h"
#include "network/events/event_catalogue.h"
#include "network/events/event_values.h"
#include "network/network_manager.h"
#include "network/session/network_session.h"

namespace zyn::operations {

namespace {

// The network manager's session: events go out through its send test,
// kicks and bans through its lists, the records under its lock.
class SessionMultiplayerHost final : public MultiplayerHost {
public:
    void broadcast_server_event(const network::EventValues& values) override
    {
        network::NetworkSession* s = server_session();
        wire::NetworkEvent event;
        if (s != nullptr && build(*s, values, event))
            s->broadcast_event(event);
    }
    void send_server_event(int32_t player, const network::EventValues& values) override
    {
        network::NetworkSession* s = server_session();
        wire::NetworkEvent event;
        if (s != nullptr && build(*s, values, event))
            s->send_event_to(player, event);
    }
    void kick_peer(int32_t player) override
    {
        if (network::NetworkSession* s = server_session())
            s->kick(player);
    }
    void ban_peer(int32_t player, double seconds) override
    {
        if (network::NetworkSession* s = server_session())
            s->ban(player, seconds);
    }
    void ban_unique_id(uint64_t unique_id, int32_t id_24, double seconds) override
    {
        if (network::NetworkSession* s = server_session())
            s->ban_unique_id(unique_id, id_24, seconds);
    }
    void set_join_passwords(const core::EngineString& server, const core::EngineString& private_slots,
                            const core::EngineString& administrator) override
    {
        if (network::NetworkSession* s = server_session())
            s->set_passwords(network::ServerPasswords{server, private_slots, administrator});
    }
    void set_player_limits(int32_t public_limit, int32_t total_limit) override
    {
        if (network::NetworkSession* s = server_session())
            s->set_player_limits(public_limit, total_limit);
    }
    network::TeamRecord* team_record(int32_t team) override
    {
        network::NetworkSession* s = network::network_manager().session();
        return s != nullptr ? s->changeable_team_record(team) : nullptr;
    }

private:
    static network::NetworkSession* server_session()
    {
        network::NetworkSession* s = network::network_manager().session();
        return s != nullptr && core::is_server_mode(s->settings().mode) ? s : nullptr;
    }
    static bool build(const network::NetworkSession& s, const network::EventValues& values, wire::NetworkEvent& event)
    {
        return network::build_event_from_values(network::EventDirection::server_to_client, values, s.settings().events,
                                                event);
    }
};

MultiplayerServerValues& server_values_store()
{
    static MultiplayerServerValues values;
    return values;
}

}  // namespace

core::Seam<MultiplayerHost>& multiplayer_host_seam()
{
    static SessionMultiplayerHost session_host;
    static core::Seam<MultiplayerHost> seam("operations: multiplayer host", session_host);
    return seam;
}
MultiplayerHost& multiplayer_host() { return multiplayer_host_seam().get(); }
void set_multiplayer_host(MultiplayerHost* host) { multiplayer_host_seam().set(host); }

MultiplayerServerValues& multiplayer_server_values() { return server_values_store(); }
void hand_join_passwords_to_host()
{
    const MultiplayerServerValues& v = server_values_store();
    multiplayer_host().set_join_passwords(v.server_password, v.private_password, v.administrator_password);
}

void reset_multiplayer_server_values() { server_values_store() = MultiplayerServerValues{}; }

}  // namespace zyn::operations
