/*
 * Raises a client's acknowledgement marks from bit sets that hold one bit per object. Each set
 * covers one field of one row table: record_section adds the sets to a packet's record, take()
 * swaps an acknowledged record's sets and words into a pending slot, and apply() passes them to
 * mark_acknowledged, which finds each set's column in the views and raises the carried objects'
 * marks to the packet's counter. The raising runs four or eight lanes at a time with the same
 * result, since a mark only becomes the larger of itself and the counter. prefetch() changes
 * nothing and helps only between take() and apply().
 */
#include "network/view_marks.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "network/vector_lanes.h"

namespace zyn::network {
namespace {

// Objects covered by one word of a set: word k of a set that starts at word w stands for the 64
// objects from (w + k) * 64.
constexpr size_t kWordObjects = 64;

// Each carried object's mark (a bit per object of the word, from the
// column's first) rises to the counter, one object at a time.
void raise_marks_one_by_one(uint32_t* marks, uint64_t carried, uint32_t counter)
{
    // Subtracting 1 and masking drops the lowest set bit, so the loop runs once per carried object
    // and countr_zero never sees 0: 0b10100 raises mark 2, then mark 4.
    for (; carried != 0; carried &= carried - 1) {
        uint32_t& mark = marks[std::countr_zero(carried)];
        mark = std::max(mark, counter);
    }
}

// The same for a word's first objects (objects, whole groups of lanes) in
// lanes: a carried object's lane is raised to the counter, the others to 0,
// which leaves them as they are. Inlined into each width's own function, so
// that each compiles for its own instruction set.
template <typename L>
[[gnu::always_inline]] inline void raise_word_lanes(uint32_t* marks, uint64_t carried, uint32_t counter, size_t objects)
{
    using U = typename L::U;
    constexpr size_t kWidth = L::kCount;
    constexpr uint32_t kGroup = (1u << kWidth) - 1;
    U lane_bits = U{};
    // Each lane tests its own bit of the group, so one group value copied to every lane can answer
    // for all of them.
    for (size_t lane = 0; lane < kWidth; ++lane) lane_bits[lane] = 1u << lane;
    const U counters = U{} + counter;
    // objects must be a multiple of the width, or the last group would read and write marks past
    // the end.
    for (size_t at = 0; at < objects; at += kWidth) {
        // With four lanes, carried 0x50 gives group 0x5 at object 4, so lanes 0 and 2 are raised:
        // objects 4 and 6.
        const U group = U{} + (static_cast<uint32_t>(carried >> at) & kGroup);
        // The comparison yields all ones or all zeros in each lane, so the mask keeps the counter
        // or leaves 0.
        const U raised = counters & reinterpret_cast<U>((group & lane_bits) != 0);
        U now;
        // Copied through memcpy because a column need not be aligned for a whole group of lanes.
        std::memcpy(&now, marks + at, sizeof(now));
        now = now < raised ? raised : now;
        std::memcpy(marks + at, &now, sizeof(now));
    }
}

// The column's marks of the set's objects below room rise to the counter.
template <typename L>
[[gnu::always_inline]] inline void raise_set(uint32_t* column, size_t room, const uint64_t* words, size_t word_count,
                                             size_t first_word, uint32_t counter)
{
    for (size_t k = 0; k < word_count; ++k) {
        const size_t base = (first_word + k) * kWordObjects;
        // Later words start higher still, so the walk can end here; the test also keeps room -
        // base below from wrapping around.
        if (base >= room) return;
        const uint64_t carried = words[k];
        if (carried == 0) continue;
        if (room - base >= kWordObjects) {
            raise_word_lanes<L>(column + base, carried, counter, kWordObjects);
            continue;
        }
        // The view's last objects: no lane may pass them, and the objects
        // past the last whole group go one by one.
        const size_t objects = room - base;
        // With room 70 and four lanes, the word at base 64 has 6 objects left: 4 go in lanes and
        // the last 2 one by one.
        const size_t in_lanes = objects / L::kCount * L::kCount;
        raise_word_lanes<L>(column + base, carried, counter, in_lanes);
        // The mask drops bits at or past room, which have no mark in this column.
        const uint64_t rest = (carried >> in_lanes) & ((uint64_t{1} << (objects - in_lanes)) - 1);
        raise_marks_one_by_one(column + base + in_lanes, rest, counter);
        return;
    }
}

void raise_set_four_lanes(uint32_t* column, size_t room, const uint64_t* words, size_t word_count, size_t first_word,
                          uint32_t counter)
{
    raise_set<FourLanes>(column, room, words, word_count, first_word, counter);
}

#if defined(__x86_64__)
// AVX2 is enabled for this function alone, so it may be called only on a processor that has it;
// mark_acknowledged's eight_lanes flag decides that.
[[gnu::target("avx2")]] void raise_set_eight_lanes(uint32_t* column, size_t room, const uint64_t* words, size_t word_count,
                                                   size_t first_word, uint32_t counter)
{
    raise_set<EightLanes>(column, room, words, word_count, first_word, counter);
}
#else
// Without AVX2 the same name falls back to four lanes, so the caller needs no platform branch.
void raise_set_eight_lanes(uint32_t* column, size_t room, const uint64_t* words, size_t word_count, size_t first_word,
                           uint32_t counter)
{
    raise_set_four_lanes(column, room, words, word_count, first_word, counter);
}
#endif

}  // namespace

void record_section(ReplicationRow row, const RankedColumn* fields, size_t field_count, uint32_t row_base,
                    wire::PacketRecord& record)
{
    const uint8_t table = static_cast<uint8_t>(row);
    for (size_t f = 0; f < field_count; ++f) {
        const RankedColumn& column = fields[f];
        // The field is the column's place within its row: first_order 12 with row_base 10 gives 2.
        // The word count below is rounded up, so 65 objects take 2 words.
        const uint16_t field = static_cast<uint16_t>(column.first_order - row_base);
        (void)record.add_field_set(table, field, column.chosen, (column.objects + kWordObjects - 1) / kWordObjects);
    }
}

void mark_acknowledged(std::array<ViewColumns, kReplicationRowCount>& views, const std::vector<uint64_t>& words,
                       const std::vector<wire::ReplicatedFieldSet>& sets, uint32_t counter)
{
    mark_acknowledged(views, words, sets, counter, eight_lanes_supported());
}

void mark_acknowledged(std::array<ViewColumns, kReplicationRowCount>& views, const std::vector<uint64_t>& words,
                       const std::vector<wire::ReplicatedFieldSet>& sets, uint32_t counter, bool eight_lanes)
{
    for (const wire::ReplicatedFieldSet& set : sets) {
        // Tables and fields the views do not hold are skipped before any address is formed from
        // them.
        if (set.table >= kReplicationRowCount) continue;
        ViewColumns& view = views[set.table];
        if (static_cast<int32_t>(set.field) >= view.fields) continue;
        // A view's columns lie end to end, each room marks long: field 2 with room 128 starts at
        // mark 256.
        uint32_t* const column = view.acknowledged.data() + static_cast<size_t>(set.field) * view.room;
        const uint64_t* const set_words = words.data() + set.begin;
        const size_t word_count = set.end - set.begin;
        if (eight_lanes) raise_set_eight_lanes(column, view.room, set_words, word_count, set.first_word, counter);
        else raise_set_four_lanes(column, view.room, set_words, word_count, set.first_word, counter);
    }
}

void PendingAcknowledgements::take(wire::PacketRecord& record, uint32_t counter)
{
    if (record.entry_sets.empty()) return;  // nothing for the views to learn
    // Slots past m_count were emptied by apply() and are used again; a new one is added only when
    // all are taken.
    if (m_count == m_pending.size()) m_pending.emplace_back();
    Pending& pending = m_pending[m_count++];
    pending.counter = counter;
    // The record gets the slot's emptied vectors in exchange, with whatever capacity they had
    // grown to, and its entry_count is set to 0 to match.
    pending.words.swap(record.entry_words);
    pending.sets.swap(record.entry_sets);
    record.entry_count = 0;
}

void PendingAcknowledgements::prefetch() const
{
    constexpr size_t kLineBytes = 64;
    constexpr int kRead = 0;
    constexpr int kKeepNearby = 2;
    const auto prefetch_bytes = [](const void* data, size_t bytes) {
        const char* at = static_cast<const char*>(data);
        for (size_t offset = 0; offset < bytes; offset += kLineBytes) __builtin_prefetch(at + offset, kRead, kKeepNearby);
    };
    for (size_t i = 0; i < m_count; ++i) {
        const Pending& pending = m_pending[i];
        prefetch_bytes(pending.sets.data(), pending.sets.size() * sizeof(wire::ReplicatedFieldSet));
        prefetch_bytes(pending.words.data(), pending.words.size() * sizeof(uint64_t));
    }
}

void PendingAcknowledgements::apply(std::array<ViewColumns, kReplicationRowCount>& views)
{
    for (size_t i = 0; i < m_count; ++i) {
        Pending& pending = m_pending[i];
        mark_acknowledged(views, pending.words, pending.sets, pending.counter);
        // clear() keeps the capacity, which a later take() hands to another record.
        pending.words.clear();
        pending.sets.clear();
    }
    m_count = 0;
}

}  // namespace zyn::network
