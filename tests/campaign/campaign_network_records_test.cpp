// The party and map-event records a campaign server sends its clients,
// written and read back through a bit stream: every field kept (positions
// within the step), and records that name what the client does not have
// dropped whole, nothing applied.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "campaign/campaign_network_records.h"
#include "campaign/game_party_services_fixture.h"
#include "campaign/map_events/map_event.h"
#include "core/math/math_constants.h"
#include "wire/bits/bit_stream.h"

namespace zyn::campaign {
namespace {

// Factions 0 to 2 exist here, so the faction 2 that reset_sender gives is the highest a record may
// name and kFactions itself is the first one refused.
constexpr int32_t kFactions = 3;
// The same number is the last entry of kFormat. The tests accept slot 2 and refuse slot 4, so the
// limit is exclusive.
constexpr int32_t kPlayers = 4;
constexpr CampaignRecordFormat kFormat{2, 2, 3, kPlayers};

// Sender and receiver are two parties of one campaign, which plays server and client at once. The
// record is written from one party and applied to the other, whose id goes to the read call as an
// argument.
class CampaignNetworkRecordsTest : public GamePartyServicesTest {
protected:
    void SetUp() override
    {
        GamePartyServicesTest::SetUp();
        // These are what a record can name: three factions and two templates, at indices 0 and 1.
        // The refusal cases depend on these sizes, so adding a template here would turn the
        // refused index 2 into a valid one.
        campaign.factions.resize(kFactions);
        add_template("pt_a", {});
        add_template("pt_b", {});
        m_sender = make_party({PartyStack{3, kFirstPlainRegular}});
        m_receiver = make_party({PartyStack{1, kFirstPlainRegular}});
        reset_sender();
    }

    void reset_sender()
    {
        Party& sent = party(m_sender);
        sent.name = core::EngineString("Caravan of Eastford");
        sent.custom_name = true;
        sent.extra_text = core::EngineString("second text");
        sent.position = core::Vec3(123.456f, -321.987f, 0.0f);
        sent.bearing = 2.5f;
        sent.faction = 2;
        sent.party_template = 1;
        // Bits are set in both halves of the word, bit 63 and bit 32 among them, so a record that
        // carried only 32 bits of the flags would fail the comparison.
        sent.flags = 0x8000000100000402ull;
        sent.player_slot = 2;
    }

    // The sender's record with one change made before it is written.
    wire::BitStream record_of(const std::function<void(Party&)>& change, const CampaignRecordFormat& format = kFormat)
    {
        // The change is made to the live sender, written, and then undone by reset_sender so the
        // next record starts from the same values. Only the fields that reset_sender assigns are
        // put back; a change to another field would carry over into later records.
        change(party(m_sender));
        wire::BitStream stream;
        write_party_record(stream, party(m_sender), format);
        // Writing leaves the cursor at the end, and the reader has to start from the first bit.
        stream.set_cursor(0);
        reset_sender();
        return stream;
    }

