// The map events in a savegame: each live slot's record in the pool's form,
// read back into the same slots and written again byte for byte; a record
// of an unknown kind or cut short is refused; a battle whose side did not
// survive into the savegame ends as it is read.

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "campaign/map_events/map_event_fixture.h"
#include "core/files/binary_file_reader.h"
#include "core/files/binary_file_writer.h"

namespace zyn::campaign {
namespace {

// Writes the event pool to bytes, reads such bytes back through a real file, and compares bytes,
// slots and parties. The tests share one pool layout, a battle, a freed slot and a ship, so that a
// gap between live slots is covered too. The expected bytes are built by hand rather than by the
// writer, which pins the file layout itself. Tests that reload into the running Game and look at
// the slots save first and then clear the pool, so that what they find comes from the file.
class MapEventSavegameTest : public MapEventTest {
protected:
    void SetUp() override
    {
        MapEventTest::SetUp();
        first = make_party({regulars(3)});
        second = make_party({regulars(4)});
    }
    static std::string bytes_of(const core::BinaryFileWriter& writer)
    {
        // The length is passed along because the records are full of zero bytes, at which a string
        // built from the pointer alone would stop.
        const core::EngineString& bytes = writer.get_buffer();
        return std::string(bytes.c_str(), static_cast<size_t>(bytes.get_length()));
    }
    static std::string write_events(const core::BlockPool<MapEvent>& events)
    {
        core::BinaryFileWriter writer;
        write_map_events(writer, events);
        return bytes_of(writer);
    }
    // Reads the bytes into the Game's pool; the result of the read.
    bool read_events(const std::string& bytes, Game& into)
    {
        // The counter gives each read of a test its own file: events_1.sav, then events_2.sav.
        const std::string path = m_home.write_file("events_" + std::to_string(++m_reads) + ".sav", bytes);
        core::BinaryFileReader reader;
        EXPECT_TRUE(reader.open(path.c_str()));
        const bool read = read_map_events(reader, into);
        // A successful read must consume the whole file; a refused one may stop anywhere, so its
        // position is not checked.
        EXPECT_TRUE(!read || reader.at_end());
        return read;
    }
    // Slots 0..2 in use: a battle in 0, a ship in 2, slot 1 freed again.
    void fill_three_slots()
    {
        core::BlockPool<MapEvent>& events = campaign().map_events;
        for (int32_t i = 0; i < 3; ++i)
            ASSERT_TRUE(events.allocate_at(i));
        // The fields are set directly instead of through create_battle_event(), so neither party's
        // map_event points at this battle unless a test sets it.
        MapEvent& battle = events.get(0);
        battle.kind = kMapEventBattle;
        battle.position = core::Vec2(3.5f, -2.25f);
        battle.party_a = first;
        battle.party_b = second;
        // Needs more than 32 bits, so a timer cut to four bytes would not survive the comparison.
        battle.timer.start = 0x1234567890ull;
        battle.interval = 0.55f;
        MapEvent& ship = events.get(2);
        ship.kind = kMapEventShip;
        ship.position = core::Vec2(7.5f, 2.5f);
        ship.land_position = core::Vec2(2.5f, 5.5f);
        ship.timer.start = 42;
        ASSERT_TRUE(events.free(1));
    }

