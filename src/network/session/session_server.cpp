// The server side of a session: the tick that times out slots and reads the
// packets the receive path queued, the removal of players, the refresh of
// the replicated values and the send of one packet per client.
//
// Client state, after a client packet's events:
//   varint64 client clock; 3 x 32-bit float look vector; u(32) control flags;
//   flag camera, then 3 x 32-bit float camera position when set;
//   u(10) milliseconds since the client's last server packet (read, not used)
// Snapshot header, after a server packet's events:
//   varint64 clock echo; flag agent echo; with it: varint64 client clock,
//   vec3(17; -50, 0.01) position, q(8; -5, 0.05), q(10; -5, 0.05), q(10; -4, 0.01) motion values

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "core/log/log.h"
#include "core/tasks/task_pool.h"
#include "network/session/network_session_parts.h"
#include "wire/bits/bit_stream.h"
#include "wire/packets/connection_events.h"
#include "wire/events/event_broadcast.h"
#include "wire/events/event_fields.h"
#include "wire/packets/network_clock.h"
#include "wire/packets/packet_receiver.h"
#include "wire/packets/packet_sender.h"
#include "wire/packets/server_side_packets.h"

namespace zyn::network {
namespace {

// Whether the slot's next send time has come at the send time, for its interval.
bool interval_passed(const wire::Peer& peer, double send_time, double interval)
{
    return peer.next_send_time <= send_time - interval;
}

constexpr int32_t kCameraCoordinateBits = 32;
constexpr int32_t kServerMillisecondsBits = 10;
constexpr float kViewMin = 0.0f;
constexpr float kViewMax = 1250.0f;
constexpr double kPingAverageInterval = 5.0;
constexpr double kPingForcedInterval = 15.0;
constexpr int32_t kPingRiseMs = 30;
constexpr int32_t kMaxPing = 1000;
// The agent fields a snapshot carries.
constexpr std::array<int32_t, 22> kSnapshotFields = {3,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                                     18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
static_assert(kSnapshotFields.back() == kAgentRowFields - 1,
              "a snapshot carries the agent row's fields from 8 to its last");
constexpr uint32_t kSnapshotFieldBits = [] {
    uint32_t bits = 0;
    for (int32_t field : kSnapshotFields)
        bits |= uint32_t{1} << field;
    return bits;
}();

float read_raw_float(wire::BitStream& stream)
{
    float value = 0.0f;
    uint32_t bits = stream.read_bits(kCameraCoordinateBits);
    std::memcpy(&value, &bits, sizeof value);
    return std::isfinite(value) ? value : 0.0f;
}

struct BuildJob {
    NetworkSession* session = nullptr;
    int32_t slot = 0;
    double send_time = 0.0;
};

uint64_t clock_ticks_now()
{
    return static_cast<uint64_t>(wire::network_seconds() * static_cast<double>(kClockTicksPerSecond));
}

}  // namespace

void NetworkSession::ServerReader::read_state(int32_t from_slot, wire::BitStream& stream, wire::ReadPass pass,
                                              bool newer)
{
    const uint64_t client_clock = stream.read_varint64();
    core::Vec3 look;
    look.x = read_raw_float(stream);
    look.y = read_raw_float(stream);
    look.z = read_raw_float(stream);
    const uint32_t flags = stream.read_bits(32);
    core::Vec3 camera;
    const bool has_camera = wire::read_flag(stream);
    if (has_camera) {
        camera.x = read_raw_float(stream);
        camera.y = read_raw_float(stream);
        camera.z = read_raw_float(stream);
    }
    (void)stream.read_bits(kServerMillisecondsBits);
    if (pass != wire::ReadPass::apply || !newer || stream.read_failed())
        return;

    wire::Peer& peer = session.m_table.peer_at(from_slot);
    SlotRuntime& runtime = session.m_slots[static_cast<size_t>(from_slot)];
    peer.client_clock = client_clock;
    peer.server_clock_at_receipt = clock_ticks_now();
    const std::vector<AgentSnapshot>& agents = session.m_agents;
    const bool agent_alive = peer.agent >= 0 && peer.agent < static_cast<int32_t>(agents.size()) &&
                             agents[static_cast<size_t>(peer.agent)].alive;
    if (agent_alive) {
        const AgentSnapshot& agent = agents[static_cast<size_t>(peer.agent)];
        peer.view_position.origin = core::Vec4{agent.position.x, agent.position.y, agent.position.z, 0.0f};
        std::copy(std::begin(agent.motion), std::end(agent.motion), std::begin(peer.view_values));
    } else if (has_camera) {
        peer.view_position.origin = core::Vec4{std::clamp(camera.x, kViewMin, kViewMax),
                                               std::clamp(camera.y, kViewMin, kViewMax),
                                               std::clamp(camera.z, kViewMin, kViewMax), 0.0f};
        std::fill(std::begin(peer.view_values), std::end(peer.view_values), 0.0f);
    }
    runtime.control.look = look;
    runtime.control.flags = flags;
    runtime.control.yaw = std::atan2(-look.x, look.y);
    runtime.control_read = true;
}

void NetworkSession::ServerReader::packet_acknowledged(int32_t from_slot, wire::PacketRecord& record)
{
    // Records carry the peer's sequence; views hold the server's counter.
    const wire::Peer& peer = session.m_table.peer_at(from_slot);
    const uint32_t counter = record.sequence - peer.sequence_offset;
    session.m_slots[static_cast<size_t>(from_slot)].acknowledgements.take(record, counter);
}

void NetworkSession::server_tick()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    (void)wire::receive_datagrams(m_table, m_packet_socket, wire::ReceiveThread::main);
    forget_former_senders();
    const double now = wire::network_seconds();
    std::vector<int32_t> expired;
    m_table.collect_timed_out_slots(1, m_table.slot_count(), m_settings.timeouts, now, expired);
    for (int32_t slot : expired)
        remove_player(slot);
    for (int32_t slot = 1; slot < m_table.slot_count(); ++slot)
        if (m_table.peer_at(slot).in_use())
            read_client_packets(slot);
    process_pending_joins();
}

// A slot the receive handed to a new sender (a stale unproven one makes
// room for newcomers) keeps nothing of the sender before, such as a join
// request that waited for an address that was never proven.
void NetworkSession::forget_former_senders()
{
    for (int32_t slot = 0; slot < m_table.slot_count(); ++slot) {
        SlotRuntime& runtime = m_slots[static_cast<size_t>(slot)];
        const uint64_t serial = m_table.peer_at(slot).allocation_serial;
        if (runtime.allocation_serial == serial)
            continue;
        runtime = SlotRuntime{};
        runtime.allocation_serial = serial;
    }
}

void NetworkSession::read_client_packets(int32_t slot)
{
    wire::Peer& peer = m_table.peer_at(slot);
    SlotRuntime& runtime = m_slots[static_cast<size_t>(slot)];
    std::vector<wire::BitStream> packets;
    packets.swap(peer.incoming_packets);
    ServerReader reader(*this, slot);
    for (wire::BitStream& packet : packets) {
        if (packet.length_bits() < 2)
            continue;
        runtime.control_read = false;
        runtime.event_flags = 0;
        const wire::ClientPacketRead read = wire::read_client_packet(m_table, slot, packet, reader);
        if (!m_table.peer_at(slot).in_use())
            return;  // an event removed the player
        if (!read.accepted)
            continue;
        apply_ping_average(peer, packet.time_stamp);
        // The packet's control state drives the player's live agent (not a horse).
        const int32_t agent = peer.agent;
        if (agent < 0 || agent >= static_cast<int32_t>(m_agents.size()))
            continue;
        const AgentSnapshot& snapshot = m_agents[static_cast<size_t>(agent)];
        if (!snapshot.alive || snapshot.is_horse || !(runtime.control_read || runtime.event_flags != 0))
            continue;
        m_mission_side.apply_control_state(agent, runtime.control, runtime.control_read, runtime.event_flags);
    }
    // The emptied list goes back to the peer: it keeps its room, so the
    // next frame's packets are queued without allocating.
    packets.clear();
    if (peer.incoming_packets.empty())
        packets.swap(peer.incoming_packets);
}

void NetworkSession::apply_ping_average(wire::Peer& peer, double now)
{
    if (peer.ping_samples <= 0 || now - peer.ping_average_time <= kPingAverageInterval)
        return;
    const int32_t average = std::min(peer.ping_sum / peer.ping_samples, kMaxPing);
    if (average > peer.ping + kPingRiseMs || now - peer.ping_average_time > kPingForcedInterval) {
        peer.ping = static_cast<int16_t>(average);
        peer.ping_average_time = now;
        peer.ping_sum = 0;
        peer.ping_samples = 0;
    }
}

// A player leaves: the others are told, the game forgets it, the slot rests.
void NetworkSession::remove_player(int32_t slot)
{
    if (!m_table.is_valid_slot(slot) || slot == m_table.local_player_index)
        return;
    wire::Peer& peer = m_table.peer_at(slot);
    if (!peer.in_use())
        return;
    const bool was_player = peer.state == wire::PeerState::connected && peer.joined;
    if (was_player) {
        // The mission's leave triggers run and the player's agent dies, and a
        // campaign party the player led goes back to the AI.
        m_mission_side.player_left(slot, peer.agent, m_settings.mode == core::NetworkMode::campaign_server);
        release_player_party(slot);
        EventValues values;
        values.type = static_cast<uint16_t>(ServerEvent::player_left);
        values.add_int(slot);
        wire::NetworkEvent event;
        if (build_event_from_values(EventDirection::server_to_client, values, event_context(kBuildNumber), event))
            wire::broadcast_event_except(m_table, event, slot);
    }
    m_slots[static_cast<size_t>(slot)] = SlotRuntime{};
    m_table.free_slot(slot);
    if (was_player) {
        // A player's slot rests longer than a connection's that never got in.
        m_table.peer_at(slot).reuse_after = wire::network_seconds() + kPlayerSlotReuseSeconds;
        m_outgoing.reset_player(slot);
    }
}

void NetworkSession::process_drop_list()
{
    std::vector<int32_t> drops;
    {
        std::lock_guard<std::mutex> hold(m_drop_lock);
        drops.swap(m_drop_list);
    }
    for (int32_t slot : drops)
        if (m_table.is_valid_slot(slot) && m_table.peer_at(slot).in_use())
            remove_player(slot);
}

void NetworkSession::set_replicated_vector(int32_t agent, const core::Vec3& value)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_outgoing.set_vector(agent, value, m_table.sequence_counter);
}

