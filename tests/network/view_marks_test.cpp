// A client's views learn what its packets carried: the sent marks when a
// section is written, the acknowledged marks when the client acknowledges
// the packet. The server keeps an acknowledged packet's entries aside and
// marks them just before the client's next packet is chosen; the views must
// then hold exactly what marking each acknowledgement at once gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "network/view_marks.h"
#include "wire/packet_record.h"

namespace zyn::network {
namespace {

using Views = std::array<ViewColumns, kReplicationRowCount>;

// A packet carries a section: its entries marked sent in the view, as the
// writer marks them, and recorded.
void mark_section_sent(ViewColumns& view, ReplicationRow row, const uint32_t* written, size_t count, uint32_t counter,
                       wire::PacketRecord& record)
{
    for (size_t i = 0; i < count; ++i)
        if (view.holds(written[i])) view.sent[view.slot(written[i])] = counter;
    record_section(row, written, count, record);
}

void expect_same_views(const Views& a, const Views& b, int32_t step)
{
    for (size_t row = 0; row < a.size(); ++row) {
        ASSERT_EQ(a[row].sent.size(), b[row].sent.size()) << "row " << row << " step " << step;
        ASSERT_EQ(a[row].acknowledged.size(), b[row].acknowledged.size()) << "row " << row << " step " << step;
        for (size_t i = 0; i < a[row].sent.size(); ++i) {
            EXPECT_EQ(a[row].sent[i], b[row].sent[i]) << "row " << row << " entry " << i << " step " << step;
            EXPECT_EQ(a[row].acknowledged[i], b[row].acknowledged[i]) << "row " << row << " entry " << i << " step " << step;
        }
    }
}

// Packets carry random sections of the agents' and players' rows (the rows
// growing now and then), entries are carried again before earlier packets
// are acknowledged, acknowledgements skip packets and the records are
// pooled and reused: one side marks each acknowledgement at once, the other
// keeps them aside and marks them at random moments.
TEST(ViewMarksTest, KeptAcknowledgementsMarkTheViewsAsMarkingAtOnce)
{
    std::mt19937 random(65);
    Views at_once;
    Views kept;
    PendingAcknowledgements pending;
    wire::PacketRecordPool pool;
    size_t agent_entries = 5 * kAgentRowFields;
    size_t player_entries = 3 * kPlayerRowFields;
    constexpr ReplicationRow kRows[] = {ReplicationRow::agents, ReplicationRow::players};
    std::vector<uint32_t> written;
    for (uint32_t counter = 1; counter <= 400; ++counter) {
        if (random() % 25 == 0) agent_entries += kAgentRowFields * (1 + random() % 20);
        if (random() % 40 == 0) player_entries += kPlayerRowFields;
        wire::PacketRecord* record = pool.take();
        record->sequence = counter;
        for (ReplicationRow row : kRows) {
            const size_t entries = row == ReplicationRow::agents ? agent_entries : player_entries;
            const int32_t fields = fields_per_object(row);
            for (Views* views : {&at_once, &kept}) (*views)[static_cast<size_t>(row)].grow(entries, fields);
            // A section: some entries, each once, from a cursor round to it.
            written.clear();
            const uint32_t cursor = static_cast<uint32_t>(random() % entries);
            const uint32_t share = 1 + random() % 4;
            for (uint32_t i = 0; i < entries; ++i) {
                const uint32_t index = (cursor + i) % static_cast<uint32_t>(entries);
                if (random() % share == 0) written.push_back(index);
            }
            // The record lists the same entries for both sides.
            mark_section_sent(kept[static_cast<size_t>(row)], row, written.data(), written.size(), counter, *record);
            wire::PacketRecord ignored;
            mark_section_sent(at_once[static_cast<size_t>(row)], row, written.data(), written.size(), counter, ignored);
        }
        pool.send(record);
        // Acknowledgements: some of the packets in flight, oldest first, a few lost.
        std::vector<wire::PacketRecord*>& flight = pool.in_flight();
        size_t kept_in_flight = 0;
        for (wire::PacketRecord* sent : flight) {
            const uint32_t roll = static_cast<uint32_t>(random() % 10);
            if (roll < 4 || (roll < 9 && flight.size() - kept_in_flight > 6)) {
                flight[kept_in_flight++] = sent;
                continue;
            }
            if (roll < 9 || sent->sequence + 20 < counter) {
                mark_acknowledged(at_once, sent->entry_indices, sent->entry_runs, sent->sequence);
                pending.take(*sent, sent->sequence);
                EXPECT_TRUE(sent->entry_indices.empty() && sent->entry_runs.empty()) << "the lists were taken over";
            }
            pool.give_back(sent);
        }
        flight.resize(kept_in_flight);
        if (random() % 3 == 0) {
            pending.apply(kept);
            EXPECT_EQ(pending.size(), 0u);
            expect_same_views(at_once, kept, static_cast<int32_t>(counter));
        }
    }
    pending.apply(kept);
    expect_same_views(at_once, kept, -1);
}

// An acknowledgement marks only what the views hold: indices past a view,
// tables past the rows, and a view not yet laid out are passed over.
TEST(ViewMarksTest, AcknowledgementsPassOverWhatNoViewHolds)
{
    Views views;
    views[0].grow(2 * kAgentRowFields, kAgentRowFields);
    const uint32_t indices[] = {1, 2 * kAgentRowFields + 5, 57, 0, 3};
    wire::PacketRecord record;
    (void)record.add_entries(0, indices, 3);      // the agents: the second is past the view
    (void)record.add_entries(7, indices + 3, 1);  // no such row
    (void)record.add_entries(1, indices + 4, 1);  // the players' view is not laid out
    mark_acknowledged(views, record.entry_indices, record.entry_runs, 9);
    for (uint32_t index = 0; index < 2 * kAgentRowFields; ++index)
        EXPECT_EQ(views[0].acknowledged[views[0].slot(index)], index == 1 || index == 57 ? 9u : 0u) << index;
    EXPECT_TRUE(views[1].acknowledged.empty());
}

}  // namespace
}  // namespace zyn::network
