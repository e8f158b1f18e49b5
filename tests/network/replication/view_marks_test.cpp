// A client's views learn what its packets carried: a section's entries are
// marked sent from the chosen sets of its fields, a packet's record keeps,
// per field of each section, the set of objects whose entries it carried,
// and when the client acknowledges the packet those entries' acknowledged
// marks rise to its counter. The server keeps an acknowledged packet's sets
// aside and marks them just before the client's next packet is chosen; the
// views must then hold exactly what marking the plain list of the carried
// entry indices at each acknowledgement gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "network/memory/vector_lanes.h"
#include "network/replication/view_marks.h"
#include "wire/packets/packet_record.h"

namespace zyn::network {
namespace {

using Views = std::array<ViewColumns, kReplicationRowCount>;

constexpr ReplicationRow kRows[] = {ReplicationRow::agents, ReplicationRow::players};

// The plain form: the entry indices a packet carried, each marked sent
// with the packet's counter as it is written, and raising its acknowledged
// mark to the counter when the packet is acknowledged unless the view holds
// no such entry.
struct ListedSection {
    size_t table;
    std::vector<uint32_t> indices;
};

// Every form of lanes this processor has.
std::vector<MarkLanes> supported_lanes()
{
    std::vector<MarkLanes> lanes = {MarkLanes::four};
    if (eight_lanes_supported())
        lanes.push_back(MarkLanes::eight);
    if (widest_mark_lanes() == MarkLanes::eight_masked)
        lanes.push_back(MarkLanes::eight_masked);
    return lanes;
}

void mark_listed(Views& views, const std::vector<ListedSection>& sections, uint32_t counter)
{
    for (const ListedSection& section : sections) {
        ViewColumns& view = views[section.table];
        for (uint32_t index : section.indices) {
            if (!view.holds(index))
                continue;
            uint32_t& mark = view.acknowledged[view.slot(index)];
            mark = std::max(mark, counter);
        }
    }
}

void expect_same_column(const HugePageVector<uint32_t>& expected, const HugePageVector<uint32_t>& marked,
                        const char* what, const char* form, size_t row, int32_t step)
{
    ASSERT_EQ(expected.size(), marked.size()) << what << " " << form << " row " << row << " step " << step;
    if (expected == marked)
        return;
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(expected[i], marked[i]) << what << " " << form << " row " << row << " mark " << i << " step " << step;
}

void expect_same_marks(const Views& expected, const Views& marked, const char* form, int32_t step)
{
    for (size_t row = 0; row < expected.size(); ++row) {
        expect_same_column(expected[row].sent, marked[row].sent, "sent", form, row, step);
        expect_same_column(expected[row].acknowledged, marked[row].acknowledged, "acknowledged", form, row, step);
    }
}

// A packet in flight: its record, and the same entries as a plain list.
struct Flight {
    wire::PacketRecord* record;
    std::vector<ListedSection> listed;
};

// Packets carry random sections of the agents' and players' rows (sets from
// empty through sparse to full, the rows growing now and then between a
// packet and its acknowledgement), entries are carried again before earlier
// packets are acknowledged, packets are acknowledged in any order or lost,
// and the records are pooled and reused. The plain lists are marked as
// written and at each acknowledgement; the chosen and the recorded sets are
// marked at once in four lanes, in eight and in eight under masks (where the
// processor has them), and their acknowledgements also kept aside and
// marked at random moments.
TEST(ViewMarksTest, FieldSetsMarkTheViewsAsTheIndexListsDo)
{
    std::mt19937 random(69);
    Views listed;
    Views four_lanes;
    Views eight_lanes;
    Views masked_lanes;
    Views kept;
    const MarkLanes eight = eight_lanes_supported() ? MarkLanes::eight : MarkLanes::four;
    const MarkLanes masked = widest_mark_lanes() == MarkLanes::eight_masked ? MarkLanes::eight_masked : MarkLanes::four;
    PendingAcknowledgements pending;
    wire::PacketRecordPool pool;
    std::vector<Flight> flights;
    size_t objects[] = {3, 2};
    // The chosen sets of a section: per field, a bit per object.
    std::vector<std::vector<uint64_t>> chosen;
    std::vector<RankedColumn> columns;
    for (uint32_t counter = 1; counter <= 600; ++counter) {
        // The agents grow a few, many, or just past twice the view's room
        // (the view's room then ends with them, mostly not on a whole word).
        if (random() % 20 == 0)
            objects[0] += 1 + random() % (random() % 4 == 0 ? 90 : 9);
        if (random() % 60 == 0 && listed[0].room < 300)
            objects[0] = std::max(objects[0], listed[0].room * 2 + 1 + random() % 7);
        if (random() % 40 == 0)
            objects[1] += 1;
        wire::PacketRecord* record = pool.take();
        ASSERT_EQ(record->entry_count, 0);
        ASSERT_TRUE(record->entry_sets.empty() && record->entry_words.empty()) << "a pooled record starts empty";
        record->sequence = counter;
        Flight flight{record, {}};
        // No more than a packet's sections write (a 10,800-bit packet of
        // 6-bit entries at the least).
        constexpr size_t kMostInPacket = 1800;
        size_t in_packet = 0;
        for (size_t r = 0; r < std::size(kRows); ++r) {
            const ReplicationRow row = kRows[r];
            const int32_t fields = fields_per_object(row);
            for (Views* views : {&listed, &four_lanes, &eight_lanes, &masked_lanes, &kept})
                (*views)[static_cast<size_t>(row)].grow(objects[r] * static_cast<size_t>(fields), fields);
            // Some fields were gathered, each with a set of one density.
            const uint32_t row_base = static_cast<uint32_t>(r) * 1000;  // as the players' orders follow the agents'
            const size_t words = (objects[r] + 63) / 64;
            chosen.assign(static_cast<size_t>(fields), std::vector<uint64_t>(words, 0));
            columns.clear();
            for (int32_t field = 0; field < fields; ++field) {
                if (random() % 3 == 0)
                    continue;
                static constexpr uint32_t kShares[] = {0, 1, 8, 32, 60, 64};  // of 64 objects
                const uint32_t share = kShares[random() % std::size(kShares)];
                std::vector<uint64_t>& set = chosen[static_cast<size_t>(field)];
                for (size_t object = 0; object < objects[r]; ++object) {
                    if (random() % 64 >= share || in_packet == kMostInPacket)
                        continue;
                    set[object / 64] |= uint64_t{1} << (object % 64);
                    ++in_packet;
                }
                columns.push_back(RankedColumn{nullptr, objects[r], row_base + static_cast<uint32_t>(field),
                                               static_cast<uint32_t>(fields), 1, set.data()});
            }
            record_section(row, columns.data(), columns.size(), row_base, *record);
            const size_t at = static_cast<size_t>(row);
            mark_section_sent(four_lanes[at], columns.data(), columns.size(), row_base, counter, MarkLanes::four);
            mark_section_sent(eight_lanes[at], columns.data(), columns.size(), row_base, counter, eight);
            mark_section_sent(masked_lanes[at], columns.data(), columns.size(), row_base, counter, masked);
            mark_section_sent(kept[at], columns.data(), columns.size(), row_base, counter);
            // The same entries as the writer writes them: object after
            // object round from a cursor, each object's fields in order.
            ListedSection section{static_cast<size_t>(row), {}};
            const size_t cursor = random() % objects[r];
            for (size_t step = 0; step < objects[r]; ++step) {
                const size_t object = (cursor + step) % objects[r];
                for (int32_t field = 0; field < fields; ++field)
                    if ((chosen[static_cast<size_t>(field)][object / 64] >> (object % 64)) & 1)
                        section.indices.push_back(static_cast<uint32_t>(object) * static_cast<uint32_t>(fields) +
                                                  static_cast<uint32_t>(field));
            }
            for (uint32_t index : section.indices)
                listed[at].sent[listed[at].slot(index)] = counter;
            flight.listed.push_back(std::move(section));
        }
        size_t carried = 0;
        for (const ListedSection& section : flight.listed)
            carried += section.indices.size();
        ASSERT_EQ(static_cast<size_t>(record->entry_count), carried) << counter;
        flights.push_back(std::move(flight));

        // Acknowledgements: packets in flight in any order, a few lost, some
        // waiting for later ones.
        std::shuffle(flights.begin(), flights.end(), random);
        size_t kept_in_flight = 0;
        for (Flight& sent : flights) {
            const uint32_t roll = static_cast<uint32_t>(random() % 10);
            const uint32_t sequence = sent.record->sequence;
            if (roll < 5 && sequence + 30 > counter) {
                std::swap(flights[kept_in_flight++], sent);
                continue;
            }
            if (roll < 9) {
                mark_listed(listed, sent.listed, sequence);
                mark_acknowledged(four_lanes, sent.record->entry_words, sent.record->entry_sets, sequence,
                                  MarkLanes::four);
                mark_acknowledged(eight_lanes, sent.record->entry_words, sent.record->entry_sets, sequence, eight);
                mark_acknowledged(masked_lanes, sent.record->entry_words, sent.record->entry_sets, sequence, masked);
                pending.take(*sent.record, sequence);
                EXPECT_TRUE(sent.record->entry_sets.empty() && sent.record->entry_words.empty())
                    << "the sets were taken over";
            }
            pool.give_back(sent.record);
        }
        flights.resize(kept_in_flight);
        expect_same_marks(listed, four_lanes, "four lanes", static_cast<int32_t>(counter));
        expect_same_marks(listed, eight_lanes, "eight lanes", static_cast<int32_t>(counter));
        expect_same_marks(listed, masked_lanes, "masked lanes", static_cast<int32_t>(counter));
        if (random() % 3 == 0) {
            pending.apply(kept);
            EXPECT_EQ(pending.size(), 0u);
            expect_same_marks(listed, kept, "kept", static_cast<int32_t>(counter));
        }
    }
    pending.apply(kept);
    expect_same_marks(listed, kept, "kept", -1);
    EXPECT_GT(objects[0], 200u) << "the agents' sets reach past a few words";
}

// An acknowledgement marks only what the views hold: objects past a view's
// room (also in the middle of a word of lanes), fields past its fields,
// tables past the rows, and a view not yet laid out are passed over.
TEST(ViewMarksTest, AcknowledgementsPassOverWhatNoViewHolds)
{
    constexpr size_t kRoom = 75;  // a word and eleven objects: the second word is cut within its second group of lanes
    for (const MarkLanes lanes : supported_lanes()) {
        Views views;
        views[0].grow(kRoom * kAgentRowFields, kAgentRowFields);
        ASSERT_EQ(views[0].room, kRoom);
        wire::PacketRecord record;
        const uint64_t agent_words[] = {(uint64_t{1} << 1) | (uint64_t{1} << 63), 0x3F0F, ~uint64_t{0}};
        // Objects 1, 63, 64-67, 72-77 (75 on past the room) and 128-191.
        EXPECT_EQ(record.add_field_set(0, 2, agent_words, 3), 2u + 10u + 64u);
        const uint64_t one = 1;
        (void)record.add_field_set(0, kAgentRowFields, &one, 1);  // no such field
        (void)record.add_field_set(7, 0, &one, 1);                // no such row
        (void)record.add_field_set(1, 0, &one, 1);                // the players' view is not laid out
        mark_acknowledged(views, record.entry_words, record.entry_sets, 9, lanes);
        for (uint32_t object = 0; object < kRoom; ++object) {
            for (int32_t field = 0; field < kAgentRowFields; ++field) {
                const bool carried = field == 2 &&
                                     (object == 1 || object == 63 || (object >= 64 && object < 68) || object >= 72);
                EXPECT_EQ(views[0].acknowledged_column(field)[object], carried ? 9u : 0u)
                    << "object " << object << " field " << field << " lanes " << static_cast<int>(lanes);
            }
        }
        EXPECT_TRUE(views[1].acknowledged.empty());
    }
}

// A mark never falls: an older packet acknowledged after a newer one that
// carried the same entries leaves the newer counter.
TEST(ViewMarksTest, ALateAcknowledgementLeavesTheNewerMark)
{
    for (const MarkLanes lanes : supported_lanes()) {
        Views views;
        views[0].grow(64 * kAgentRowFields, kAgentRowFields);
        const uint64_t all = ~uint64_t{0};
        const uint64_t evens = 0x5555555555555555ull;
        wire::PacketRecord older;
        wire::PacketRecord newer;
        (void)older.add_field_set(0, 0, &all, 1);
        (void)newer.add_field_set(0, 0, &evens, 1);
        mark_acknowledged(views, newer.entry_words, newer.entry_sets, 20, lanes);
        mark_acknowledged(views, older.entry_words, older.entry_sets, 12, lanes);
        for (uint32_t object = 0; object < 64; ++object)
            EXPECT_EQ(views[0].acknowledged_column(0)[object], object % 2 == 0 ? 20u : 12u)
                << object << " lanes " << static_cast<int>(lanes);
    }
}

}  // namespace
}  // namespace zyn::network
