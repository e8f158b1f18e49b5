// A server's answer to a searching client: the multiplayer version as each
// kind of client reads it, the answer's fields and option list read back
// in both forms, a list longer than a server's refused; and over the
// in-memory link a server answers a request with its mission.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "network/join/join_messages.h"
#include "network/join/server_info.h"
#include "network/session_world.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/network_event.h"
#include "wire/network_clock_fixture.h"

namespace zyn::network {
namespace {

// Checks the server's answer by building it into an event and reading the payload back, and checks
// the helpers that turn its raw fields into a version, a ping and a trailer. Builder and reader
// are given the same form flag and matching event contexts. The last test goes through live
// sessions: Alice joins, the server's record of her is set back to not joined, her request is
// sent, and the answer is taken from the events held for her slot.
TEST(ServerInfoTest, TheMultiplayerVersionIsReadByTheClientsOwnSwitch)
{
    struct Case {
        const char* what;
        bool server_switch;
        int32_t server_version;
        bool client_switch;
        int32_t expected;
    };
    // The client's own version is 1157 here. With both switches on, an equal version comes back as
    // it is, 1160 gives kIncompatibleVersion and 1150 gives 0; where the switches differ the
    // result is 0 even for equal versions.
    const Case cases[] = {
        {"plain and plain", false, 1157, false, 1157},
        {"switched, same version", true, 1157, true, 1157},
        {"switched, the server ahead", true, 1160, true, kIncompatibleVersion},
        {"switched, the server behind", true, 1150, true, 0},
        {"switched server, plain client", true, 1157, false, 0},
        {"plain server, switched client", false, 1157, true, 0},
    };
    for (const Case& c : cases) {
        EventContext context = SessionWorld::settings(core::NetworkMode::hosted_server).events;
        // Only the server's switch goes into the context, for writing and reading alike; the
        // client's enters at decode_multiplayer_version, so the version field read back is still
        // undecoded.
        context.break_compatibility = c.server_switch;
        ServerInfo sent;
        sent.multiplayer_version = c.server_version;
        wire::NetworkEvent event;
        ASSERT_TRUE(build_server_info_event(sent, true, context, event)) << c.what;
        wire::BitStream payload = event.payload_stream();
        ServerInfo read;
        ASSERT_TRUE(read_server_info(payload, true, context, read)) << c.what;
        EXPECT_EQ(decode_multiplayer_version(read.multiplayer_version, 1157, c.client_switch), c.expected) << c.what;
    }
}

TEST(ServerInfoTest, AListedServersPingCountsFromTheRequestLessTheHeldBackAnswer)
{
    struct Case {
        const char* what;
        int32_t samples;
        int32_t average;
        double sent;
        double arrived;
        int32_t version;
        int32_t ping;
    };
    // From 10.0 to 10.35 is 350 ms: version 1120 keeps it all, 1136 loses the 200 ms of delay and
    // shows 150. An arrival at 10.1 would give 100 - 200 = -100 and is raised to 0. With 3 samples
    // the times are not used and the average of 48 stands.
    const Case cases[] = {
        {"the slot's average when it has samples", 3, 48, 10.0, 10.5, 1136, 48},
        {"a build of 1121 or later holds its answer back 0.2 s", 0, 0, 10.0, 10.35, 1136, 150},
        {"an older build answers at once", 0, 0, 10.0, 10.35, 1120, 350},
        {"never below zero", 0, 0, 10.0, 10.1, 1121, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(server_list_ping(c.samples, c.average, c.sent, c.arrived, c.version), c.ping) << c.what;
}

TEST(ServerInfoTest, AnAnswerKeepsItsFieldsInBothForms)
{
    const EventContext context = SessionWorld::settings(core::NetworkMode::hosted_server).events;
    ServerInfo sent;
    sent.name = "Eastford skirmish";
    sent.module_version = 12;
    sent.module_name = "Sample";
    sent.site = 3;
    sent.site_name = "scn_ford";
    sent.mission_template = 7;
    sent.template_name = "mt_duel";
    sent.players = 5;
    sent.max_players = 16;
    sent.password = true;
    // The last three entries are the trailer: 0 for no campaign, the build 1136 and the marker.
    // The 42 is an option ahead of them.
    sent.options = {42, 0, 1136, kServerInfoMarker};
    sent.answer_delay = 0.25f;
    sent.reserved = 0;
    for (bool short_form : {false, true}) {
        wire::NetworkEvent event;
        ASSERT_TRUE(build_server_info_event(sent, short_form, context, event));
        EXPECT_EQ(event.type,
                  static_cast<uint16_t>(short_form ? ServerEvent::server_info_short : ServerEvent::server_info));
        wire::BitStream payload = event.payload_stream();
        ServerInfo read;
        ASSERT_TRUE(read_server_info(payload, short_form, context, read));
        EXPECT_EQ(read.name, "Eastford skirmish");
        EXPECT_EQ(read.module_version, 12);
        EXPECT_EQ(read.module_name, "Sample");
        EXPECT_EQ(read.site, 3);
        EXPECT_EQ(read.site_name, "scn_ford");
        EXPECT_EQ(read.mission_template, 7);
        EXPECT_EQ(read.template_name, "mt_duel");
        EXPECT_EQ(read.players, 5);
        EXPECT_EQ(read.max_players, 16);
        EXPECT_TRUE(read.password);
        EXPECT_EQ(read.options, sent.options);
        // Compared with a tolerance, so the wire may round the delay.
        EXPECT_NEAR(read.answer_delay, 0.25f, 0.001f);
        // No bits left over means the reader took as much as the builder wrote; a field skipped by
        // one of them would show here.
        EXPECT_EQ(payload.remaining_bits(), 0) << short_form;
        const ServerInfoTrailer trailer = read_server_info_trailer(read.options);
        EXPECT_EQ(trailer.build, 1136);
        EXPECT_FALSE(trailer.campaign);
    }
    // A list past what a server sends is not read as one.
    sent.options.assign(kMaxServerOptions + 1, 7);
    wire::NetworkEvent event;
    // Building the overlong list still succeeds; the limit is kept by the reader, which returns
    // false at one entry past kMaxServerOptions.
    ASSERT_TRUE(build_server_info_event(sent, true, context, event));
    wire::BitStream payload = event.payload_stream();
    ServerInfo read;
    EXPECT_FALSE(read_server_info(payload, true, context, read));
}

TEST(ServerInfoTest, TheTrailerNamesTheBuildAndFromBuild1121TheCampaign)
{
    struct Case {
        std::vector<uint32_t> options;
        int32_t build;
        bool campaign;
    };
    // The list is read from its end: marker, build, campaign. With build 1120 the leading 1 is not
    // taken as a campaign, the build being below 1121; {1136, kServerInfoMarker} has no third
    // entry to ask. Without the marker at the end, or with an empty list, the build is 0.
    const Case cases[] = {
        {{1, 1136, kServerInfoMarker}, 1136, true},
        {{1, 1120, kServerInfoMarker}, 1120, false},
        {{1136, kServerInfoMarker}, 1136, false},
        {{1, 1136, 7}, 0, false},
        {{}, 0, false},
    };
    for (const Case& c : cases) {
        const ServerInfoTrailer trailer = read_server_info_trailer(c.options);
        EXPECT_EQ(trailer.build, c.build) << c.options.size();
        EXPECT_EQ(trailer.campaign, c.campaign) << c.options.size();
    }
}

// Over the in-memory link a server answers an information request in the
// short form, to go out with the slot's release, and the answer reads back
// with the running mission and the three entries every list ends with.
TEST(ServerInfoSessionTest, AServerAnswersARequestWithItsMission)
{
    // Declared before the world, so the clock and the sites outlive the sessions in it.
    wire::DrivenNetworkClock clock;
    FixtureSites sites;
    SessionWorld world(WorldTransport::memory);
    SessionSettings settings = SessionWorld::settings(core::NetworkMode::hosted_server);
    settings.description.name = "Eastford skirmish";
    settings.description.module_name = "Sample";
    world.start_server(settings);
    const int32_t alice = world.add_client("Alice");
    ASSERT_TRUE(world.run_until([&] { return world.client(alice).has_joined(); }));
    const int32_t slot = world.server_slot_of(alice);
    NetworkSession& client = *world.client(alice).session;
    // The client can know of its join before the server has marked the slot. Waiting for the
    // server's flag keeps a late join from setting it again after it is cleared below.
    ASSERT_TRUE(world.run_until([&] {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        return world.server->peers().peer_at(slot).joined;
    }));
    {
        // A joined player's request goes unanswered: the answer lets the asking slot go.
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        world.server->peers().peer_at(slot).joined = false;
    }
    EventValues request;
    request.type = static_cast<uint16_t>(ClientEvent::server_info_request_short);
    request.add_int(slot);
    wire::NetworkEvent event;
    ASSERT_TRUE(build_event_from_values(EventDirection::client_to_server, request, client.settings().events, event));
    client.send_to_server(event);
    std::vector<wire::NetworkEvent> answers;
    ASSERT_TRUE(world.run_until([&] {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        // Copied under the lock, so the answers can be examined after it is released.
        answers = world.server->peers().peer_at(slot).deferred_events;
        return !answers.empty();
    }));
    ASSERT_EQ(answers.front().type, static_cast<uint16_t>(ServerEvent::server_info_short));
    wire::BitStream payload = answers.front().payload_stream();
    ServerInfo info;
    // The form flag has to match the short event type asserted above.
    ASSERT_TRUE(read_server_info(payload, true, world.server->settings().events, info));
    EXPECT_EQ(info.name, "Eastford skirmish");
    EXPECT_EQ(info.module_name, "Sample");
    EXPECT_EQ(info.site, SessionWorld::mission().site);
    EXPECT_EQ(info.mission_template, SessionWorld::mission().mission_template);
    EXPECT_EQ(info.players, 1) << "the host; Alice only asks";
    EXPECT_EQ(info.max_players, kWorldPlayerLimit);
    EXPECT_EQ(info.options, (std::vector<uint32_t>{0, static_cast<uint32_t>(kBuildNumber), kServerInfoMarker}))
        << "a module without the option hook: the trailer alone";
}

}  // namespace
}  // namespace zyn::network
