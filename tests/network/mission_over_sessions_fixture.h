#pragma once
// The fixture of the tests that play a server's mission and a client's over
// real sessions (a memory link or UDP on 127.0.0.1): the server's mission is
// its own record, the client's the program's one, over a floor both sides
// stand their agents on; soldiers in a row (riders among them) and a
// dropped item the server spawns, and the helpers that wait until the
// client's mission holds them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/context/game_context.h"
#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "mission/mission.h"
#include "mission/missiles/missile.h"
#include "mission/network/mission_network.h"
#include "mission/network/network_players.h"
#include "mission/objects/mission_object.h"
#include "mission/scene_floor.h"
#include "network/session/session_mission_network.h"
#include "network/session_world.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"
#include "script/record_fixture.h"
#include "script/records/scene_prop_kind.h"
#include "script/records/troop.h"
#include "script/script_fixture.h"
#include "support/log_capture.h"
#include "support/seam_guard.h"
#include "support/temp_home.h"
#include "wire/network_clock_fixture.h"

namespace zyn::network {

constexpr int32_t kSword = 0;
constexpr int32_t kHorse = 1;
constexpr int32_t kArrows = 2;
constexpr int32_t kGreatSword = 3;  // two-handed, 3 kg, 100 cm
constexpr int32_t kFootman = 0;
constexpr int32_t kRider = 1;
constexpr int32_t kSoldiers = 6;
constexpr uint64_t kHeroKeepingEquipment = 0x10 | 0x1000;

class MissionOverSessionsTest : public script::RecordTest, public ::testing::WithParamInterface<WorldTransport> {
protected:
    void SetUp() override
    {
        script::RecordTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        script::ItemText horse;
        horse.id = "itm_horse";
        horse.flags = script::kItemTypeHorse;
        horse.hit_points = 90;
        script::ItemText arrows;
        arrows.id = "itm_arrows";
        arrows.flags = script::kItemTypeArrows;
        arrows.max_ammo = 30;
        script::ItemText great_sword;
        great_sword.id = "itm_great_sword";
        great_sword.flags = script::kItemTypeTwoHanded;
        great_sword.weight = 3.0f;
        great_sword.weapon_length = 100;
        load_item_kinds({sword, horse, arrows, great_sword});
        script::TroopText footman;
        footman.id = "trp_footman";
        footman.inventory = {{kSword, 0}};
        script::TroopText rider;
        rider.id = "trp_rider";
        rider.inventory = {{kSword, 0}, {kHorse, 0}};
        load_troops(footman.text() + rider.text(), 2);
        script::get_troop(kFootman).equipment[0] = script::ItemSlot(kSword, 0);
        script::get_troop(kRider).equipment[0] = script::ItemSlot(kSword, 0);
        // Riders are heroes who keep the horse they were given.
        script::get_troop(kRider).flags |= kHeroKeepingEquipment;
        script::get_troop(kRider).hit_points = 40.0f;
        script::get_troop(kRider).equipment[script::kEquipmentHorse] = script::ItemSlot(kHorse);

        mission::mission_holder().create_mission();
        scene::physics_bridge().start();
        ASSERT_TRUE(
            scene::physics_bridge().create_world(core::Vec4{-200, -200, -200, 0}, core::Vec4{200, 200, 200, 0}));
        client_mission().scene = std::make_unique<scene::Scene>();
        mission::add_scene_floor(*client_mission().scene, -100.0f, -100.0f, 100.0f, 100.0f, 0.0f);
    }
    void TearDown() override
    {
        alices_seam.reset();
        alices_network.reset();
        world.stop_sessions();  // a client's goodbye reads its mission's player agent
        client_mission().clear();
        mission::mission_holder().destroy_mission();
        scene::physics_bridge().shut_down();
        core::game_context().network_mode = core::NetworkMode::single_player;
        script::RecordTest::TearDown();
    }

    static mission::Mission& client_mission() { return *mission::mission(); }

    // The server's world: its session plays the server's mission.
    void start_world()
    {
        world.start_server(SessionWorld::settings(core::NetworkMode::hosted_server), &server_mission);
        world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
        server_network = std::make_unique<SessionMissionNetwork>(world.server.get(), &server_mission);
    }
    // A client whose session plays the program's mission, the client's.
    int32_t join(const char* name)
    {
        const int32_t index = world.add_client(name, core::EngineString(),
                                               SessionWorld::settings(core::NetworkMode::client), 0, &client_mission());
        EXPECT_TRUE(world.run_until([&] { return world.client(index).has_joined(); }));
        return index;
    }

    // Alice joins, the server's soldiers reach her mission, and her
    // mission's network side is the seam's until the test ends; alice is her
    // client's index.
    void join_alice_playing_the_mission(int32_t& alice)
    {
        start_world();
        core::game_context().network_mode = core::NetworkMode::client;
        alice = join("Alice");
        spawn_soldiers();
        ASSERT_TRUE(mirrored(client_mission()));
        alices_network.emplace(world.client(alice).session.get(), &client_mission());
        alices_seam.emplace(mission::mission_network_seam(), &*alices_network);
    }

