// Chat lines and script messages over a listen server and four clients on
// the in-memory link: a line reaches exactly the players who may hear it,
// with the spectator and dead prefixes; a line with markup reaches nobody,
// however it comes; script messages travel both ways between peers with
// the compatibility switch, and a message the handler reads nothing of
// still lets the packet's next event be read.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/context/script_registers.h"
#include "core/text/language_table.h"
#include "network/events/event_values.h"
#include "network/session/chat_events.h"
#include "network/session_world.h"
#include "support/seam_guard.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/event_fields.h"
#include "wire/network_clock_fixture.h"

namespace zyn::network {
namespace {

constexpr int32_t kChatTeamA = 0;
constexpr int32_t kChatTeamB = 1;
constexpr int32_t kChatSpectators = 2;

class ChatAndScriptMessagesTest : public ::testing::Test {
protected:
    void start(bool switch_on = false)
    {
        const SessionSettings client_settings = SessionWorld::settings(core::NetworkMode::client, switch_on);
        for (int32_t team : {kChatTeamA, kChatTeamB, kChatSpectators})
            world.server_mission.get_team_relations(team).relations[static_cast<size_t>(team)] = 1;
        world.start_server(SessionWorld::settings(core::NetworkMode::hosted_server, switch_on));
        world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
        for (const char* name : {"Alice", "Bob", "Carol", "Dave"})
            clients[name] = world.add_client(name, core::EngineString(), client_settings);
        ASSERT_TRUE(world.run_until([&] {
            for (const auto& [name, index] : clients)
                if (!world.client(index).has_joined())
                    return false;
            return true;
        }));
        world.run_until([] { return false; }, 10);
    }
    int32_t slot(const char* name) { return world.server_slot_of(clients[name]); }
    NetworkSession& session(const char* name) { return *world.client(clients[name]).session; }
    // The chat events of that type the client applied.
    int32_t chats_applied(const char* name, ServerEvent type)
    {
        int32_t count = 0;
        for (int32_t applied : session(name).applied_server_event_types())
            count += applied == static_cast<int32_t>(type) ? 1 : 0;
        return count;
    }
    std::vector<std::string> host_lines()
    {
        std::vector<std::string> lines;
        for (const NetworkSession::ShownChatLine& line : world.server->shown_chat())
            lines.push_back(line.text.c_str());
        return lines;
    }

