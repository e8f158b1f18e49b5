#include "network/replication/view_marks.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "network/memory/cache_lines.h"
#include "network/memory/vector_lanes.h"

namespace zyn::network {
namespace {

constexpr size_t kWordObjects = 64;

// How the sent marks of a packet's carried objects change: they become the
// packet's counter. In lanes, each carried object's lane is all ones, the
// others 0.
struct SentMark {
    static uint32_t one(uint32_t, uint32_t counter) { return counter; }
    template <typename U>
    [[gnu::always_inline]] static void lanes(U& now, const U& counters, const U& carried)
    {
        now = (now & ~carried) | (counters & carried);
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
// Per lane the bit of its object within a group, as a constant of each
// lane form: filled lane by lane, they took a step a lane every word.
template <typename L>
constexpr typename L::U kFirstLaneBits = {};
template <>
constexpr FourLanes::U kFirstLaneBits<FourLanes> = {1u << 0, 1u << 1, 1u << 2, 1u << 3};
template <>
constexpr EightLanes::U kFirstLaneBits<EightLanes> = {1u << 0, 1u << 1, 1u << 2, 1u << 3,
                                                      1u << 4, 1u << 5, 1u << 6, 1u << 7};

template <typename L, typename Mark>
[[gnu::always_inline]] inline void mark_word_lanes(uint32_t* marks, uint64_t carried, uint32_t counter, size_t objects)
{
    using U = typename L::U;
    constexpr size_t kWidth = L::kCount;
    constexpr size_t kHalfBits = 32;
    const U first_bits = kFirstLaneBits<L>;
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
            _mm256_mask_storeu_epi32(marks + at, static_cast<__mmask8>(carried >> at), counters);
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

// The acknowledged marks, 16 bits a lane (ViewColumns): each carried
// object's mark rises to the packet's, a whole group of lanes a read and a
// write (eight objects, or sixteen with AVX2). Inlined into each width's
// own function, so that each compiles for its own instruction set.
// Each form's kLaneBits holds per lane the bit of its object within a
// group, as constants (see kFirstLaneBits).
struct NarrowMarks {
    using M = uint16_t __attribute__((vector_size(16)));
    static constexpr size_t kCount = 8;
    static constexpr M kLaneBits = {1u << 0, 1u << 1, 1u << 2, 1u << 3, 1u << 4, 1u << 5, 1u << 6, 1u << 7};
};
struct WideMarks {
    using M = uint16_t __attribute__((vector_size(32)));
    static constexpr size_t kCount = 16;
    static constexpr M kLaneBits = {1u << 0, 1u << 1, 1u << 2,  1u << 3,  1u << 4,  1u << 5,  1u << 6,  1u << 7,
                                    1u << 8, 1u << 9, 1u << 10, 1u << 11, 1u << 12, 1u << 13, 1u << 14, 1u << 15};
};

// The value in every lane (a 16-bit scalar beside a vector would be taken
// as a wider int first).
template <typename L>
[[gnu::always_inline]] inline void fill_mark_lanes(typename L::M& lanes, uint16_t value)
{
    for (size_t lane = 0; lane < L::kCount; ++lane)
        lanes[lane] = value;
}

template <typename L>
[[gnu::always_inline]] inline void raise_word_marks(uint16_t* marks, uint64_t carried, uint16_t mark, size_t objects)
{
    using M = typename L::M;
    constexpr size_t kWidth = L::kCount;
    const M lane_bits = L::kLaneBits;
    M marks_to{};
    fill_mark_lanes<L>(marks_to, mark);
    // A group's marks rise where its bits (in every lane) carry the lane's object.
    const auto raise_group = [&](const M& group, size_t at) __attribute__((always_inline))
    {
        const M raised = marks_to & reinterpret_cast<M>((group & lane_bits) == lane_bits);
        M now;
        std::memcpy(&now, marks + at, sizeof(now));
        now = now < raised ? raised : now;
        std::memcpy(marks + at, &now, sizeof(now));
    };
    if constexpr (std::is_same_v<L, WideMarks>) {
        if (objects == kWordObjects) {
            // A whole word: each group's 16 bits picked into every lane
            // from the word spread over the lanes, a shuffle a group, where
            // each group's took a shift and a spread of its own.
            using U64x4 = uint64_t __attribute__((vector_size(32)));
            constexpr uint16_t kPieces = sizeof(uint64_t) / sizeof(uint16_t);  // the word's 16-bit pieces
            const M spread = reinterpret_cast<M>(U64x4{} + carried);           // lane i: piece i % kPieces
            // The upper half's lanes pick from their own half, which holds
            // the same pieces kPieces lanes on: one shuffle within halves.
            const M in_half = M{0,       0,       0,       0,       0,       0,       0,       0,
                                kPieces, kPieces, kPieces, kPieces, kPieces, kPieces, kPieces, kPieces};
#pragma GCC unroll 4
            for (uint16_t piece = 0; piece < kPieces; ++piece)
                raise_group(__builtin_shuffle(spread, in_half + piece), piece * kWidth);
            return;
        }
    }
    for (size_t at = 0; at < objects; at += kWidth) {
        M group{};
        fill_mark_lanes<L>(group, static_cast<uint16_t>(carried >> at));
        raise_group(group, at);
    }
}

template <typename L>
[[gnu::always_inline]] inline void raise_set_marks(uint16_t* column, size_t room, const uint64_t* words,
                                                   size_t word_count, size_t first_word, uint16_t mark)
{
    constexpr size_t kWidth = L::kCount;
    if (first_word * kWordObjects >= room)
        return;
    const size_t words_in_room = std::min(word_count, (room + kWordObjects - 1) / kWordObjects - first_word);
    for (size_t k = 0; k < words_in_room; ++k) {
        const uint64_t carried = words[k];
        if (carried == 0)
            continue;
        const size_t base = (first_word + k) * kWordObjects;
        const size_t objects = std::min(room - base, kWordObjects);
        // No lane may pass the column's last objects: those past the last
        // whole group go one by one.
        const size_t in_lanes = objects / kWidth * kWidth;
        raise_word_marks<L>(column + base, carried, mark, in_lanes);
        if (in_lanes == objects)
            continue;
        uint64_t rest = (carried >> in_lanes) & ((uint64_t{1} << (objects - in_lanes)) - 1);
        for (; rest != 0; rest &= rest - 1) {
            uint16_t& now = column[base + in_lanes + static_cast<size_t>(std::countr_zero(rest))];
            now = std::max(now, mark);
        }
    }
}

void raise_set_marks_narrow(uint16_t* column, size_t room, const uint64_t* words, size_t word_count, size_t first_word,
                            uint16_t mark)
{
    raise_set_marks<NarrowMarks>(column, room, words, word_count, first_word, mark);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void raise_set_marks_wide(uint16_t* column, size_t room, const uint64_t* words,
                                                  size_t word_count, size_t first_word, uint16_t mark)
{
    raise_set_marks<WideMarks>(column, room, words, word_count, first_word, mark);
}
#endif

// The most a mark past the base holds, and how far below the counter the
// base moves when the counter passes it: marks then keep their counters
// for the next 32,768 packets before the base moves again.
constexpr uint32_t kMostMark = 0xffff;
constexpr uint32_t kBaseLead = 0x8000;
// The mark of a counter left below the base whose entry was not stale:
// fresh while its version stays (a version at or below the base), stale
// once it changes (to a stamp past base + 1).
constexpr uint16_t kFreshBelowBase = 1;

// The field's version of an object, 0 for one the row does not hold.
uint32_t version_of(const VersionColumns& versions, int32_t field, size_t object)
{
    if (field >= versions.fields || object >= versions.objects_in(field))
        return 0;
    return versions.column(field)[object];
}

// The counter has outrun the marks' 16 bits: the base moves up to kBaseLead
// below it. A mark left at or below the new base keeps only what any later
// comparison asks of it: 0 where its counter is below the entry's version
// (stale), kFreshBelowBase where not.
void move_acknowledged_base(ViewColumns& view, const VersionColumns& versions, uint32_t counter)
{
    const uint32_t base = counter - kBaseLead;
    const uint32_t shift = base - view.acknowledged_base;
    for (int32_t field = 0; field < view.fields; ++field) {
        uint16_t* const marks = view.acknowledged.data() + static_cast<size_t>(field) * view.room;
        for (size_t object = 0; object < view.room; ++object) {
            const uint16_t mark = marks[object];
            if (mark == 0)
                continue;  // never acknowledged, or stale below the base: stays so
            if (mark > shift) {
                marks[object] = static_cast<uint16_t>(mark - shift);
                continue;
            }
            const uint32_t acknowledged = view.acknowledged_base + mark;
            marks[object] = acknowledged < version_of(versions, field, object) ? 0 : kFreshBelowBase;
        }
    }
    view.acknowledged_base = base;
}

// An acknowledgement of a packet at or below the base: a stale mark below
// the base whose entry's version it reaches becomes fresh; every other mark
// already stands for a later counter, or for one the version does not pass.
void raise_marks_below_base(uint16_t* column, const VersionColumns& versions, int32_t field, size_t room,
                            const uint64_t* words, size_t word_count, size_t first_word, uint32_t counter)
{
    for (size_t k = 0; k < word_count; ++k) {
        const size_t base = (first_word + k) * kWordObjects;
        for (uint64_t carried = words[k]; carried != 0; carried &= carried - 1) {
            const size_t object = base + static_cast<size_t>(std::countr_zero(carried));
            if (object >= room)
                return;
            if (column[object] == 0 && counter >= version_of(versions, field, object))
                column[object] = kFreshBelowBase;
        }
    }
}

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
    (void)lanes;      // only four lanes elsewhere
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

void mark_acknowledged(std::array<ViewColumns, kReplicationRowCount>& views, const OutgoingRows& rows,
                       const std::vector<uint64_t>& words, const std::vector<wire::ReplicatedFieldSet>& sets,
                       uint32_t counter)
{
    mark_acknowledged(views, rows, words, sets, counter, widest_mark_lanes());
}

void mark_acknowledged(std::array<ViewColumns, kReplicationRowCount>& views, const OutgoingRows& rows,
                       const std::vector<uint64_t>& words, const std::vector<wire::ReplicatedFieldSet>& sets,
                       uint32_t counter, MarkLanes lanes)
{
    for (const wire::ReplicatedFieldSet& set : sets) {
        if (set.table >= kReplicationRowCount)
            continue;
        ViewColumns& view = views[set.table];
        if (static_cast<int32_t>(set.field) >= view.fields)
            continue;
        const VersionColumns& versions = rows.version_columns(static_cast<ReplicationRow>(set.table));
        if (counter > view.acknowledged_base && counter - view.acknowledged_base > kMostMark)
            move_acknowledged_base(view, versions, counter);
        uint16_t* const column = view.acknowledged.data() + static_cast<size_t>(set.field) * view.room;
        const uint64_t* const set_words = words.data() + set.begin;
        const size_t word_count = set.end - set.begin;
        if (counter <= view.acknowledged_base) {
            raise_marks_below_base(column, versions, set.field, view.room, set_words, word_count, set.first_word,
                                   counter);
            continue;
        }
        const uint16_t mark = static_cast<uint16_t>(counter - view.acknowledged_base);
#if defined(__x86_64__)
        // Sixteen marks in 32 bytes: the masked form adds nothing here.
        if (lanes != MarkLanes::four) {
            raise_set_marks_wide(column, view.room, set_words, word_count, set.first_word, mark);
            continue;
        }
#else
        (void)lanes;  // only the narrow lanes elsewhere
#endif
        raise_set_marks_narrow(column, view.room, set_words, word_count, set.first_word, mark);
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

void PendingAcknowledgements::apply(std::array<ViewColumns, kReplicationRowCount>& views, const OutgoingRows& rows)
{
    for (size_t i = 0; i < m_count; ++i) {
        Pending& pending = m_pending[i];
        mark_acknowledged(views, rows, pending.words, pending.sets, pending.counter);
        pending.words.clear();
        pending.sets.clear();
    }
    m_count = 0;
}

}  // namespace zyn::network
