/*
 * Keeps a table from ticket numbers to live slots, so that a number can stand in for a slot's
 * address. Binding replaces the slot's old ticket, and a late write looks its ticket up and finds
 * nothing once the slot was rebound, set or destroyed. One mutex guards the table and the stores
 * into slots.
 */
#include "sound/sound_channel_index.h"

#include <mutex>
#include <unordered_map>

namespace zyn::sound {

namespace {

// Tickets in force, each with the slot that holds it. Never destroyed, so
// slots that outlive every other static object can still unbind safely.
struct TicketTable {
    std::mutex mutex;
    std::unordered_map<uint64_t, SoundChannelIndex*> slots;
    uint64_t next_ticket = 1;
};

TicketTable& ticket_table()
{
    static TicketTable* const table = new TicketTable;
    return *table;
}

}  // namespace

SoundChannelIndex::~SoundChannelIndex()
{
    if (m_ticket == 0)
        return;
    TicketTable& table = ticket_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.slots.erase(m_ticket);
}

void SoundChannelIndex::set(int32_t value)
{
    TicketTable& table = ticket_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (m_ticket != 0)
        table.slots.erase(m_ticket);
    m_ticket = 0;
    m_value.store(value, std::memory_order_release);
}

uint64_t SoundChannelIndex::bind(int32_t value)
{
    TicketTable& table = ticket_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (m_ticket != 0)
        table.slots.erase(m_ticket);
    // The counter starts at 1 and only grows, so 0 can mean unbound.
    m_ticket = table.next_ticket++;
    table.slots.emplace(m_ticket, this);
    m_value.store(value, std::memory_order_release);
    return m_ticket;
}

void write_channel_index(uint64_t ticket, int32_t value)
{
    if (ticket == 0)
        return;
    TicketTable& table = ticket_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.slots.find(ticket);
    if (found == table.slots.end())
        return;
    SoundChannelIndex* slot = found->second;
    // The lock is still held here, so a bound slot's destructor has to wait and the pointer stays
    // valid for the store.
    slot->m_value.store(value, std::memory_order_release);
    if (value == -1) {
        table.slots.erase(found);
        slot->m_ticket = 0;
    }
}

}  // namespace zyn::sound