    wire::DrivenNetworkClock clock;
    FixtureSites sites;
    SessionWorld world{WorldTransport::memory};
    std::map<std::string, int32_t> clients;
    ShownMessages shown;
};

// Alice and Bob fight on two sides, Carol is dead on Alice's, Dave watches
// as a spectator with an agent; the host, dead, is on Alice's side.
TEST_F(ChatAndScriptMessagesTest, ChatReachesOnlyTheListenersWhoMayHearIt)
{
    start();
    const std::string dead = std::string("*") + core::localize("ui_capital_dead").c_str() + "* ";
    const std::string spectator = std::string("*") + core::localize("ui_capital_spec").c_str() + "* ";
    world.server->set_player_team(0, kChatTeamA);
    const std::pair<const char*, int32_t> teams[] = {{"Alice", kChatTeamA},
                                                     {"Bob", kChatTeamB},
                                                     {"Carol", kChatTeamA},
                                                     {"Dave", kChatSpectators}};
    for (const auto& [name, team] : teams)
        world.server->set_player_team(slot(name), team);
    int32_t agent = 0;
    for (const char* name : {"Alice", "Bob", "Dave"}) {
        world.place_agent(agent, core::Vec3(3.0f * static_cast<float>(agent), 0.0f, 0.0f));
        world.server->set_player_agent(slot(name), agent++);
    }
    world.run_until([] { return false; }, 10);

    struct Case {
        const char* sender;
        bool team;
        std::vector<const char*> hear;  // the clients that get the line
        std::string host_line;          // what the host shows; empty: nothing
    };
    const Case cases[] = {
        {"Alice", false, {"Alice", "Bob", "Carol", "Dave"}, "[Alice] line"},
        {"Carol", false, {"Carol"}, dead + "[Carol] line"},
        {"Alice", true, {"Alice", "Carol"}, "[Alice] line"},
        {"Carol", true, {"Carol"}, dead + "[Carol] line"},
        {"Dave", false, {"Alice", "Bob", "Carol", "Dave"}, spectator + "[Dave] line"},
        {"Bob", true, {"Bob"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sender) + (c.team ? " to the team" : " to everyone"));
        const ServerEvent type = c.team ? ServerEvent::team_chat : ServerEvent::chat;
        std::map<std::string, int32_t> before;
        for (const auto& [name, index] : clients)
            before[name] = chats_applied(name.c_str(), type);
        const size_t host_before = host_lines().size();
        session(c.sender).send_chat_line(c.team, "line");
        world.run_until([] { return false; }, 12);
        for (const auto& [name, index] : clients) {
            const bool hears = std::find_if(c.hear.begin(), c.hear.end(), [&](const char* h) { return name == h; }) !=
                               c.hear.end();
            EXPECT_EQ(chats_applied(name.c_str(), type) - before[name], hears ? 1 : 0) << name;
        }
        const std::vector<std::string> lines = host_lines();
        if (c.host_line.empty()) {
            EXPECT_EQ(lines.size(), host_before);
        } else {
            ASSERT_EQ(lines.size(), host_before + 1);
            EXPECT_EQ(lines.back(), c.host_line);
        }
    }
}

// A line with markup is dropped by the server, and a client drops one a
// server relays, whoever built it: neither shows nor relays anything.
TEST_F(ChatAndScriptMessagesTest, ALineWithMarkupReachesNobody)
{
    start();
    session("Alice").send_chat_line(false, "plain");
    world.run_until([] { return false; }, 12);
    ASSERT_EQ(chats_applied("Bob", ServerEvent::chat), 1);
    ASSERT_EQ(session("Bob").shown_chat().size(), 1u);

    // What the player types loses its tags; what a forged client sends is dropped.
    EventValues forged;
    forged.type = static_cast<uint16_t>(ClientEvent::chat);
    forged.text = "see <img=cheat> here";
    wire::NetworkEvent event;
    ASSERT_TRUE(
        build_event_from_values(EventDirection::client_to_server, forged, session("Alice").settings().events, event));
    session("Alice").send_to_server(event);
    world.run_until([] { return false; }, 12);
    EXPECT_EQ(chats_applied("Bob", ServerEvent::chat), 1) << "the server relayed nothing";
    EXPECT_EQ(host_lines().size(), 1u) << "and showed nothing";

    // A server that relays markup anyway: the client reads it and shows nothing.
    EventValues relayed;
    relayed.type = static_cast<uint16_t>(ServerEvent::chat);
    relayed.add_int(slot("Alice"));
    relayed.text = "<img=cheat>";
    ASSERT_TRUE(
        build_event_from_values(EventDirection::server_to_client, relayed, world.server->settings().events, event));
    world.server->broadcast_event(event);
    world.run_until([] { return false; }, 12);
    EXPECT_EQ(chats_applied("Bob", ServerEvent::chat), 2) << "it arrived";
    ASSERT_EQ(session("Bob").shown_chat().size(), 1u) << "but was not shown";
    EXPECT_EQ(std::string(session("Bob").shown_chat().back().text.c_str()).find('<'), std::string::npos);
}

// Module Lua's chat event as a stand-in: it hears every line after the
// module's hook, drops "hush" and answers "swap" with a new text.
class ChatEventsAnswering final : public ChatEvents {
public:
    struct Heard {
        bool to_all = false;
        int32_t player = -1;
        std::string text;
    };
    void chat_message_received(bool to_all, int32_t player, const core::EngineString& line) override
    {
        heard.push_back({to_all, player, line.c_str()});
        core::ScriptRegisters& registers = core::script_registers();
        if (std::string(line.c_str()) == "hush")
            registers.trigger_result = 1;
        else if (std::string(line.c_str()) == "swap")
            registers.result_string = "swapped";
    }
    std::vector<Heard> heard;
};

TEST_F(ChatAndScriptMessagesTest, ModuleLuaHearsEveryLineAndMayDropOrRewriteIt)
{
    start();
    ChatEventsAnswering lua;
    test_support::SeamGuard<ChatEvents> guard(chat_events_seam(), &lua);
    struct Case {
        bool team;
        const char* typed;
        const char* shown;  // the end of what the host shows and Bob receives; null: nothing
    };
    const Case cases[] = {
        {false, "plain", "[Alice] plain"}, {false, "hush", nullptr}, {false, "swap", "[Alice] swapped"},
        {true, "swap", "[Alice] swapped"}, {true, "hush", nullptr},
    };
    // The host, Alice and Bob, none with an agent, all on one team.
    for (const int32_t player : {0, slot("Alice"), slot("Bob")})
        world.server->set_player_team(player, kChatTeamA);
    world.run_until([] { return false; }, 10);
    const auto ends_with = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.team ? " to the team" : " to everyone"));
        lua.heard.clear();
        const size_t host_before = host_lines().size();
        const ServerEvent type = c.team ? ServerEvent::team_chat : ServerEvent::chat;
        const int32_t bob_before = chats_applied("Bob", type);
        session("Alice").send_chat_line(c.team, c.typed);
        world.run_until([] { return false; }, 12);
        ASSERT_FALSE(lua.heard.empty());
        // The server hears the line first, as Alice typed it.
        EXPECT_EQ(lua.heard.front().to_all, !c.team);
        EXPECT_EQ(lua.heard.front().player, slot("Alice"));
        EXPECT_EQ(lua.heard.front().text, c.typed);
        const std::vector<std::string> lines = host_lines();
        if (c.shown == nullptr) {
            EXPECT_EQ(lines.size(), host_before);
            EXPECT_EQ(chats_applied("Bob", type), bob_before) << "a dropped line is relayed to nobody";
            EXPECT_EQ(lua.heard.size(), 1u);
        } else {
            ASSERT_EQ(lines.size(), host_before + 1);
            EXPECT_TRUE(ends_with(lines.back(), c.shown)) << lines.back();
            EXPECT_EQ(chats_applied("Bob", type), bob_before + 1);
        }
    }
}

