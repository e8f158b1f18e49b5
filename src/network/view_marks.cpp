#include "network/view_marks.h"

#include <algorithm>

namespace zyn::network {

void record_section(ReplicationRow row, const uint32_t* written, size_t count, wire::PacketRecord& record)
{
    const uint8_t table = static_cast<uint8_t>(row);
    if (count > 0 && written == record.entry_tail(count)) (void)record.keep_entries(table, count);
    else (void)record.add_entries(table, written, count);
}

void mark_acknowledged(std::array<ViewColumns, kReplicationRowCount>& views, const wire::EntryIndexList& indices,
                       const std::vector<wire::ReplicatedEntryRun>& runs, uint32_t counter)
{
    const uint32_t* const listed = indices.data();
    for (const wire::ReplicatedEntryRun run : runs) {
        if (run.table >= kReplicationRowCount) continue;
        ViewColumns& view = views[run.table];
        // The view's layout in locals: the stores below are, to the
        // compiler, of a type the view's own fields could be.
        uint32_t* const acknowledged = view.acknowledged.data();
        const size_t room = view.room;
        const int32_t fields = view.fields;
        const uint32_t limit = static_cast<uint32_t>(room * static_cast<size_t>(std::max(fields, 0)));
        for (uint32_t k = run.begin; k < run.end; ++k) {
            const uint32_t index = listed[k];
            if (index >= limit) continue;
            const ObjectField at = split_index(index, fields);
            uint32_t& seen = acknowledged[at.field * room + at.object];
            seen = std::max(seen, counter);
        }
    }
}

void PendingAcknowledgements::take(wire::PacketRecord& record, uint32_t counter)
{
    if (record.entry_indices.empty()) return;  // nothing for the views to learn
    if (m_count == m_pending.size()) m_pending.emplace_back();
    Pending& pending = m_pending[m_count++];
    pending.counter = counter;
    pending.indices.swap(record.entry_indices);
    pending.runs.swap(record.entry_runs);
}

void PendingAcknowledgements::prefetch() const
{
    constexpr size_t kLineBytes = 64;
    constexpr int kRead = 0;
    constexpr int kKeepNearby = 2;
    for (size_t i = 0; i < m_count; ++i) {
        const Pending& pending = m_pending[i];
        __builtin_prefetch(pending.runs.data(), kRead, kKeepNearby);
        const char* indices = reinterpret_cast<const char*>(pending.indices.data());
        const size_t bytes = pending.indices.size() * sizeof(uint32_t);
        for (size_t at = 0; at < bytes; at += kLineBytes) __builtin_prefetch(indices + at, kRead, kKeepNearby);
    }
}

void PendingAcknowledgements::apply(std::array<ViewColumns, kReplicationRowCount>& views)
{
    for (size_t i = 0; i < m_count; ++i) {
        Pending& pending = m_pending[i];
        mark_acknowledged(views, pending.indices, pending.runs, pending.counter);
        pending.indices.clear();
        pending.runs.clear();
    }
    m_count = 0;
}

}  // namespace zyn::network
