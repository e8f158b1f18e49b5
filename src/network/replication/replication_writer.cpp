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

#include "network/memory/cache_lines.h"
#include "network/replication/distance_factors.h"
#include "network/replication/replication_choice.h"
#include "network/replication/replication_ranks.h"
#include "network/replication/row_section_writer.h"
#include "network/replication/view_marks.h"
#include "network/session/network_session_parts.h"
#include "wire/bits/bit_stream.h"

namespace zyn::network {
namespace {

constexpr size_t kMaxCandidates = 10000;
constexpr int32_t kStateBitCap = 10800;  // budget when the packet budget leaves too little
constexpr int32_t kBudgetMargin = 500;

// Orders stay far below the keys' limit: the agent entries, then the player
// entries of at most kMostPlayerSlots slots (the session's limit on its
// player count).
constexpr int32_t kMostPlayerSlots = 1000;
static_assert(kMaxReplicatedAgents * kAgentRowFields + kMostPlayerSlots * kPlayerRowFields <
              static_cast<int32_t>(kKeyOrderLimit));

// The rows a packet carries, in gathering and writing order; the choice
// takes every field of them at once.
constexpr ReplicationRow kSentRows[] = {ReplicationRow::agents, ReplicationRow::players};
static_assert(static_cast<size_t>(kAgentRowFields + kPlayerRowFields) <= kMostRankedColumns);
constexpr size_t kSentRowCount = std::size(kSentRows);

// The most entries a packet's sections write: each section stops after the
// entry that takes the packet past the limit, so every other entry ends
// within it, and every entry takes at least a 5-bit index delta (one nibble
// and its end bit) and a 1-bit value. The packet's record holds them all.
constexpr int32_t kShortestEntryBits = 6;
constexpr size_t kMostPacketEntries = kSectionBitLimit / kShortestEntryBits + kSentRowCount;
static_assert(kMostPacketEntries <= static_cast<size_t>(wire::PacketRecord::kMaxReplicatedEntries));

// A packet build's working lists, kept by the thread that builds (the main
// thread, or a task thread in the threaded send) from packet to packet:
// they stay warm in its caches and grow only while the rows do.
struct BuildScratch {
    std::vector<uint32_t> ranks;        // the gathered fields' entries, field after field
    std::vector<RankedColumn> columns;  // the gathered fields, each with a candidate
    std::vector<uint64_t> keys;         // the candidates' ranking keys, when there are too many to rank them all
    std::vector<uint64_t> chosen;  // the gathered fields' chosen sets, bit by object: the entries taken for the packet
    std::vector<uint64_t> chosen_by_order;  // bit set by gathering order, when there are too many candidates to rank
    std::vector<float> distance_factors;
    ChoiceScratch choice;
};

BuildScratch& build_scratch()
{
    thread_local BuildScratch scratch;
    return scratch;
}

// The client a packet is built for, as the choice sees it.
struct PacketViewer {
    DistanceViewer distances;
    // Its agent and that agent's horse as object numbers, whose entries it is
    // never sent where the field says so; an id of -1 (none) matches no object.
    size_t own_agent = ~size_t{0};
    size_t own_horse = ~size_t{0};
};

// The client's viewpoint: its live agent, else where its camera was.
PacketViewer describe_viewer(const wire::Peer& peer, const std::vector<AgentSnapshot>& agents, int32_t host_agent)
{
    const int32_t agent_count = static_cast<int32_t>(agents.size());
    const AgentSnapshot* own = peer.agent >= 0 && peer.agent < agent_count ? &agents[static_cast<size_t>(peer.agent)]
                                                                           : nullptr;
    const bool own_alive = own != nullptr && own->alive;
    PacketViewer viewer;
    viewer.distances.viewpoint = own_alive ? own->position
                                           : core::Vec3(peer.view_position.origin.x, peer.view_position.origin.y,
                                                        peer.view_position.origin.z);
    viewer.distances.facing = own_alive ? own->facing : core::Vec3();
    viewer.distances.has_agent = own_alive;
    viewer.distances.host_agent = host_agent;
    viewer.own_agent = static_cast<size_t>(static_cast<uint32_t>(peer.agent));
    if (own != nullptr)
        viewer.own_horse = static_cast<size_t>(static_cast<uint32_t>(own->mount));
    return viewer;
}

// Each agent object's distance factor for one client, all of them worked out
// at the first agent field with a change the client lacks (with agents
// moving, nearly every agent has one), and not at all when there is none;
// objects past this frame's agents count as missing.
class AgentDistances {
public:
    AgentDistances(const AgentPlaces& places, const DistanceViewer& viewer, size_t agent_objects,
                   std::vector<float>& factors)
        : m_places(places), m_viewer(viewer), m_agent_objects(agent_objects), m_factors(factors)
    {
    }

