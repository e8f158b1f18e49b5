#pragma once
// The one mission for a test: made through the holder as start-up makes it,
// over fresh module records (the script tests' fixture), with a campaign of
// two parties and a network that records what the mission asks of it; the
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
#include "mission/mission_network.h"
#include "mission/network_players.h"
#include "script/record_fixture.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"
#include "wire/peer_table.h"
#include "wire/session_peers.h"

namespace zyn::mission {

// Two parties in use: party 3, the main party, with two stacks, and party 4
// with one stack, which travels attached to party 3.
class TwoPartyCampaign final : public MissionCampaign {
public:
    [[nodiscard]] int32_t main_party() const override { return main; }
    [[nodiscard]] bool is_party_in_use(int32_t party) const override { return parties.count(party) != 0; }
    [[nodiscard]] std::vector<int32_t> attached_parties(int32_t party) const override
    {
        auto it = attached.find(party);
        return it == attached.end() ? std::vector<int32_t>{} : it->second;
    }
    [[nodiscard]] std::vector<PartyStack> party_stacks(int32_t party) const override
    {
        auto it = parties.find(party);
        return it == parties.end() ? std::vector<PartyStack>{} : it->second;
    }
    [[nodiscard]] int32_t player_troop() const override { return troop; }
    void clear_pending_mission_request() override { ++pending_requests_cleared; }
    void set_stack_spawned_count(int32_t party, int32_t stack, int32_t count) override
    {
        auto it = parties.find(party);
        if (it != parties.end() && stack >= 0 && stack < static_cast<int32_t>(it->second.size()))
            it->second[static_cast<size_t>(stack)].spawned_count = count;
    }
    [[nodiscard]] int32_t main_party_member_seed(int32_t stack, int32_t member) const override
    {
        return 1000 * stack + member;
    }
    [[nodiscard]] int32_t random_seed() const override { return seed; }
    [[nodiscard]] bool is_daytime() const override { return daytime; }
    [[nodiscard]] core::Vec2 main_party_position() const override { return position; }
    [[nodiscard]] int32_t main_party_region() const override { return region; }
    [[nodiscard]] std::array<float, kRegionTypeCount> terrain_weights_near_main_party() const override
    {
        return weights;
    }
    // A reset stands for the template's first event: the scripts then set `scripted_overrides`.
    void reset_scene_overrides() override { overrides = scripted_overrides; }
    [[nodiscard]] SceneOverrides scene_overrides() const override { return overrides; }
    [[nodiscard]] int32_t main_party_skill_level(int32_t skill) const override { return skill_level(skill); }
    [[nodiscard]] int32_t party_skill_level(int32_t party, int32_t skill) const override
    {
        return is_party_in_use(party) ? skill_level(skill) : 0;
    }
    void change_stack_members(int32_t party, int32_t stack, int32_t delta) override
    {
        if (PartyStack* s = find_stack(party, stack))
            s->member_count += delta;
    }
    void change_stack_wounded(int32_t party, int32_t stack, int32_t delta) override
    {
        if (PartyStack* s = find_stack(party, stack))
            s->wounded_count += delta;
    }
    void add_stack_xp(int32_t party, int32_t stack, int32_t xp) override
    {
        if (find_stack(party, stack))
            experience.push_back(xp);
    }
    void update_stack_soldier_ids(int32_t stack, int32_t seed, bool keep) override
    {
        seed_updates.push_back({stack, seed, keep});
    }

    int32_t main = 3;
    int32_t troop = -1;
    std::map<int32_t, std::vector<PartyStack>> parties = {
        {3, {{0, 12, 0, 0, 1}, {1, 4, kPartyStackPrisoners, 0, 0}}},
        {4, {{1, 20, 0, 0, 0}}},
    };
    std::map<int32_t, std::vector<int32_t>> attached = {{3, {4}}};
    int32_t pending_requests_cleared = 0;
    int32_t seed = 0;
    bool daytime = true;
    core::Vec2 position;
    int32_t region = kPlainRegion;
    std::array<float, kRegionTypeCount> weights{};
    SceneOverrides scripted_overrides;
    SceneOverrides overrides;
    std::map<int32_t, int32_t> skill_levels;  // the levels of every party in use, by skill
    std::vector<int32_t> experience;          // each stack experience given
    struct SeedUpdate {
        int32_t stack;
        int32_t seed;
        bool keep;
        bool operator==(const SeedUpdate&) const = default;
    };
    std::vector<SeedUpdate> seed_updates;

private:
    [[nodiscard]] int32_t skill_level(int32_t skill) const
    {
        auto it = skill_levels.find(skill);
        return it == skill_levels.end() ? 0 : it->second;
    }
    PartyStack* find_stack(int32_t party, int32_t stack)
    {
        auto it = parties.find(party);
        if (it == parties.end() || stack < 0 || stack >= static_cast<int32_t>(it->second.size()))
            return nullptr;
        return &it->second[static_cast<size_t>(stack)];
    }
};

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
};

class MissionTest : public script::RecordTest {
protected:
    void SetUp() override
    {
        script::RecordTest::SetUp();
        mission_holder().create_mission();
    }
    void TearDown() override
    {
        mission_holder().destroy_mission();
        core::game_context().network_mode = core::NetworkMode::single_player;
        script::RecordTest::TearDown();
    }

    static Mission& the_mission() { return *mission(); }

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

    TwoPartyCampaign m_campaign;
    RecordingNetwork m_network;
    test_support::SeamGuard<MissionCampaign> m_campaign_guard{mission_campaign_seam(), &m_campaign};
    test_support::SeamGuard<MissionNetwork> m_network_guard{mission_network_seam(), &m_network};
    test_support::SettingsGuard<int32_t> m_team_count{config::settings::team_record_count};
};

}  // namespace zyn::mission
