#include "wire/packets/packet_record.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace zyn::wire {

namespace {

// The lowest count of the set bits.
uint64_t lowest_set_bits(uint64_t bits, size_t count)
{
    uint64_t kept = 0;
    for (; count > 0 && bits != 0; --count) {
        const uint64_t lowest = bits & (~bits + 1);
        kept |= lowest;
        bits ^= lowest;
    }
    return kept;
}

// The set bits of the words. The library's count of a word's bits, built
// for any x86-64, is a call of a dozen steps; where the processor counts
// them in one instruction (nearly all since 2008), the words are counted
// with it.
size_t count_set_bits_portably(const uint64_t* words, size_t count)
{
    size_t bits = 0;
    for (size_t w = 0; w < count; ++w)
        bits += static_cast<size_t>(std::popcount(words[w]));
    return bits;
}

#if defined(__x86_64__)
[[gnu::target("popcnt")]] size_t count_set_bits_in_one_step(const uint64_t* words, size_t count)
{
    size_t bits = 0;
    for (size_t w = 0; w < count; ++w)
        bits += static_cast<size_t>(__builtin_popcountll(words[w]));
    return bits;
}
#endif

size_t count_set_bits(const uint64_t* words, size_t count)
{
#if defined(__x86_64__)
    static const bool in_one_step = __builtin_cpu_supports("popcnt");
    if (in_one_step)
        return count_set_bits_in_one_step(words, count);
#endif
    return count_set_bits_portably(words, count);
}

}  // namespace

void PacketRecord::add_event(uint32_t serial)
{
    if (event_count < kMaxEvents)
        event_serials[event_count++] = serial;
}

size_t PacketRecord::add_field_set(uint8_t table, uint16_t field, const uint64_t* words, size_t word_count)
{
    // The words from the first to the last with an object set.
    size_t first = 0;
    while (first < word_count && words[first] == 0)
        ++first;
    size_t last = word_count;
    while (last > first && words[last - 1] == 0)
        --last;
    size_t count = count_set_bits(words + first, last - first);
    const size_t room = entry_room();
    if (count == 0 || room == 0)
        return 0;
    const uint32_t begin = static_cast<uint32_t>(entry_words.size());
    if (count <= room) {
        entry_words.insert(entry_words.end(), words + first, words + last);
    } else {
        // Past the room: the lowest objects, up to the word holding the last of them.
        count = 0;
        for (size_t w = first; count < room; ++w) {
            const uint64_t kept = lowest_set_bits(words[w], room - count);
            entry_words.push_back(kept);
            count += static_cast<size_t>(std::popcount(kept));
        }
    }
    entry_sets.push_back(ReplicatedFieldSet{table, field, static_cast<uint32_t>(first), begin,
                                            static_cast<uint32_t>(entry_words.size())});
    entry_count += static_cast<int32_t>(count);
    return count;
}

void PacketRecord::clear_entries()
{
    entry_count = 0;
    entry_words.clear();
    entry_sets.clear();
}

void PacketRecord::prefetch_entry_lists() const
{
    // A packet's sections record a few sets of a few words each.
    constexpr size_t kLineBytes = 64;
    constexpr size_t kMostLines = 4;
    constexpr int kWrite = 1;
    constexpr int kKeepNearby = 3;
    const auto prefetch_room = [](const void* data, size_t bytes) {
        const char* at = static_cast<const char*>(data);
        for (size_t offset = 0; offset < std::min(bytes, kMostLines * kLineBytes); offset += kLineBytes)
            __builtin_prefetch(at + offset, kWrite, kKeepNearby);
    };
    prefetch_room(entry_words.data(), entry_words.capacity() * sizeof(uint64_t));
    prefetch_room(entry_sets.data(), entry_sets.capacity() * sizeof(ReplicatedFieldSet));
}

PacketRecord* PacketRecordPool::take()
{
    PacketRecord* record;
    if (m_free.empty()) {
        m_storage.push_back(std::make_unique<PacketRecord>());
        record = m_storage.back().get();
    } else {
        record = m_free.back();
        m_free.pop_back();
    }
    record->sequence = 0;
    record->send_time = 0.0;
    record->event_count = 0;
    record->clear_entries();
    return record;
}

void PacketRecordPool::give_back(PacketRecord* record) { m_free.push_back(record); }

void PacketRecordPool::send(PacketRecord* record) { m_in_flight.push_back(record); }

void PacketRecordPool::return_all()
{
    m_free.insert(m_free.end(), m_in_flight.begin(), m_in_flight.end());
    m_in_flight.clear();
}

}  // namespace zyn::wire