    // Soldiers in a row, riders among them, spawned by the server's mission.
    void spawn_soldiers()
    {
        test_support::SeamGuard<mission::MissionNetwork> sending{mission::mission_network_seam(), server_network.get()};
        core::game_context().network_mode = core::NetworkMode::hosted_server;
        for (int32_t i = 0; i < kSoldiers; ++i) {
            mission::SpawnRequest request;
            request.frame.set_identity();
            request.frame.origin = core::Vec4{-20.0f + 7.3f * static_cast<float>(i),
                                              15.25f - 2.5f * static_cast<float>(i), 0.0f, 0.0f};
            request.troop = i % 3 == 1 ? kRider : kFootman;
            request.team = i % 2;
            request.command_group = i % 2;
            request.party_member = 100 + i;
            ASSERT_GE(server_mission.spawn_agent_with_horse(request), 0);
        }
        core::Position frame;
        frame.set_identity();
        frame.origin = core::Vec4{4.5f, -6.25f, 0.0f, 0.0f};
        dropped = server_mission.spawn_mission_object(mission::kObjectDroppedItem, kArrows, 9, frame, -1, 30.0f);
        ASSERT_GE(dropped, 0);
        core::game_context().network_mode = core::NetworkMode::client;
    }

    // Runs frames until the client's mission holds every agent of the server's.
    bool mirrored(mission::Mission& client)
    {
        return world.run_until([&] {
            for (int32_t id = server_mission.agent_pool.first_live_index();
                 id < server_mission.agent_pool.count_in_use(); server_mission.agent_pool.next_live_index(id))
                if (!client.is_live_agent(id))
                    return false;
            return client.is_live_mission_object(dropped);
        });
    }

    void expect_same_agents(mission::Mission& client)
    {
        int32_t agents = 0;
        int32_t horses = 0;
        for (int32_t id = server_mission.agent_pool.first_live_index(); id < server_mission.agent_pool.count_in_use();
             server_mission.agent_pool.next_live_index(id)) {
            ++agents;
            const mission::Agent& sent = server_mission.get_agent(id);
            ASSERT_TRUE(client.is_live_agent(id)) << id;
            const mission::Agent& got = client.get_agent(id);
            EXPECT_EQ(got.kind, sent.kind) << id;
            EXPECT_EQ(got.troop, sent.troop) << id;
            EXPECT_EQ(got.team, sent.team) << id;
            EXPECT_EQ(got.rider, sent.rider) << id;
            EXPECT_EQ(got.mount, sent.mount) << id;
            EXPECT_NEAR(got.position.x, sent.position.x, 0.01f) << id;
            EXPECT_NEAR(got.position.y, sent.position.y, 0.01f) << id;
            EXPECT_NEAR(got.position.z, sent.position.z, 0.01f) << id;
            horses += sent.kind == mission::kAgentHorse ? 1 : 0;
        }
        EXPECT_EQ(agents, kSoldiers + 2);
        EXPECT_EQ(horses, 2) << "the riders came with their horses";
        ASSERT_TRUE(client.is_live_mission_object(dropped));
        EXPECT_EQ(client.get_mission_object(dropped).kind, kArrows);
        EXPECT_EQ(client.get_mission_object(dropped).value, 9);
        EXPECT_TRUE(client.get_mission_object(dropped).timed);
    }

    // The server makes its first man on foot the client's player agent (the
    // client's mission network must be the mission's); the man's id once the
    // client's mission has made him its player agent, else -1.
    int32_t hand_over_a_man_on_foot(int32_t client)
    {
        const int32_t slot = world.server_slot_of(client);
        int32_t own = -1;
        for (int32_t id = server_mission.agent_pool.first_live_index();
             id < server_mission.agent_pool.count_in_use() && own < 0; server_mission.agent_pool.next_live_index(id))
            if (server_mission.get_agent(id).is_human() && server_mission.get_agent(id).mount < 0)
                own = id;
        if (own < 0)
            return -1;
        {
            test_support::SeamGuard<mission::MissionNetwork> sending{mission::mission_network_seam(),
                                                                     server_network.get()};
            core::game_context().network_mode = core::NetworkMode::hosted_server;
            server_mission.set_player_agent(slot, own);
            core::game_context().network_mode = core::NetworkMode::client;
        }
        return world.run_until([&] { return client_mission().player_agent == own; }) ? own : -1;
    }

    // While it lives the server's mission is the program's (the client's
    // waits aside), as code that asks the program's mission needs.
    using ServerMissionTurn = ProgramMissionTurn;

    // The sessions go first, then the missions they play.
    FixtureSites sites;
    wire::DrivenNetworkClock clock;
    mission::Mission server_mission;
    SessionWorld world{GetParam()};
    std::unique_ptr<SessionMissionNetwork> server_network;
    std::optional<SessionMissionNetwork> alices_network;
    std::optional<test_support::SeamGuard<mission::MissionNetwork>> alices_seam;
    int32_t dropped = -1;
};

}  // namespace zyn::network