    int32_t m_sender = -1;
    int32_t m_receiver = -1;
};

TEST_F(CampaignNetworkRecordsTest, APartyRecordKeepsItsPlaceWithinAHundredthAndEveryOtherField)
{
    wire::BitStream stream = record_of([](Party&) {});
    ASSERT_TRUE(read_party_record(campaign, m_receiver, stream, kFormat, true));
    const Party& got = party(m_receiver);
    EXPECT_EQ(std::string(got.name.c_str()), "Caravan of Eastford");
    EXPECT_TRUE(got.custom_name);
    EXPECT_EQ(std::string(got.extra_text.c_str()), "second text");
    // Positions and bearing travel in steps, so they are compared within a tolerance, while names,
    // indices and flags must match exactly.
    EXPECT_NEAR(got.position.x, 123.456f, 0.01f);
    EXPECT_NEAR(got.position.y, -321.987f, 0.01f);
    EXPECT_NEAR(got.bearing, 2.5f, 0.005f);
    EXPECT_EQ(got.faction, 2);
    EXPECT_EQ(got.party_template, 1);
    EXPECT_EQ(got.flags, 0x8000000100000402ull);
    EXPECT_EQ(got.player_slot, 2);
}

TEST_F(CampaignNetworkRecordsTest, PositionsAndBearingsAtTheEdgesOfTheirRanges)
{
    struct Case {
        float x, y, bearing;
        float want_x, want_y, want_bearing;
    };
    // Each row gives the values sent, then the values wanted. In the third row -900 comes back as
    // -500 and 5000 as 810.71; in the last, a bearing of -1 comes back as about 5.283.
    const Case cases[] = {
        {-500.0f, -500.0f, 0.0f, -500.0f, -500.0f, 0.0f},
        {810.7f, 0.0f, core::kTwoPi - 0.001f, 810.7f, 0.0f, core::kTwoPi - 0.001f},
        // Beyond the bounds a value is clamped, never wrapped to the far side.
        {-900.0f, 5000.0f, 0.0f, -500.0f, 810.71f, 0.0f},
        // A bearing below 0 is sent as the same direction in [0, 2 pi).
        {0.0f, 0.0f, -1.0f, 0.0f, 0.0f, core::kTwoPi - 1.0f},
    };
    for (const Case& c : cases) {
        wire::BitStream stream = record_of([&](Party& p) {
            p.position = core::Vec3(c.x, c.y, 0.0f);
            p.bearing = c.bearing;
        });
        ASSERT_TRUE(read_party_record(campaign, m_receiver, stream, kFormat, true)) << c.x;
        // The tolerance is slightly wider than in the test above because the wanted values lie at
        // the very ends of the range.
        EXPECT_NEAR(party(m_receiver).position.x, c.want_x, 0.011f) << c.x;
        EXPECT_NEAR(party(m_receiver).position.y, c.want_y, 0.011f) << c.y;
        EXPECT_NEAR(party(m_receiver).bearing, c.want_bearing, 0.006f) << c.bearing;
    }
}

TEST_F(CampaignNetworkRecordsTest, AHostilePartyRecordIsDroppedWholeAndChangesNothing)
{
    struct Case {
        const char* what;
        std::function<void(Party&)> change;
        int32_t target;  // the party the record is read for; -1 the receiver
        bool cut_short;
    };
    // This id was issued and its party then removed, which differs from the case of 90000, an id
    // no party ever had.
    const int32_t removed = make_party({PartyStack{1, kFirstPlainRegular}});
    campaign.remove_party(removed);
    const Case cases[] = {
        {"a faction the client lacks", [](Party& p) { p.faction = kFactions; }, -1, false},
        {"a template the client lacks", [](Party& p) { p.party_template = 2; }, -1, false},
        {"a player beyond the limit", [](Party& p) { p.player_slot = kPlayers; }, -1, false},
        {"a party id never issued", [](Party&) {}, 90000, false},
        {"a removed party", [](Party&) {}, removed, false},
        {"a record cut short", [](Party&) {}, -1, true},
    };
    for (const Case& c : cases) {
        wire::BitStream stream = record_of(c.change);
        // Only the front of the record is copied, so the read starts normally and runs out of bits
        // partway. It must then leave the receiver as it was, although the first fields could be
        // read.
        if (c.cut_short) {
            wire::BitStream shorter;
            shorter.write_bits_from_bytes(stream.data(), 40);
            shorter.set_cursor(0);
            stream = shorter;
        }
        const int32_t target = c.target < 0 ? m_receiver : c.target;
        // The receiver is checked even when the record is aimed at another id, so a refused record
        // cannot end up in the wrong party either.
        const std::string before = party(m_receiver).name.c_str();
        EXPECT_FALSE(read_party_record(campaign, target, stream, kFormat, true)) << c.what;
        EXPECT_EQ(std::string(party(m_receiver).name.c_str()), before) << c.what;
        // The receiver still has the -1 it was made with, because no case may apply anything. One
        // case that got through would also make the later ones fail here.
        EXPECT_EQ(party(m_receiver).faction, -1) << c.what;
        EXPECT_EQ(party(m_receiver).player_slot, -1) << c.what;
        // Reading for an unknown id must not create a party under it.
        EXPECT_FALSE(campaign.party_exists(90000)) << c.what;
    }
}

TEST_F(CampaignNetworkRecordsTest, AMapEventRecordKeepsItsFieldsAndAHostileOneIsDropped)
{
    const int32_t slot = campaign.map_events.allocate();
    MapEvent& sent = campaign.map_events.get(slot);
    sent.kind = kMapEventBattle;
    sent.position = core::Vec2(12.34f, -56.78f);
    sent.party_a = m_sender;
    sent.party_b = m_receiver;
    wire::BitStream stream;
    write_map_event_record(stream, sent);
    stream.set_cursor(0);
    // The mirror slot is not the one allocated above, so the read has to bring it to life at the
    // index it is given, as a client does for an event it has not seen.
    const int32_t mirror = slot + 5;
    ASSERT_TRUE(read_map_event_record(campaign, mirror, stream, true));
    ASSERT_TRUE(campaign.map_events.is_live(mirror));
    const MapEvent& got = campaign.map_events.get(mirror);
    EXPECT_EQ(got.kind, kMapEventBattle);
    EXPECT_NEAR(got.position.x, 12.34f, 0.01f);
    EXPECT_NEAR(got.position.y, -56.78f, 0.01f);
    EXPECT_EQ(got.party_a, m_sender);
    EXPECT_EQ(got.party_b, m_receiver);

    struct Case {
        const char* what;
        int32_t slot;
        int32_t party_a;
    };
    // Each row breaks one thing only: the first has a valid party but a slot at the exclusive
    // bound, the second a usable slot, not live yet, but a party id that does not exist.
    const Case hostile[] = {
        {"a slot beyond the bound", kMaxNetworkMapEventSlots, m_sender},
        {"a party the client lacks", mirror + 1, 70000},
    };
    for (const Case& c : hostile) {
        MapEvent event;
        event.kind = kMapEventBattle;
        event.party_a = c.party_a;
        event.party_b = m_receiver;
        wire::BitStream hostile_stream;
        write_map_event_record(hostile_stream, event);
        hostile_stream.set_cursor(0);
        // Taken before the read, because an event that is refused after the pool was enlarged for
        // it would leave is_live false and still have changed the client.
        const int32_t capacity = campaign.map_events.capacity();
        EXPECT_FALSE(read_map_event_record(campaign, c.slot, hostile_stream, true)) << c.what;
        EXPECT_FALSE(campaign.map_events.is_live(c.slot)) << c.what;
        EXPECT_EQ(campaign.map_events.capacity(), capacity) << c.what << ": the pool did not grow";
    }
}

}  // namespace
}  // namespace zyn::campaign
