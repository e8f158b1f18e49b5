// What a server makes of a player's own events: the effect settings and
// the menu flag land in its peer record, chat reaches the game unless it
// carries markup or the player is muted, and none of them takes effect
// before the player is connected; information requests, party orders and
// types past the client events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/session_world.h"
#include "support/log_capture.h"
#include "support/temp_home.h"
#include "wire/network_clock_fixture.h"

namespace zyn::network {
namespace {

class ClientEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.start_server();
        world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
        alice = world.add_client("Alice");
        ASSERT_TRUE(world.run_until([&] { return world.client(alice).has_joined(); }));
        world.run_until([] { return false; }, 10);
        alice_slot = world.server_slot_of(alice);
    }

    // Alice's client sends the event to the server; a few frames pass.
    void send(ClientEvent type, const std::vector<int64_t>& values, const char* text = "")
    {
        EventValues built;
        built.type = static_cast<uint16_t>(type);
        for (int64_t value : values)
            built.add_int(value);
        built.text = text;
        wire::NetworkEvent event;
        NetworkSession& client = *world.client(alice).session;
        ASSERT_TRUE(build_event_from_values(EventDirection::client_to_server, built, client.settings().events, event));
        {
            std::lock_guard<std::recursive_mutex> hold(client.lock());
            client.peers().send_event(0, event);
        }
        world.run_until([] { return false; }, 8);
    }
    const wire::Peer& alice_on_server() { return world.server->peers().peer_at(alice_slot); }
    int32_t heard(ClientEvent type)
    {
        int32_t count = 0;
        for (const SessionMissionSide::Told& told : world.server_side().told())
            if (told.kind == SessionMissionSide::Told::Kind::client_event && told.player == alice_slot &&
                told.event.type == static_cast<uint16_t>(type))
                ++count;
        return count;
    }
    int32_t chats_heard() { return heard(ClientEvent::chat); }

    wire::DrivenNetworkClock clock;
    FixtureSites sites;
    SessionWorld world{WorldTransport::memory};
    int32_t alice = -1;
    int32_t alice_slot = -1;
};

TEST_F(ClientEventsTest, EffectSettingsAndTheMenuFlagLandInThePlayersRecord)
{
    struct Step {
        ClientEvent type;
        std::vector<int64_t> values;
        int32_t blood;
        int32_t particles;
        bool in_menu;
    };
    const Step steps[] = {
        {ClientEvent::effect_settings, {2, 1}, 2, 1, false},
        {ClientEvent::player_in_menu, {1}, 2, 1, true},
        {ClientEvent::effect_settings, {1, 0}, 1, 0, true},
        {ClientEvent::player_in_menu, {0}, 1, 0, false},
    };
    for (const Step& step : steps) {
        send(step.type, step.values);
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        EXPECT_EQ(alice_on_server().blood_stain_level, step.blood);
        EXPECT_EQ(alice_on_server().particle_effects, step.particles);
        EXPECT_EQ(alice_on_server().in_menu, step.in_menu);
    }
}

TEST_F(ClientEventsTest, ChatWithMarkupOrFromAMutedPlayerIsDropped)
{
    struct Step {
        const char* text;
        bool muted;
        bool heard;
    };
    const Step steps[] = {
        {"hello", false, true},           {"a <b> tag", false, false},  {"less < than", false, false},
        {"greater > than", false, false}, {"hello again", true, false}, {"and again", false, true},
    };
    int32_t heard = 0;
    for (const Step& step : steps) {
        {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            world.server->peers().peer_at(alice_slot).chat_blocked = step.muted;
        }
        send(ClientEvent::chat, {}, step.text);
        heard += step.heard ? 1 : 0;
        EXPECT_EQ(chats_heard(), heard) << step.text;
    }
}

// A player's own events take effect only while the player is connected:
// a slot still connecting gets none of its effect settings, menu flag or
// chat.
TEST_F(ClientEventsTest, APlayersOwnEventsWaitForTheConnection)
{
    struct Step {
        wire::PeerState state;
        int32_t sent_blood;
        bool sent_in_menu;
        int32_t blood;
        bool in_menu;
        int32_t chats;
    };
    const Step steps[] = {
        {wire::PeerState::connecting, 2, true, 0, false, 0},
        {wire::PeerState::connected, 2, true, 2, true, 1},
        {wire::PeerState::connecting, 1, false, 2, true, 1},
    };
    for (const Step& step : steps) {
        {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            world.server->peers().peer_at(alice_slot).state = step.state;
        }
        send(ClientEvent::effect_settings, {step.sent_blood, 1});
        send(ClientEvent::player_in_menu, {step.sent_in_menu ? 1 : 0});
        send(ClientEvent::chat, {}, "hello");
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        EXPECT_EQ(alice_on_server().blood_stain_level, step.blood) << step.sent_blood;
        EXPECT_EQ(alice_on_server().in_menu, step.in_menu) << step.sent_blood;
        EXPECT_EQ(chats_heard(), step.chats) << step.sent_blood;
        world.server->peers().peer_at(alice_slot).state = wire::PeerState::connected;
    }
}

