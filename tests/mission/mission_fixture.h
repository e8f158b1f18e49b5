#pragma once
// The one mission for a test: made through the holder as start-up makes it,
// over fresh module records (the script tests' fixture), handed a campaign
// of two parties, with a network that records what the mission asks of it; the
// network mode, the team count and the seams are put back afterwards.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "mission/mission.h"
#include "mission/mission_campaign.h"
#include "mission/network/mission_network.h"
#include "mission/network/network_players.h"
#include "script/record_fixture.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"
#include "wire/peers/peer_table.h"
#include "wire/peers/session_peers.h"

namespace zyn::mission {

// Two parties in use: party 3, the main party, with two stacks, and party 4
// with one stack, which travels attached to party 3. The main party's
// soldier seeds say where they stand: 1000 x stack + member.
inline MissionCampaign two_party_campaign()
{
    MissionCampaign campaign;
    campaign.main_party = 3;
    campaign.parties[3].stacks = {{0, 12, 0, 0, 1}, {1, 4, kPartyStackPrisoners, 0, 0}};
    campaign.parties[3].attached = {4};
    campaign.parties[4].stacks = {{1, 20, 0, 0, 0}};
    for (int32_t stack = 0; stack < kSeededStacks; ++stack)
        for (int32_t member = 0; member < kSeedsPerStack; ++member)
            campaign.main_party_seeds[static_cast<size_t>(stack)][static_cast<size_t>(member)] = 1000 * stack + member;
    return campaign;
}

// A server's peer table the test fills (players connect, enter the mission
// with an agent and a view, one of them may be this program's); records the
// replicated values, the events and the looks at the table.
class RecordingNetwork final : public MissionNetwork {
public:
    static constexpr int32_t kSlots = 16;

    struct Replicated {
        int32_t agent;
        int32_t field;
        int32_t value;
        bool marked;
        bool operator==(const Replicated&) const = default;
    };

    RecordingNetwork() { peers.reset_peer_table(kSlots, wire::NetworkSide::server); }

    [[nodiscard]] wire::SessionPeers session_peers() override
    {
        ++peer_looks;
        return wire::SessionPeers{&lock, &peers};
    }
    void set_replicated_int(int32_t agent, int32_t field, int32_t value, bool marked) override
    {
        replicated.push_back({agent, field, value, marked});
    }
    void set_replicated_float(int32_t agent, int32_t field, float value) override
    {
        replicated_floats.push_back({agent, field, value});
    }
    void send_event(const MissionEvent& event) override { events.push_back(event); }
    void reset_agent_replication(int32_t agent, bool incoming, int32_t agent_rows) override
    {
        (void)incoming, (void)agent_rows;
        replication_resets.push_back(agent);
    }
    void set_replicated_vector(int32_t agent, int32_t field, const core::Vec3& value) override
    {
        replicated_vectors.push_back({agent, field, value});
    }
    void set_player_agent(int32_t player, int32_t agent) override { player_agents.push_back({player, agent}); }
    [[nodiscard]] int32_t joined_server_version() override { return server_version; }

    // A connected player named "player <slot>", not yet in the mission.
    wire::Peer& connect(int32_t player)
    {
        wire::Peer& peer = peers.peer_at(player);
        peer.state = wire::PeerState::connected;
        peer.name = core::EngineString(("player " + std::to_string(player)).c_str());
        return peer;
    }
    // A connected player in the mission, with its agent (-1 none) and camera position.
    void add_peer(int32_t player, int32_t agent, const core::Vec3& position)
    {
        wire::Peer& peer = connect(player);
        peer.joined = true;
        peer.agent = agent;
        peer.view_position.origin = core::Vec4{position.x, position.y, position.z, 0.0f};
    }
    // Every slot free again.
    void disconnect_all() { peers.reset_peer_table(kSlots, wire::NetworkSide::server); }
    // This program plays as the connected player `player` of `team`.
    void set_local(int32_t player, int32_t team = 2)
    {
        connect(player).team = team;
        peers.local_player_index = player;
    }

    std::recursive_mutex lock;
    wire::PeerTable peers;
    int32_t peer_looks = 0;
    std::vector<Replicated> replicated;
    struct ReplicatedFloat {
        int32_t agent;
        int32_t field;
        float value;
        bool operator==(const ReplicatedFloat&) const = default;
    };
    std::vector<ReplicatedFloat> replicated_floats;
    struct ReplicatedVector {
        int32_t agent;
        int32_t field;
        core::Vec3 value;
    };
    std::vector<ReplicatedVector> replicated_vectors;
    std::vector<MissionEvent> events;
    std::vector<int32_t> replication_resets;
    std::vector<std::pair<int32_t, int32_t>> player_agents;  // player, agent
    int32_t server_version = 0;                              // of the server this program joined, 0 none
};

class MissionTest : public script::RecordTest {
protected:
    void SetUp() override
    {
        script::RecordTest::SetUp();
        mission_holder().create_mission();
        the_mission().campaign = two_party_campaign();
    }
    void TearDown() override
    {
        mission_holder().destroy_mission();
        core::game_context().network_mode = core::NetworkMode::single_player;
        script::RecordTest::TearDown();
    }

    static Mission& the_mission() { return *mission(); }
    // The campaign the mission was handed, which the battle changes in place.
    static MissionCampaign& campaign() { return the_mission().campaign; }
    // The party's stack, which the test knows is there.
    static PartyStack& stack_of(int32_t party, int32_t stack)
    {
        return campaign().parties.at(party).stacks.at(static_cast<size_t>(stack));
    }
    // What the template's first start event does, after the start put the
    // scene overrides back: it forces these on the mission.
    static void force_in_first_start_event(const SceneOverrides& overrides)
    {
        the_mission().start_listener = [overrides](MissionStartStep step) {
            if (step == MissionStartStep::first_start_event)
                campaign().scene_overrides = overrides;
        };
    }

    // A live agent fresh from its reset, alive, of the kind and team.
    static Agent& add_agent(int32_t kind = kAgentHuman, int32_t team = 0)
    {
        Mission& m = the_mission();
        const int32_t id = m.agent_pool.allocate();
        Agent& agent = m.get_agent(id);
        agent.reset();
        agent.kind = kind;
        agent.team = team;
        agent.command_group = team;
        agent.status = kAgentAlive;
        return agent;
    }

    RecordingNetwork m_network;
    test_support::SeamGuard<MissionNetwork> m_network_guard{mission_network_seam(), &m_network};
    test_support::SettingsGuard<int32_t> m_team_count{config::settings::team_record_count};
};

}  // namespace zyn::mission
