/*
 * Events queued on a Peer are written into packets, read back and checked for when they are sent,
 * resent and dropped. Each write_packet call takes the next sequence, lets Peer::write_events fill
 * a fresh stream from the peer's event list, and hands it to parse. The peer, the record and the
 * sequence live through a whole test, so one packet's outcome depends on those before it and on
 * the acknowledgements between them. Times are passed in by the tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "wire/network_clock_fixture.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/event_reading.h"
#include "wire/link_ends.h"
#include "wire/network_limits.h"
#include "wire/peers/peer.h"

namespace zyn::wire {

namespace {

struct WrittenEvent {
    uint32_t frame;
    uint8_t value;
};

struct WrittenPacket {
    EventSectionHeader section;
    // The count as it stands in the packet, which can differ from the number of events: 251 is
    // written for 250 events with more to come.
    uint32_t count_byte = 0;
    std::vector<WrittenEvent> events;
};

// Reads back what write_events wrote (every event with an 8-bit value first).
WrittenPacket parse(BitStream packet, const std::vector<int32_t>& filler = {})
{
    WrittenPacket written;
    packet.set_cursor(0);
    written.count_byte = packet.read_bits(kEventCountBits);
    // When the first count is zero, the next field of the same width is taken instead. The cursor
    // then goes back to the start, so that read_event_section_header reads the same bits itself.
    if (written.count_byte == 0)
        written.count_byte = packet.read_bits(kEventCountBits);
    packet.set_cursor(0);
    written.section = read_event_section_header(packet);
    for (int32_t i = 0; i < written.section.event_count; ++i) {
        EXPECT_EQ(packet.read_bits(kEventTypeBits), kSmallEvent);
        const uint32_t offset = packet.read_bits(written.section.offset_width);
        const uint8_t value = static_cast<uint8_t>(packet.read_bits(8));
        // The bits after an event's value can't be told from the packet, so the caller gives their
        // number per event; events past the end of the list have none.
        const int32_t skip = i < static_cast<int32_t>(filler.size()) ? filler[static_cast<size_t>(i)] : 0;
        packet.set_cursor(packet.cursor() + skip);
        // The offset counts back from the packet's own number: an event first sent in packet 10
        // and carried again by packet 12 has offset 2 and frame 10.
        written.events.push_back({static_cast<uint32_t>(packet.number) - offset, value});
    }
    EXPECT_FALSE(packet.read_failed());
    // Every bit must be accounted for, which also catches a wrong filler length.
    EXPECT_EQ(packet.remaining_bits(), 0);
    return written;
}

class PeerEventsTest : public NetworkClockTest {
protected:
    // Writes the events section of a packet with the next sequence.
    WrittenPacket write_packet(double now, const std::vector<int32_t>& filler = {})
    {
        BitStream packet;
        // Raised before use, so a test's first packet is kSequenceStart + 1.
        packet.number = static_cast<int32_t>(++sequence);
        last_result = peer.write_events(packet, peer.oldest_unacked_sequence(sequence), &record, now);
        return parse(packet, filler);
    }

    Peer peer;
    PacketRecord record;
    uint32_t sequence = kSequenceStart;
    WriteEventsResult last_result;
};

TEST_F(PeerEventsTest, PolicyZeroRidesEveryPacketUntilAcknowledged)
{
    peer.events.push_back(make_small_event(42));
    for (int i = 0; i < 3; ++i) {
        const WrittenPacket packet = write_packet(1.0 + i);
        ASSERT_EQ(packet.events.size(), 1u) << i;
        EXPECT_EQ(packet.events[0].value, 42);
        EXPECT_EQ(packet.events[0].frame, kSequenceStart + 1) << "dated by its first packet";
    }
    // Acknowledging the second of the three packets is enough, though the third, which also
    // carried the event, is still open.
    peer.acknowledge(kSequenceStart + 2);
    EXPECT_TRUE(peer.events.empty());
    EXPECT_TRUE(write_packet(5.0).events.empty());
}

TEST_F(PeerEventsTest, ASingleSendEventIsWrittenOnceEvenInTheSameInstant)
{
    peer.events.push_back(make_small_event(1, SendPolicy::until_acknowledged, ExpiryClass::single_send));
    EXPECT_EQ(write_packet(2.0).events.size(), 1u);
    // The same time as before, so it is the earlier send and not the clock that drops the event.
    EXPECT_TRUE(write_packet(2.0).events.empty());
    EXPECT_TRUE(peer.events.empty());
}

TEST_F(PeerEventsTest, TimedExpiryDropsAnEventAfterItsFirstSend)
{
    struct Case {
        ExpiryClass expiry;
        double lives;
    };
    for (const Case& c : {Case{ExpiryClass::after_600_ms, 0.6}, Case{ExpiryClass::after_300_ms, 0.3},
                          Case{ExpiryClass::after_150_ms, 0.15}}) {
        peer.events.clear();
        peer.events.push_back(make_small_event(3, SendPolicy::until_acknowledged, c.expiry));
        EXPECT_EQ(write_packet(10.0).events.size(), 1u);
        // This resend does not restart the clock: an event of 0.3 s sent at 10.0 and again at 10.3
        // is gone at 10.31.
        EXPECT_EQ(write_packet(10.0 + c.lives).events.size(), 1u) << "still alive at its limit";
        EXPECT_TRUE(write_packet(10.0 + c.lives + 0.01).events.empty());
        EXPECT_TRUE(peer.events.empty());
    }
}

TEST_F(PeerEventsTest, ThreeHundredEventsLeaveAsTwoHundredFiftyWithTheMoreMarkerThenTheRest)
{
    for (int i = 0; i < 300; ++i)
        peer.events.push_back(make_small_event(static_cast<uint8_t>(i)));
    const WrittenPacket first = write_packet(1.0);
    EXPECT_TRUE(first.section.more);
    EXPECT_FALSE(last_result.all_fitted);
    EXPECT_EQ(first.count_byte, 251u);
    ASSERT_EQ(first.events.size(), 250u);
    EXPECT_EQ(record.event_count, 250);
    // Takes the 250 carried events off the list, so the next packet starts with the 251st, whose
    // value is 250.
    peer.acknowledge(kSequenceStart + 1);
    const WrittenPacket second = write_packet(1.1);
    EXPECT_FALSE(second.section.more);
    EXPECT_TRUE(last_result.all_fitted);
    ASSERT_EQ(second.events.size(), 50u);
    EXPECT_EQ(second.events.front().value, 250);
    // Values are 8 bits wide, so 299 reads back as 43.
    EXPECT_EQ(second.events.back().value, static_cast<uint8_t>(299));
}

TEST_F(PeerEventsTest, AnEventPastTheBudgetStopsTheCountEvenWhenLaterOnesWouldFit)
{
    peer.events.push_back(make_small_event(1, SendPolicy::until_acknowledged, ExpiryClass::never, 4000));
    peer.events.push_back(make_small_event(2, SendPolicy::until_acknowledged, ExpiryClass::never, 4000));
    peer.events.push_back(make_small_event(3, SendPolicy::until_acknowledged, ExpiryClass::never, 4000));
    peer.events.push_back(make_small_event(4));
    // The third event does not fit and ends the section; the small fourth is not moved ahead of
    // it, so events leave in queue order.
    const WrittenPacket packet = write_packet(1.0, {4000, 4000});
    EXPECT_TRUE(packet.section.more);
    ASSERT_EQ(packet.events.size(), 2u);
    EXPECT_EQ(packet.events[1].value, 2);
}

TEST_F(PeerEventsTest, PolicyOneIsResentOnlyAfterALaterPacketWasAcknowledged)
{
    peer.events.push_back(make_small_event(7, SendPolicy::resend_on_loss));
    ASSERT_EQ(write_packet(1.0).events.size(), 1u);   // sequence S+1
    EXPECT_TRUE(write_packet(1.1).events.empty());    // S+2: waits
    // Set directly, because acknowledge would also work through the event list, and the event has
    // to stay to count as lost.
    peer.acknowledged_sequence = kSequenceStart + 1;  // the peer got S+1 but the event stayed: lost
    const WrittenPacket resent = write_packet(1.2);   // S+3
    ASSERT_EQ(resent.events.size(), 1u);
    EXPECT_EQ(resent.events[0].frame, kSequenceStart + 3) << "a resend is a new first send";
    EXPECT_TRUE(write_packet(1.3).events.empty());
}

TEST_F(PeerEventsTest, OffsetWidthCoversTheOldestEventInTheQueue)
{
    peer.events.push_back(make_small_event(1));
    (void)write_packet(1.0);
    // The second packet is then S+302, so the event dated S+1 needs offset 301. The width is
    // shared by the section, so the new event's offset of 0 takes as many bits.
    sequence += 300;
    peer.events.push_back(make_small_event(2));
    const WrittenPacket packet = write_packet(2.0);
    EXPECT_EQ(packet.section.offset_width, bits_of(301));
    ASSERT_EQ(packet.events.size(), 2u);
    EXPECT_EQ(packet.events[0].frame, kSequenceStart + 1);
    EXPECT_EQ(packet.events[1].frame, sequence);
    EXPECT_EQ(peer.oldest_unacked_sequence(sequence), kSequenceStart + 1);
    peer.events.clear();
    // With no events waiting, the sequence passed in comes back.
    EXPECT_EQ(peer.oldest_unacked_sequence(sequence), sequence);
}

TEST_F(PeerEventsTest, AcknowledgingCutsThePendingListByItsCarriers)
{
    peer.pending_acks = {100, 101, 102, 103};
    // Runs parallel to pending_acks: entry i went out in packet ack_carriers[i], and 0 marks one
    // not sent yet. Acknowledging 65502 therefore cuts 100 and 101, and 65510 then cuts 102.
    peer.ack_carriers = {65501, 65502, 65504, 0};
    peer.acknowledge(65502);
    EXPECT_EQ(peer.pending_acks, (std::vector<uint32_t>{102, 103}));
    peer.acknowledge(65510);
    EXPECT_EQ(peer.pending_acks, (std::vector<uint32_t>{103})) << "an entry no packet listed yet stays";
    EXPECT_EQ(peer.acknowledged_sequence, 65510u);
    peer.acknowledge(65505);
    EXPECT_EQ(peer.acknowledged_sequence, 65510u) << "never goes back";
}

}  // namespace

}  // namespace zyn::wire
