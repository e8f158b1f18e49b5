#pragma once
// The one mission for a test: made through the holder as start-up makes it,
// over fresh module records (the script tests' fixture), handed a campaign
// of two parties, with a network that records what the mission asks of it; the
// network mode, the team count and the seams are put back afterwards.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "mission/mission.h"
#include "mission/mission_campaign.h"
#include "mission/mission_network.h"
#include "script/record_fixture.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"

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

// Connected peers by player slot; records locks, replicated values and events.
class RecordingNetwork final : public MissionNetwork {
public:
    struct Replicated {
        int32_t agent;
        int32_t field;
        int32_t value;
        bool marked;
        bool operator==(const Replicated&) const = default;
    };

    void lock_hand_over() override { ++locks; }
    void unlock_hand_over() override { ++unlocks; }
    [[nodiscard]] bool is_peer_connected(int32_t player) const override
    {
        for (int32_t p : connected)
            if (p == player)
                return true;
        return false;
    }
    [[nodiscard]] core::EngineString player_name(int32_t player) const override
    {
        return core::EngineString(("player " + std::to_string(player)).c_str());
    }
    void set_replicated_int(int32_t agent, int32_t field, int32_t value, bool marked) override
    {
        replicated.push_back({agent, field, value, marked});
    }
    void set_replicated_float(int32_t agent, int32_t field, float value) override
    {
        replicated_floats.push_back({agent, field, value});
    }
    [[nodiscard]] int32_t mission_option(int32_t index) const override
    {
        return index >= 0 && index < static_cast<int32_t>(options.size()) ? options[static_cast<size_t>(index)] : 0;
    }
    void send_event(const MissionEvent& event) override { events.push_back(event); }
    [[nodiscard]] bool is_peer_in_mission(int32_t player) const override { return views.count(player) != 0; }
    [[nodiscard]] int32_t peer_agent(int32_t player) const override
    {
        auto it = views.find(player);
        return it == views.end() ? -1 : it->second.agent;
    }
    [[nodiscard]] core::Vec3 peer_position(int32_t player) const override
    {
        auto it = views.find(player);
        return it == views.end() ? core::Vec3() : it->second.position;
    }

    // A connected peer in the mission, with its agent (-1 none) and camera position.
    struct PeerView {
        int32_t agent = -1;
        core::Vec3 position;
    };
    void add_peer(int32_t player, int32_t agent, const core::Vec3& position)
    {
        connected.push_back(player);
        views[player] = PeerView{agent, position};
    }

    [[nodiscard]] int32_t local_player() const override { return local; }
    [[nodiscard]] int32_t local_player_team() const override { return team; }
    void reset_agent_replication(int32_t agent, bool incoming, int32_t agent_rows) override
    {
        (void)incoming, (void)agent_rows;
        replication_resets.push_back(agent);
    }
    void release_player_agent(int32_t player, int32_t agent) override { released.push_back({player, agent}); }
    void show_prop_hit_mark(float seconds) override
    {
        (void)seconds;
        ++prop_hit_marks;
    }
    void set_replicated_vector(int32_t agent, int32_t field, const core::Vec3& value) override
    {
        replicated_vectors.push_back({agent, field, value});
    }
    [[nodiscard]] uint64_t last_server_time_stamp() const override { return server_time_stamp; }

    std::vector<int32_t> connected;
    std::vector<int32_t> options;  // the multiplayer mission options by index
    int32_t locks = 0;
    int32_t unlocks = 0;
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
    std::map<int32_t, PeerView> views;
    int32_t local = -1;
    int32_t team = -1;
    std::vector<int32_t> replication_resets;
    std::vector<std::pair<int32_t, int32_t>> released;  // player, agent
    int32_t prop_hit_marks = 0;
    uint64_t server_time_stamp = 0;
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
