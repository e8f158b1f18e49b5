#include "network/replication/view_marks.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "network/memory/cache_lines.h"
#include "network/memory/vector_lanes.h"

namespace zyn::network {
namespace {

constexpr size_t kWordObjects = 64;

// How the marks of a packet's carried objects change: the sent marks
// become the packet's counter, the acknowledged marks rise to it (a late
// acknowledgement of an older packet leaves a newer mark). In lanes, each
// carried object's lane is all ones, the others 0.
struct SentMark {
    static constexpr bool kRaises = false;
    static uint32_t one(uint32_t, uint32_t counter) { return counter; }
    template <typename U>
    [[gnu::always_inline]] static void lanes(U& now, const U& counters, const U& carried)
    {
        now = (now & ~carried) | (counters & carried);
    }
};
struct AcknowledgedMark {
    static constexpr bool kRaises = true;
    static uint32_t one(uint32_t now, uint32_t counter) { return std::max(now, counter); }
    // A lane not carried rises to 0, which leaves it as it is.
    template <typename U>
    [[gnu::always_inline]] static void lanes(U& now, const U& counters, const U& carried)
    {
        const U raised = counters & carried;
        now = now < raised ? raised : now;
    }
};

// The carried objects' marks (a bit per object of the word, from the
// column's first), one object at a time.
template <typename Mark>
void mark_one_by_one(uint32_t* marks, uint64_t carried, uint32_t counter)
{
    for (; carried != 0; carried &= carried - 1) {
        uint32_t& mark = marks[std::countr_zero(carried)];
        mark = Mark::one(mark, counter);
    }
}

// The same for a word's first objects (objects, whole groups of lanes) in
// lanes. Inlined into each width's own function, so that each compiles for
// its own instruction set.
template <typename L, typename Mark>
[[gnu::always_inline]] inline void mark_word_lanes(uint32_t* marks, uint64_t carried, uint32_t counter, size_t objects)
{
    using U = typename L::U;
    constexpr size_t kWidth = L::kCount;
    constexpr size_t kHalfBits = 32;
    U first_bits = U{};  // per lane the bit of its object within a group
    for (size_t lane = 0; lane < kWidth; ++lane)
        first_bits[lane] = 1u << lane;
    const U counters = U{} + counter;
    for (size_t half = 0; half * kHalfBits < objects; ++half) {
        // The half of the word in every lane; each group's lanes test their
        // own bits of it.
        const U in_half = U{} + static_cast<uint32_t>(carried >> (half * kHalfBits));
        U bits = first_bits;
        const size_t end = std::min(objects, (half + 1) * kHalfBits);
        for (size_t at = half * kHalfBits; at < end; at += kWidth) {
            const U carried_lanes = reinterpret_cast<U>((in_half & bits) == bits);
            U now;
            std::memcpy(&now, marks + at, sizeof(now));
            Mark::lanes(now, counters, carried_lanes);
            std::memcpy(marks + at, &now, sizeof(now));
            bits <<= kWidth;
        }
    }
}

// The column's marks of the set's objects below room.
template <typename L, typename Mark>
[[gnu::always_inline]] inline void mark_set(uint32_t* column, size_t room, const uint64_t* words, size_t word_count,
                                            size_t first_word, uint32_t counter)
{
    for (size_t k = 0; k < word_count; ++k) {
        const size_t base = (first_word + k) * kWordObjects;
        if (base >= room)
            return;
        const uint64_t carried = words[k];
        if (carried == 0)
            continue;
        if (room - base >= kWordObjects) {
            mark_word_lanes<L, Mark>(column + base, carried, counter, kWordObjects);
            continue;
        }
        // The column's last objects: no lane may pass them, and the objects
        // past the last whole group go one by one.
        const size_t objects = room - base;
        const size_t in_lanes = objects / L::kCount * L::kCount;
        mark_word_lanes<L, Mark>(column + base, carried, counter, in_lanes);
        const uint64_t rest = (carried >> in_lanes) & ((uint64_t{1} << (objects - in_lanes)) - 1);
        mark_one_by_one<Mark>(column + base + in_lanes, rest, counter);
        return;
    }
}

template <typename Mark>
void mark_set_four_lanes(uint32_t* column, size_t room, const uint64_t* words, size_t word_count, size_t first_word,
                         uint32_t counter)
{
    mark_set<FourLanes, Mark>(column, room, words, word_count, first_word, counter);
}

#if defined(__x86_64__)
template <typename Mark>
[[gnu::target("avx2")]] void mark_set_eight_lanes(uint32_t* column, size_t room, const uint64_t* words,
                                                  size_t word_count, size_t first_word, uint32_t counter)
{
    mark_set<EightLanes, Mark>(column, room, words, word_count, first_word, counter);
}

// A group of eight objects under the mask of its carried ones: only their
// marks are read and written, so a word's objects need no lanes of their
// own, and the column's last objects no lanes past them.
template <typename Mark>
[[gnu::target("avx2,avx512f,avx512vl")]] void mark_set_masked_lanes(uint32_t* column, size_t room,
                                                                    const uint64_t* words, size_t word_count,
                                                                    size_t first_word, uint32_t counter)
{
    constexpr size_t kGroup = 8;
    const __m256i counters = _mm256_set1_epi32(static_cast<int32_t>(counter));
    for (size_t k = 0; k < word_count; ++k) {
        const size_t base = (first_word + k) * kWordObjects;
        if (base >= room)
            return;
        const size_t objects = std::min(room - base, kWordObjects);
        const uint64_t carried = objects == kWordObjects ? words[k] : words[k] & ((uint64_t{1} << objects) - 1);
        if (carried == 0)
            continue;
        uint32_t* const marks = column + base;
        for (size_t at = 0; at < objects; at += kGroup) {
            const __mmask8 mask = static_cast<__mmask8>(carried >> at);
            if constexpr (Mark::kRaises) {
                const __m256i now = _mm256_maskz_loadu_epi32(mask, marks + at);
                _mm256_mask_storeu_epi32(marks + at, mask, _mm256_max_epu32(now, counters));
            } else {
                _mm256_mask_storeu_epi32(marks + at, mask, counters);
            }
        }
    }
}

// The sent marks of a set's objects below room become the counter, sixteen
// objects under the mask of the carried ones a store: a sent mark is only
// written, never read, so a whole 64-byte store serves where the raising
// acknowledged marks take their reads eight at a time.
[[gnu::target("avx512f")]] void mark_sent_sixteen_masked(uint32_t* column, size_t room, const uint64_t* words,
                                                         size_t word_count, uint32_t counter)
{
    constexpr size_t kGroup = 16;
    const __m512i counters = _mm512_set1_epi32(static_cast<int32_t>(counter));
    for (size_t k = 0; k < word_count; ++k) {
        const size_t base = k * kWordObjects;
        if (base >= room)
            return;
        const size_t objects = std::min(room - base, kWordObjects);
        const uint64_t carried = objects == kWordObjects ? words[k] : words[k] & ((uint64_t{1} << objects) - 1);
        if (carried == 0)
            continue;
        for (size_t at = 0; at < objects; at += kGroup)
            _mm512_mask_storeu_epi32(column + base + at, static_cast<__mmask16>(carried >> at), counters);
    }
}
#endif

template <typename Mark>
void mark_set_in_lanes(MarkLanes lanes, uint32_t* column, size_t room, const uint64_t* words, size_t word_count,
                       size_t first_word, uint32_t counter)
{
#if defined(__x86_64__)
    switch (lanes) {
    case MarkLanes::eight_masked:
        mark_set_masked_lanes<Mark>(column, room, words, word_count, first_word, counter);
        return;
    case MarkLanes::eight:
        mark_set_eight_lanes<Mark>(column, room, words, word_count, first_word, counter);
        return;
    case MarkLanes::four:
        break;
    }
#else
    (void)lanes;  // only four lanes elsewhere
#endif
    mark_set_four_lanes<Mark>(column, room, words, word_count, first_word, counter);
}

size_t words_for(size_t objects) { return (objects + kWordObjects - 1) / kWordObjects; }

}  // namespace

MarkLanes widest_mark_lanes()
{
    if (masked_lanes_supported())
        return MarkLanes::eight_masked;
    return eight_lanes_supported() ? MarkLanes::eight : MarkLanes::four;
}

void record_section(ReplicationRow row, const RankedColumn* fields, size_t field_count, uint32_t row_base,
                    wire::PacketRecord& record)
{
    const uint8_t table = static_cast<uint8_t>(row);
    for (size_t f = 0; f < field_count; ++f) {
        const RankedColumn& column = fields[f];
        const uint16_t field = static_cast<uint16_t>(column.first_order - row_base);
        (void)record.add_field_set(table, field, column.chosen, words_for(column.objects));
    }
}

void mark_section_sent(ViewColumns& view, const RankedColumn* fields, size_t field_count, uint32_t row_base,
                       uint32_t counter)
{
    mark_section_sent(view, fields, field_count, row_base, counter, widest_mark_lanes());
}

void mark_section_sent(ViewColumns& view, const RankedColumn* fields, size_t field_count, uint32_t row_base,
                       uint32_t counter, MarkLanes lanes)
{
    for (size_t f = 0; f < field_count; ++f) {
        const RankedColumn& column = fields[f];
        const int32_t field = static_cast<int32_t>(column.first_order - row_base);
        if (field >= view.fields || column.objects > view.room)
            continue;  // the build grew the view for every entry
        uint32_t* const sent = view.sent.data() + static_cast<size_t>(field) * view.room;
#if defined(__x86_64__)
        if (lanes == MarkLanes::eight_masked) {
            mark_sent_sixteen_masked(sent, view.room, column.chosen, words_for(column.objects), counter);
            continue;
        }
#endif
        mark_set_in_lanes<SentMark>(lanes, sent, view.room, column.chosen, words_for(column.objects), 0, counter);
    }
}

void mark_acknowledged(std::array<ViewColumns, kReplicationRowCount>& views, const std::vector<uint64_t>& words,
                       const std::vector<wire::ReplicatedFieldSet>& sets, uint32_t counter)
{
    mark_acknowledged(views, words, sets, counter, widest_mark_lanes());
}

void mark_acknowledged(std::array<ViewColumns, kReplicationRowCount>& views, const std::vector<uint64_t>& words,
                       const std::vector<wire::ReplicatedFieldSet>& sets, uint32_t counter, MarkLanes lanes)
{
    for (const wire::ReplicatedFieldSet& set : sets) {
        if (set.table >= kReplicationRowCount)
            continue;
        ViewColumns& view = views[set.table];
        if (static_cast<int32_t>(set.field) >= view.fields)
            continue;
        uint32_t* const column = view.acknowledged.data() + static_cast<size_t>(set.field) * view.room;
        mark_set_in_lanes<AcknowledgedMark>(lanes, column, view.room, words.data() + set.begin, set.end - set.begin,
                                            set.first_word, counter);
    }
}

void PendingAcknowledgements::take(wire::PacketRecord& record, uint32_t counter)
{
    if (record.entry_sets.empty())
        return;  // nothing for the views to learn
    if (m_count == m_pending.size())
        m_pending.emplace_back();
    Pending& pending = m_pending[m_count++];
    pending.counter = counter;
    pending.words.swap(record.entry_words);
    pending.sets.swap(record.entry_sets);
    record.entry_count = 0;
}

void PendingAcknowledgements::prefetch() const
{
    constexpr int kRead = 0;
    constexpr int kKeepNearby = 2;
    for (size_t i = 0; i < m_count; ++i) {
        const Pending& pending = m_pending[i];
        prefetch_lines<kRead, kKeepNearby>(pending.sets.data(), pending.sets.size() * sizeof(wire::ReplicatedFieldSet));
        prefetch_lines<kRead, kKeepNearby>(pending.words.data(), pending.words.size() * sizeof(uint64_t));
    }
}

void PendingAcknowledgements::prefetch_list() const
{
    constexpr int kRead = 0;
    constexpr int kKeepNearby = 2;
    prefetch_lines<kRead, kKeepNearby>(m_pending.data(), m_count * sizeof(Pending));
}

void PendingAcknowledgements::apply(std::array<ViewColumns, kReplicationRowCount>& views)
{
    for (size_t i = 0; i < m_count; ++i) {
        Pending& pending = m_pending[i];
        mark_acknowledged(views, pending.words, pending.sets, pending.counter);
        pending.words.clear();
        pending.sets.clear();
    }
    m_count = 0;
}

}  // namespace zyn::network
