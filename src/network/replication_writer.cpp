// Choosing and writing the replicated values of one server packet. Every
// entry the client has not acknowledged in its newest version is a
// candidate; candidates are ranked by priority (distance to the client's
// viewpoint x field weight x how stale the client's copy is) and taken
// while their estimated bits fit the packet's budget; then each row is
// walked round-robin from the client's cursor and the chosen entries are
// written. Runs on a task thread in the threaded send: it reads the shared
// rows and this frame's agents and writes only its own slot's views,
// scratch, cursors and packet record.

#include <algorithm>
#include <cmath>
#include <limits>

#include "network/bit_stream.h"
#include "network/network_session_parts.h"

namespace zyn::network {
namespace {

constexpr size_t kMaxCandidates = 10000;
constexpr int32_t kStateBitCap = 10800;     // budget when the packet budget leaves too little
constexpr int32_t kSectionBitLimit = 10799; // a section stops once the packet passes this
constexpr int32_t kBudgetMargin = 500;
constexpr uint32_t kNoPreviousIndex = 0xFFFFFFFFu;  // "-1": the first delta is the index + 1

constexpr float kMissingAgentFactor = 10.0f;
constexpr float kHostAgentFactor = 10000.0f;
constexpr float kNearFactor = 1000.0f;
constexpr float kNearDistanceSquared = 25.0f;
constexpr float kDistanceScale = 5000.0f;
constexpr float kDistanceOffset = 100.0f;
constexpr float kBehindFactor = 0.2f;

float age_factor(uint32_t sent, uint32_t version, uint32_t counter)
{
    if (version > sent) {
        const float steps = static_cast<float>(std::min<uint32_t>(version - sent, 30));
        return steps * steps * steps * steps;
    }
    const float staleness = static_cast<float>(std::min<uint32_t>(sent - version, 200));
    const int64_t waited = static_cast<int64_t>(counter) - static_cast<int64_t>(sent) - 3;
    if (waited < 1) return staleness;
    const float wait = static_cast<float>(std::min<int64_t>(waited, 99));
    return staleness * wait * wait;
}

bool higher_priority(const ReplicationCandidate& a, const ReplicationCandidate& b)
{
    if (a.priority != b.priority) return a.priority > b.priority;
    return a.order < b.order;
}

}  // namespace

void NetworkSession::write_replicated_state(int32_t slot, BitStream& body, PacketRecord& record)
{
    Peer& peer = m_table.peer_at(slot);
    SlotRuntime& runtime = m_slots[static_cast<size_t>(slot)];
    const uint32_t counter = m_table.sequence_counter;
    const std::vector<AgentSnapshot>& agents = m_agents;
    const int32_t agent_count = static_cast<int32_t>(agents.size());
    const auto agent_at = [&agents, agent_count](int32_t agent) -> const AgentSnapshot* {
        return agent >= 0 && agent < agent_count ? &agents[static_cast<size_t>(agent)] : nullptr;
    };

    // The client's viewpoint: its live agent, else where its camera was.
    const AgentSnapshot* own = agent_at(peer.agent);
    const bool own_alive = own != nullptr && own->alive;
    const Vec3 viewpoint = own_alive ? own->position
                                     : Vec3(peer.view_position.origin.x, peer.view_position.origin.y,
                                            peer.view_position.origin.z);
    const int32_t own_agent = peer.agent;
    const int32_t own_horse = own != nullptr ? own->mount : -1;
    const int32_t host = m_table.local_player_index;
    const int32_t host_agent = m_table.is_valid_slot(host) && host != slot ? m_table.peer_at(host).agent : -1;

    runtime.distance_factors.assign(static_cast<size_t>(agent_count), -1.0f);
    const auto distance_factor = [&](int32_t agent) {
        float& cached = runtime.distance_factors[static_cast<size_t>(agent)];
        if (cached >= 0.0f) return cached;
        const AgentSnapshot& snapshot = agents[static_cast<size_t>(agent)];
        if (!snapshot.live) cached = kMissingAgentFactor;
        else if (agent == host_agent) cached = kHostAgentFactor;
        else {
            const Vec3 offset = snapshot.position - viewpoint;
            const float squared = offset.length_squared();
            cached = squared < kNearDistanceSquared ? kNearFactor : kDistanceScale / (squared + kDistanceOffset);
            if (own_alive && offset.x * own->facing.x + offset.y * own->facing.y < 0.0f) cached *= kBehindFactor;
        }
        return cached;
    };

    // Candidates.
    std::vector<ReplicationCandidate>& candidates = runtime.candidates;
    candidates.clear();
    int32_t smallest_bits = std::numeric_limits<int32_t>::max();
    const ReplicationRow rows[] = {ReplicationRow::agents, ReplicationRow::players};
    for (ReplicationRow row : rows) {
        const std::vector<OutgoingEntry>& entries = m_outgoing.row(row);
        std::vector<ViewEntry>& view = runtime.views[static_cast<size_t>(row)];
        if (view.size() < entries.size()) view.resize(entries.size());
        const int32_t fields = fields_per_object(row);
        const ReplicatedFieldSpec* specs = &field_spec(row, 0);
        // Object by object, field by field (entry index = object x fields +
        // field); a row may end inside its last object.
        const size_t objects = (entries.size() + static_cast<size_t>(fields) - 1) / static_cast<size_t>(fields);
        for (size_t object = 0, i = 0; object < objects; ++object) {
            const int32_t id = static_cast<int32_t>(object);
            const bool own = id == own_agent || id == own_horse;
            for (int32_t field = 0; field < fields && i < entries.size(); ++field, ++i) {
                ViewEntry& seen = view[i];
                if (seen.selected) seen.selected = false;  // left by a packet whose section filled
                const OutgoingEntry& entry = entries[i];
                if (seen.acknowledged >= entry.version || candidates.size() >= kMaxCandidates) continue;
                const ReplicatedFieldSpec& spec = specs[field];
                if (row == ReplicationRow::agents && own && spec.own_agent_skips) continue;
                float priority = age_factor(seen.sent, entry.version, counter) * static_cast<float>(spec.weight);
                if (row == ReplicationRow::agents) priority *= id < agent_count ? distance_factor(id) : kMissingAgentFactor;
                candidates.push_back(ReplicationCandidate{priority, static_cast<int32_t>(candidates.size()),
                                                          static_cast<uint8_t>(row), static_cast<int32_t>(i), spec.estimated_bits});
                smallest_bits = std::min<int32_t>(smallest_bits, spec.estimated_bits);
            }
        }
    }

    // Selection within the budget: the candidates in priority order (ties in
    // the order they were found), each taken when it still fits. A heap hands
    // them out in that order and leaves unsorted the many that come after the
    // budget is spent (a client far behind has thousands).
    const int32_t length = body.length_bits();
    const int32_t budget = peer.packet_budget * 8 < length + kBudgetMargin ? kStateBitCap - length : peer.packet_budget * 8 - length;
    const auto lower_priority = [](const ReplicationCandidate& a, const ReplicationCandidate& b) { return higher_priority(b, a); };
    std::make_heap(candidates.begin(), candidates.end(), lower_priority);
    int32_t total = 0;
    for (auto end = candidates.end(); end != candidates.begin() && total + smallest_bits < budget; --end) {
        std::pop_heap(candidates.begin(), end, lower_priority);
        const ReplicationCandidate& candidate = *(end - 1);
        if (total + candidate.bits >= budget) continue;
        total += candidate.bits;
        runtime.views[candidate.row][static_cast<size_t>(candidate.index)].selected = true;
    }

    // Writing, row by row, round-robin from the client's cursors.
    int32_t* cursors[] = {&peer.agent_cursor, &peer.player_cursor};
    for (size_t r = 0; r < std::size(rows); ++r) {
        const ReplicationRow row = rows[r];
        const std::vector<OutgoingEntry>& entries = m_outgoing.row(row);
        std::vector<ViewEntry>& view = runtime.views[static_cast<size_t>(row)];
        const int32_t fields = fields_per_object(row);
        const int32_t objects = static_cast<int32_t>(entries.size()) / fields;
        int32_t& cursor = *cursors[r];
        if (objects > 0) {
            cursor = std::clamp(cursor, 0, objects - 1);
            uint32_t previous = kNoPreviousIndex;
            bool full = false;
            for (int32_t step = 0; step < objects && !full; ++step) {
                const int32_t object = (cursor + step) % objects;
                for (int32_t field = 0; field < fields; ++field) {
                    const int32_t index = object * fields + field;
                    ViewEntry& seen = view[static_cast<size_t>(index)];
                    if (!seen.selected) continue;
                    body.write_nibble_varint(static_cast<uint32_t>(index) - previous);
                    write_replicated_value(body, field_spec(row, field), entries[static_cast<size_t>(index)].value);
                    seen.sent = counter;
                    seen.selected = false;
                    record.add_entry(static_cast<uint8_t>(row), index);
                    previous = static_cast<uint32_t>(index);
                    if (body.length_bits() > kSectionBitLimit) {
                        full = true;
                        cursor = object;
                        break;
                    }
                }
            }
        }
        body.write_nibble_varint(0);
    }
}

}  // namespace zyn::network