// A server-information request names the slot the answer's headers carry:
// one below the player limit is taken, the peer's queued events make way
// for the answer; one at the limit or past it is not answered.
TEST_F(ClientEventsTest, AnInformationRequestIsAnsweredOnlyForASlotBelowThePlayerLimit)
{
    struct Step {
        ClientEvent type;
        int32_t index;
        bool answered;
        wire::PeerState state;
    };
    // The answer goes to a player still connecting too (a browser's query is one).
    const Step steps[] = {
        {ClientEvent::server_info_request, kWorldPlayerLimit, false, wire::PeerState::connected},
        {ClientEvent::server_info_request_short, kWorldPlayerLimit + 5, false, wire::PeerState::connected},
        {ClientEvent::server_info_request, kWorldPlayerLimit - 1, true, wire::PeerState::connected},
        {ClientEvent::server_info_request_short, 0, true, wire::PeerState::connected},
        {ClientEvent::server_info_request, 3, true, wire::PeerState::connecting},
        {ClientEvent::server_info_request_short, 5, true, wire::PeerState::connecting},
    };
    int32_t own = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        own = alice_on_server().remote_index;
    }
    int32_t marker = 0;
    for (const Step& step : steps) {
        const int32_t answers = heard(step.type);
        EventValues request;
        request.type = static_cast<uint16_t>(step.type);
        request.add_int(step.index);
        wire::NetworkEvent event;
        NetworkSession& client = *world.client(alice).session;
        ASSERT_TRUE(
            build_event_from_values(EventDirection::client_to_server, request, client.settings().events, event));
        {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            world.server->peers().peer_at(alice_slot).state = step.state;
        }
        {
            std::lock_guard<std::recursive_mutex> hold(client.lock());
            client.peers().send_event(0, event);
        }
        world.frame();  // the client sends the request
        // An event the server queues for Alice while the request is on its way.
        EventValues leap;
        leap.type = static_cast<uint16_t>(ServerEvent::agent_leap);
        leap.add_int(++marker);
        wire::NetworkEvent queued;
        ASSERT_TRUE(
            build_event_from_values(EventDirection::server_to_client, leap, world.server->settings().events, queued));
        int32_t taken = own;
        {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            world.server->peers().send_event(alice_slot, queued);
        }
        world.frame();  // the server reads it
        {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            taken = alice_on_server().remote_index;
            world.server->peers().peer_at(alice_slot).remote_index = own;
            world.server->peers().peer_at(alice_slot).state = wire::PeerState::connected;
        }
        world.run_until([] { return false; }, 8);

        EXPECT_EQ(heard(step.type) - answers, step.answered ? 1 : 0) << step.index;
        EXPECT_EQ(taken, step.answered ? step.index : own) << step.index;
        bool leap_arrived = false;
        for (const SessionMissionSide::Told& told : world.client(alice).side().told())
            leap_arrived = leap_arrived || (told.kind == SessionMissionSide::Told::Kind::server_event &&
                                            told.event.type == static_cast<uint16_t>(ServerEvent::agent_leap) &&
                                            told.event.value_count > 0 && told.event.int_at(0) == marker);
        EXPECT_EQ(leap_arrived, !step.answered) << step.index << ": the queued event is emptied with the answer";
    }
}

// A party order from a client too old to carry one arrives without values
// and does not reach the game; from a client new enough it does.
TEST_F(ClientEventsTest, APartyOrderWithoutValuesDoesNotReachTheGame)
{
    constexpr int32_t kPartyMoveForm = 1;
    struct Step {
        int32_t version;
        bool heard;
    };
    const Step steps[] = {{1125, false}, {1126, true}, {60, false}, {kBuildNumber, true}};
    NetworkSession& client = *world.client(alice).session;
    for (const Step& step : steps) {
        const int32_t before = heard(ClientEvent::map_party_order);
        {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            world.server->peers().peer_at(alice_slot).version = step.version;
        }
        EventValues order;
        order.type = static_cast<uint16_t>(ClientEvent::map_party_order);
        order.add_int(kPartyMoveForm);
        order.add_int(0);
        order.add_int(-1);
        order.add_vector(core::Vec3(10.0f, 20.0f, 0.0f));
        EventContext context = client.settings().events;
        context.peer_version = step.version;
        wire::NetworkEvent event;
        ASSERT_TRUE(build_event_from_values(EventDirection::client_to_server, order, context, event));
        {
            std::lock_guard<std::recursive_mutex> hold(client.lock());
            client.peers().send_event(0, event);
        }
        world.run_until([] { return false; }, 8);
        {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            world.server->peers().peer_at(alice_slot).version = kBuildNumber;
        }
        EXPECT_EQ(heard(ClientEvent::map_party_order) - before, step.heard ? 1 : 0) << step.version;
    }
}

// The first type past the client events is warned of with its place in
// the packet, and nothing of it reaches the game.
TEST_F(ClientEventsTest, TheFirstTypePastTheClientEventsIsWarnedOf)
{
    test_support::TempHome home;
    test_support::LogCapture log{home.path()};
    ASSERT_TRUE(core::open_log());
    const int32_t type = static_cast<int32_t>(ClientEvent::count);
    const size_t told_before = world.server_side().told().size();
    wire::NetworkEvent event;
    event.type = static_cast<uint16_t>(type);
    event.bit_count = 0;
    NetworkSession& client = *world.client(alice).session;
    {
        std::lock_guard<std::recursive_mutex> hold(client.lock());
        client.peers().send_event(0, event);
    }
    world.run_until([] { return false; }, 8);
    bool warned = false;
    for (const std::string& line : log.lines())
        warned = warned || (line.find("Unknown network event (index: ") != std::string::npos &&
                            line.find(", type: 24, prev type: ") != std::string::npos);
    EXPECT_TRUE(warned);
    for (size_t i = told_before; i < world.server_side().told().size(); ++i)
        EXPECT_NE(world.server_side().told()[i].event.type, type);
}

}  // namespace
}  // namespace zyn::network