// A message: family 0, length and id (written when sent), then what the
// script appended: a 3-bit value and a 20-bit one.
wire::BitStream script_message_with_values()
{
    wire::BitStream message;
    message.write_bits(0, 4);
    message.write_bits(0, 12);
    message.write_bits(0, 8);
    message.write_bits(5, 3);
    message.write_bits(654321, 20);
    return message;
}

void expect_message_values(NetworkSession& side, int32_t sender, int32_t id)
{
    NetworkSession::HandledScriptMessage handled = side.last_script_message();
    EXPECT_EQ(handled.sender, sender);
    EXPECT_EQ(handled.id, id);
    ASSERT_EQ(handled.bits.length_bits(), 24 + 3 + 20);
    handled.bits.set_cursor(4);
    EXPECT_EQ(handled.bits.read_bits(12), 47u) << "its length, from its first bit";
    EXPECT_EQ(handled.bits.read_bits(8), static_cast<uint32_t>(id));
    EXPECT_EQ(handled.bits.read_bits(3), 5u);
    EXPECT_EQ(handled.bits.read_bits(20), 654321u);
}

TEST_F(ChatAndScriptMessagesTest, AScriptMessageRoundTripsBothWaysWithTheSwitch)
{
    start(true);
    wire::BitStream to_alice = script_message_with_values();
    ASSERT_TRUE(world.server->send_script_message_to_player(slot("Alice"), to_alice, 77));
    // The packet's next event follows the message, which no handler read.
    world.server->set_player_team(slot("Bob"), kChatTeamB);
    ASSERT_TRUE(world.run_until([&] { return session("Alice").script_messages_handled() == 1; }));
    expect_message_values(session("Alice"), 0, 77);
    ASSERT_TRUE(world.run_until([&] {
        std::lock_guard<std::recursive_mutex> hold(session("Alice").lock());
        return session("Alice").peers().peer_at(slot("Bob")).team == kChatTeamB;
    })) << "the event after the message was read in its place";
    EXPECT_EQ(session("Bob").script_messages_handled(), 0) << "it went to Alice alone";

    wire::BitStream to_server = script_message_with_values();
    ASSERT_TRUE(session("Carol").send_script_message_to_server(to_server, 200));
    ASSERT_TRUE(world.run_until([&] { return world.server->script_messages_handled() == 1; }));
    expect_message_values(*world.server, slot("Carol"), 200);

    // The host's message to itself is handled at once, without an event.
    wire::BitStream to_host = script_message_with_values();
    ASSERT_TRUE(world.server->send_script_message_to_player(0, to_host, 3));
    EXPECT_EQ(world.server->script_messages_handled(), 2);
    expect_message_values(*world.server, 0, 3);
}

TEST_F(ChatAndScriptMessagesTest, WithoutTheSwitchNoScriptMessageTravels)
{
    start(false);
    wire::BitStream message = script_message_with_values();
    EXPECT_FALSE(world.server->send_script_message_to_player(slot("Alice"), message, 1));
    EXPECT_FALSE(session("Alice").send_script_message_to_server(message, 1));
    // A message whose length runs past its stream, or an id past 8 bits, is not sent either.
    NetworkSession unstarted(SessionWorld::settings(core::NetworkMode::hosted_server, true), nullptr);
    wire::BitStream short_message;
    short_message.write_bits(0, 10);
    EXPECT_FALSE(unstarted.send_script_message_to_server(short_message, 1));
    wire::BitStream whole = script_message_with_values();
    EXPECT_FALSE(unstarted.send_script_message_to_server(whole, 256));
    world.run_until([] { return false; }, 12);
    EXPECT_EQ(session("Alice").script_messages_handled(), 0);
    EXPECT_EQ(world.server->script_messages_handled(), 0);
}

// A received message whose length field points past the stream, or back
// into its own header, is refused and leaves the packet unreadable.
TEST_F(ChatAndScriptMessagesTest, AMessageLengthOutsideTheStreamIsRefused)
{
    start(true);
    for (uint32_t length : {4000u, 10u}) {
        wire::BitStream forged = script_message_with_values();
        forged.set_cursor(4);
        forged.write_bits(length, 12);
        forged.set_cursor(4);
        EXPECT_FALSE(world.server->receive_script_message(forged, 1, true)) << length;
    }
    EXPECT_EQ(world.server->script_messages_handled(), 0);
}

}  // namespace
}  // namespace zyn::network