void NetworkSession::set_replicated_float(int32_t agent, int32_t field, float value)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_outgoing.set_float(agent, field, value, m_table.sequence_counter);
}

void NetworkSession::set_replicated_int(int32_t agent, int32_t field, int32_t value, bool force)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_outgoing.set_int(agent, field, value, force, m_table.sequence_counter);
}

void NetworkSession::set_player_agent(int32_t slot, int32_t agent)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_table.is_valid_slot(slot))
        return;
    m_table.peer_at(slot).agent = agent;
    EventValues values;
    values.type = static_cast<uint16_t>(ServerEvent::player_agent);
    values.add_int(slot);
    values.add_int(agent);
    wire::NetworkEvent event;
    if (build_event_from_values(EventDirection::server_to_client, values, event_context(kBuildNumber), event))
        wire::broadcast_event(m_table, event);
}

// Once a frame before the send: the counter moves on; the agents' own
// fields and the players' score and ping are compared and stamped.
void NetworkSession::refresh_replicated_values()
{
    const uint32_t counter = ++m_table.sequence_counter;
    m_mission_side.collect_agents(m_agents);
    if (static_cast<int32_t>(m_agents.size()) > kMaxReplicatedAgents)
        m_agents.resize(kMaxReplicatedAgents);
    m_agent_places.take(m_agents);
    for (int32_t agent = 0; agent < static_cast<int32_t>(m_agents.size()); ++agent) {
        const AgentSnapshot& snapshot = m_agents[static_cast<size_t>(agent)];
        if (!snapshot.live)
            continue;
        m_outgoing.refresh_integer_fields(ReplicationRow::agents, agent, kSnapshotFieldBits, snapshot.fields, counter);
    }
    for (int32_t slot = 0; slot < m_table.slot_count(); ++slot) {
        const wire::Peer& peer = m_table.peer_at(slot);
        if (peer.state != wire::PeerState::connected)
            continue;
        ReplicatedValue score;
        score.integer = peer.score;
        ReplicatedValue ping;
        ping.integer = peer.ping;
        m_outgoing.refresh(ReplicationRow::players, slot * kPlayerRowFields, score, counter);
        m_outgoing.refresh(ReplicationRow::players, slot * kPlayerRowFields + 1, ping, counter);
    }
}