    int32_t first = -1;
    int32_t second = -1;

private:
    int32_t m_reads = 0;
};

// The record's fields as they lie in the file, little-endian.
struct RecordBytes {
    // Each call appends to this, so the order of the calls is the order in the file.
    std::string text;
    void i32(int32_t v)
    {
        // Shifting the unsigned value, low byte first, gives 3 as 03 00 00 00 and -1 as four FF
        // bytes.
        for (int i = 0; i < 4; ++i)
            text.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    }
    void u64(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            text.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    // Keeps the float's exact bits: 3.5f is 0x40600000 and goes out as 00 00 60 40.
    void f32(float v) { i32(std::bit_cast<int32_t>(v)); }
};

TEST_F(MapEventSavegameTest, TheRecordsLieInThePoolsFormFieldByField)
{
    fill_three_slots();
    RecordBytes expected;
    // The count reaches up to the last slot in use and includes the free one between. Two leading
    // values (8 bytes), two live records of 60 bytes and 4 bytes for the free slot make 132 bytes
    // in all.
    expected.i32(3);  // slots 0..2
    expected.i32(0);
    expected.i32(1);  // slot 0 live
    expected.i32(0);
    expected.i32(0);  // the empty name
    expected.i32(kMapEventBattle);
    expected.f32(3.5f);
    expected.f32(-2.25f);
    expected.f32(0.0f);
    expected.f32(0.0f);
    expected.f32(0.0f);
    expected.f32(0.0f);
    expected.i32(first);
    expected.i32(second);
    expected.u64(0x1234567890ull);
    expected.f32(0.55f);
    // A free slot is its flag alone, with no record behind it; the next value already belongs to
    // slot 2.
    expected.i32(0);  // slot 1 free
    expected.i32(1);  // slot 2 live
    expected.i32(0);
    expected.i32(0);
    expected.i32(kMapEventShip);
    expected.f32(7.5f);
    expected.f32(2.5f);
    expected.f32(2.5f);
    expected.f32(5.5f);
    expected.f32(0.0f);
    expected.f32(0.0f);
    // The ship's parties and its interval were never set, so the record holds their starting
    // values.
    expected.i32(-1);
    expected.i32(-1);
    expected.u64(42);
    expected.f32(kMapEventFirstInterval);
    EXPECT_EQ(write_events(campaign().map_events), expected.text);
}

TEST_F(MapEventSavegameTest, TheEventsComeBackIntoTheirSlotsAndWriteTheSameBytesAgain)
{
    fill_three_slots();
    // Taken before the clear, because the same pool is emptied and then refilled from these bytes.
    const std::string saved = write_events(campaign().map_events);

    Game& loaded = campaign();
    loaded.map_events.clear();
    ASSERT_TRUE(read_events(saved, loaded));
    EXPECT_EQ(write_events(loaded.map_events), saved);
    ASSERT_TRUE(loaded.map_events.is_live(0));
    EXPECT_FALSE(loaded.map_events.is_live(1));
    ASSERT_TRUE(loaded.map_events.is_live(2));
    const MapEvent& battle = loaded.map_events.get(0);
    EXPECT_EQ(battle.party_a, first);
    EXPECT_EQ(battle.party_b, second);
    EXPECT_EQ(battle.timer.start, 0x1234567890ull);
    EXPECT_EQ(battle.track_size, 0) << "not saved: a loaded battle leaves no track of the slot's last battle";
    EXPECT_EQ(battle.entity, nullptr);
    EXPECT_FLOAT_EQ(loaded.map_events.get(2).land_position.y, 5.5f);
    EXPECT_EQ(loaded.map_events.allocate(), 1) << "the free slot below the count is handed out first";
}

TEST_F(MapEventSavegameTest, ARecordOfAnUnknownKindOrCutShortIsRefused)
{
    fill_three_slots();
    std::string saved = write_events(campaign().map_events);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string unknown_kind = saved;
    // Byte 20 is the kind only because the name is empty; characters in the name would push it
    // further back.
    unknown_kind[5 * 4] = 9;  // slot 0's kind, after the count, the 0, the live flag, the 0 and the name
    const Case cases[] = {
        {"kind 9", unknown_kind},
        {"the last byte missing", saved.substr(0, saved.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(read_events(c.bytes, campaign()));
    }
}

TEST_F(MapEventSavegameTest, ABattleWhoseSideDidNotSurviveEndsAsItIsRead)
{
    fill_three_slots();
    const std::string saved = write_events(campaign().map_events);
    // Filling the slots did not touch the party, so it is tied to slot 0 by hand, with a non-zero
    // behaviour, to make its release visible.
    campaign().get_party(first)->map_event = 0;
    campaign().get_party(first)->current_behaviour = 7;
    // Removed after the save, so the record still names a party that no longer exists when it is
    // read.
    campaign().remove_party(second);
    campaign().map_events.clear();

    ASSERT_TRUE(read_events(saved, campaign()));
    EXPECT_FALSE(campaign().map_events.is_live(0)) << "its second side is gone";
    EXPECT_TRUE(campaign().map_events.is_live(2)) << "a ship names no parties";
    EXPECT_EQ(campaign().get_party(first)->map_event, -1) << "the side that is left is free again";
    EXPECT_EQ(campaign().get_party(first)->current_behaviour, 0);
    // The record carries no track_size, so a battle just read has no earlier strength against
    // which losses could show.
    EXPECT_TRUE(campaign().map_tracks.empty());
}

TEST_F(MapEventSavegameTest, AnotherGameOnlyFreesTheSlotOfABattleWithoutItsSides)
{
    fill_three_slots();
    const std::string saved = write_events(campaign().map_events);
    // Holds no parties, while the running Game still has both under the saved ids. The sides must
    // therefore be looked up in the Game being filled, or the battle would stay live.
    Game other;
    ASSERT_TRUE(read_events(saved, other));
    EXPECT_FALSE(other.map_events.is_live(0)) << "the other Game holds neither party";
    EXPECT_TRUE(other.map_events.is_live(2));
    EXPECT_TRUE(campaign().map_events.is_live(0)) << "the running Game's event is untouched";
}

}  // namespace
}  // namespace zyn::campaign
