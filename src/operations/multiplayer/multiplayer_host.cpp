/*
 * Carries out the multiplayer script operations on the network manager's current session and keeps
 * the values that scripts set for the hosted game. Callers reach the host through a seam, which
 * holds the session-backed one until another is set. Most calls first ask for a server session and
 * do nothing without one. The stored values are separate from the host: changing the passwords
 * there has no effect on a session until they are handed over.
 */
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
    // The base copy is stored first, with or without a session, because the getter answers from it
    // on a server and when no session exists.
    void set_multiplayer_mission_options(const MultiplayerMissionOptions& options) override
    {
        MultiplayerHost::set_multiplayer_mission_options(options);
        if (network::NetworkSession* s = network::network_manager().session()) {
            network::MissionOptions sent;
            // Options 0, 3 and 4 travel as switches, so any nonzero value becomes true: {2, 7, 2,
            // 0, 1} is sent as true, 7, 2, false, true, while the base copy still holds the 2.
            sent.first = options[0] != 0;
            sent.second = options[1];
            sent.third = options[2];
            sent.fourth = options[3] != 0;
            sent.fifth = options[4] != 0;
            s->set_multiplayer_mission_options(sent);
        }
    }
    // A client's options are the ones its server sent.
    [[nodiscard]] MultiplayerMissionOptions multiplayer_mission_options() const override
    {
        network::NetworkSession* s = network::network_manager().session();
        if (s == nullptr || core::is_server_mode(s->settings().mode))
            return MultiplayerHost::multiplayer_mission_options();
        // The options are read by reference from the session, so the lock must last until the
        // returned array has been filled from them.
        std::lock_guard<std::recursive_mutex> hold(s->lock());
        const network::MissionOptions& o = s->mission_options();
        return {o.first ? 1 : 0, o.second, o.third, o.fourth ? 1 : 0, o.fifth ? 1 : 0};
    }
    void set_server_flags(const std::array<bool, kServerFlagCount>& flags) override
    {
        if (network::NetworkSession* s = server_session())
            s->set_multiplayer_mission_options_2(flags);
    }
    void kill_player_agent(int32_t player) override
    {
        if (network::NetworkSession* s = server_session())
            s->kill_player_agent(player);
    }
    void set_player_skin(int32_t player, int32_t skin) override
    {
        if (network::NetworkSession* s = server_session())
            (void)s->set_player_skin(player, skin);
    }
    void detach_player_agent(int32_t player) override
    {
        if (network::NetworkSession* s = server_session())
            (void)s->detach_player_agent(player);
    }
    void roll_random_value() override
    {
        if (network::NetworkSession* s = server_session())
            s->roll_next_mission_seed();
    }
    // Takes any session, a client's included, so null can mean no session as well as no such team.
    network::TeamRecord* team_record(int32_t team) override
    {
        network::NetworkSession* s = network::network_manager().session();
        return s != nullptr ? s->changeable_team_record(team) : nullptr;
    }

private:
    // Null both without a session and on a client, which makes the calls that go through it silent
    // no-ops there. It is looked up afresh for every call, so no session pointer outlives its use.
    static network::NetworkSession* server_session()
    {
        network::NetworkSession* s = network::network_manager().session();
        return s != nullptr && core::is_server_mode(s->settings().mode) ? s : nullptr;
    }
    // Uses the event settings of the session passed in, so build with the session that will send.
    // On false the callers send nothing.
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

// The host is declared before the seam because the seam is given a reference to it: statics are
// destroyed in reverse order, so the host outlives the seam.
core::Seam<MultiplayerHost>& multiplayer_host_seam()
{
    static SessionMultiplayerHost session_host;
    static core::Seam<MultiplayerHost> seam("operations: multiplayer host", session_host);
    return seam;
}
MultiplayerHost& multiplayer_host() { return multiplayer_host_seam().get(); }
void set_multiplayer_host(MultiplayerHost* host) { multiplayer_host_seam().set(host); }

MultiplayerServerValues& multiplayer_server_values() { return server_values_store(); }
// Call this after changing any of the three, since they always go together. The session host drops
// them when no server session is running, so they must be handed over again once there is one.
void hand_join_passwords_to_host()
{
    const MultiplayerServerValues& v = server_values_store();
    multiplayer_host().set_join_passwords(v.server_password, v.private_password, v.administrator_password);
}

// Assigns over the one stored object, so references to it stay valid and see the defaults, such as
// player limits of 20. The host is not told.
void reset_multiplayer_server_values() { server_values_store() = MultiplayerServerValues{}; }

}  // namespace zyn::operations
