/*
 * Fills and recycles the records of sent packets. A writer hands a finished array to add_entries,
 * or writes straight into the buffer at entry_tail and then calls keep_entries; both ways end in
 * keep_entries, which moves the list's size and the table runs together. The pool owns its records
 * through m_storage, while the free and in-flight lists hold plain pointers to them.
 */
#include "wire/packet_record.h"

#include <algorithm>
#include <memory>

namespace zyn::wire {

void PacketRecord::add_event(uint32_t serial)
{
    if (event_count < kMaxEvents) event_serials[event_count++] = serial;
}

EntryIndexList::EntryIndexList(const EntryIndexList& other)
{
    *this = other;
}

EntryIndexList& EntryIndexList::operator=(const EntryIndexList& other)
{
    if (this == &other) return *this;
    // Emptied first so that tail() points at the start of the buffer.
    m_size = 0;
    if (!other.empty()) {
        std::copy(other.begin(), other.end(), tail());
        m_size = other.size();
    }
    return *this;
}

uint32_t* EntryIndexList::tail()
{
    if (m_storage == nullptr) {
        m_room = static_cast<size_t>(PacketRecord::kEntryBufferRoom);
        m_storage = std::make_unique_for_overwrite<uint32_t[]>(m_room);
    }
    return m_storage.get() + m_size;
}

size_t PacketRecord::add_entries(uint8_t table, const uint32_t* indices, size_t count)
{
    const size_t taken = std::min(count, entry_room());
    if (taken == 0) return 0;
    std::copy(indices, indices + taken, entry_indices.tail());
    return keep_entries(table, taken);
}

uint32_t* PacketRecord::entry_tail(size_t count)
{
    // tail() has to run before room_left(): it allocates the buffer, and until then the room is 0
    // and a count of 1 would be refused.
    uint32_t* tail = entry_indices.tail();
    return count <= entry_indices.room_left() ? tail : nullptr;
}

size_t PacketRecord::keep_entries(uint8_t table, size_t count)
{
    // With 2,040 entries recorded and 20 written, 8 are kept and 8 is returned; the other 12 lie
    // past the end, outside the list.
    const size_t taken = std::min(count, entry_room());
    if (taken == 0) return 0;
    const uint32_t begin = static_cast<uint32_t>(entry_indices.size());
    entry_indices.keep(taken);
    const uint32_t end = static_cast<uint32_t>(entry_indices.size());
    // A table's stretches written one after the other stay one run.
    if (!entry_runs.empty() && entry_runs.back().table == table && entry_runs.back().end == begin) entry_runs.back().end = end;
    else entry_runs.push_back(ReplicatedEntryRun{table, begin, end});
    return taken;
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
    // Only the size drops to 0; the buffer stays allocated for the next packet.
    record->entry_indices.clear();
    record->entry_runs.clear();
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
