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
#include "wire/network_limits.h"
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

// The plain views: the sent marks as the views keep them, and each entry's
// acknowledged counter in full, by entry index.
struct ListedViews {
    Views views;
    std::array<std::vector<uint32_t>, kReplicationRowCount> acknowledged;
};

void mark_listed(ListedViews& listed, const std::vector<ListedSection>& sections, uint32_t counter)
{
    for (const ListedSection& section : sections) {
        const ViewColumns& view = listed.views[section.table];
        std::vector<uint32_t>& marks = listed.acknowledged[section.table];
        for (uint32_t index : section.indices) {
            if (!view.holds(index))
                continue;
            if (marks.size() <= index)
                marks.resize(index + 1, 0);
            marks[index] = std::max(marks[index], counter);
        }
    }
}

void expect_same_marks(const ListedViews& expected, const Views& marked, const char* form, int32_t step)
{
    for (size_t row = 0; row < marked.size(); ++row) {
        const ViewColumns& view = marked[row];
        ASSERT_EQ(expected.views[row].sent.size(), view.sent.size()) << form << " row " << row << " step " << step;
        ASSERT_EQ(view.acknowledged.size(), view.sent.size()) << form << " row " << row << " step " << step;
        if (expected.views[row].sent != view.sent) {
            for (size_t i = 0; i < view.sent.size(); ++i)
                ASSERT_EQ(expected.views[row].sent[i], view.sent[i])
                    << "sent " << form << " row " << row << " mark " << i << " step " << step;
        }
        const std::vector<uint32_t>& counters = expected.acknowledged[row];
        for (uint32_t index = 0; view.holds(index); ++index) {
            const uint32_t counter = index < counters.size() ? counters[index] : 0;
            ASSERT_EQ(view.acknowledged_counter(view.slot(index)), counter)
                << "acknowledged " << form << " row " << row << " entry " << index << " step " << step;
        }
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
    const OutgoingRows rows;  // the counters stay far below what the marks' 16 bits hold
    ListedViews listed;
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
        if (random() % 60 == 0 && listed.views[0].room < 300)
            objects[0] = std::max(objects[0], listed.views[0].room * 2 + 1 + random() % 7);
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
            for (Views* views : {&listed.views, &four_lanes, &eight_lanes, &masked_lanes, &kept})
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
                listed.views[at].sent[listed.views[at].slot(index)] = counter;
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
                mark_acknowledged(four_lanes, rows, sent.record->entry_words, sent.record->entry_sets, sequence,
                                  MarkLanes::four);
                mark_acknowledged(eight_lanes, rows, sent.record->entry_words, sent.record->entry_sets, sequence,
                                  eight);
                mark_acknowledged(masked_lanes, rows, sent.record->entry_words, sent.record->entry_sets, sequence,
                                  masked);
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
            pending.apply(kept, rows);
            EXPECT_EQ(pending.size(), 0u);
            expect_same_marks(listed, kept, "kept", static_cast<int32_t>(counter));
        }
    }
    pending.apply(kept, rows);
    expect_same_marks(listed, kept, "kept", -1);
    EXPECT_GT(objects[0], 200u) << "the agents' sets reach past a few words";
    EXPECT_EQ(kept[0].acknowledged_base, 0u);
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
        mark_acknowledged(views, OutgoingRows{}, record.entry_words, record.entry_sets, 9, lanes);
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
        const OutgoingRows rows;
        mark_acknowledged(views, rows, newer.entry_words, newer.entry_sets, 20, lanes);
        mark_acknowledged(views, rows, older.entry_words, older.entry_sets, 12, lanes);
        for (uint32_t object = 0; object < 64; ++object)
            EXPECT_EQ(views[0].acknowledged_column(0)[object], object % 2 == 0 ? 20u : 12u)
                << object << " lanes " << static_cast<int>(lanes);
    }
}

