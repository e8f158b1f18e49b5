// A savegame carries what the campaign runs on beyond its records (the
// random sequence, the parties' plans, the removed parties waiting in
// their slots, the pools' free slots), so a loaded campaign goes on exactly
// as the one that was saved would have; an older file without that part
// still loads, and a damaged one is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/savegame/sample_savegame_fixture.h"
#include "campaign/savegame/save_game_header.h"
#include "core/files/binary_file_writer.h"

namespace zyn::campaign {
namespace {

constexpr int32_t kSlot = 4;
const char kRunStateTag[] = "ZRUN";
// Of the Sample's parties.txt.
constexpr int32_t kSecondParty = 1;
constexpr int32_t kForestBandits = 5;

class ContinuationSavegameTest : public SampleSavegameTest {
protected:
    // The file a save writes, from a game that goes on afterwards as if it
    // had never been saved (a save itself lets the removed parties go).
    static void write_savegame_of_running_game(const core::EngineString& path)
    {
        core::BinaryFileWriter writer;
        SaveGameHeader header;
        game()->fill_save_header(header);
        header.write(writer);
        game()->write_state(writer);
        const core::EngineString& bytes = writer.get_buffer();
        ASSERT_TRUE(
            platform::write_file(path.c_str(), std::string(bytes.c_str(), static_cast<size_t>(bytes.get_length()))));
    }
    static int32_t removed_party_count()
    {
        int32_t count = 0;
        for (int32_t slot = 0; slot < game()->parties.slot_count(); ++slot)
            count += game()->parties.get_slot(slot).live == kPartyRemoved ? 1 : 0;
        return count;
    }
    // A live party on the move, other than the main party.
    static Party* moving_party()
    {
        PartyTable& parties = game()->parties;
        for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
            Party& party = *parties.find_party(id);
            if (id != game()->main_party && party.path_length > 0)
                return &party;
        }
        return nullptr;
    }
    static size_t run_state_offset(const std::string& bytes) { return bytes.rfind(kRunStateTag); }
};

TEST_F(ContinuationSavegameTest, ALoadedCampaignGoesOnExactlyAsTheCampaignThatWasNeverSaved)
{
    // A patrol draws its legs from the random sequence and plans paths.
    Party& patrol = *game()->get_party(kSecondParty);
    patrol.ai_behaviour = kBehaviourPatrolPoint;
    patrol.ai_target_point = core::Vec2{patrol.position.x, patrol.position.y};
    advance_hours(6);
    // A party removed before the save still holds its slot until the next
    // purge, so new parties take other slots than they would after one.
    game()->remove_party(kForestBandits);
    ASSERT_EQ(removed_party_count(), 1);
    ASSERT_NE(moving_party(), nullptr) << "no party is on its way anywhere";
    const core::EngineString path = core::get_savegame_path(kSlot);
    write_savegame_of_running_game(path);
    advance_hours(12);
    const std::string never_saved = state_bytes();

    start_fresh_game();
    ASSERT_TRUE(game()->load_savegame(path));
    EXPECT_EQ(removed_party_count(), 1);
    advance_hours(12);
    const std::string loaded = state_bytes();
    EXPECT_EQ(loaded.size(), never_saved.size());
    EXPECT_TRUE(loaded == never_saved) << "the loaded campaign went another way";
}

TEST_F(ContinuationSavegameTest, AnOlderFileThatEndsAfterItsRecordsLoadsWithThePartiesStartedAfresh)
{
    advance_hours(6);
    ASSERT_TRUE(game()->save(kSlot));
    const core::EngineString path = core::get_savegame_path(kSlot);
    const std::string bytes = file_bytes(path);
    const size_t cut = run_state_offset(bytes);
    ASSERT_NE(cut, std::string::npos);
    ASSERT_TRUE(platform::write_file(path.c_str(), bytes.substr(0, cut)));

    start_fresh_game();
    ASSERT_TRUE(game()->load_savegame(path));
    PartyTable& parties = game()->parties;
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
        const Party& party = *parties.find_party(id);
        EXPECT_EQ(party.path_length, 0) << "party " << id << " kept a path the file does not hold";
        EXPECT_EQ(party.current_face, -1) << "party " << id << " stands on a face the file does not name";
    }
}

// Each damage to the run state refuses the whole file and leaves the game
// as it was before the load.
TEST_F(ContinuationSavegameTest, ARunStateThatDoesNotFitTheFileIsRefusedWhole)
{
    advance_hours(6);
    ASSERT_TRUE(game()->save(kSlot));
    const std::string good = file_bytes(core::get_savegame_path(kSlot));
    const size_t tag = run_state_offset(good);
    ASSERT_NE(tag, std::string::npos);
    const std::string before = state_bytes();

    // Offsets from the tag: u32 tag, i32 version, u32 x 2 random states,
    // i32 track frames, u8 drawn, i32 removed parties (none after a save),
    // i32 party slot capacity, i32 free slot count.
    const size_t removed_count = tag + 21;
    const size_t capacity = removed_count + 4;
    const size_t free_count = capacity + 4;
    struct Damage {
        const char* what;
        size_t offset;
        int32_t value;
    };
    const Damage damages[] = {
        {"another tag", tag, 0x12345678},
        {"another version", tag + 4, 2},
        {"removed parties beyond the table", removed_count, 0x7fffffff},
        {"a party slot capacity of another table", capacity, 16 * 1000},
        {"more free slots than the table has", free_count, 100000},
    };
    const core::EngineString path = core::get_savegame_path(kSlot + 1);
    for (const Damage& damage : damages) {
        std::string bytes = good;
        std::memcpy(bytes.data() + damage.offset, &damage.value, sizeof(damage.value));
        ASSERT_TRUE(platform::write_file(path.c_str(), bytes));
        EXPECT_FALSE(game()->load_savegame(path)) << damage.what;
        const std::string after = state_bytes();
        const auto [mismatch, unused] = std::mismatch(after.begin(), after.end(), before.begin(), before.end());
        EXPECT_TRUE(after == before) << damage.what << " changed the game from byte " << (mismatch - after.begin())
                                     << " of " << before.size();
    }
    std::string cut = good.substr(0, good.size() - 3);
    ASSERT_TRUE(platform::write_file(path.c_str(), cut));
    EXPECT_FALSE(game()->load_savegame(path)) << "a run state cut short";
    EXPECT_TRUE(state_bytes() == before) << "a run state cut short changed the game";
}

}  // namespace
}  // namespace zyn::campaign
