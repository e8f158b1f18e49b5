#pragma once
// Two players, Alice and Bob, joined to a listen server over the in-memory
// link, each with a man of team 0 (a sword and a shield in hand, in a
// division of his own) that the player's peer names and that is the
// player's. The server plays the program's mission; the clients' sides
// play none, unless the test lets Alice's play that same mission.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/objects/mission_object.h"
#include "mission/teams/division_fixture.h"
#include "network/session/session_mission_network.h"
#include "network/session_world.h"
#include "script/items/item_kind.h"
#include "support/seam_guard.h"
#include "wire/network_clock_fixture.h"

namespace zyn::network {

constexpr int32_t kSword = 0;
constexpr int32_t kShield = 1;
constexpr int32_t kSwordSlot = 0;
constexpr int32_t kShieldSlot = 1;

// The item kinds the players' men hold: a one-handed sword and a shield.
inline std::vector<script::ItemText> sword_and_shield_kinds()
{
    script::ItemText sword;
    sword.id = "itm_sword";
    sword.flags = script::kItemTypeOneHanded;
    script::ItemText shield;
    shield.id = "itm_shield";
    shield.flags = script::kItemTypeShield;
    shield.hit_points = 100;
    return {sword, shield};
}

// A man holding a sword and a shield, both in hand.
inline void arm(mission::Agent& man)
{
    man.items[kSwordSlot] = script::ItemSlot(kSword, 0);
    man.items[kShieldSlot] = script::ItemSlot(kShield, 100);
    man.wielded = {kSwordSlot, kShieldSlot};
}

class TwoPlayersTest : public mission::DivisionTest {
protected:
    void SetUp() override
    {
        DivisionTest::SetUp();
        load_item_kinds(sword_and_shield_kinds());
        core::game_context().network_mode = core::NetworkMode::hosted_server;
        world.start_server(SessionWorld::settings(core::NetworkMode::hosted_server), &the_mission());
        server_network.emplace(world.server.get(), &the_mission());
        server_seam.emplace(mission::mission_network_seam(), &*server_network);
        alice = world.add_client("Alice", core::EngineString(), SessionWorld::settings(core::NetworkMode::client), 0,
                                 alice_plays_the_mission ? &the_mission() : nullptr);
        bob = world.add_client("Bob");
        ASSERT_TRUE(
            world.run_until([&] { return world.client(alice).has_joined() && world.client(bob).has_joined(); }));
        alice_slot = world.server_slot_of(alice);
        bob_slot = world.server_slot_of(bob);
        ASSERT_GT(alice_slot, 0);
        ASSERT_GT(bob_slot, 0);
        // The server holds them joined once their mission_ready arrived.
        ASSERT_TRUE(world.run_until([&] {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            return world.server->peers().peer_at(alice_slot).joined && world.server->peers().peer_at(bob_slot).joined;
        }));
        alices_man = &man_of(alice_slot, 1, 40.0f);
        bobs_man = &man_of(bob_slot, 2, 44.0f);
    }
    void TearDown() override
    {
        world.stop_sessions();
        server_seam.reset();
        server_network.reset();
        the_mission().clear();
        DivisionTest::TearDown();
    }

    // A man of team 0 holding a sword and a shield, in a division, the agent
    // the player's peer names and that belongs to the player.
    mission::Agent& man_of(int32_t slot, int32_t division, float x)
    {
        mission::Agent& man = soldier(0, division, x, 50.0f);
        man.network_player = slot;
        man.controller = mission::kControllerRemotePlayer;
        arm(man);
        name_peer_agent(slot, man.id());
        return man;
    }
    void name_peer_agent(int32_t slot, int32_t agent)
    {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        world.server->peers().peer_at(slot).agent = agent;
    }
    void ask(int32_t client, const EventValues& values)
    {
        wire::NetworkEvent event;
        EventContext context = world.server->settings().events;
        context.peer_version = kBuildNumber;  // the server's, as the client knows it
        ASSERT_TRUE(build_event_from_values(EventDirection::client_to_server, values, context, event));
        world.client(client).session->send_to_server(event);
    }
    // The server's event for one player alone.
    void tell(int32_t slot, const EventValues& values)
    {
        wire::NetworkEvent event;
        ASSERT_TRUE(
            build_event_from_values(EventDirection::server_to_client, values, world.server->settings().events, event));
        world.server->send_event_to(slot, event);
    }
    static EventValues request(ClientEvent type, int64_t value)
    {
        EventValues values;
        values.type = static_cast<uint16_t>(type);
        values.add_int(value);
        return values;
    }
    static EventValues order_point(const core::Vec3& point)
    {
        EventValues values;
        values.type = static_cast<uint16_t>(ClientEvent::division_order_point);
        values.add_vector(point);
        return values;
    }
    // A sword lying at the man's feet, within his reach.
    int32_t sword_beside(const mission::Agent& man)
    {
        core::Position at;
        at.set_identity();
        at.origin = core::Vec4{man.position.x + 0.5f, man.position.y, 0.0f, 1.0f};
        return the_mission().add_mission_object(mission::kObjectDroppedItem, kSword, 0, at, -1, -1);
    }
    // The kinds of the items lying on the ground, each taken away.
    std::vector<int32_t> take_dropped_kinds()
    {
        std::vector<int32_t> kinds;
        mission::MissionObjectPool& pool = the_mission().mission_object_pool;
        for (int32_t id = pool.first_live_index(); id < pool.count_in_use(); pool.next_live_index(id)) {
            kinds.push_back(pool.get(id).kind);
            the_mission().remove_mission_object(id, false);
        }
        return kinds;
    }
    void settle()
    {
        world.run_until([] { return false; }, 10);
    }

    // The sessions go first, then the mission they play.
    FixtureSites sites;
    wire::DrivenNetworkClock clock;
    SessionWorld world{WorldTransport::memory};
    std::optional<SessionMissionNetwork> server_network;
    std::optional<test_support::SeamGuard<mission::MissionNetwork>> server_seam;
    // Set before SetUp: Alice's side applies the server's events to the
    // mission the server plays (no other side of the world plays it).
    bool alice_plays_the_mission = false;
    int32_t alice = -1;
    int32_t bob = -1;
    int32_t alice_slot = -1;
    int32_t bob_slot = -1;
    mission::Agent* alices_man = nullptr;
    mission::Agent* bobs_man = nullptr;
};

}  // namespace zyn::network