double NetworkSession::send_interval(const wire::Peer& peer) const
{
    if (peer.state == wire::PeerState::connecting)
        return kConnectingSendInterval;
    if (peer.events_waiting)
        return std::max(std::min(0.7 * peer.ping / 1000.0, kConnectingSendInterval),
                        static_cast<double>(peer.send_interval));
    return peer.send_interval;
}

void NetworkSession::server_send()
{
    m_send_time = wire::network_seconds();
    m_packets_built = 0;
    std::vector<BuildJob> jobs;
    jobs.reserve(static_cast<size_t>(m_table.slot_count()));
    for (int32_t slot = 1; slot < m_table.slot_count(); ++slot)
        if (slot != m_table.local_player_index && m_table.peer_at(slot).in_use())
            jobs.push_back(BuildJob{this, slot, m_send_time});
    const auto count_packet_built = [this](int32_t slot) {
        m_packets_built += m_table.peer_at(slot).outgoing_packets.empty() ? 0 : 1;
    };
    core::TaskPool& pool = core::task_pool();
    bool flushed = true;
    if (m_settings.threaded_send && pool.thread_count() > 0 && jobs.size() > 1) {
        pool.begin();
        for (BuildJob& job : jobs)
            pool.submit(&NetworkSession::build_client_packet_job, &job);
        pool.wait_all();
        ++m_pooled_sends;
        for (int32_t slot = 1; slot < m_table.slot_count(); ++slot)
            count_packet_built(slot);
        flushed = wire::flush_outgoing_packets(m_table, m_packet_socket, m_send_time);
    } else {
        // Each client's view columns lie far out in the caches by its turn
        // (the other clients' builds came between): they are asked for one
        // build ahead, so they arrive while the build before runs, the
        // marks that tell which columns to ask for two builds ahead, and
        // the views that hold those marks three.
        // Each slot is flushed right after its build, while the packet's
        // bytes are still in the nearest cache; slot by slot in order, that
        // sends what one flush after all the builds would.
        constexpr size_t kMarksAhead = 2;
        constexpr size_t kSlotAhead = 3;
        size_t j = 0;
        for (int32_t slot = 0; slot < m_table.slot_count(); ++slot) {
            if (j < jobs.size() && jobs[j].slot == slot) {
                if (j + kSlotAhead < jobs.size())
                    prefetch_replication_slot(jobs[j + kSlotAhead].slot);
                if (j + kMarksAhead < jobs.size())
                    prefetch_replication_marks(jobs[j + kMarksAhead].slot);
                if (j + 1 < jobs.size() && due_to_send(jobs[j + 1].slot, jobs[j + 1].send_time))
                    prefetch_replication_views(jobs[j + 1].slot);
                build_client_packet(slot, jobs[j].send_time);
                ++j;
            }
            if (slot >= 1)
                count_packet_built(slot);
            if (flushed)
                flushed = wire::flush_outgoing_packets_of(m_table, m_packet_socket, slot, m_send_time);
        }
    }
    if (!flushed)
        core::log_warning_on_screen("Error sending outgoing packets");
}

