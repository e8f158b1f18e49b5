// The client side of a session: the tick that reads the server's packets
// and the send of at most one packet a frame. The scene-object download of
// a differing map is not part of this program yet: the client ends such a
// join with status 8.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "network/session/network_session_parts.h"
#include "wire/bits/bit_stream.h"
#include "wire/packets/client_side_packets.h"
#include "wire/events/event_fields.h"
#include "wire/packets/network_clock.h"
#include "wire/packets/packet_receiver.h"
#include "wire/packets/packet_sender.h"
#include "wire/packets/server_side_packets.h"

namespace zyn::network {
namespace {

// Ten bits with a step of 1 reach 1023, so the cap of 1000 below always fits.
constexpr int32_t kClientMillisecondsBits = 10;
constexpr double kMaxMilliseconds = 1000.0;
constexpr size_t kControlQueueLimit = 20;
constexpr uint32_t kControlQueueAge = 15;
constexpr uint32_t kServerGiveUp = wire::kClientGiveUpSequences;

// Copies the bit pattern as it is, so the value arrives without any rounding; memcpy avoids
// reading a float through an integer pointer.
void write_raw_float(wire::BitStream& stream, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    stream.write_bits(bits, 32);
}

bool control_changed(const ControlState& now, const ControlState& sent)
{
    // Look direction and camera position are left out, so turning the view does not by itself
    // bring a packet forward. It travels with the next one that is due.
    return now.flags != sent.flags || now.words[0] != sent.words[0] || now.words[1] != sent.words[1];
}

// More than 20 queued events, all but the control flags at least 15
// sequences old: the queue keeps its 20 newest.
void cut_stale_queue(wire::Peer& peer, uint32_t sequence)
{
    if (peer.events.size() <= kControlQueueLimit)
        return;
    // One event that is unsent or too recent stops the whole cut, unless it is a control flags
    // event. An event first sent at sequence 100 counts as old from sequence 115 on.
    const bool all_old = std::all_of(peer.events.begin(), peer.events.end(),
                                     [sequence](const wire::NetworkEvent& event) {
                                         return event.type == static_cast<uint16_t>(ClientEvent::control_flags) ||
                                                (event.is_sent() &&
                                                 event.first_send_sequence + kControlQueueAge <= sequence);
                                     });
    // Removes from the front, where the oldest are: with 25 events queued, the first 5 go. The
    // early return above guarantees that there are more than 20.
    if (all_old)
        peer.events.erase(peer.events.begin(), peer.events.end() - static_cast<std::ptrdiff_t>(kControlQueueLimit));
}

}  // namespace

// Reads every field in every pass, because the bits must be consumed in order even when the values
// are not wanted. Values are stored only in the apply pass, for a packet newer than the last, from
// slot 0.
void NetworkSession::ClientReader::read_state(int32_t from_slot, wire::BitStream& stream, wire::ReadPass pass,
                                              bool newer)
{
    SnapshotValues snapshot;
    snapshot.clock_echo = stream.read_varint64();
    snapshot.agent_echo = wire::read_flag(stream);
    if (snapshot.agent_echo) {
        snapshot.client_clock = stream.read_varint64();
        snapshot.position = stream.read_vector3_quantized(17, -50.0f, 0.01f);
        snapshot.motion[0] = stream.read_quantized_float(8, -5.0f, 0.05f);
        snapshot.motion[1] = stream.read_quantized_float(10, -5.0f, 0.05f);
        snapshot.motion[2] = stream.read_quantized_float(10, -4.0f, 0.01f);
    }
    const bool apply = pass == wire::ReadPass::apply && newer && from_slot == 0;
    // Called even when nothing is to be applied, so that the stream moves past this part. A
    // failure is marked on the stream, and the tests below then leave the snapshot and the own
    // agent alone.
    if (!session.read_replicated_state(stream, static_cast<uint32_t>(stream.number), apply))
        stream.mark_read_failed();
    if (apply && !stream.read_failed())
        session.m_snapshot = snapshot;
    if (apply && !stream.read_failed() && snapshot.agent_echo) {
        const OwnAgentState own{snapshot.client_clock, snapshot.position, snapshot.motion[0], snapshot.motion[1],
                                snapshot.motion[2]};
        session.m_mission_side.apply_own_agent_state(own);
    }
}

void NetworkSession::client_tick(bool apply)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_table.lan_search) {
        search_tick(apply);
        return;
    }
    if (!m_table.lan_search)
        (void)wire::receive_datagrams(m_table, m_packet_socket, wire::ReceiveThread::main);
    const double now = wire::network_seconds();
    std::vector<int32_t> expired;
    // Slots are collected first and freed afterwards. Only slot 0, the server, is in the range
    // here.
    m_table.collect_timed_out_slots(0, 1, m_settings.timeouts, now, expired);
    for (int32_t slot : expired)
        m_table.free_slot(slot);
    wire::Peer& server = m_table.peer_at(0);
    if (!server.in_use())
        return;
    std::vector<wire::BitStream> packets;
    // Takes the whole queue out first, since reading a packet can free the slot that owns it.
    packets.swap(server.incoming_packets);
    ClientReader reader(*this);
    for (wire::BitStream& packet : packets) {
        const wire::ServerPacketOutcome outcome = wire::read_server_packet(m_table, 0, packet, reader, apply);
        // The time of the last usable packet; build_server_packet() reports to the server how long
        // ago that was.
        if (outcome != wire::ServerPacketOutcome::bad)
            m_server_packet_time = packet.time_stamp;
        // The packet just read may have ended the connection, in which case the remaining ones are
        // dropped.
        if (!m_table.peer_at(0).in_use())
            return;
    }
}

