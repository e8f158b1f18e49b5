/*
 * Checks the event record that packets carry, the helpers that code its fields into a bit stream,
 * and the computed field widths. Payloads are filled by both routes and read back bit by bit, up
 * to the capacity limit and one bit past it. The field and width tests sit on boundary values,
 * where an off-by-one would change the bits on the wire.
 */
#include "wire/events/network_event.h"

#include <gtest/gtest.h>

#include <set>

#include "wire/bits/bit_stream.h"
#include "wire/events/event_bit_widths.h"
#include "wire/events/event_fields.h"

namespace zyn::wire {

namespace {

TEST(NetworkEvent, AFreshRecordIsEmptyUnsentAndHasItsOwnSerial)
{
    // The set drops duplicates, so it reaches 100 entries only if no two records share a serial.
    std::set<uint32_t> serials;
    for (int i = 0; i < 100; ++i) {
        const NetworkEvent event;
        EXPECT_EQ(event.type, 0);
        EXPECT_EQ(event.bit_count, 0);
        EXPECT_EQ(event.append_cursor, 0);
        EXPECT_FALSE(event.is_sent());
        EXPECT_EQ(event.first_send_time, -1.0);
        EXPECT_EQ(event.send_policy, SendPolicy::until_acknowledged);
        EXPECT_EQ(event.expiry_class, ExpiryClass::never);
        serials.insert(event.serial);
    }
    EXPECT_EQ(serials.size(), 100u);
}

TEST(NetworkEvent, PayloadIsSetWholeOrAppendedPieceByPiece)
{
    BitStream first;
    first.write_bits(0x5, 3);
    BitStream second;
    second.write_bits(0x1234, 13);
    second.write_u64(0xFEDCBA9876543210ull);

    NetworkEvent appended;
    ASSERT_TRUE(appended.append_payload(first));
    // The second piece starts at bit 3, off any byte boundary, so joining the two cannot be a
    // plain byte copy.
    ASSERT_TRUE(appended.append_payload(second));
    EXPECT_EQ(appended.bit_count, 3 + 13 + 64);
    EXPECT_EQ(appended.append_cursor, 80);

    BitStream whole;
    whole.write_bits(0x5, 3);
    whole.write_bits(0x1234, 13);
    whole.write_u64(0xFEDCBA9876543210ull);
    NetworkEvent set;
    ASSERT_TRUE(set.set_payload(whole));
    EXPECT_EQ(set.bit_count, 80);
    // Appending moves the cursor, to 80 here, while setting the whole payload leaves it at 0,
    // though both records hold the same bits.
    EXPECT_EQ(set.append_cursor, 0);

    for (const NetworkEvent* event : {&appended, &set}) {
        BitStream payload = event->payload_stream();
        EXPECT_EQ(payload.read_bits(3), 0x5u);
        EXPECT_EQ(payload.read_bits(13), 0x1234u);
        EXPECT_EQ(payload.read_u64(), 0xFEDCBA9876543210ull);
        EXPECT_FALSE(payload.read_failed());
    }
}

TEST(NetworkEvent, APayloadPastItsRoomIsRefused)
{
    BitStream full;
    for (int i = 0; i < NetworkEvent::kMaxPayloadBits / 8; ++i)
        full.write_bits(0xAB, 8);
    NetworkEvent event;
    ASSERT_TRUE(event.set_payload(full));
    EXPECT_EQ(event.bit_count, 4080);

    // One bit past 4080 is enough for a refusal, and the refused record keeps its bit_count of 0.
    full.write_bits(1, 1);
    NetworkEvent too_long;
    too_long.type = 53;
    EXPECT_FALSE(too_long.set_payload(full));
    EXPECT_EQ(too_long.bit_count, 0);

    BitStream almost;
    for (int i = 0; i < NetworkEvent::kMaxPayloadBits / 8; ++i)
        almost.write_bits(0xCD, 8);
    BitStream one;
    one.write_bits(1, 1);
    NetworkEvent appended;
    ASSERT_TRUE(appended.append_payload(almost));
    EXPECT_FALSE(appended.append_payload(one));
    EXPECT_EQ(appended.bit_count, 4080);
}

TEST(NetworkEvent, ExpiryClassesHaveTheirTimes)
{
    // The time for never is negative because 0.0 is taken: it belongs to single_send.
    EXPECT_LT(expiry_seconds(ExpiryClass::never), 0.0);
    EXPECT_DOUBLE_EQ(expiry_seconds(ExpiryClass::after_600_ms), 0.6);
    EXPECT_DOUBLE_EQ(expiry_seconds(ExpiryClass::after_300_ms), 0.3);
    EXPECT_DOUBLE_EQ(expiry_seconds(ExpiryClass::after_150_ms), 0.15);
    EXPECT_DOUBLE_EQ(expiry_seconds(ExpiryClass::single_send), 0.0);
}

TEST(EventFields, NoneAndSignedValuesTravelUnsigned)
{
    BitStream stream;
    write_id_plus_one(stream, -1, 10);
    // 1022 travels as 1023, the highest value 10 bits hold, so no larger id fits this width.
    write_id_plus_one(stream, 1022, 10);
    // Adding the bias of 1000 turns -999 into 1 and 5000 into 6000, both within the 16384 values
    // of 14 bits.
    write_biased(stream, -999, 1000, 14);
    write_biased(stream, 5000, 1000, 14);
    write_flag(stream, true);
    write_map_point(stream, core::Vec2{-500.0f, 810.0f});
    stream.set_cursor(0);
    EXPECT_EQ(stream.read_bits(10), 0u);  // -1 travels as 0
    // The raw read moved the cursor, so it goes back to the start before the typed reads, which
    // must follow the order of the writes.
    stream.set_cursor(0);
    EXPECT_EQ(read_id_plus_one(stream, 10), -1);
    EXPECT_EQ(read_id_plus_one(stream, 10), 1022);
    EXPECT_EQ(read_biased(stream, 1000, 14), -999);
    EXPECT_EQ(read_biased(stream, 1000, 14), 5000);
    EXPECT_TRUE(read_flag(stream));
    const core::Vec2 point = read_map_point(stream);
    EXPECT_NEAR(point.x, -500.0f, 0.011f);
    EXPECT_NEAR(point.y, 810.0f, 0.011f);
}

TEST(EventBitWidths, FollowTheRecordCountsAndThePlayerLimit)
{
    struct Case {
        int32_t players;
        int32_t player_width;
    };
    // Each expected width is the bit length of players + 1: 126 gives 127, which fits 7 bits,
    // while 127 gives 128 and needs 8.
    const Case cases[] = {{1, 2}, {2, 2}, {6, 3}, {126, 7}, {127, 8}, {250, 8}, {254, 8}, {255, 9}, {1000, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(compute_event_bit_widths({}, c.players, false).player, c.player_width) << c.players;

    ModuleRecordCounts counts;
    counts.factions = 20;
    counts.troops = 255;
    counts.item_kinds = 900;
    counts.scene_prop_kinds = 300;
    counts.sounds = 1;
    counts.skins = 0;
    counts.party_templates = 64;
    const EventBitWidths widths = compute_event_bit_widths(counts, 250, false);
    EXPECT_EQ(widths.team, 3);
    EXPECT_EQ(widths.faction, 5);
    EXPECT_EQ(widths.troop, 9);  // 256
    EXPECT_EQ(widths.item, 10);  // 901
    EXPECT_EQ(widths.scene_prop, 9);
    EXPECT_EQ(widths.sound, 1);
    // A count of zero still takes one bit.
    EXPECT_EQ(widths.skin, 1);
    EXPECT_EQ(widths.party_template, 7);
    EXPECT_EQ(widths.event_count, 8);
    EXPECT_EQ(widths.ack_count, 5);
    EXPECT_EQ(compute_event_bit_widths(counts, 250, true).scene_prop, 10);  // widened to the item width
}

}  // namespace

}  // namespace zyn::wire
