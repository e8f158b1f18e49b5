// What a server makes of a joined player's own events: the effect
// settings and the menu flag land in its peer record, chat reaches the
// game unless it carries markup or the player is muted.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/session_world.h"
#include "wire/network_clock_fixture.h"

namespace zyn::network {
namespace {

// Runs a server and one client, Alice, in one process over the memory transport, so a test can
// send as the client and look straight into the server's state.
class ClientEventsTest : public ::testing::Test {
protected:
    // A failed join is fatal here, and gtest then skips the test body, so no test runs against a
    // player who never joined.
    void SetUp() override
    {
        world.start_server();
        world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
        alice = world.add_client("Alice");
        ASSERT_TRUE(world.run_until([&] { return world.client(alice).has_joined(); }));
        // The predicate never holds, so this simply lets 10 frames pass after the join.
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
        // ASSERT_TRUE returns only from send, not from the calling test, which would go on and run
        // its own checks without the event having been sent.
        ASSERT_TRUE(build_event_from_values(EventDirection::client_to_server, built, client.settings().events, event));
        {
            // The lock covers only the queueing and is released before the frames run. Index 0 is
            // the server, seen from the client.
            std::lock_guard<std::recursive_mutex> hold(client.lock());
            client.peers().send_event(0, event);
        }
        world.run_until([] { return false; }, 8);
    }
    // The reference points into the server's live peer table, so callers take the server's lock
    // first and hold it while they read.
    const wire::Peer& alice_on_server()
    {
        return world.server->peers().peer_at(alice_slot);
    }
    // Counts over the whole record, not just the latest send, so the result has to be compared
    // with a running total.
    int32_t chats_heard()
    {
        int32_t count = 0;
        for (const SessionMissionSide::Told& told : world.server_side().told())
            if (told.kind == SessionMissionSide::Told::Kind::client_event && told.player == alice_slot &&
                told.event.type == static_cast<uint16_t>(ClientEvent::chat))
                ++count;
        return count;
    }

    // Members are built in this order and destroyed in reverse, so the clock and the sites exist
    // before the world and outlast it.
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
    // Each step starts from the record the one before left: the third changes the effect values
    // while in_menu stays true from the second, which shows that neither event disturbs the
    // other's fields.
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
    // Either angle bracket alone is enough to drop a line. The last step clears the mute and is
    // heard again, so the running total goes 1, 1, 1, 1, 1, 2.
    const Step steps[] = {
        {"hello", false, true},
        {"a <b> tag", false, false},
        {"less < than", false, false},
        {"greater > than", false, false},
        {"hello again", true, false},
        {"and again", false, true},
    };
    int32_t heard = 0;
    for (const Step& step : steps) {
        {
            // The flag has to be in place before send, which runs the server's frames; the block
            // ends the lock before that.
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            world.server->peers().peer_at(alice_slot).chat_blocked = step.muted;
        }
        send(ClientEvent::chat, {}, step.text);
        heard += step.heard ? 1 : 0;
        EXPECT_EQ(chats_heard(), heard) << step.text;
    }
}

}  // namespace
}  // namespace zyn::network
