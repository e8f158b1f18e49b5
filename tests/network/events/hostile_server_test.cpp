// A server that names player slots and teams the client does not have:
// each such event is read whole and ignored, nothing outside the client's
// tables is touched, the connection stays up and the events behind it in
// the same packets still arrive. A server packet that names a replicated
// entry beyond its row is refused whole; a value it no longer carries is
// applied again by its field's period.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "network/replication/replication.h"
#include "network/session_world.h"
#include "wire/bits/bit_stream.h"
#include "wire/packets/connection_events.h"
#include "wire/network_clock_fixture.h"
#include "wire/network_limits.h"
#include "wire/packets/packet_header.h"

namespace zyn::network {
namespace {

// A listen server with Alice joined.
class HostileServerTest : public ::testing::Test {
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

    wire::DrivenNetworkClock clock;
    FixtureSites sites;
    SessionWorld world{WorldTransport::memory};
    int32_t alice = -1;
    int32_t alice_slot = -1;
};

struct HostileCase {
    const char* what;
    ServerEvent type;
    std::vector<int64_t> values;
};

TEST_F(HostileServerTest, EventsNamingSlotsOrTeamsBeyondTheTablesAreIgnored)
{
    const int32_t beyond = kWorldPlayerLimit + 7;  // fits the player width, names no slot

    const HostileCase cases[] = {
        {"player_joined", ServerEvent::player_joined, {beyond, 1, 7, 1, 2, 3, 4, 0, 3}},
        {"player_stats", ServerEvent::player_stats, {beyond, 5, 6}},
        {"player_team", ServerEvent::player_team, {beyond, 1}},
        {"player_troop", ServerEvent::player_troop, {beyond, 4}},
        {"player_left", ServerEvent::player_left, {beyond}},
        {"player_agent", ServerEvent::player_agent, {beyond, 3}},
        {"team_info of team 5 of 4", ServerEvent::team_info, {5, 3, 10, 20, 30, 40}},
    };
    int32_t marker = 0;
    for (const HostileCase& c : cases) {
        EventValues hostile;
        hostile.type = static_cast<uint16_t>(c.type);
        for (int64_t value : c.values)
            hostile.add_int(value);
        hostile.text = "Mallory";
        wire::NetworkEvent event;
        ASSERT_TRUE(
            build_event_from_values(EventDirection::server_to_client, hostile, world.server->settings().events, event))
            << c.what;
        EventValues leap;
        leap.type = static_cast<uint16_t>(ServerEvent::agent_leap);
        leap.add_int(++marker);
        wire::NetworkEvent behind;
        ASSERT_TRUE(
            build_event_from_values(EventDirection::server_to_client, leap, world.server->settings().events, behind));
        {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            world.server->peers().send_event(alice_slot, event);
            world.server->peers().send_event(alice_slot, behind);
        }
        world.run_until([] { return false; }, 8);

        EXPECT_EQ(world.client(alice).session->last_status(), 0) << c.what;
        EXPECT_TRUE(world.client(alice).has_joined()) << c.what;
        const std::vector<int32_t> types = server_event_types(world.client(alice).side());
        EXPECT_EQ(std::count(types.begin(), types.end(), static_cast<int32_t>(ServerEvent::agent_leap)), marker)
            << "the event behind " << c.what << " arrived";
        std::lock_guard<std::recursive_mutex> hold(world.client(alice).session->lock());
        const wire::PeerTable& peers = world.client(alice).session->peers();
        EXPECT_EQ(peers.slot_count(), kWorldPlayerLimit) << c.what;
        EXPECT_EQ(peers.peer_at(alice_slot).name, "Alice") << c.what;
        EXPECT_EQ(world.client(alice).session->team_record(0).faction, 1) << c.what;
        EXPECT_EQ(world.client(alice).session->team_record(1).faction, 2) << c.what;
    }
}

// The player's own stats take effect; the host's player 0, who shares
// slot 0 with the connection, leaving does not end the connection.
TEST_F(HostileServerTest, StatsTakeEffectAndTheHostLeavingKeepsTheConnection)
{
    const auto send = [&](ServerEvent type, const std::vector<int64_t>& values) {
        EventValues built;
        built.type = static_cast<uint16_t>(type);
        for (int64_t value : values)
            built.add_int(value);
        wire::NetworkEvent event;
        ASSERT_TRUE(
            build_event_from_values(EventDirection::server_to_client, built, world.server->settings().events, event));
        {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            world.server->peers().send_event(alice_slot, event);
        }
        world.run_until([] { return false; }, 8);
    };
    wire::PeerState connection = wire::PeerState::free;
    {
        std::lock_guard<std::recursive_mutex> hold(world.client(alice).session->lock());
        connection = world.client(alice).session->peers().peer_at(0).state;
    }
    send(ServerEvent::player_stats, {alice_slot, 5, 6});
    send(ServerEvent::player_left, {0});
    EXPECT_EQ(world.client(alice).session->last_status(), 0);
    EXPECT_TRUE(world.client(alice).has_joined());
    std::lock_guard<std::recursive_mutex> hold(world.client(alice).session->lock());
    const wire::PeerTable& peers = world.client(alice).session->peers();
    EXPECT_EQ(peers.peer_at(alice_slot).kills, 5);
    EXPECT_EQ(peers.peer_at(alice_slot).deaths, 6);
    EXPECT_EQ(peers.peer_at(0).state, connection) << "the connection to the server stays";
}

// The server's event to Alice's client, and a few frames for it to arrive.
void send_to_client(SessionWorld& world, int32_t slot, const wire::NetworkEvent& event)
{
    {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        world.server->peers().send_event(slot, event);
    }
    world.run_until([] { return false; }, 8);
}

wire::NetworkEvent server_event(SessionWorld& world, ServerEvent type, const std::vector<int64_t>& values)
{
    EventValues built;
    built.type = static_cast<uint16_t>(type);
    for (int64_t value : values)
        built.add_int(value);
    wire::NetworkEvent event;
    EXPECT_TRUE(
        build_event_from_values(EventDirection::server_to_client, built, world.server->settings().events, event));
    return event;
}

// The client keeps four team records: a team the wire can carry but the
// records do not hold (none, or 4 to 6) changes none of them. A team
// without a faction (-1, all ones in the faction's width) keeps none.
TEST_F(HostileServerTest, TeamInfoFillsOnlyTheRecordOfATeamTheClientKeeps)
{
    struct Step {
        int32_t team;
        int32_t faction;
        bool kept;
    };
    const Step steps[] = {
        {0, 3, true}, {3, 4, true}, {-1, 5, false}, {4, 5, false}, {6, 5, false}, {1, 0, true}, {2, -1, true},
    };
    int32_t expected[4] = {1, 2, 0, 0};
    {
        std::lock_guard<std::recursive_mutex> hold(world.client(alice).session->lock());
        for (int32_t team = 0; team < 4; ++team)
            expected[team] = world.client(alice).session->team_record(team).faction;
    }
    for (const Step& step : steps) {
        send_to_client(world, alice_slot,
                       server_event(world, ServerEvent::team_info, {step.team, step.faction, 11, 22, 33, 44}));
        if (step.kept)
            expected[step.team] = step.faction;
        std::lock_guard<std::recursive_mutex> hold(world.client(alice).session->lock());
        for (int32_t team = 0; team < 4; ++team)
            EXPECT_EQ(world.client(alice).session->team_record(team).faction, expected[team])
                << "team " << team << " after team " << step.team;
        if (step.kept) {
            const TeamRecord& record = world.client(alice).session->team_record(step.team);
            EXPECT_EQ(record.values[0], 11);
            EXPECT_EQ(record.values[3], 44);
        }
        EXPECT_TRUE(world.client(alice).has_joined());
    }
}

// A player's team is none or a mission team; its troop is set by its own
// event, the team by the other.
TEST_F(HostileServerTest, PlayerTeamAndTroopEventsSetEachTheirOwnValue)
{
    struct Step {
        ServerEvent type;
        int32_t value;
        int32_t team;
        int32_t troop;
    };
    const Step steps[] = {
        {ServerEvent::player_team, 1, 1, -2},  {ServerEvent::player_troop, 4, 1, 4},
        {ServerEvent::player_team, -1, -1, 4}, {ServerEvent::player_team, 6, 6, 4},
        {ServerEvent::player_troop, 2, 6, 2},  {ServerEvent::player_team, 0, 0, 2},
    };
    for (const Step& step : steps) {
        send_to_client(world, alice_slot, server_event(world, step.type, {alice_slot, step.value}));
        std::lock_guard<std::recursive_mutex> hold(world.client(alice).session->lock());
        const wire::Peer& peer = world.client(alice).session->peers().peer_at(alice_slot);
        EXPECT_EQ(peer.team, step.team) << "after " << static_cast<int32_t>(step.type) << " " << step.value;
        if (step.troop != -2) {
            EXPECT_EQ(peer.troop, step.troop) << "after " << static_cast<int32_t>(step.type) << " " << step.value;
        }
    }
}

// The header index names the slot the client writes into its headers: a
// player slot of the table, never 0 (the connection's own) and never none.
TEST_F(HostileServerTest, AHeaderIndexIsTakenOnlyForAPlayerSlotOfTheTable)
{
    int32_t own = 0;
    int32_t width = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(world.client(alice).session->lock());
        own = world.client(alice).session->peers().peer_at(0).remote_index;
        width = world.client(alice).session->peers().player_width();
    }
    struct Step {
        int32_t index;
        bool taken;
    };
    const Step steps[] = {
        {0, false}, {-1, false}, {kWorldPlayerLimit, false}, {kWorldPlayerLimit - 1, true}, {1, true}};
    for (const Step& step : steps) {
        wire::NetworkEvent event;
        wire::build_header_index_event(event, step.index, width);
        {
            std::lock_guard<std::recursive_mutex> hold(world.client(alice).session->lock());
            world.client(alice).session->peers().peer_at(0).remote_index = own;
        }
        {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            world.server->peers().send_event(alice_slot, event);
        }
        int32_t seen = own;
        world.run_until(
            [&] {
                std::lock_guard<std::recursive_mutex> hold(world.client(alice).session->lock());
                seen = world.client(alice).session->peers().peer_at(0).remote_index;
                return step.taken ? seen == step.index : seen != own;
            },
            8);
        EXPECT_EQ(seen, step.taken ? step.index : own) << step.index;
    }
    std::lock_guard<std::recursive_mutex> hold(world.client(alice).session->lock());
    world.client(alice).session->peers().peer_at(0).remote_index = own;
}

// A replicated entry a hand-built server packet carries: the row's section
// and the entry's index in the row.
struct Entry {
    ReplicationRow row;
    uint32_t index;
};

// A whole server packet to the slot, past every check before the replicated
// values: the next sequence, nothing acknowledged, no events, a snapshot
// header without the agent echo, then the entries, each in its field's
// encoding, whole numbers set to `flag`.
std::vector<uint8_t> hand_built_server_packet(NetworkSession& server, int32_t slot, const std::vector<Entry>& entries,
                                              int32_t flag)
{
    std::lock_guard<std::recursive_mutex> hold(server.lock());
    const wire::Peer& peer = server.peers().peer_at(slot);
    constexpr uint32_t kNothingAcknowledged = 1;
    constexpr uint32_t kNoPreviousIndex = 0xFFFFFFFFu;
    wire::BitStream body;
    body.write_sequence(server.peers().sequence_counter + peer.sequence_offset + 1);
    body.write_bits(kNothingAcknowledged, wire::kSequenceBits);
    body.write_bits(1, wire::kEventCountBits);  // a count of 1: no events
    body.write_bits(0, wire::kOffsetWidthBits);
    body.write_varint64(0);  // the clock echo
    body.write_bits(0, 1);   // no agent echo
    const ReplicationRow rows[] = {ReplicationRow::agents, ReplicationRow::players};
    for (ReplicationRow row : rows) {
        uint32_t previous = kNoPreviousIndex;
        for (const Entry& entry : entries) {
            if (entry.row != row)
                continue;
            body.write_nibble_varint(entry.index - previous);
            const int32_t field = static_cast<int32_t>(entry.index % static_cast<uint32_t>(fields_per_object(row)));
            ReplicatedValue value = default_value(row, field);
            value.integer = flag;
            write_replicated_value(body, field_format(row, field), value);
            previous = entry.index;
        }
        body.write_nibble_varint(0);
    }
    wire::BitStream packet;
    if (!wire::build_packet(body, peer.key, peer.remote_index, server.peers().player_width(), packet))
        return {};
    return std::vector<uint8_t>(packet.data(), packet.data() + packet.byte_length());
}

int32_t flags_applied(const SessionMissionSide& side, int32_t flag)
{
    int32_t applied = 0;
    for (const Told& told : side.told())
        applied += told.kind == Told::Kind::agent_field && told.player == 0 && told.value == 3 &&
                   told.agent_value.integer == flag;
    return applied;
}

uint32_t last_received_from_server(WorldClient& client)
{
    std::lock_guard<std::recursive_mutex> hold(client.session->lock());
    return client.session->peers().peer_at(0).last_received_sequence;
}

TEST_F(HostileServerTest, PacketsNamingReplicatedEntriesBeyondTheirRowAreRefusedWhole)
{
    constexpr uint32_t kAgentEntries = kMaxReplicatedAgents * kAgentRowFields;
    constexpr uint32_t kPlayerEntries = kWorldPlayerLimit * kPlayerRowFields;
    const Entry flags_of_agent_0{ReplicationRow::agents, 3};
    struct RowCase {
        const char* what;
        std::vector<Entry> entries;
        bool refused;
    };
    const RowCase cases[] = {
        {"only entries inside the rows", {flags_of_agent_0, {ReplicationRow::players, kPlayerEntries - 1}}, false},
        {"the first agent entry past the row", {flags_of_agent_0, {ReplicationRow::agents, kAgentEntries}}, true},
        {"an agent entry far past the row", {flags_of_agent_0, {ReplicationRow::agents, 1u << 30}}, true},
        {"the first player entry past the row", {flags_of_agent_0, {ReplicationRow::players, kPlayerEntries}}, true},
        {"a player entry far past the row", {flags_of_agent_0, {ReplicationRow::players, 1u << 30}}, true},
    };
    int32_t flag = 40;
    for (const RowCase& c : cases) {
        ++flag;
        const std::vector<uint8_t> datagram = hand_built_server_packet(*world.server, alice_slot, c.entries, flag);
        ASSERT_FALSE(datagram.empty()) << c.what;
        const uint32_t before = last_received_from_server(world.client(alice));
        world.link()->send_from(world.server->local_address(), world.client(alice).session->local_address(),
                                datagram.data(), static_cast<int32_t>(datagram.size()));
        // The hand-built packet arrives before the server's own of this frame.
        world.frame();

        EXPECT_EQ(flags_applied(world.client(alice).side(), flag), c.refused ? 0 : 1)
            << c.what << ": the entry before the bad one is applied only with the packet";
        EXPECT_GT(last_received_from_server(world.client(alice)), before)
            << c.what << ": the server's packets still arrive";
        EXPECT_EQ(world.client(alice).session->last_status(), 0) << c.what;
        EXPECT_TRUE(world.client(alice).has_joined()) << c.what;
    }
}

int32_t times_applied(const SessionMissionSide& side, int32_t agent, int32_t field)
{
    int32_t applied = 0;
    for (const Told& told : side.told())
        applied += told.kind == Told::Kind::agent_field && told.player == agent && told.value == field;
    return applied;
}

// A value the server carried once and then no more is applied again, once
// each time it grows older than its field's period, on the packets that
// follow: the position and the wielded slots every 3 s, the float state and
// the item slots' data and kinds every 2 s, the flag of field 26 every 1 s;
// the other fields never.
TEST_F(HostileServerTest, AValueNoLongerCarriedIsAppliedAgainOncePerItsFieldsPeriod)
{
    struct FieldCase {
        uint32_t field;
        float period;  // 0: never again
    };
    const FieldCase cases[] = {
        {0, 3.0f},  {8, 3.0f},  {9, 3.0f}, {2, 2.0f},  {14, 2.0f},
        {21, 2.0f}, {26, 1.0f}, {3, 0.0f}, {13, 0.0f}, {27, 0.0f},
    };
    constexpr int32_t kAgent = 5;
    std::vector<Entry> entries;
    for (const FieldCase& c : cases)
        entries.push_back({ReplicationRow::agents, kAgent * kAgentRowFields + c.field});
    const std::vector<uint8_t> datagram = hand_built_server_packet(*world.server, alice_slot, entries, 1);
    ASSERT_FALSE(datagram.empty());
    world.link()->send_from(world.server->local_address(), world.client(alice).session->local_address(),
                            datagram.data(), static_cast<int32_t>(datagram.size()));
    world.frame();
    for (const FieldCase& c : cases)
        ASSERT_EQ(times_applied(world.client(alice).side(), kAgent, static_cast<int32_t>(c.field)), 1) << c.field;

    // 3.5 s of frames at 30 a second, the server's own packets carrying none of them.
    constexpr int32_t kFrames = 105;
    for (int32_t frame = 0; frame < kFrames; ++frame)
        world.frame();
    for (const FieldCase& c : cases) {
        const int32_t again = c.period > 0.0f ? static_cast<int32_t>(3.5f / c.period) : 0;
        EXPECT_EQ(times_applied(world.client(alice).side(), kAgent, static_cast<int32_t>(c.field)), 1 + again)
            << c.field;
    }
}

}  // namespace
}  // namespace zyn::network