    const float* factors()
    {
        if (!m_known)
            work_out();
        return m_factors.data();
    }

private:
    void work_out()
    {
        const size_t padded = m_places.padded_count();  // whole fours, past this frame's agents
        m_factors.resize(std::max(m_agent_objects, padded));
        work_out_distance_factors(m_places, m_viewer, m_factors.data());
        std::fill(m_factors.begin() + static_cast<std::ptrdiff_t>(padded), m_factors.end(), kMissingAgentFactor);
        m_known = true;
    }

    const AgentPlaces& m_places;
    const DistanceViewer& m_viewer;
    size_t m_agent_objects;
    std::vector<float>& m_factors;
    bool m_known = false;
};

// The candidates of one packet, as scratch.columns holds them: the gathered
// fields with a candidate, row after row.
struct GatheredCandidates {
    uint32_t row_base[kSentRowCount] = {};       // the gathering order of each row's first entry
    uint32_t order_count = 0;                    // entries of all rows
    size_t row_columns[kSentRowCount + 1] = {};  // where each row's gathered fields begin, and the end
    size_t candidates = 0;
};

// The rows a build reads: their versions and encoded values field after
// field, which nothing changes while the builds run, and the rows
// themselves for their sizes and the fields' last changes.
struct SentRows {
    const OutgoingRows& outgoing;
    std::array<const VersionColumns*, kSentRowCount> versions;
    std::array<const EncodedColumns*, kSentRowCount> encoded;

