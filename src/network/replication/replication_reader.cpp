// Reading the replicated values of a server packet on the client. Every
// index the server sends is checked against the row's bounds (agents: the
// agent ids an event can name; players: the peer table) before it indexes
// anything; a packet that names one outside them is unreadable.

#include <algorithm>

#include "network/session/network_session_parts.h"
#include "wire/bits/bit_stream.h"
#include "wire/packets/network_clock.h"

namespace zyn::network {
namespace {

// Unsigned wrap makes the first delta count from here: a delta of 1 gives index 0, which leaves
// delta 0 free to end a row.
constexpr uint32_t kReaderNoPreviousIndex = 0xFFFFFFFFu;

// Only ever appends, so entries already received keep their values. The size counts entries
// (objects times fields), and each new entry's place modulo the field count picks its default.
void grow_incoming(std::vector<IncomingEntry>& entries, ReplicationRow row, int32_t size)
{
    const int32_t fields = fields_per_object(row);
    while (static_cast<int32_t>(entries.size()) < size) {
        IncomingEntry entry;
        entry.value = default_value(row, static_cast<int32_t>(entries.size()) % fields);
        entries.push_back(entry);
    }
}

}  // namespace

// With apply false the packet is still decoded and bounds-checked, but no value is stored or
// handed on.
bool NetworkSession::read_replicated_state(wire::BitStream& stream, uint32_t packet_number, bool apply)
{
    const double now = wire::network_seconds();
    const ReplicationRow rows[] = {ReplicationRow::agents, ReplicationRow::players};
    // Limits count entries, not objects, and stand in the same order as the rows above.
    const int32_t limits[] = {kMaxReplicatedAgents * kAgentRowFields, m_table.slot_count() * kPlayerRowFields};
    m_incoming_touched.clear();
    std::vector<int32_t> touched_players;
    for (size_t r = 0; r < std::size(rows); ++r) {
        const ReplicationRow row = rows[r];
        const int32_t fields = fields_per_object(row);
        std::vector<IncomingEntry>& entries = m_incoming[static_cast<size_t>(row)];
        uint32_t previous = kReaderNoPreviousIndex;
        for (;;) {
            const uint32_t delta = stream.read_nibble_varint();
            if (stream.read_failed())
                return false;
            if (delta == 0)
                break;
            const uint32_t index = previous + delta;
            // Compared unsigned, before the cast below, so an index too large for int32_t is
            // refused too.
            if (index >= static_cast<uint32_t>(limits[r]))
                return false;
            const int32_t entry_index = static_cast<int32_t>(index);
            // The entry's field decides how its bits are read, so the value must be decoded even
            // when it will be dropped; the next delta starts right after it.
            const ReplicatedValue value = read_replicated_value(stream, field_format(row, entry_index % fields));
            if (stream.read_failed())
                return false;
            // Moves on for dropped entries too, since each delta counts from the entry before it
            // in the stream.
            previous = index;
            if (!apply)
                continue;
            // Growing may reallocate the vector, so the reference below is taken only afterwards.
            grow_incoming(entries, row, entry_index + 1);
            IncomingEntry& entry = entries[static_cast<size_t>(entry_index)];
            // A late packet can't undo a newer value: once packet 9 has set an entry, packet 7
            // leaves it alone. An entry repeated within one packet keeps its first value.
            if (entry.sequence >= packet_number)
                continue;
            entry.value = value;
            entry.sequence = packet_number;
            entry.applied_time = now;
            (row == ReplicationRow::agents ? m_incoming_touched : touched_players).push_back(entry_index);
        }
    }
    // From here both rows have been read to their end; the mission side and the peers receive
    // nothing from a packet that failed earlier.
    if (!apply)
        return true;

    for (int32_t index : m_incoming_touched) {
        const IncomingEntry& entry = m_incoming[0][static_cast<size_t>(index)];
        ReplicatedAgentValue value{entry.value.integer, entry.value.number, entry.value.vector};
        m_mission_side.apply_agent_field(index / kAgentRowFields, index % kAgentRowFields, value);
    }
    // Runs for every applied packet, even one without agent entries.
    reapply_stale_agent_values(packet_number, now);
    const std::vector<IncomingEntry>& players = m_incoming[static_cast<size_t>(ReplicationRow::players)];
    for (int32_t index : touched_players) {
        wire::Peer& peer = m_table.peer_at(index / kPlayerRowFields);
        const int32_t value = players[static_cast<size_t>(index)].value.integer;
        if (index % kPlayerRowFields == 0)
            peer.score = static_cast<int16_t>(value);
        else
            peer.ping = static_cast<int16_t>(value);
    }
    return true;
}

void NetworkSession::reset_agent_replication(int32_t agent, bool incoming, int32_t agent_rows)
{
    // Also keeps the clamp below valid, as its lower bound agent + 1 can't then exceed the upper.
    if (agent < 0 || agent >= kMaxReplicatedAgents)
        return;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!incoming) {
        m_outgoing.reset_agent(agent);
        return;
    }
    std::vector<IncomingEntry>& entries = m_incoming[static_cast<size_t>(ReplicationRow::agents)];
    // The agent's own entries must exist whatever the caller passes: agent 5 with agent_rows 3
    // gives 6 rows.
    const int32_t rows = std::clamp(agent_rows, agent + 1, kMaxReplicatedAgents);
    grow_incoming(entries, ReplicationRow::agents, rows * kAgentRowFields);
    for (int32_t field = 0; field < kAgentRowFields; ++field) {
        IncomingEntry& entry = entries[static_cast<size_t>(agent * kAgentRowFields + field)];
        // Existing entries aren't touched by the growth, so each is replaced here; this drops the
        // old sequence along with the value.
        entry = IncomingEntry{};
        entry.value = default_value(ReplicationRow::agents, field);
    }
}

// A value the server stopped sending is applied again now and then, so an
// agent that drifted on its own comes back to it.
void NetworkSession::reapply_stale_agent_values(uint32_t packet_number, double now)
{
    std::vector<IncomingEntry>& entries = m_incoming[static_cast<size_t>(ReplicationRow::agents)];
    for (size_t index = 0; index < entries.size(); ++index) {
        IncomingEntry& entry = entries[index];
        // Skips entries with no received value and those this packet has just set.
        if (entry.sequence == 0 || entry.sequence == packet_number)
            continue;
        const int32_t field = static_cast<int32_t>(index) % kAgentRowFields;
        const float due = kAgentFieldFormats[static_cast<size_t>(field)].reapply_seconds;
        // A field with no positive interval is never reapplied. With 2 seconds, a value applied at
        // 10.0 is due once now passes 12.0.
        if (due <= 0.0f || now - entry.applied_time <= due)
            continue;
        // Restarts the wait; otherwise an overdue value would be applied again with every packet.
        entry.applied_time = now;
        ReplicatedAgentValue value{entry.value.integer, entry.value.number, entry.value.vector};
        m_mission_side.apply_agent_field(static_cast<int32_t>(index) / kAgentRowFields, field, value, true);
    }
}

}  // namespace zyn::network
