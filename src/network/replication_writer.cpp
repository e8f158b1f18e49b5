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
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "network/network_session_parts.h"
#include "wire/bit_stream.h"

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

// A candidate's ranking key: sorted ascending, higher priorities come first
// and equal ones in the order they were gathered. Priorities are never
// negative, and the bits of non-negative floats order as the floats do.
// Below the priority: the gathering order, then the entry's estimated bits
// (under kOrderShift), which never decide the ranking as orders are unique.
constexpr int32_t kOrderShift = 8;
constexpr uint32_t kEstimateMask = (1u << kOrderShift) - 1;
// Orders stay far below this: the agent entries, then the player entries of
// at most kMostPlayerSlots slots (the session's limit on its player count).
constexpr uint32_t kOrderLimit = 1u << (32 - kOrderShift);
constexpr int32_t kMostPlayerSlots = 1000;
static_assert(kMaxReplicatedAgents * kAgentRowFields + kMostPlayerSlots * kPlayerRowFields < static_cast<int32_t>(kOrderLimit));

uint64_t ranking_key(float priority, uint32_t order, int32_t estimated_bits)
{
    uint32_t bits = 0;
    static_assert(sizeof(bits) == sizeof(priority));
    std::memcpy(&bits, &priority, sizeof(bits));
    return (static_cast<uint64_t>(~bits) << 32) | (order << kOrderShift) | (static_cast<uint32_t>(estimated_bits) & kEstimateMask);
}

uint32_t key_order(uint64_t key) { return static_cast<uint32_t>(key) >> kOrderShift; }
int32_t key_bits(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key) & kEstimateMask); }

// Candidates are first counted by the leading bits of their keys: buckets
// of half a binary order of magnitude of priority, in ranking order.
constexpr int32_t kPriorityBucketBits = 10;
constexpr size_t kPriorityBuckets = size_t{1} << kPriorityBucketBits;

size_t priority_bucket(uint64_t key) { return static_cast<size_t>(key >> (64 - kPriorityBucketBits)); }

void mark_chosen(std::vector<uint64_t>& chosen, uint32_t order) { chosen[order / 64] |= uint64_t{1} << (order % 64); }

// Visits the set bits of [from, to) in ascending order until the visitor
// returns false; false then.
template <typename Visit>
bool visit_chosen(const std::vector<uint64_t>& bits, uint32_t from, uint32_t to, Visit&& visit)
{
    constexpr uint32_t kWordBits = 64;
    for (uint32_t word = from / kWordBits; word * kWordBits < to; ++word) {
        uint64_t set = bits[word];
        if (word == from / kWordBits) set &= ~uint64_t{0} << (from % kWordBits);
        if ((word + 1) * kWordBits > to) set &= (uint64_t{1} << (to % kWordBits)) - 1;
        while (set != 0) {
            const uint32_t order = word * kWordBits + static_cast<uint32_t>(std::countr_zero(set));
            set &= set - 1;
            if (!visit(order)) return false;
        }
    }
    return true;
}

// One entry: its index delta and its value, encoded once for every client,
// joined into a single append where they fit one word (the same bits as
// writing the two one after the other).
void write_entry_bits(wire::BitStream& stream, uint32_t delta, const EncodedValue& value)
{
    constexpr int32_t kWordBits = 64;
    const wire::NibbleVarintBits index = wire::nibble_varint_bits(delta);
    if (index.count + value.count <= kWordBits) {
        stream.write_wide_bits(index.bits | (value.bits << index.count), index.count + value.count);
        return;
    }
    stream.write_wide_bits(index.bits, index.count);
    stream.write_wide_bits(value.bits, value.count);
}

}  // namespace

