// Saving a Sample campaign into its slot and loading it back: the file's
// header, a load into a fresh game that saves the same bytes again, the
// fix-ups of a load, the settings an older file leaves alone, the layout
// marks, and a save that cannot be written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "campaign/campaign_events.h"
#include "campaign/dialogue/dialogue_state.h"
#include "campaign/savegame/game_fields_savegame.h"
#include "campaign/savegame/save_game_header.h"
#include "campaign/savegame/sample_savegame_fixture.h"
#include "core/files/binary_file_reader.h"
#include "core/files/savegame_fields.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/items/item_kind.h"
#include "script/records/string_slots.h"
#include "script/records/troop.h"
#include "support/failing_writes.h"
#include "support/seam_guard.h"

namespace zyn::campaign {
namespace {

// Each GameSaveTest works on the Sample campaign its fixture provides: it saves into a numbered
// slot, changes the state or starts a fresh game, loads, and compares fields or whole files.
// Troops, sites, item kinds, settings and the dialogue state are reached outside the Game, so
// tests change them separately from it. CountingEvents sits in the campaign events seam and counts
// the saves and loads that were announced. Where a test needs a place inside a file, header_size
// and int_at find it from the bytes themselves. The damage setting codes are checked without a
// campaign.
constexpr int32_t kSampleBandit = 5;  // a regular troop of the Sample
constexpr int32_t kWestmarch = 3;     // a town of the Sample's parties.txt
// Used as a party id that leads to no party, to give the load a stale reference to clear.
constexpr int32_t kNeverIssued = 9999;
// screen_shows compares whole lines, so this must match the message to the last character.
const char* const kSaveFailed = "Error: Unable to save game!!!!!";

// Copies the bytes instead of casting the pointer, since an offset behind the header's strings
// need not be aligned. The caller keeps offset + 4 within bytes.
int32_t int_at(const std::string& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// The bytes of a header: magic, two versions, two strings, level, hours.
size_t header_size(const std::string& bytes)
{
    // Three four-byte words: the magic and the two versions.
    size_t offset = 12;
    // Each string is a four-byte length followed by that many bytes. With strings of 5 and 9 bytes
    // the offset goes 12, 21, 34, and the header ends at 42.
    for (int i = 0; i < 2; ++i)
        offset += 4 + static_cast<size_t>(int_at(bytes, offset));
    // The level and the hours, four bytes each.
    return offset + 8;
}

// Counts instead of setting a flag, so a test can tell one announcement from two and can check
// that a failed save made none.
struct CountingEvents : CampaignEvents {
    void saved() override { ++saves; }
    void save_loaded() override { ++loads; }
    int saves = 0;
    int loads = 0;
};

class GameSaveTest : public SampleSavegameTest {
protected:
    static core::EngineString slot_path(int32_t slot) { return core::get_savegame_path(slot); }
    // Looks for a line equal to the text; a line that merely contains it does not count.
    [[nodiscard]] bool screen_shows(const std::string& text) const
    {
        const std::vector<std::string> lines = screen_lines();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    // Declared ahead of the guard that takes its address: members are destroyed in reverse order,
    // so the guard goes first while this object still exists.
    CountingEvents m_events;
    test_support::SeamGuard<CampaignEvents> m_events_guard{campaign_events_seam(), &m_events};
};

TEST_F(GameSaveTest, AFortyEightHourCampaignIsSavedIntoItsSlotAndALoadSavesTheSameBytesAgain)
{
    advance_hours(48);
    ASSERT_TRUE(game()->save(3));
    const core::EngineString path = slot_path(3);
    EXPECT_TRUE(std::string(path.c_str()).ends_with("/Sample/Savegames/sg03.sav")) << path.c_str();
    const std::string bytes = file_bytes(path);
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(0, 4), "QSVR");
    EXPECT_EQ(int_at(bytes, 4), kSaveGameVersion);
    EXPECT_EQ(m_events.saves, 1);
    EXPECT_FALSE(platform::file_exists(core::get_module_savegames_path(core::EngineString("new_game.sav")).c_str()))
        << "the temporary file took the slot's name";

    start_fresh_game();
    // The fresh game has to differ from the saved one, or the load below would prove nothing.
    // state_bytes is compared with the file's content behind the header, so the header is cut off
    // first.
    ASSERT_NE(state_bytes(), std::string(bytes.substr(header_size(bytes))));
    ASSERT_TRUE(game()->load_savegame(path));
    EXPECT_EQ(m_events.loads, 1);
    EXPECT_EQ(game()->hour_count, 54) << "06:00 of day 1 and 48 hours";
    // Goes into another slot, and the files must still be equal, header included: nothing in a
    // file may depend on the slot it is saved in.
    ASSERT_TRUE(game()->save(4));
    EXPECT_EQ(file_bytes(slot_path(4)), bytes);
}

TEST_F(GameSaveTest, ASecondSaveKeepsThePreviousFileAsTheBackup)
{
    ASSERT_TRUE(game()->save(2));
    const std::string first = file_bytes(slot_path(2));
    // Moves the campaign on so that the two files differ; otherwise the backup check could not
    // tell the first save from the second.
    advance_hours(1);
    ASSERT_TRUE(game()->save(2));
    EXPECT_NE(file_bytes(slot_path(2)), first);
    EXPECT_EQ(file_bytes(core::get_module_savegames_path(core::EngineString("last_savegame_backup.sav"))), first);
}

TEST_F(GameSaveTest, AnAttachedPartyThatIsNoLongerThereLoadsCleared)
{
    Game& saved = *game();
    // One id that exists and one that does not: the list {3, 9999} must load as {3}, dropping the
    // stale id and keeping the other.
    saved.get_main_party()->attached_parties = {kWestmarch, kNeverIssued};
    // The same stale reference in the other direction, from the attached party to its carrier.
    saved.get_party(kWestmarch)->attached_to = kNeverIssued;
    ASSERT_TRUE(saved.save(1));

    start_fresh_game();
    ASSERT_TRUE(game()->load_savegame(slot_path(1)));
    EXPECT_EQ(game()->get_main_party()->attached_parties, std::vector<int32_t>{kWestmarch});
    // Stays at -1 although the main party's list names this town: the load clears the stale
    // carrier and does not fill in another from the list.
    EXPECT_EQ(game()->get_party(kWestmarch)->attached_to, -1);
}

// A conversation is no part of a savegame: the partner the game had before
// a load (its party maybe gone, maybe another in the loaded campaign) is
// forgotten, so that no script of the loaded game acts on it.
TEST_F(GameSaveTest, ALoadForgetsTheConversationThatRanBefore)
{
    ASSERT_TRUE(game()->save(1));
    DialogueState& dialogue = dialogue_state();
    // Set after the save and with no fresh game in between, so the load itself has to do the
    // forgetting.
    dialogue.set_partner(kSampleBandit, 3, kWestmarch, true);
    dialogue.current_token = 2;
    ASSERT_TRUE(game()->load_savegame(slot_path(1)));
    EXPECT_EQ(dialogue.partner_troop, -1);
    EXPECT_EQ(dialogue.partner_party, -1);
    EXPECT_EQ(dialogue.partner_agent, -1);
    EXPECT_EQ(dialogue.started_on_map, 0);
    // The token goes back to 0, while the partner ids go back to -1.
    EXPECT_EQ(dialogue.current_token, 0);
}

// The two sides of a battle on the map fight in it again after a load,
// though their records do not name it: the AI's help and the spotting read it.
TEST_F(GameSaveTest, TheSidesOfABattleOnTheMapFightInItAgainAfterALoad)
{
    Game& saved = *game();
    const int32_t second = saved.second_party;
    // Returns the new event's id; a negative one means that no event was made.
    const int32_t event = saved.create_battle_event(core::Vec2(12.0f, 8.0f), kWestmarch, second);
    ASSERT_GE(event, 0);
    ASSERT_TRUE(saved.save(1));

    start_fresh_game();
    ASSERT_TRUE(game()->load_savegame(slot_path(1)));
    // The event keeps its id through the load, so the parties can be checked against the number
    // from before the save.
    ASSERT_TRUE(game()->map_events.is_live(event));
    EXPECT_EQ(game()->get_party(kWestmarch)->map_event, event);
    EXPECT_EQ(game()->get_party(second)->map_event, event);
    // The main party is on neither side and must not be drawn into the event.
    EXPECT_EQ(game()->get_main_party()->map_event, -1);
}

TEST_F(GameSaveTest, AnAutosaveWaitsForRealisticSavingAndAQuickSaveAlwaysSaves)
{
    game()->save_slot = 6;
    game()->save_anytime = 1;
    game()->auto_save();
    EXPECT_FALSE(platform::file_exists(slot_path(6).c_str())) << "saving at any time leaves autosaves out";
    game()->save_anytime = 0;
    game()->auto_save();
    EXPECT_TRUE(platform::file_exists(slot_path(6).c_str()));
    // Without removing the autosave's file, the check after quick_save would pass even if nothing
    // had been written.
    ASSERT_TRUE(platform::remove_file(slot_path(6).c_str()));
    game()->save_anytime = 1;
    game()->quick_save();
    EXPECT_TRUE(platform::file_exists(slot_path(6).c_str()));
    // One autosave and one quick save; the autosave that was left out must not announce itself.
    EXPECT_EQ(m_events.saves, 2);
}

TEST_F(GameSaveTest, ALoadedPartyKeepsNothingOfThePartyItsSlotHeldBefore)
{
    ASSERT_TRUE(game()->save(1));
    // This reference is read again after the load, so the load has to refill the party in the slot
    // it already holds.
    Party& town = *game()->get_party(kWestmarch);
    // These four are changed after the save, so the file does not hold the new values. A load that
    // only wrote over what it reads could leave them standing.
    town.path_length = 7;
    town.path_valid = 1;
    town.ai_decision_interval = 99.0f;
    town.movement_mode = PartyMovement::to_point;
    ASSERT_TRUE(game()->load_savegame(slot_path(1)));
    EXPECT_EQ(town.path_length, 0);
    EXPECT_EQ(town.path_valid, 0);
    EXPECT_FLOAT_EQ(town.ai_decision_interval, 0.0f);
    EXPECT_EQ(town.movement_mode, PartyMovement::none);
}

TEST_F(GameSaveTest, AVersion1136SavegameKeepsTheCurrentBattleSettings)
{
    // A recognisable value that lies before the removed settings; finding it again shows that the
    // old form was really read.
    game()->seed = 4321;
    // The party records of 1136 have a form of their own: a campaign without
    // parties keeps the fixture to the fields the two versions share.
    game()->parties.reset();
    ASSERT_TRUE(game()->save(5));
    const std::string bytes = file_bytes(slot_path(5));
    // Before 1137 the five battle settings did not follow the clock, the seed and save_anytime.
    std::string old_form = bytes;
    // The 16 bytes behind the header hold the clock, the seed and save_anytime, and the settings
    // start right after them.
    const size_t settings = header_size(bytes) + 16;
    // Five settings of four bytes: all that follows moves up by 20 bytes, as it lay in the older
    // form.
    old_form.erase(settings, 5 * 4);
    const int32_t old_version = kLastVersionWithoutBattleSettings;
    // The first version word sits at byte 4, behind the magic. Without this change the reader
    // would look for the settings that were just cut out.
    std::memcpy(old_form.data() + 4, &old_version, sizeof(old_version));
    ASSERT_TRUE(platform::write_file(slot_path(6).c_str(), old_form));

    // Changed after slot 5 was written, so a load that touched the settings would show in the
    // checks below.
    auto& battle = config::settings::battle;
    battle.fDamageToSelf = 0.25f;
    battle.fDamageToFriends = 0.5f;
    battle.iCombatSpeed = 4;
    config::settings::battle_ai.iReduceBattleAi = 0;
    config::settings::campaign_ai.iReduceCampaignAi = 1;
    start_fresh_game();
    ASSERT_TRUE(game()->load_savegame(slot_path(6)));
    EXPECT_EQ(game()->seed, 4321);
    EXPECT_FLOAT_EQ(battle.fDamageToSelf, 0.25f);
    EXPECT_FLOAT_EQ(battle.fDamageToFriends, 0.5f);
    EXPECT_EQ(battle.iCombatSpeed, 4);
    EXPECT_EQ(config::settings::battle_ai.iReduceBattleAi, 0);
    EXPECT_EQ(config::settings::campaign_ai.iReduceCampaignAi, 1);

    // The same campaign in today's form, loaded over the same settings: fDamageToSelf now goes
    // from 0.25 to the 0.5 it had when saved.
    ASSERT_TRUE(game()->load_savegame(slot_path(5)));
    EXPECT_FLOAT_EQ(battle.fDamageToSelf, 0.5f) << "today's files carry the settings";
    EXPECT_EQ(battle.iCombatSpeed, config::settings::BattleSettings{}.iCombatSpeed);
}

// Needs no fixture: the two functions turn a value into a code and back without a game.
TEST(SaveGameDamageSettingTest, ADamageSettingIsSavedAsACodeAndComesBackAsItsStep)
{
    struct Case {
        float value;
        int32_t code;
        float loaded;
    };
    // Saving loses precision, as only the steps 0.25, 0.5 and 1.0 come back. So 0.6 becomes code 1
    // and loads as 0.5, while 0.75 already becomes code 2 and loads as 1.0.
    const Case cases[] = {{0.3f, 0, 0.25f}, {0.5f, 1, 0.5f}, {0.6f, 1, 0.5f}, {0.75f, 2, 1.0f}, {1.0f, 2, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(encode_damage_setting(c.value), c.code) << c.value;
        EXPECT_FLOAT_EQ(decode_damage_setting(c.code), c.loaded) << c.value;
    }
}

TEST_F(GameSaveTest, TheLogTextComesBackWholeAndAnOldFilesTokenFormAsItMeant)
{
    // Blanks, underscores and a bar must survive unchanged. So must "-1", which the old token form
    // reads as an empty text: today's form has to keep the two apart.
    for (const char* text : {"Met the_bandits | took 3 wagons", "", "-1"}) {
        game()->log_text = core::EngineString(text);
        ASSERT_TRUE(game()->save(1));
        // Without this a load that left the log text alone would pass.
        game()->log_text = core::EngineString("changed");
        ASSERT_TRUE(game()->load_savegame(slot_path(1)));
        EXPECT_EQ(std::string(game()->log_text.c_str()), text);
    }

    struct OldCase {
        const char* stored;
        const char* loaded;
    };
    // In the old form an underscore stands for a blank and "-1" for an empty text, so neither
    // comes back as it was stored.
    for (const OldCase& c : {OldCase{"a_b_c", "a b c"}, OldCase{"-1", ""}}) {
        // Games of the test's own, so that the running campaign takes no part in the exchange.
        Game written;
        written.log_text = core::EngineString(c.stored);
        core::BinaryFileWriter writer;
        core::SaveFieldWriter out(writer);
        SaveLayout old_layout;  // the word 0 of files of the old form
        transfer_game_fields(out, written, old_layout);
        const std::string path = m_home.write_file("old_fields.sav",
                                                   std::string(writer.get_buffer().c_str(),
                                                               static_cast<size_t>(writer.get_buffer().get_length())));
        core::BinaryFileReader reader;
        ASSERT_TRUE(reader.open(core::EngineString(path.c_str())));
        core::SaveFieldReader in(reader);
        Game loaded;
        // Separate from old_layout, so the reading side learns of the old form from the bytes
        // alone.
        SaveLayout layout;
        transfer_game_fields(in, loaded, layout);
        ASSERT_TRUE(reader.is_ok());
        EXPECT_EQ(std::string(loaded.log_text.c_str()), c.loaded);
    }
}

TEST_F(GameSaveTest, EitherInventorySettingReadsASaveOfEitherLayout)
{
    struct Case {
        bool at_save;
        bool at_load;
        bool keeps_saved_inventory;
    };
    // The saved inventory returns only when the setting is off both at the save and at the load.
    // Turned on at either end, it leaves the troop with what the module gave it.
    const Case cases[] = {{false, false, true}, {false, true, false}, {true, false, false}, {true, true, false}};
    script::Troop& bandit = script::get_troop(kSampleBandit);
    // The setting concerns regular troops, so the cases would say nothing about a hero.
    ASSERT_FALSE(bandit.is_hero());
    const script::ItemSlot module_slot = bandit.inventory[0];
    // Picks a kind sure to differ from the module's: 2 where the module has 1, and 1 otherwise.
    // With equal kinds the cases could not be told apart.
    const script::ItemSlot saved_slot{module_slot.kind == 1 ? 2 : 1, 0};
    for (const Case& c : cases) {
        config::settings::campaign.bDontLoadRegularTroopInventories = c.at_save;
        bandit.inventory[0] = saved_slot;
        ASSERT_TRUE(game()->save(1));
        // Back to the module's item between save and load, so the saved kind can only reappear
        // from the file.
        bandit.inventory[0] = module_slot;
        config::settings::campaign.bDontLoadRegularTroopInventories = c.at_load;
        // Spoilt on purpose: a different seed afterwards shows that the load took the file's
        // fields, even in the cases where the inventory stays as it is.
        game()->seed = -1;
        ASSERT_TRUE(game()->load_savegame(slot_path(1))) << c.at_save << c.at_load;
        EXPECT_NE(game()->seed, -1);
        EXPECT_EQ(bandit.inventory[0].kind, c.keeps_saved_inventory ? saved_slot.kind : module_slot.kind)
            << "saved with the setting " << c.at_save << ", loaded with " << c.at_load;
    }
}

TEST_F(GameSaveTest, ASaveThatCannotBeWrittenSaysSoAndLeavesTheOldSlotFileWhole)
{
    ASSERT_TRUE(game()->save(2));
    const std::string old_bytes = file_bytes(slot_path(2));
    // The slot's folder, cut from its path at the last slash; the obstacles are applied to it.
    std::string folder = slot_path(2).c_str();
    folder = folder.substr(0, folder.rfind('/'));
    // Makes the next save differ from the old file, so that an unchanged file means that nothing
    // was written over it.
    advance_hours(1);
    for (const test_support::WriteObstacleCase& obstacle : test_support::kWriteObstacles) {
        // The checks inside answer with a number, which comes back as the exit code; the first one
        // that fails decides it.
        const test_support::ChildResult result = test_support::run_where_writes_fail(obstacle.obstacle, folder, [&]() {
            // The successful save at the top was already counted, so the count starts anew.
            m_events.saves = 0;
            clear_log();
            if (game()->save(2))
                return 1;
            if (!screen_shows(kSaveFailed))
                return 2;
            if (m_events.saves != 0)
                return 3;
            return file_bytes(slot_path(2)) == old_bytes ? 0 : 4;
        });
        EXPECT_TRUE(result.exited) << test_support::obstacle_name(obstacle.obstacle) << result.error_output;
        EXPECT_EQ(result.exit_code, 0) << test_support::obstacle_name(obstacle.obstacle)
                                       << ": 1 reported success, 2 no message, 3 the save event ran, 4 the slot "
                                          "changed";
        // Read once more from outside the run, when the obstacle no longer matters.
        EXPECT_EQ(file_bytes(slot_path(2)), old_bytes);
        // A failed save must not leave its temporary file behind.
        EXPECT_EQ(test_support::folder_listing(folder).find("new_game.sav"), std::string::npos)
            << test_support::folder_listing(folder);
    }
}

// The slots scripts keep on troops, scenes and item kinds go into the
// savegame with the campaign, and a load gives each record its own again.
TEST_F(GameSaveTest, TheScriptSlotsOfTroopsScenesAndItemKindsComeBackWithALoad)
{
    scene::load_sites_file(sample_module_path());
    // The test works on index 1 of the sites and of the item kinds, so each table needs at least
    // two entries.
    ASSERT_GT(scene::site_count(), 1);
    ASSERT_GT(script::item_kind_count(), 1);
    script::Troop& bandit = script::get_troop(kSampleBandit);
    script::SlotArray& site = scene::find_site(1)->slots;
    script::SlotArray& item = script::get_item_kind(1).slots;
    // Larger than 32 bits: a savegame that kept only the low half would give back 7. Setting slot
    // 3 also makes the array four long.
    bandit.slots.set(3, 0x100000007);
    site.set(0, -5);
    item.set(40, 12);
    ASSERT_TRUE(game()->save(1));
    bandit.slots.clear();
    // A slot the saved array never had. If the load merged into the array instead of replacing it,
    // the size would be 10 and not 4.
    bandit.slots.set(9, 1);
    site.clear();
    item.set(40, 13);
    ASSERT_TRUE(game()->load_savegame(slot_path(1)));
    EXPECT_EQ(bandit.slots.size(), 4);
    EXPECT_EQ(bandit.slots.get(3), 0x100000007);
    EXPECT_EQ(site.get(0), -5);
    EXPECT_EQ(item.get(40), 12);
    // Site 0 was given no slots, so any found here would have come from another site's record.
    EXPECT_EQ(scene::find_site(0)->slots.size(), 0);
    // These records are not part of the Game, so what the test left on them is cleared by hand.
    bandit.slots.clear();
    item.clear();
    scene::clear_sites();
}

// The notes scripts wrote on the records (text, stamp, tableau and whether
// the notes window lists the record) are the records' string slots, which
// the savegame keeps with each record, the info pages' included.
TEST_F(GameSaveTest, TheNotesOfEveryRecordKindComeBackWithALoad)
{
    Game& g = *game();
    // Makes the records that the pointers below lead to. The resizing has to come first, because a
    // vector that grows may move its elements.
    g.factions.resize(2);
    g.quests.resize(1);
    ASSERT_NE(g.get_party(g.main_party), nullptr);
    g.info_page_notes.resize(2);
    script::StringSlots* records[] = {&script::get_troop(kSampleBandit).string_slots, &g.factions[0].string_slots,
                                      &g.get_party(g.main_party)->string_slots, &g.quests[0].string_slots,
                                      &g.info_page_notes[1]};
    // Counts up from 3 to 7 over the five records, so notes that came back on the wrong record
    // would show by their stamp.
    int32_t stamp = 3;
    for (script::StringSlots* notes : records) {
        notes->strings[2] = "Seen near the ford";
        notes->values[2] = stamp++;
        // Letters of more than one byte and blanks must come through the file unchanged.
        notes->strings[15] = "Ä note in Ünïcode";
        notes->tail = 1;
        notes->flag = true;
    }
    ASSERT_TRUE(g.save(1));
    // Empties each record, so what is found after the load can only come from the file.
    for (script::StringSlots* notes : records)
        *notes = script::StringSlots();
    ASSERT_TRUE(g.load_savegame(slot_path(1)));
    stamp = 3;
    // The pointers are taken anew, in the same order as above: the load may have rebuilt the
    // containers and left the earlier ones pointing nowhere.
    for (script::StringSlots* notes :
         {&script::get_troop(kSampleBandit).string_slots, &g.factions[0].string_slots,
          &g.get_party(g.main_party)->string_slots, &g.quests[0].string_slots, &g.info_page_notes[1]}) {
        EXPECT_EQ(notes->strings[2], "Seen near the ford") << stamp;
        // The stamp moves on here, once for each record, to follow the numbering used when
        // writing.
        EXPECT_EQ(notes->values[2], stamp++);
        EXPECT_EQ(notes->strings[15], "Ä note in Ünïcode");
        // An entry nobody wrote must stay at 0 and not pick up a neighbour's stamp.
        EXPECT_EQ(notes->values[0], 0);
        EXPECT_EQ(notes->tail, 1);
        EXPECT_TRUE(notes->flag);
    }
    // The troop record lives outside the Game and would otherwise keep the note.
    script::get_troop(kSampleBandit).string_slots = script::StringSlots();
    g.factions.clear();
    g.quests.clear();
}

}  // namespace
}  // namespace zyn::campaign
