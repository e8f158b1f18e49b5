#pragma once
// What the multiplayer script operations ask of the hosted game beside the
// players' slots (which they read and write in the session's peer table
// themselves, mission::mission_network().session_peers()): the server
// events a change tells the players, kicks and bans, the join passwords
// and limits, the team records and the multiplayer mission options. The
// program's host is the network manager's session; tests put in their own.
//
// The server's own values that only scripts set and read (the switches,
// hit values, password and name, pending ban, unique-id texts) are kept
// here too, in MultiplayerServerValues, for the program's run.

#include <array>
#include <cstdint>
#include <map>

#include "core/text/engine_string.h"

namespace zyn::network {
struct EventValues;
struct TeamRecord;
}  // namespace zyn::network

namespace zyn::core {
template <typename Interface>
class Seam;
}

namespace zyn::operations {

constexpr int32_t kMultiplayerMissionOptionCount = 5;
using MultiplayerMissionOptions = std::array<int32_t, kMultiplayerMissionOptionCount>;
constexpr int32_t kServerFlagCount = 5;

class MultiplayerHost {
public:
    virtual ~MultiplayerHost() = default;

    // A server event (values.type a ServerEvent) to every joined player,
    // or to one player alone.
    virtual void broadcast_server_event(const network::EventValues& values) { (void)values; }
    virtual void send_server_event(int32_t player, const network::EventValues& values) { (void)player, (void)values; }
    // The slot closes with the kick message.
    virtual void kick_peer(int32_t player) { (void)player; }
    // Bans the player's unique id and address for the seconds, then kicks it.
    virtual void ban_peer(int32_t player, double seconds) { (void)player, (void)seconds; }
    // Bans a unique id (its low 24 bits: what a join is checked against) for the seconds.
    virtual void ban_unique_id(uint64_t unique_id, int32_t id_24, double seconds)
    {
        (void)unique_id, (void)id_24, (void)seconds;
    }
    // The passwords a joining player gives: every player's, a private
    // slot's (access level 2) and an administrator's (level 3).
    virtual void set_join_passwords(const core::EngineString& server, const core::EngineString& private_slots,
                                    const core::EngineString& administrator)
    {
        (void)server, (void)private_slots, (void)administrator;
    }
    virtual void set_player_limits(int32_t public_limit, int32_t total_limit) { (void)public_limit, (void)total_limit; }
    // The team record (team 0..3): its four values and its faction; null for another team.
    virtual network::TeamRecord* team_record(int32_t team)
    {
        (void)team;
        return nullptr;
    }
    // The multiplayer mission options: set on the server (which tells
    // every player), read on either side.
    virtual void set_multiplayer_mission_options(const MultiplayerMissionOptions& options) { m_options = options; }
    [[nodiscard]] virtual MultiplayerMissionOptions multiplayer_mission_options() const { return m_options; }
    // The five server flags, told to the players whose build knows them.
    virtual void set_server_flags(const std::array<bool, kServerFlagCount>& flags) { (void)flags; }
    // The player's agent dies (when alive): a player who changed sides.
    virtual void kill_player_agent(int32_t player) { (void)player; }
    // A player's skin, and a player letting go of its agent, told to every
    // player (with the compatibility switch); the host's own record changes too.
    virtual void set_player_skin(int32_t player, int32_t skin) { (void)player, (void)skin; }
    virtual void detach_player_agent(int32_t player) { (void)player; }
    // The next mission's seed, drawn now.
    virtual void roll_random_value() {}

private:
    MultiplayerMissionOptions m_options{0, 0, 2, 0, 0};
};

core::Seam<MultiplayerHost>& multiplayer_host_seam();
[[nodiscard]] MultiplayerHost& multiplayer_host();
void set_multiplayer_host(MultiplayerHost* host);  // null restores the default

struct PendingBan {
    bool pending = false;
    int32_t player = -1;
    uint64_t unique_id = 0;
    int32_t id_24 = 0;
};

// The hosted game's values that only scripts set and read.
struct MultiplayerServerValues {
    static constexpr int32_t kDefaultPlayerLimit = 20;
    bool rename_switch = true;
    bool switch_b = true;
    bool ban_switch = true;
    int32_t hit_switch_1 = 1;
    int32_t hit_switch_2 = 0;
    int32_t hit_percentage_1 = 0;
    int32_t hit_percentage_2 = 100;
    int32_t public_player_limit = kDefaultPlayerLimit;
    int32_t total_player_limit = kDefaultPlayerLimit;
    core::EngineString server_password;
    core::EngineString private_password;        // access level 2
    core::EngineString administrator_password;  // access level 3
    core::EngineString server_name;             // also the console's title
    core::EngineString mission_text;
    int32_t mission_scene = -1;
    int32_t mission_template = -1;
    bool mission_flag = false;
    bool mission_valid = false;
    std::array<int32_t, 2> team_factions{-1, -1};  // the configured factions of teams 0 and 1
    PendingBan pending_ban;
    std::array<bool, kServerFlagCount> server_flags{};
    std::map<int32_t, core::EngineString> unique_id_texts;  // by the player's 24-bit unique id
};

[[nodiscard]] MultiplayerServerValues& multiplayer_server_values();
// The three join passwords of the values handed to the host.
void hand_join_passwords_to_host();
// Back to the values of a program that just started.
void reset_multiplayer_server_values();

}  // namespace zyn::operations