    explicit SentRows(const OutgoingRows& rows)
        : outgoing(rows)
        , versions{&rows.version_columns(kSentRows[0]), &rows.version_columns(kSentRows[1])}
        , encoded{&rows.encoded_columns(kSentRows[0]), &rows.encoded_columns(kSentRows[1])}
    {
    }
};
static_assert(kSentRowCount == 2, "SentRows takes each sent row's columns");

// Candidates: the entries this client has not acknowledged in their newest
// version, field by field, skipping whole every field in which nothing
// changed since the client was last found up to date in it. Each is known by
// its gathering order (the entry index, players after agents), which also
// breaks ties between equal priorities.
GatheredCandidates gather_candidates(const SentRows& rows, std::array<ViewColumns, kReplicationRowCount>& views,
                                     const PacketViewer& viewer, AgentDistances& distances, uint32_t counter,
                                     BuildScratch& scratch)
{
    GatheredCandidates gathered;
    gathered.row_base[1] = static_cast<uint32_t>(rows.outgoing.size(ReplicationRow::agents));
    gathered.order_count = gathered.row_base[1] + static_cast<uint32_t>(rows.outgoing.size(ReplicationRow::players));
    if (scratch.ranks.size() < gathered.order_count)
        scratch.ranks.resize(gathered.order_count);
    uint32_t* ranks = scratch.ranks.data();
    scratch.columns.clear();
    size_t ranked = 0;
    for (size_t r = 0; r < kSentRowCount; ++r) {
        gathered.row_columns[r] = scratch.columns.size();
        const ReplicationRow row = kSentRows[r];
        const bool agents_row = row == ReplicationRow::agents;
        const VersionColumns& versions = *rows.versions[r];
        const std::vector<uint64_t>& changes = rows.outgoing.field_changes(row);
        const int32_t fields = fields_per_object(row);
        ViewColumns& view = views[static_cast<size_t>(row)];
        view.grow(versions.size, fields);
        const ReplicatedFieldFormat* formats = &field_format(row, 0);
        for (int32_t field = 0; field < fields && static_cast<size_t>(field) < versions.size; ++field) {
            uint64_t& clean_at = view.clean_at[static_cast<size_t>(field)];
            if (clean_at == changes[static_cast<size_t>(field)])
                continue;
            const ReplicatedFieldFormat& format = formats[field];
            const bool skips_own = agents_row && format.own_agent_skips;
            RankScan scan;
            scan.distance_factors = agents_row ? distances.factors() : nullptr;
            scan.versions = versions.column(field);
            scan.sent = view.sent_column(field);
            scan.acknowledged = view.acknowledged_column(field);
            scan.acknowledged_base = view.acknowledged_base;
            scan.objects = versions.objects_in(field);
            scan.weight = static_cast<float>(format.weight);
            scan.counter = counter;
            scan.skipped[0] = skips_own ? viewer.own_agent : ~size_t{0};
            scan.skipped[1] = skips_own ? viewer.own_horse : ~size_t{0};
            const ColumnRanks found = rank_column(scan, ranks + ranked);
            if (found.up_to_date)
                clean_at = changes[static_cast<size_t>(field)];
            if (found.candidates == 0)
                continue;
            scratch.columns.push_back(RankedColumn{ranks + ranked, scan.objects,
                                                   gathered.row_base[r] + static_cast<uint32_t>(field),
                                                   static_cast<uint32_t>(fields), format.estimated_bits, nullptr});
            ranked += scan.objects;
            gathered.candidates += found.candidates;
        }
    }
    gathered.row_columns[kSentRowCount] = scratch.columns.size();
    return gathered;
}

// The bits the replicated values may take of the packet, which already holds
// length bits.
int32_t state_bit_budget(const wire::Peer& peer, int32_t length)
{
    return peer.packet_budget * 8 < length + kBudgetMargin ? kStateBitCap - length : peer.packet_budget * 8 - length;
}

// With too many candidates to rank them all: at most kMaxCandidates, the
// first in entry order, chosen by their keys.
void choose_first_candidates(size_t candidates, uint32_t order_count, int32_t budget, BuildScratch& scratch)
{
    if (scratch.keys.size() < candidates)
        scratch.keys.resize(candidates);
    uint64_t* keys = scratch.keys.data();
    size_t gathered = 0;
    for (const RankedColumn& column : scratch.columns) {
        uint32_t order = column.first_order;
        for (size_t object = 0; object < column.objects; ++object, order += column.order_step)
            if (column.ranks[object] != kNoCandidate)
                keys[gathered++] = ranked_key(column.ranks[object], order, column.estimated_bits);
    }
    const auto by_order = [](uint64_t a, uint64_t b) { return key_order(a) < key_order(b); };
    std::nth_element(keys, keys + kMaxCandidates, keys + gathered, by_order);
    std::vector<uint64_t>& by_orders = scratch.chosen_by_order;
    by_orders.assign((order_count + 63) / 64, 0);
    choose_within_budget(keys, kMaxCandidates, budget, scratch.choice, by_orders.data());
    for (uint32_t word = 0; word < by_orders.size(); ++word)
        for (uint64_t set = by_orders[word]; set != 0; set &= set - 1)
            take_order(scratch.columns.data(), scratch.columns.size(),
                       word * 64 + static_cast<uint32_t>(std::countr_zero(set)));
}

// The choice within the budget, marked per gathered field by object.
void choose_candidates(const GatheredCandidates& gathered, int32_t budget, BuildScratch& scratch)
{
    const auto words_for = [](size_t objects) { return (objects + 63) / 64; };
    size_t chosen_words = 0;
    for (const RankedColumn& column : scratch.columns)
        chosen_words += words_for(column.objects);
    std::vector<uint64_t>& chosen = scratch.chosen;
    chosen.assign(chosen_words, 0);
    chosen_words = 0;
    for (RankedColumn& column : scratch.columns) {
        column.chosen = chosen.data() + chosen_words;
        chosen_words += words_for(column.objects);
    }
    if (gathered.candidates <= kMaxCandidates) {
        choose_ranked_within_budget(scratch.columns.data(), scratch.columns.size(), budget, scratch.choice);
    } else {
        choose_first_candidates(gathered.candidates, gathered.order_count, budget, scratch);
    }
}

// Writing, row by row, round-robin from the client's cursors; the client's
// view and the packet's record then learn what each section carries (the
// record's lists are asked for while the sections are written).
void write_row_sections(const SentRows& rows, const GatheredCandidates& gathered,
                        const std::vector<RankedColumn>& columns, std::array<ViewColumns, kReplicationRowCount>& views,
                        uint32_t counter, wire::Peer& peer, wire::BitStream& body, wire::PacketRecord& record)
{
    static_assert(kAgentRowFields <= kMostSectionFields && kPlayerRowFields <= kMostSectionFields);
    record.prefetch_entry_lists();
    int32_t* cursors[kSentRowCount] = {&peer.agent_cursor, &peer.player_cursor};
    for (size_t r = 0; r < kSentRowCount; ++r) {
        const ReplicationRow row = kSentRows[r];
        RowSection section;
        section.values = rows.encoded[r]->values.data();
        section.room = rows.encoded[r]->room;
        section.fields = fields_per_object(row);
        section.objects = static_cast<int32_t>(rows.outgoing.size(row)) / section.fields;
        section.columns = columns.data() + gathered.row_columns[r];
        section.column_count = gathered.row_columns[r + 1] - gathered.row_columns[r];
        section.row_base = gathered.row_base[r];
        section.most_value_bits = widest_encoding(row);
        if (section.objects > 0) {
            *cursors[r] = write_row_section(section, *cursors[r], body);
            mark_section_sent(views[static_cast<size_t>(row)], section.columns, section.column_count,
                              gathered.row_base[r], counter);
            record_section(row, section.columns, section.column_count, gathered.row_base[r], record);
        }
        body.write_nibble_varint(0);
    }
}

}  // namespace

void NetworkSession::prefetch_replication_views(int32_t slot) const
{
    // The kept acknowledgements' entry lists, and the fields the build will
    // rank: those not found up to date since their last change. The
    // acknowledged marks are written first (the kept acknowledgements), the
    // sent marks read.
    constexpr int kWrite = 1;
    constexpr int kRead = 0;
    // Into the nearest cache, where the marking and the ranking then read
    // them rather than a level out: the build before this one, which runs
    // while they arrive, works in few enough lines to leave most of them
    // there.
    constexpr int kNearest = 3;
    const SlotRuntime& runtime = m_slots[static_cast<size_t>(slot)];
    runtime.acknowledgements.prefetch();
    for (ReplicationRow row : kSentRows) {
        const ViewColumns& view = runtime.views[static_cast<size_t>(row)];
        const std::vector<uint64_t>& changes = m_outgoing.field_changes(row);
        const size_t fields = std::min(view.clean_at.size(), changes.size());
        for (size_t field = 0; field < fields; ++field) {
            if (view.clean_at[field] == changes[field])
                continue;
            prefetch_lines<kWrite, kNearest>(view.acknowledged_column(static_cast<int32_t>(field)),
                                             view.room * sizeof(uint16_t));
            prefetch_lines<kRead, kNearest>(view.sent_column(static_cast<int32_t>(field)),
                                            view.room * sizeof(uint32_t));
        }
    }
}

void NetworkSession::prefetch_replication_marks(int32_t slot) const
{
    // The views' clean marks, which prefetch_replication_views compares
    // before it can ask for a column, and the list of kept
    // acknowledgements: each a line or a few of the client's own, read
    // once a build and long left the caches by then.
    constexpr int kRead = 0;
    constexpr int kKeepNearby = 2;
    const SlotRuntime& runtime = m_slots[static_cast<size_t>(slot)];
    runtime.acknowledgements.prefetch_list();
    for (ReplicationRow row : kSentRows) {
        const HugePageVector<uint64_t>& clean_at = runtime.views[static_cast<size_t>(row)].clean_at;
        prefetch_lines<kRead, kKeepNearby>(clean_at.data(), clean_at.size() * sizeof(uint64_t));
    }
}

void NetworkSession::prefetch_replication_slot(int32_t slot) const
{
    // The slot's views and kept acknowledgements lie together at its
    // runtime's start, a few lines that the other slots' builds have long
    // pushed out of the caches.
    constexpr int kRead = 0;
    constexpr int kKeepNearby = 2;
    const SlotRuntime& runtime = m_slots[static_cast<size_t>(slot)];
    const auto* first = reinterpret_cast<const char*>(&runtime.views);
    const auto* end = reinterpret_cast<const char*>(&runtime.acknowledgements + 1);
    prefetch_lines<kRead, kKeepNearby>(first, static_cast<size_t>(end - first));
}

void NetworkSession::write_replicated_state(int32_t slot, wire::BitStream& body, wire::PacketRecord& record)
{
    wire::Peer& peer = m_table.peer_at(slot);
    std::array<ViewColumns, kReplicationRowCount>& views = m_slots[static_cast<size_t>(slot)].views;
    BuildScratch& scratch = build_scratch();
    const uint32_t counter = m_table.sequence_counter;
    const int32_t host = m_table.local_player_index;
    const int32_t host_agent = m_table.is_valid_slot(host) && host != slot ? m_table.peer_at(host).agent : -1;
    const SentRows rows(m_outgoing);

    const PacketViewer viewer = describe_viewer(peer, m_agents, host_agent);
    AgentDistances distances(m_agent_places, viewer.distances, rows.versions[0]->room, scratch.distance_factors);
    const GatheredCandidates gathered = gather_candidates(rows, views, viewer, distances, counter, scratch);
    choose_candidates(gathered, state_bit_budget(peer, body.length_bits()), scratch);
    write_row_sections(rows, gathered, scratch.columns, views, counter, peer, body, record);
}

}  // namespace zyn::network
