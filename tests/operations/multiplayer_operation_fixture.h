/*
 * Stands in for the multiplayer host that script operations call, so a test can run an operation
 * and then compare what was asked of the host. Most requests are appended to lists in call order,
 * while passwords and limits keep just the latest call. Team records work the other way round:
 * operations get a pointer to them and read or change them in place. The fixture puts the host in
 * its seam while it is being constructed, and its set-up then makes the program a standalone
 * server with nobody connected. Tests add players with join and switch the network mode when they
 * need a client or single player.
 */
#pragma once
// The multiplayer operations on a mission whose network is the mission
// tests' recording one (its peer table of 16 slots): a recording host in
// place of the session's (the events it is asked to send, kicks, bans,
// passwords, limits, team records and mission options), the player limit
// at the table's size, and the network mode and the server's values put
// back after each test.

#include <array>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "network/events/event_values.h"
#include "network/session/network_session.h"
#include "operations/mission_operation_fixture.h"
#include "operations/multiplayer/multiplayer_host.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"

namespace zyn::operations {

class RecordingMultiplayerHost final : public MultiplayerHost {
public:
    struct SentEvent {
        int32_t player;  // -1: every player
        uint16_t type;
        std::vector<int64_t> values;
        bool operator==(const SentEvent&) const = default;
    };

    // Broadcasts and single sends share one list so that their relative order is kept; the player
    // -1 marks a broadcast.
    void broadcast_server_event(const network::EventValues& values) override { record(-1, values); }
    void send_server_event(int32_t player, const network::EventValues& values) override { record(player, values); }
    void kick_peer(int32_t player) override { kicks.push_back(player); }
    void ban_peer(int32_t player, double seconds) override { peer_bans.push_back({player, seconds}); }
    void ban_unique_id(uint64_t unique_id, int32_t id_24, double seconds) override
    {
        id_bans.push_back({unique_id, id_24, seconds});
    }
    void set_join_passwords(const core::EngineString& server, const core::EngineString& private_slots,
                            const core::EngineString& administrator) override
    {
        // Each call replaces all three texts, copied into plain strings, so a test sees the last
        // set handed over.
        passwords = {server.c_str(), private_slots.c_str(), administrator.c_str()};
    }
    void set_player_limits(int32_t public_limit, int32_t total_limit) override { limits = {public_limit, total_limit}; }
    // Returns a pointer into the host's own array, so what an operation writes is visible in teams
    // at once. Ids outside 0 to 3 give null, which operations must cope with: team 9 does.
    network::TeamRecord* team_record(int32_t team) override
    {
        return team >= 0 && team < static_cast<int32_t>(teams.size()) ? &teams[static_cast<size_t>(team)] : nullptr;
    }
    void set_server_flags(const std::array<bool, kServerFlagCount>& flags) override { told_flags.push_back(flags); }
    void kill_player_agent(int32_t player) override { killed_agents_of.push_back(player); }
    void set_player_skin(int32_t player, int32_t skin) override { skins.push_back({player, skin}); }
    void detach_player_agent(int32_t player) override { detached.push_back(player); }
    void roll_random_value() override { ++seed_rolls; }

    struct IdBan {
        uint64_t unique_id;
        int32_t id_24;
        double seconds;
        bool operator==(const IdBan&) const = default;
    };
    std::vector<SentEvent> events;
    std::vector<int32_t> kicks;
    std::vector<std::pair<int32_t, double>> peer_bans;
    std::vector<IdBan> id_bans;
    std::array<std::string, 3> passwords{};  // server, private slots, administrator
    // No real limits are negative, so -1 shows that the host was never told any.
    std::pair<int32_t, int32_t> limits{-1, -1};
    std::array<network::TeamRecord, 4> teams{};
    std::vector<std::array<bool, kServerFlagCount>> told_flags;
    std::vector<int32_t> killed_agents_of;
    std::vector<std::pair<int32_t, int32_t>> skins;
    std::vector<int32_t> detached;
    int32_t seed_rolls = 0;

private:
    // Copies the values out one by one, as wide integers, because the event is only lent for the
    // length of the call. The type and these values are all that is kept for comparison.
    void record(int32_t player, const network::EventValues& values)
    {
        SentEvent sent{player, values.type, {}};
        for (int32_t i = 0; i < values.value_count; ++i)
            sent.values.push_back(values.wide_at(i));
        events.push_back(sent);
    }
};

class MultiplayerOperationTest : public MissionOperationTest {
protected:
    static constexpr int32_t kTableSlots = mission::RecordingNetwork::kSlots;

    void SetUp() override
    {
        MissionOperationTest::SetUp();
        // Lets limits up to the full table be accepted; the settings guard below restores the
        // previous number.
        config::settings::network.iNumPlayersLimit = kTableSlots;
        core::game_context().network_mode = core::NetworkMode::standalone_server;
        reset_multiplayer_server_values();
        // Leaves no peers behind, so the players in a test are just those it joins itself.
        m_network.disconnect_all();
    }
    void TearDown() override
    {
        // Undoes this fixture's changes before the base class takes its own down, the reverse of
        // the set-up.
        reset_multiplayer_server_values();
        core::game_context().network_mode = m_saved_mode;
        MissionOperationTest::TearDown();
    }

    // A connected player in the mission.
    wire::Peer& join(int32_t player)
    {
        // Marks the peer as joined directly, with no join messages exchanged. The reference lets a
        // test go on to set the join type or unique id, and calling it again for a slot can give
        // that slot another identity.
        wire::Peer& peer = m_network.connect(player);
        peer.joined = true;
        return peer;
    }
    static void set_mode(core::NetworkMode mode) { core::game_context().network_mode = mode; }
    static core::EngineString& string_register(int32_t index)
    {
        // The index is not checked, so it must lie within the register array.
        return script::script_context().string_registers[static_cast<size_t>(index)];
    }

    // Must stay declared before the guard, which holds its address: members are destroyed in
    // reverse order, so the guard goes first and the seam never outlives the host.
    RecordingMultiplayerHost m_host;
    test_support::SeamGuard<MultiplayerHost> m_host_guard{multiplayer_host_seam(), &m_host};
    test_support::SettingsGuard<config::settings::NetworkSettings> m_network_settings{config::settings::network};
    // Read while the fixture is constructed, before SetUp changes the mode, so it holds the mode
    // from before the test.
    core::NetworkMode m_saved_mode = core::game_context().network_mode;
};

}  // namespace zyn::operations