void NetworkSession::build_client_packet_job(void* argument)
{
    const BuildJob& job = *static_cast<const BuildJob*>(argument);
    job.session->build_client_packet(job.slot, job.send_time);
}

bool NetworkSession::due_to_send(int32_t slot, double send_time) const
{
    const wire::Peer& peer = m_table.peer_at(slot);
    return interval_passed(peer, send_time, send_interval(peer));
}

// One packet for the client of the slot, when its interval has passed. Runs
// on a task thread in the threaded send: it touches only its own slot, reads
// the shared tables and appends to the drop list under its own lock.
void NetworkSession::build_client_packet(int32_t slot, double send_time)
{
    wire::Peer& peer = m_table.peer_at(slot);
    const double interval = send_interval(peer);
    if (!interval_passed(peer, send_time, interval))
        return;
    const uint32_t counter = server_counter_of(peer);
    if (peer.oldest_unacked_sequence(counter) + wire::kGiveUpSequences <= counter) {
        std::lock_guard<std::mutex> hold(m_drop_lock);
        m_drop_list.push_back(slot);
        return;
    }
    m_table.release_deferred_events(slot, send_time);

    wire::PacketRecord* record = peer.packet_records.take();
    wire::BitStream& body = wire::open_outgoing_body(peer);
    const wire::WriteEventsResult written = wire::begin_client_packet(peer, m_table.sequence_counter, body, record,
                                                                      send_time);
    if (peer.state == wire::PeerState::connecting && written.written == 0) {
        wire::abandon_outgoing_body(peer);
        peer.packet_records.give_back(record);
        return;
    }
    ++peer.packets_sent;
    peer.events_waiting = !written.all_fitted;
    const int32_t length = body.length_bits();
    const int32_t start = wire::kSequenceBits * 2;  // the events begin after the sequence and the acknowledgement
    const int32_t size = length + ((length - start) % 8 != 0 ? 1 : 0) - start / 8;
    peer.packet_size_average = static_cast<int32_t>(0.9 * peer.packet_size_average + 0.1 * size);
    write_snapshot_header(peer, body);
    if (written.all_fitted && peer.joined) {
        SlotRuntime& runtime = m_slots[static_cast<size_t>(slot)];
        runtime.acknowledgements.apply(runtime.views, m_outgoing);
        write_replicated_state(slot, body, *record);
    } else {
        body.write_nibble_varint(0);
        body.write_nibble_varint(0);
    }
    peer.packet_records.send(record);
    (void)wire::keep_outgoing_body(peer);
    peer.next_send_time = std::max(send_time - interval, peer.next_send_time + interval);
}

void NetworkSession::write_snapshot_header(const wire::Peer& peer, wire::BitStream& body) const
{
    const uint64_t now = clock_ticks_now();
    const uint64_t elapsed = now > peer.server_clock_at_receipt ? now - peer.server_clock_at_receipt : 0;
    body.write_varint64(peer.client_clock + elapsed);
    const bool echo = peer.agent >= 0 && peer.agent < static_cast<int32_t>(m_agents.size()) &&
                      m_agents[static_cast<size_t>(peer.agent)].alive;
    wire::write_flag(body, echo);
    if (!echo)
        return;
    body.write_varint64(peer.client_clock);
    const core::Vec4& at = peer.view_position.origin;
    body.write_vector3_quantized(core::Vec3(at.x, at.y, at.z), 17, -50.0f, 0.01f);
    body.write_quantized_float(peer.view_values[0], 8, -5.0f, 0.05f);
    body.write_quantized_float(peer.view_values[1], 10, -5.0f, 0.05f);
    body.write_quantized_float(peer.view_values[2], 10, -4.0f, 0.01f);
}

}  // namespace zyn::network