void NetworkSession::reset_removed_peers()
{
    std::vector<int32_t> drops;
    {
        std::lock_guard<std::mutex> hold(m_drop_lock);
        // The list is swapped out under its own lock, so that lock is not held while slots are
        // being freed.
        drops.swap(m_drop_list);
    }
    // An entry may be out of date by now, so a slot that is invalid or no longer in use is passed
    // over.
    for (int32_t slot : drops)
        if (m_table.is_valid_slot(slot) && m_table.peer_at(slot).in_use())
            m_table.free_slot(slot);
}

void NetworkSession::send_to_server(const wire::NetworkEvent& event)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!is_server())
        m_table.send_event(0, event);
}

void NetworkSession::client_send()
{
    if (m_table.lan_search) {
        search_send();
        return;
    }
    bool built = false;
    const double now = wire::network_seconds();
    // Raised before the build because the packet carries the new number, and lowered again if none
    // was built, so unsent packets leave no gaps in the sequence.
    ++m_table.sequence_counter;
    if (m_table.peer_at(0).in_use())
        built = build_server_packet(0, now);
    if (!built)
        --m_table.sequence_counter;
    // Runs even when nothing was built this frame, as earlier packets may still be waiting.
    if (!wire::flush_outgoing_packets(m_table, m_packet_socket, now)) {
        core::log_warning_on_screen("Error sending outgoing packets");
        give_up_connection();
    }
}

void NetworkSession::give_up_connection()
{
    m_table.connection_up = false;
    m_running.store(false, std::memory_order_release);
    m_joined_server_version.store(0, std::memory_order_release);
    // A status that is already set is kept, so the first cause stays visible. Otherwise the
    // disconnect reason is used if there is one, and only then the general lost connection.
    if (m_status.load(std::memory_order_acquire) == 0)
        m_status.store(m_disconnect_reason != 0 ? m_disconnect_reason : kStatusConnectionLost,
                       std::memory_order_release);
}

