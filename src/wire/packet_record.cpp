#include "wire/packet_record.h"

namespace zyn::wire {

void PacketRecord::add_event(uint32_t serial)
{
    if (event_count < kMaxEvents) event_serials[event_count++] = serial;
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
    record->entries.clear();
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
