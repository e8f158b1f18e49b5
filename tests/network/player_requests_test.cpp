// What a player asks of the server over a real session: to pick up an item
// lying beside its man, to drop what a hand holds, to send the divisions its
// man commands to a point; the server does it with the agent the player's
// peer names, and only when that agent is the player's own, else it leaves
// one line naming the player. And the module's script events both ways:
// a client's reach the server's network message script with the player's
// slot, the server's reach the client's with player 0.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/mission_network.h"
#include "mission/objects/mission_object.h"
#include "mission/teams/division_fixture.h"
#include "network/session_mission_network.h"
#include "network/session_world.h"
#include "script/items/item_kind.h"
#include "script/interpreter/opcodes.h"
#include "support/seam_guard.h"
#include "wire/network_clock_fixture.h"

namespace zyn::network {
namespace {

constexpr int32_t kSword = 0;
constexpr int32_t kShield = 1;
constexpr int32_t kSwordSlot = 0;
constexpr int32_t kShieldSlot = 1;
constexpr int32_t kHookParams = 6;

// Alice and Bob are clients of a server session that plays the_mission() in this process. Each has
// a man on the server, tied to its player from both sides: the agent's network_player names the
// slot and the slot's peer names the agent. A test sends through a real session, runs frames until
// the effect or a log line shows, then checks what must not have changed.
class PlayerRequestsTest : public mission::DivisionTest {
protected:
    void SetUp() override
    {
        DivisionTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        script::ItemText shield;
        shield.id = "itm_shield";
        shield.flags = script::kItemTypeShield;
        shield.hit_points = 100;
        load_item_kinds({sword, shield});
        // The module's network message script traces its six parameters and string register 0.
        std::string hook = "1\ngame_receive_network_message 0 " + std::to_string(2 * kHookParams + 1) + "\n";
        // Six stores, six traces and one text trace make the 2 * 6 + 1 = 13 operations the
        // script's header line announces; a further operation has to be counted there too.
        for (int32_t p = 1; p <= kHookParams; ++p)
            hook += std::to_string(script::kOpStoreParameter) + " 2 " + std::to_string(test_support::reg(p)) + " " +
                    std::to_string(p) + "\n";
        // Each run of the script adds six numbers to the executor's trace, in parameter order,
        // which is why the script event tests compare whole vectors of six.
        for (int32_t p = 1; p <= kHookParams; ++p)
            hook += std::to_string(script::kTestTrace) + " 1 " + std::to_string(test_support::reg(p)) + "\n";
        hook += std::to_string(script::kTestTraceText) + " 1 0\n";
        load_scripts(hook);

        core::game_context().network_mode = core::NetworkMode::hosted_server;
        world.start_server(SessionWorld::settings(core::NetworkMode::hosted_server), &the_mission());
        // The network needs the session that start_server creates, and the seam needs the network,
        // so the three are made in this order.
        server_network.emplace(world.server.get(), &the_mission());
        server_seam.emplace(mission::mission_network_seam(), &*server_network);
        alice = world.add_client("Alice");
        bob = world.add_client("Bob");
        ASSERT_TRUE(world.run_until([&] { return world.client(alice).has_joined() && world.client(bob).has_joined(); }));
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
        // Anything the script traced while the players joined is thrown away, so a test sees only
        // its own runs.
        m_executor.trace.clear();
        m_executor.text_trace.clear();
    }
    void TearDown() override
    {
        // The sessions stop before the seam, the network and the mission go, since their frames
        // work on all of these.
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
    // wielded holds item slots, not kinds: index 0 is the weapon hand, index 1 the shield's, and
    // -1 an empty hand. Calling this again refills a man who has dropped something.
    static void arm(mission::Agent& man)
    {
        man.items[kSwordSlot] = script::ItemSlot(kSword, 0);
        man.items[kShieldSlot] = script::ItemSlot(kShield, 100);
        man.wielded = {kSwordSlot, kShieldSlot};
    }
    void name_peer_agent(int32_t slot, int32_t agent)
    {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        world.server->peers().peer_at(slot).agent = agent;
    }
    // The values are encoded with the server's event settings, so both ends agree on the fields,
    // and go out through the client's own session. The request then has to cross the transport
    // like a real player's.
    void ask(int32_t client, const EventValues& values)
    {
        wire::NetworkEvent event;
        EventContext context = world.server->settings().events;
        context.peer_version = kBuildNumber;  // the server's, as the client knows it
        ASSERT_TRUE(build_event_from_values(EventDirection::client_to_server, values, context, event));
        world.client(client).session->send_to_server(event);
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
        // For Alice's man at x = 40 the sword lies at 40.5, while Bob's man at 44 is 3.5 away from
        // it.
        at.origin = core::Vec4{man.position.x + 0.5f, man.position.y, 0.0f, 1.0f};
        return the_mission().add_mission_object(mission::kObjectDroppedItem, kSword, 0, at, -1, -1);
    }
    // The kinds of the items lying on the ground, each taken away.
    std::vector<int32_t> take_dropped_kinds()
    {
        std::vector<int32_t> kinds;
        mission::MissionObjectPool& pool = the_mission().mission_object_pool;
        // The kind is read before its object is removed. Emptying the ground lets a loop check one
        // case's drops without those of the case before.
        for (int32_t id = pool.first_live_index(); id < pool.count_in_use(); pool.next_live_index(id)) {
            kinds.push_back(pool.get(id).kind);
            the_mission().remove_mission_object(id, false);
        }
        return kinds;
    }
    // Runs the whole allowance of 10, as the condition never holds; for checking that nothing
    // further happens.
    void settle() { world.run_until([] { return false; }, 10); }

    // The sessions go first, then the mission they play.
    FixtureSites sites;
    wire::DrivenNetworkClock clock;
    SessionWorld world{WorldTransport::memory};
    // Optional because it can be built only once world.server exists. The seam below is declared
    // after the network it points at, so it is also destroyed first.
    std::optional<SessionMissionNetwork> server_network;
    std::optional<test_support::SeamGuard<mission::MissionNetwork>> server_seam;
    // alice and bob index the world's clients; alice_slot and bob_slot are the players' slots on
    // the server. Requests are sent with the first, while peers and log lines use the second.
    int32_t alice = -1;
    int32_t bob = -1;
    int32_t alice_slot = -1;
    int32_t bob_slot = -1;
    mission::Agent* alices_man = nullptr;
    mission::Agent* bobs_man = nullptr;
};

TEST_F(PlayerRequestsTest, AManPicksUpTheItemHisPlayerAsksFor)
{
    // The slot is emptied and the weapon hand set to -1, so the sword has slot 0 to go to.
    alices_man->items[kSwordSlot] = script::ItemSlot();
    alices_man->wielded = {-1, kShieldSlot};
    const int32_t sword = sword_beside(*alices_man);
    ASSERT_GE(sword, 0);
    ask(alice, request(ClientEvent::pick_up_item, sword));
    ASSERT_TRUE(world.run_until([&] { return !the_mission().is_live_mission_object(sword); }));
    EXPECT_EQ(alices_man->items[kSwordSlot].kind, kSword);
    EXPECT_EQ(bobs_man->items[2].kind, -1) << "the other man took nothing";
}

TEST_F(PlayerRequestsTest, AManDropsWhatTheHandHisPlayerNamesHolds)
{
    struct Case {
        int32_t hand;
        int32_t dropped_kind;
        int32_t emptied_slot;
    };
    // -1 is the drop key: the weapon hand while it holds something.
    const Case cases[] = {{0, kSword, kSwordSlot}, {1, kShield, kShieldSlot}, {-1, kSword, kSwordSlot}};
    for (const Case& c : cases) {
        // The case before left a hand and a slot empty, so the man is armed anew.
        arm(*alices_man);
        ask(alice, request(ClientEvent::drop_item, c.hand));
        ASSERT_TRUE(world.run_until([&] { return alices_man->items[static_cast<size_t>(c.emptied_slot)].is_empty(); }))
            << "hand " << c.hand;
        // Slot 0 was held in hand 0 and slot 1 in hand 1, so the emptied slot tells which hand
        // must now read -1; for the drop key that is hand 0.
        EXPECT_EQ(alices_man->wielded[c.emptied_slot == kSwordSlot ? 0 : 1], -1) << "hand " << c.hand;
        EXPECT_EQ(take_dropped_kinds(), std::vector<int32_t>{c.dropped_kind}) << "hand " << c.hand;
        EXPECT_EQ(bobs_man->wielded, (std::array<int32_t, 2>{kSwordSlot, kShieldSlot})) << "hand " << c.hand;
    }
}

TEST_F(PlayerRequestsTest, AHandTheManDoesNotHaveDropsNothing)
{
    clear_log();
    ask(alice, request(ClientEvent::drop_item, 2));
    // A refusal changes nothing in the mission, so its log line is the sign that the request was
    // handled; only after it do the checks below prove anything. wielded has hands 0 and 1, which
    // makes 2 the first that does not exist.
    ASSERT_TRUE(world.run_until([&] {
        return logged("Player " + std::to_string(alice_slot) + " asked agent " + std::to_string(alices_man->id()) +
                      " to drop the item of hand 2, which it does not have");
    }));
    EXPECT_EQ(alices_man->wielded, (std::array<int32_t, 2>{kSwordSlot, kShieldSlot}));
    EXPECT_TRUE(take_dropped_kinds().empty());
}

TEST_F(PlayerRequestsTest, TheDivisionsAPlayersManCommandsGoToThePointItAsks)
{
    mission::Team& team = the_mission().get_team(0);
    // Alice's man commands divisions 1 and 3 with Bob's division 2 between them, so an order
    // spread over a range of divisions would move his too.
    team.get_division(1).commander = alices_man->id();
    team.get_division(3).commander = alices_man->id();
    team.get_division(2).commander = bobs_man->id();
    const core::Vec4 bobs_target = team.get_division(2).target_position;
    ask(alice, order_point(core::Vec3(30.0f, 40.0f, 0.0f)));
    ASSERT_TRUE(world.run_until([&] { return std::abs(team.get_division(1).target_position.x - 30.0f) < 0.01f; }));
    for (int32_t d : {1, 3}) {
        EXPECT_NEAR(team.get_division(d).target_position.x, 30.0f, 0.01f) << d;
        EXPECT_NEAR(team.get_division(d).target_position.y, 40.0f, 0.01f) << d;
    }
    EXPECT_EQ(team.get_division(2).target_position, bobs_target) << "the other player's division stays";

    // A fallen man commands no more.
    alices_man->status = mission::kAgentKilled;
    // The man is still Alice's own, so the awaited line is about command and not ownership; the
    // target stays at 30 instead of moving to 60.
    clear_log();
    ask(alice, order_point(core::Vec3(60.0f, 60.0f, 0.0f)));
    ASSERT_TRUE(world.run_until([&] {
        return logged("Player " + std::to_string(alice_slot) + " asked agent " + std::to_string(alices_man->id()) +
                      " to order its divisions to a point, but that agent cannot command");
    }));
    EXPECT_NEAR(team.get_division(1).target_position.x, 30.0f, 0.01f);
}

TEST_F(PlayerRequestsTest, ARequestForAnAgentThatIsNotTheSendersDoesNothing)
{
    struct Named {
        const char* what;
        int32_t agent;  // the agent Alice's peer names
    };
    // Only what Alice's peer names changes; the requests stay well formed. The three rounds are an
    // agent whose network_player is Bob's slot, no agent, and an id the mission does not have.
    const Named named[] = {{"Bob's man", bobs_man->id()}, {"no agent", -1}, {"an agent not in the mission", 900}};
    mission::Team& team = the_mission().get_team(0);
    team.get_division(2).commander = bobs_man->id();
    const core::Vec4 bobs_target = team.get_division(2).target_position;
    for (const Named& n : named) {
        // A new sword each round lies within reach of Bob's man, so in the first round distance
        // alone would not stop the pick-up.
        const int32_t sword = sword_beside(*bobs_man);
        struct Asked {
            EventValues values;
            std::string text;
        };
        const Asked asked[] = {
            {request(ClientEvent::pick_up_item, sword), "pick up item " + std::to_string(sword)},
            {request(ClientEvent::drop_item, 0), "drop the item of hand 0"},
            {order_point(core::Vec3(30.0f, 40.0f, 0.0f)), "order its divisions to a point"},
        };
        name_peer_agent(alice_slot, n.agent);
        for (const Asked& a : asked) {
            // Cleared before each request, so a line left by an earlier one cannot end the wait.
            clear_log();
            ask(alice, a.values);
            ASSERT_TRUE(world.run_until([&] {
                return logged("Player " + std::to_string(alice_slot) + " asked agent " + std::to_string(n.agent) + " to " +
                              a.text + ", but that agent is not its own");
            })) << n.what << ": " << a.text;
        }
        EXPECT_TRUE(the_mission().is_live_mission_object(sword)) << n.what;
        EXPECT_EQ(bobs_man->wielded, (std::array<int32_t, 2>{kSwordSlot, kShieldSlot})) << n.what;
        EXPECT_EQ(team.get_division(2).target_position, bobs_target) << n.what;
        // Removed by hand, so that the last check finds only what a request wrongly dropped.
        the_mission().remove_mission_object(sword, false);
    }
    EXPECT_TRUE(take_dropped_kinds().empty());
}

TEST_F(PlayerRequestsTest, APlayersScriptEventReachesTheModulesNetworkMessageScript)
{
    struct Case {
        ClientEvent type;
        std::vector<int64_t> values;  // the event id first
        const char* text;
        std::vector<int64_t> params;  // after the player's slot
    };
    // Parameters an event does not carry read as 0: script_event_2 with 6, 7, -3 from Bob traces
    // his slot, then 6, 7, -3, 0, 0.
    const Case cases[] = {
        {ClientEvent::script_event_0, {5}, "", {5, 0, 0, 0, 0}},
        {ClientEvent::script_event_2, {6, 7, -3}, "", {6, 7, -3, 0, 0}},
        {ClientEvent::script_event_4, {127, 1, 2, 3, 2000000000}, "", {127, 1, 2, 3, 2000000000}},
        {ClientEvent::script_string_event, {9}, "well met", {9, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        m_executor.trace.clear();
        m_executor.text_trace.clear();
        EventValues values;
        values.type = static_cast<uint16_t>(c.type);
        for (int64_t v : c.values) values.add_int(v);
        values.text = core::EngineString(c.text);
        ask(bob, values);
        ASSERT_TRUE(world.run_until([&] { return !m_executor.trace.empty(); })) << c.values[0];
        // The slot is not among the values the client sends; the script gets it in front of them,
        // so one slot and five values make the six traced parameters.
        std::vector<int64_t> expected = {bob_slot};
        expected.insert(expected.end(), c.params.begin(), c.params.end());
        EXPECT_EQ(m_executor.trace, expected) << c.values[0];
        // The script traces string register 0 on each run, but only the string event is given a
        // text here, so only then is it compared.
        if (c.type == ClientEvent::script_string_event) {
            EXPECT_EQ(m_executor.text_trace, std::vector<std::string>{c.text});
        }
    }
}

TEST_F(PlayerRequestsTest, TheServersScriptEventReachesTheClientsNetworkMessageScriptFromPlayerZero)
{
    struct Case {
        ServerEvent type;
        std::vector<int64_t> values;  // the event id first
        const char* text;
        std::vector<int64_t> params;
    };
    const Case cases[] = {
        {ServerEvent::script_event_1, {3, -1}, "", {0, 3, -1, 0, 0, 0}},
        {ServerEvent::script_event_3, {4, 10, 20, 30}, "", {0, 4, 10, 20, 30, 0}},
        {ServerEvent::script_string_event, {8}, "to arms", {0, 8, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        m_executor.trace.clear();
        m_executor.text_trace.clear();
        EventValues values;
        values.type = static_cast<uint16_t>(c.type);
        for (int64_t v : c.values) values.add_int(v);
        values.text = core::EngineString(c.text);
        wire::NetworkEvent event;
        ASSERT_TRUE(build_event_from_values(EventDirection::server_to_client, values, world.server->settings().events, event));
        world.server->send_event_to(alice_slot, event);
        ASSERT_TRUE(world.run_until([&] { return !m_executor.trace.empty(); })) << c.values[0];
        EXPECT_EQ(m_executor.trace, c.params) << c.values[0];
        if (c.type == ServerEvent::script_string_event) {
            EXPECT_EQ(m_executor.text_trace, std::vector<std::string>{c.text});
        }
        // Both clients run in this process and trace into the same executor, so if Bob's client
        // ran the script too, the trace would grow from 6 values to 12 during these extra frames.
        settle();
        EXPECT_EQ(m_executor.trace, c.params) << "Bob was not told";
    }
}

}  // namespace
}  // namespace zyn::network