// The acknowledged marks are kept in 16 bits past a base that moves up
// when the counter outruns them. From the table's first counter on, in
// steps of one packet to far more than 16 bits at once, with versions
// changing to the counter or one past it and back to 0 (an agent leaving),
// the row cut and grown, and acknowledgements arriving late, some of
// packets older than the base: every entry the row holds is stale (its
// acknowledged counter below its version) exactly where the full counters
// say, in every form of lanes.
TEST(ViewMarksTest, SixteenBitMarksAreStaleWhereTheFullCountersAre)
{
    std::mt19937 random(85);
    constexpr ReplicationRow kRow = ReplicationRow::agents;
    constexpr size_t kFields = kAgentRowFields;
    const std::vector<MarkLanes> lanes = supported_lanes();
    std::vector<Views> forms(lanes.size());
    OutgoingRows rows;
    std::vector<uint32_t> full;  // each entry's acknowledged counter, by entry index
    size_t objects = 70;
    rows.resize(kRow, static_cast<int32_t>(objects));
    uint32_t counter = wire::kSequenceStart;
    int32_t value_count = 0;
    size_t base_moves = 0;
    size_t below_base = 0;
    for (int32_t step = 0; step < 3000; ++step) {
        const uint32_t stride = static_cast<uint32_t>(random() % 100);
        counter += stride < 80 ? 1 + random() % 40 : stride < 97 ? 1000 + random() % 30000 : 65536 + random() % 140000;
        for (size_t change = random() % 40; change > 0; --change) {
            ReplicatedValue value;
            value.integer = ++value_count;
            const int32_t index = static_cast<int32_t>(random() % (objects * kFields));
            rows.refresh(kRow, index, value, counter + static_cast<uint32_t>(random() % 2));  // a setter stamps + 1
        }
        if (random() % 50 == 0)
            rows.reset_agent(static_cast<int32_t>(random() % objects));
        if (random() % 100 == 0) {
            objects = 40 + random() % 60;  // cut or grown
            rows.resize(kRow, static_cast<int32_t>(objects));
        }
        // This frame's packet acknowledged, a recent one late, or one older
        // than any base.
        const uint32_t age = static_cast<uint32_t>(random() % 10);
        uint32_t acknowledged = age < 6   ? counter
                                : age < 9 ? counter - random() % 200
                                          : counter - 40000 - random() % 100000;
        if (acknowledged == 0 || acknowledged > counter)
            acknowledged = counter;
        wire::PacketRecord record;
        std::vector<std::pair<size_t, std::vector<uint64_t>>> carried;
        for (size_t field = 0; field < kFields; ++field) {
            if (random() % 4 != 0)
                continue;
            std::vector<uint64_t> set((objects + 63) / 64, 0);
            for (size_t object = 0; object < objects; ++object)
                if (random() % 3 == 0)
                    set[object / 64] |= uint64_t{1} << (object % 64);
            (void)record.add_field_set(0, static_cast<uint16_t>(field), set.data(), set.size());
            carried.emplace_back(field, std::move(set));
        }
        for (size_t f = 0; f < forms.size(); ++f) {
            ViewColumns& view = forms[f][0];
            view.grow(rows.size(kRow), static_cast<int32_t>(kFields));
            const uint32_t base = view.acknowledged_base;
            below_base += f == 0 && base != 0 && acknowledged <= base ? 1 : 0;
            mark_acknowledged(forms[f], rows, record.entry_words, record.entry_sets, acknowledged, lanes[f]);
            base_moves += f == 0 && view.acknowledged_base != base ? 1 : 0;
        }
        full.resize(std::max(full.size(), forms[0][0].room * kFields), 0);
        for (const auto& [field, set] : carried)
            for (size_t object = 0; object < objects; ++object)
                if ((set[object / 64] >> (object % 64)) & 1) {
                    uint32_t& mark = full[object * kFields + field];
                    mark = std::max(mark, acknowledged);
                }
        const std::vector<uint32_t>& versions = rows.versions(kRow);
        for (size_t f = 0; f < forms.size(); ++f) {
            const ViewColumns& view = forms[f][0];
            for (uint32_t index = 0; index < versions.size(); ++index) {
                const bool stale = view.acknowledged_counter(view.slot(index)) < versions[index];
                ASSERT_EQ(stale, full[index] < versions[index])
                    << "entry " << index << " step " << step << " counter " << counter << " lanes "
                    << static_cast<int>(lanes[f]) << " base " << view.acknowledged_base;
            }
        }
    }
    EXPECT_GT(base_moves, 50u) << "the counter outran the marks again and again";
    EXPECT_GT(below_base, 50u) << "packets older than the base were acknowledged";
}

}  // namespace
}  // namespace zyn::network
