// What a player asks of the server over a real session: to pick up an item
// lying beside its man, to drop what a hand holds, to send the divisions its
// man commands to a point; the server does it with the agent the player's
// peer names, and only when that agent is the player's own, else it leaves
// one line naming the player. And the module's script events both ways:
// a client's reach the server's network message script with the player's
// slot, the server's reach the client's with player 0.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/two_players_fixture.h"
#include "script/interpreter/opcodes.h"

namespace zyn::network {
namespace {

// Room for the sender's number, the event's id and up to four values.
constexpr int32_t kPlayerRequestsHookParams = 6;

// Adds a recording network message script to the world of Alice, Bob and the server. Server and
// client scripts are both read from the same m_executor, so the first traced number, a player's
// slot or 0 for the server, is what tells whose message was heard.
class PlayerRequestsTest : public TwoPlayersTest {
protected:
    void SetUp() override
    {
        TwoPlayersTest::SetUp();
        // The module's network message script traces its six parameters and string register 0.
        std::string hook = "1\ngame_receive_network_message 0 " + std::to_string(2 * kPlayerRequestsHookParams + 1) +
                           "\n";
        // Six stores, six traces and one text trace give the 13 operations the header announces;
        // the count must follow when a line is added here.
        for (int32_t p = 1; p <= kPlayerRequestsHookParams; ++p)
            hook += std::to_string(script::kOpStoreParameter) + " 2 " + std::to_string(test_support::reg(p)) + " " +
                    std::to_string(p) + "\n";
        for (int32_t p = 1; p <= kPlayerRequestsHookParams; ++p)
            hook += std::to_string(script::kTestTrace) + " 1 " + std::to_string(test_support::reg(p)) + "\n";
        hook += std::to_string(script::kTestTraceText) + " 1 0\n";
        load_scripts(hook);

        m_executor.trace.clear();
        m_executor.text_trace.clear();
    }
};

TEST_F(PlayerRequestsTest, AManPicksUpTheItemHisPlayerAsksFor)
{
    // The sword's slot and the weapon hand are emptied first, so a sword found there afterwards
    // can only be the one picked up.
    alices_man->items[kSwordSlot] = script::ItemSlot();
    alices_man->wielded = {-1, kShieldSlot};
    const int32_t sword = sword_beside(*alices_man);
    ASSERT_GE(sword, 0);
    ask(alice, request(ClientEvent::pick_up_item, sword));
    // The sword leaving the ground marks the request as done, so the slots are checked after that.
    ASSERT_TRUE(world.run_until([&] { return !the_mission().is_live_mission_object(sword); }));
    EXPECT_EQ(alices_man->items[kSwordSlot].kind, kSword);
    // Bob's man already has a sword and a shield, so slot 2 is where a sword given to him by
    // mistake would be looked for; kind -1 is an empty slot.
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
        // Arms the man afresh, since the case before took something from him: the third case needs
        // the sword that the first one dropped.
        arm(*alices_man);
        ask(alice, request(ClientEvent::drop_item, c.hand));
        ASSERT_TRUE(world.run_until([&] { return alices_man->items[static_cast<size_t>(c.emptied_slot)].is_empty(); }))
            << "hand " << c.hand;
        // Turns the emptied slot into the hand to check. For the drop key, -1, the sword's slot
        // gives hand 0, where the request's own number could not be used as an index.
        EXPECT_EQ(alices_man->wielded[c.emptied_slot == kSwordSlot ? 0 : 1], -1) << "hand " << c.hand;
        // Exactly one kind is expected in each case, though swords and shields are dropped one
        // after another, so this call must also clear the ground for the next case.
        EXPECT_EQ(take_dropped_kinds(), std::vector<int32_t>{c.dropped_kind}) << "hand " << c.hand;
        EXPECT_EQ(bobs_man->wielded, (std::array<int32_t, 2>{kSwordSlot, kShieldSlot})) << "hand " << c.hand;
    }
}

TEST_F(PlayerRequestsTest, AHandTheManDoesNotHaveDropsNothing)
{
    clear_log();
    // Hands are numbered 0 and 1, so 2 is the first number past the end.
    ask(alice, request(ClientEvent::drop_item, 2));
    // A refused request changes nothing in the mission, so the log line is the one sign that the
    // server has dealt with it.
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
    // Alice's man gets divisions 1 and 3, on either side of Bob's division 2, so an order that
    // stopped at the first match or ran over a whole range of divisions would show.
    team.get_division(1).commander = alices_man->id();
    team.get_division(3).commander = alices_man->id();
    team.get_division(2).commander = bobs_man->id();
    // Copied before the order goes out, to compare with afterwards.
    const core::Vec4 bobs_target = team.get_division(2).target_position;
    ask(alice, order_point(core::Vec3(30.0f, 40.0f, 0.0f)));
    // Waiting on division 1 is enough only because one order must move every division the man
    // commands; division 3 is then checked without a further wait.
    ASSERT_TRUE(world.run_until([&] { return std::abs(team.get_division(1).target_position.x - 30.0f) < 0.01f; }));
    for (int32_t d : {1, 3}) {
        EXPECT_NEAR(team.get_division(d).target_position.x, 30.0f, 0.01f) << d;
        EXPECT_NEAR(team.get_division(d).target_position.y, 40.0f, 0.01f) << d;
    }
    EXPECT_EQ(team.get_division(2).target_position, bobs_target) << "the other player's division stays";

    // A fallen man commands no more.
    alices_man->status = mission::kAgentKilled;
    clear_log();
    // A point different from the first, so that an order wrongly obeyed would move x from 30 to 60
    // and fail the last check.
    ask(alice, order_point(core::Vec3(60.0f, 60.0f, 0.0f)));
    ASSERT_TRUE(world.run_until([&] {
        return logged("Player " + std::to_string(alice_slot) + " asked agent " + std::to_string(alices_man->id()) +
                      " to order its divisions to a point, but that agent cannot command");
    }));
    EXPECT_NEAR(team.get_division(1).target_position.x, 30.0f, 0.01f);
}

// Tries each of three requests under each of three wrong agents, nine in all. The man Alice's peer
// names is changed, while her own man stays in the mission.
TEST_F(PlayerRequestsTest, ARequestForAnAgentThatIsNotTheSendersDoesNothing)
{
    struct Named {
        const char* what;
        int32_t agent;  // the agent Alice's peer names
    };
    const Named named[] = {{"Bob's man", bobs_man->id()}, {"no agent", -1}, {"an agent not in the mission", 900}};
    mission::Team& team = the_mission().get_team(0);
    team.get_division(2).commander = bobs_man->id();
    const core::Vec4 bobs_target = team.get_division(2).target_position;
    for (const Named& n : named) {
        // Laid beside Bob's man, who is also armed and commands a division, so that each request
        // could succeed if the server acted for him.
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
        // Must come before the requests, as the server looks up the sender's man through its peer.
        name_peer_agent(alice_slot, n.agent);
        for (const Asked& a : asked) {
            // Emptied before each request, so a line left by an earlier one cannot end the wait.
            clear_log();
            ask(alice, a.values);
            ASSERT_TRUE(world.run_until([&] {
                return logged("Player " + std::to_string(alice_slot) + " asked agent " + std::to_string(n.agent) +
                              " to " + a.text + ", but that agent is not its own");
            })) << n.what
                << ": " << a.text;
        }
        EXPECT_TRUE(the_mission().is_live_mission_object(sword)) << n.what;
        EXPECT_EQ(bobs_man->wielded, (std::array<int32_t, 2>{kSwordSlot, kShieldSlot})) << n.what;
        EXPECT_EQ(team.get_division(2).target_position, bobs_target) << n.what;
        // Each round lays its own sword, so this one is taken away; otherwise it would still lie
        // there for the final check that nothing was dropped.
        the_mission().remove_mission_object(sword, false);
    }
    EXPECT_TRUE(take_dropped_kinds().empty());
}

// Bob is the sender, and his slot must be the first number traced. For example, {6, 7, -3} is
// heard as his slot, 6, 7, -3, 0, 0: parameters that were not sent read as 0.
TEST_F(PlayerRequestsTest, APlayersScriptEventReachesTheModulesNetworkMessageScript)
{
    struct Case {
        ClientEvent type;
        std::vector<int64_t> values;  // the event id first
        const char* text;
        std::vector<int64_t> params;  // after the player's slot
    };
    const Case cases[] = {
        {ClientEvent::script_event_0, {5}, "", {5, 0, 0, 0, 0}},
        {ClientEvent::script_event_2, {6, 7, -3}, "", {6, 7, -3, 0, 0}},
        {ClientEvent::script_event_4, {127, 1, 2, 3, 2000000000}, "", {127, 1, 2, 3, 2000000000}},
        {ClientEvent::script_string_event, {9}, "well met", {9, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The wait below ends when the trace holds something, so what the last case left must go
        // first.
        m_executor.trace.clear();
        m_executor.text_trace.clear();
        EventValues values;
        values.type = static_cast<uint16_t>(c.type);
        for (int64_t v : c.values)
            values.add_int(v);
        values.text = core::EngineString(c.text);
        ask(bob, values);
        ASSERT_TRUE(world.run_until([&] { return !m_executor.trace.empty(); })) << c.values[0];
        std::vector<int64_t> expected = {bob_slot};
        expected.insert(expected.end(), c.params.begin(), c.params.end());
        EXPECT_EQ(m_executor.trace, expected) << c.values[0];
        // The text is compared for the string event alone; the other kinds carry no text to check.
        if (c.type == ClientEvent::script_string_event) {
            EXPECT_EQ(m_executor.text_trace, std::vector<std::string>{c.text});
        }
    }
}

// The same script seen from the other end: the first parameter is 0 for the server, so {3, -1} is
// heard as 0, 3, -1, 0, 0, 0.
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
        for (int64_t v : c.values)
            values.add_int(v);
        values.text = core::EngineString(c.text);
        wire::NetworkEvent event;
        // Built with the server's own event settings and in the server's direction, as the same
        // type number can mean another event when it comes from a client.
        ASSERT_TRUE(
            build_event_from_values(EventDirection::server_to_client, values, world.server->settings().events, event));
        // Addressed to Alice's slot alone, which the last check of the loop relies on.
        world.server->send_event_to(alice_slot, event);
        ASSERT_TRUE(world.run_until([&] { return !m_executor.trace.empty(); })) << c.values[0];
        EXPECT_EQ(m_executor.trace, c.params) << c.values[0];
        if (c.type == ServerEvent::script_string_event) {
            EXPECT_EQ(m_executor.text_trace, std::vector<std::string>{c.text});
        }
        // Gives a message wrongly sent to Bob time to arrive. His script would add six more
        // numbers to the shared trace, making 12, and the comparison would fail.
        settle();
        EXPECT_EQ(m_executor.trace, c.params) << "Bob was not told";
    }
}

}  // namespace
}  // namespace zyn::network