// Builds at most one packet and returns whether it did. The checks come in stages: is it time to
// send, is there something to say, is the server still acknowledging, and did any event get
// written. A false return leaves the last build time and the last sent control as they were, so a
// change in the controls still counts as unsent next frame.
bool NetworkSession::build_server_packet(int32_t slot, double now)
{
    wire::Peer& peer = m_table.peer_at(slot);
    ControlState control;
    const bool agent_alive = m_mission_side.local_control_state(control);
    const bool changed = agent_alive && control_changed(control, m_last_sent_control);
    const double interval = m_table.local_player_index < 0 ? kConnectingSendInterval : peer.send_interval;
    m_table.release_deferred_events(slot, now);
    const bool own_joined = m_table.is_valid_slot(m_table.local_player_index) &&
                            m_table.peer_at(m_table.local_player_index).joined;
    // A control change goes out at once, and so does the first packet, as the last build time
    // starts negative; anything else waits for the interval.
    if (!(changed || m_last_build_time < 0.0 || now - m_last_build_time >= interval))
        return false;
    // Must come before the test for an empty queue, so that chunk requests alone are reason enough
    // for a packet.
    if (m_download.active())
        queue_download_requests(now);
    // While the join waits, the server answers only once we acknowledged
    // one of its packets: acknowledgements alone make a packet then.
    const bool joining_acknowledgements = m_table.local_player_index < 0 && !peer.pending_acks.empty();
    if (!(own_joined || !peer.events.empty() || joining_acknowledgements))
        return false;

    const uint32_t sequence = m_table.sequence_counter + peer.sequence_offset;
    // Too many sequences have passed since the oldest unacknowledged one, so the connection is
    // given up before anything more is queued.
    if (peer.oldest_unacked_sequence(sequence) + wire::kGiveUpSequences <= sequence) {
        give_up_connection();
        return false;
    }
    if (agent_alive) {
        EventValues values;
        values.type = static_cast<uint16_t>(ClientEvent::control_flags);
        values.add_int(control.words[0]);  // the one-frame commands, sent until the server has them
        wire::NetworkEvent event;
        if (build_event_from_values(EventDirection::client_to_server, values, event_context(m_settings.server_version),
                                    event))
            m_table.queue_event(slot, event);
        // After the new control event is queued, so that it counts among the 20 newest that are
        // kept.
        cut_stale_queue(peer, sequence);
    }

    wire::BitStream& body = wire::open_outgoing_body(peer);
    const wire::WriteEventsResult written = wire::begin_server_packet(peer, m_table.sequence_counter, body, now);
    // Events may be queued without any being written now. Before the player has a slot, such a
    // packet is abandoned unless it carries acknowledgements.
    if (!(m_table.local_player_index > 0 || written.written > 0 || joining_acknowledgements)) {
        wire::abandon_outgoing_body(peer);
        return false;
    }
    // Recorded only once the packet is certain to be built; an abandoned one must not count as
    // having carried acknowledgements.
    wire::record_ack_carriers(peer, m_table.sequence_counter);
    // From here on the order and width of the fields are fixed by the packet format and must match
    // what the server reads.
    body.write_varint64(core::clock_ticks[core::kMissionClock]);
    write_raw_float(body, control.look.x);
    write_raw_float(body, control.look.y);
    write_raw_float(body, control.look.z);
    body.write_bits(control.flags, 32);
    const bool camera = !m_table.lan_search && !agent_alive;
    // The flag tells the reader whether three camera floats follow. They are sent only while the
    // player has no living agent.
    wire::write_flag(body, camera);
    if (camera) {
        write_raw_float(body, control.camera.x);
        write_raw_float(body, control.camera.y);
        write_raw_float(body, control.camera.z);
    }
    // Milliseconds since the server's last usable packet, or 0 if there has been none. A wait of
    // 0.25 s gives 250, and 3 s is capped at 1000.
    const double milliseconds = m_server_packet_time < 0.0
                                    ? 0.0
                                    : std::min((now - m_server_packet_time) * 1000.0, kMaxMilliseconds);
    body.write_quantized_float(static_cast<float>(milliseconds), kClientMillisecondsBits, 0.0f, 1.0f);
    m_last_sent_control = control;
    m_last_build_time = now;
    (void)wire::keep_outgoing_body(peer);
    // Zero means that nothing has been acknowledged yet, so this limit does not apply during the
    // first exchange. The packet is already kept by now, hence the true return even after giving
    // up.
    if (peer.acknowledged_sequence != 0 && sequence >= peer.acknowledged_sequence + kServerGiveUp)
        give_up_connection();
    return true;
}

}  // namespace zyn::network