void NetworkSession::write_replicated_state(int32_t slot, wire::BitStream& body, wire::PacketRecord& record)
{
    wire::Peer& peer = m_table.peer_at(slot);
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
    const core::Vec3 viewpoint = own_alive ? own->position
                                     : core::Vec3(peer.view_position.origin.x, peer.view_position.origin.y,
                                            peer.view_position.origin.z);
    const int32_t own_agent = peer.agent;
    const int32_t own_horse = own != nullptr ? own->mount : -1;
    const int32_t host = m_table.local_player_index;
    const int32_t host_agent = m_table.is_valid_slot(host) && host != slot ? m_table.peer_at(host).agent : -1;

    // Each agent's distance factor for this client, all of them at the
    // first agent candidate (with agents moving, nearly every agent has one).
    std::vector<float>& distance_factors = runtime.distance_factors;
    bool distances_known = false;
    const auto know_distances = [&]() {
        distance_factors.resize(static_cast<size_t>(agent_count));
        const AgentPlace* places = m_agent_places.data();
        const core::Vec3 facing = own_alive ? own->facing : core::Vec3();
        for (int32_t agent = 0; agent < agent_count; ++agent) {
            const AgentPlace& place = places[agent];
            float factor;
            if (!place.live) factor = kMissingAgentFactor;
            else if (agent == host_agent) factor = kHostAgentFactor;
            else {
                const core::Vec3 offset = place.position - viewpoint;
                const float squared = offset.length_squared();
                factor = squared < kNearDistanceSquared ? kNearFactor : kDistanceScale / (squared + kDistanceOffset);
                if (own_alive && offset.x * facing.x + offset.y * facing.y < 0.0f) factor *= kBehindFactor;
            }
            distance_factors[static_cast<size_t>(agent)] = factor;
        }
        distances_known = true;
    };

    // Candidates: the entries this client has not acknowledged in their
    // newest version, field by field, skipping whole every field in which
    // nothing changed since the client was last found up to date in it.
    // Each is known by its gathering order (the entry index, players after
    // agents), which also breaks ties between equal priorities.
    const ReplicationRow rows[] = {ReplicationRow::agents, ReplicationRow::players};
    const uint32_t row_base[] = {0, static_cast<uint32_t>(m_outgoing.size(ReplicationRow::agents))};
    std::vector<uint64_t>& candidates = runtime.candidates;
    candidates.clear();
    // The gathering also counts the candidates into priority buckets (in
    // ranking order) and sums each bucket's bits, for the selection below.
    std::array<int32_t, kPriorityBuckets> bucket_bits{};
    std::array<int32_t, kPriorityBuckets> bucket_end{};
    int32_t smallest_bits = std::numeric_limits<int32_t>::max();
    for (size_t r = 0; r < std::size(rows); ++r) {
        const ReplicationRow row = rows[r];
        const bool agents_row = row == ReplicationRow::agents;
        const std::vector<uint32_t>& versions = m_outgoing.versions(row);
        const std::vector<uint64_t>& changes = m_outgoing.field_changes(row);
        const size_t size = versions.size();
        const int32_t fields = fields_per_object(row);
        ViewColumns& view = runtime.views[static_cast<size_t>(row)];
        view.grow(size, fields);
        const ReplicatedFieldFormat* formats = &field_format(row, 0);
        for (int32_t field = 0; field < fields && static_cast<size_t>(field) < size; ++field) {
            uint64_t& clean_at = view.clean_at[static_cast<size_t>(field)];
            if (clean_at == changes[static_cast<size_t>(field)]) continue;
            const ReplicatedFieldFormat& format = formats[field];
            const bool skips_own = agents_row && format.own_agent_skips;
            const ViewEntry* column = view.column(field);
            const size_t gathered = candidates.size();
            bool up_to_date = true;
            for (size_t i = static_cast<size_t>(field), object = 0; i < size; i += static_cast<size_t>(fields), ++object) {
                const uint32_t version = versions[i];
                const ViewEntry& seen = column[object];
                if (seen.acknowledged >= version) continue;
                up_to_date = false;
                const int32_t id = static_cast<int32_t>(object);
                if (skips_own && (id == own_agent || id == own_horse)) continue;
                float priority = age_factor(seen.sent, version, counter) * static_cast<float>(format.weight);
                if (agents_row) {
                    if (!distances_known) know_distances();
                    priority *= id < agent_count ? distance_factors[static_cast<size_t>(id)] : kMissingAgentFactor;
                }
                const uint64_t key = ranking_key(priority, row_base[r] + static_cast<uint32_t>(i), format.estimated_bits);
                candidates.push_back(key);
                const size_t bucket = priority_bucket(key);
                bucket_bits[bucket] += key_bits(key);
                ++bucket_end[bucket];
            }
            if (candidates.size() > gathered) smallest_bits = std::min(smallest_bits, key_bits(candidates.back()));
            if (up_to_date) clean_at = changes[static_cast<size_t>(field)];
        }
    }
    // At most kMaxCandidates, the first in entry order; then counted again.
    if (candidates.size() > kMaxCandidates) {
        const auto by_order = [](uint64_t a, uint64_t b) { return key_order(a) < key_order(b); };
        std::nth_element(candidates.begin(), candidates.begin() + static_cast<long>(kMaxCandidates), candidates.end(), by_order);
        candidates.resize(kMaxCandidates);
        bucket_bits.fill(0);
        bucket_end.fill(0);
        smallest_bits = std::numeric_limits<int32_t>::max();
        for (uint64_t key : candidates) {
            const size_t bucket = priority_bucket(key);
            bucket_bits[bucket] += key_bits(key);
            ++bucket_end[bucket];
            smallest_bits = std::min(smallest_bits, key_bits(key));
        }
    }

    // Selection within the budget: the candidates in priority order, each
    // taken when it still fits, until not even the smallest would. The taken
    // are marked in a bit set by gathering order, which the writing walks.
    const int32_t length = body.length_bits();
    const int32_t budget = peer.packet_budget * 8 < length + kBudgetMargin ? kStateBitCap - length : peer.packet_budget * 8 - length;
    const uint32_t order_count = row_base[1] + static_cast<uint32_t>(m_outgoing.size(ReplicationRow::players));
    std::vector<uint64_t>& chosen = runtime.chosen;
    chosen.assign((order_count + 63) / 64, 0);
    int32_t total = 0;
    if (!candidates.empty() && total + smallest_bits < budget) {
        // The candidates are walked bucket by bucket: a bucket whose bits
        // all fit is taken whole, unsorted, as the selection would take every
        // one of its candidates; only a bucket that does not fit is sorted
        // and walked candidate by candidate.
        size_t first = 0;
        while (first < kPriorityBuckets && total + bucket_bits[first] < budget) total += bucket_bits[first++];
        // The candidates of the leading buckets that fit are taken; the
        // others are laid out bucket after bucket.
        int32_t laid = 0;
        for (size_t bucket = first; bucket < kPriorityBuckets; ++bucket) laid = bucket_end[bucket] += laid;
        std::vector<uint64_t>& rest = runtime.rest;
        rest.resize(static_cast<size_t>(laid));
        for (auto key = candidates.rbegin(); key != candidates.rend(); ++key) {
            const size_t bucket = priority_bucket(*key);
            if (bucket < first) mark_chosen(chosen, key_order(*key));
            else rest[static_cast<size_t>(--bucket_end[bucket])] = *key;
        }
        // bucket_end now holds each bucket's start; its end is the next one's.
        for (size_t bucket = first; bucket < kPriorityBuckets && total + smallest_bits < budget; ++bucket) {
            const auto begin = rest.begin() + static_cast<std::ptrdiff_t>(bucket_end[bucket]);
            const auto end = bucket + 1 < kPriorityBuckets ? rest.begin() + static_cast<std::ptrdiff_t>(bucket_end[bucket + 1]) : rest.end();
            if (total + bucket_bits[bucket] < budget) {
                for (auto key = begin; key != end; ++key) mark_chosen(chosen, key_order(*key));
                total += bucket_bits[bucket];
                continue;
            }
            std::sort(begin, end);
            for (auto key = begin; key != end && total + smallest_bits < budget; ++key) {
                const int32_t bits = key_bits(*key);
                if (total + bits >= budget) continue;
                total += bits;
                mark_chosen(chosen, key_order(*key));
            }
        }
    }

    // Writing, row by row, round-robin from the client's cursors: the
    // chosen entries from the cursor's object on, then those before it.
    int32_t* cursors[] = {&peer.agent_cursor, &peer.player_cursor};
    for (size_t r = 0; r < std::size(rows); ++r) {
        const ReplicationRow row = rows[r];
        const std::vector<EncodedValue>& values = m_outgoing.encoded(row);
        ViewColumns& view = runtime.views[static_cast<size_t>(row)];
        const int32_t fields = fields_per_object(row);
        const int32_t objects = static_cast<int32_t>(values.size()) / fields;
        int32_t& cursor = *cursors[r];
        if (objects > 0) {
            cursor = std::clamp(cursor, 0, objects - 1);
            const uint32_t first = row_base[r];
            const uint32_t start = first + static_cast<uint32_t>(cursor * fields);
            const uint32_t end = first + static_cast<uint32_t>(objects * fields);
            uint32_t previous = kNoPreviousIndex;
            const uint8_t table = static_cast<uint8_t>(row);
            const auto write_entry = [&](uint32_t order) {
                const uint32_t index = order - first;
                const ObjectField at = split_index(index, fields);
                write_entry_bits(body, index - previous, values[index]);
                view.column(static_cast<int32_t>(at.field))[at.object].sent = counter;
                record.add_entry(table, static_cast<int32_t>(index));
                previous = index;
                if (body.length_bits() <= kSectionBitLimit) return true;
                cursor = static_cast<int32_t>(at.object);
                return false;
            };
            if (visit_chosen(chosen, start, end, write_entry)) (void)visit_chosen(chosen, first, start, write_entry);
        }
        body.write_nibble_varint(0);
    }
}

}  // namespace zyn::network
