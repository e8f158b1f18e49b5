// The game flow and campaign values through the real script machine on the
// small campaign: the values the operations set and what the campaign does
// with them (a resting party that may not be met, template stacks sized by
// the range, trade prices by the factors), experience for a troop, the
// player and the main party's heroes, and ids refused with the scripts'
// error messages.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/party_templates/party_template.h"
#include "config/campaign_settings.h"
#include "core/files/text_file_reader.h"
#include "core/random/crt_random.h"
#include "core/user/user_files.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_host.h"
#include "script/items/item_kind.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"
#include "support/settings_guard.h"
#include "ui/manager/ui_manager.h"

namespace zyn::operations {
namespace {

// Put into a destination beforehand; finding it again means that the operation stored nothing.
constexpr int64_t kFlowUntouched = 777;
constexpr int32_t kGameFlowNoParty = 99;
constexpr int32_t kNoTroop = 99;
// Item kinds: two of type 2, one of type 5.
constexpr int32_t kSwordType = 2;
constexpr int32_t kShieldType = 5;
// Positions in the item file that SetUp writes, so they follow the order of its list.
constexpr int32_t kFlowSword = 0;
constexpr int32_t kLongSword = 1;
constexpr int32_t kShield = 2;
// Written as the first line of the item file, and also the first item kind id that is refused.
constexpr int32_t kItemCount = 3;
// A template of 10 to 20 recruits.
constexpr int32_t kRecruitBand = 1;

// Extends the scenario campaign with three item kinds, two party templates and a fresh game flow.
// These tables, the interface's overlay switch and the random sequence are shared by the process,
// so TearDown puts them back before the base fixture takes down its own part.
class GameFlowOperationsTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        // One test seeds the sequence itself, so the state is kept here and given back in
        // TearDown.
        m_saved_rand = core::crt_rand_state();
        std::string text = std::to_string(kItemCount) + "\n";
        for (const auto& [id, type] : {std::pair{"itm_sword", kSwordType}, std::pair{"itm_long_sword", kSwordType},
                                       std::pair{"itm_shield", kShieldType}}) {
            script::ItemText item;
            item.id = id;
            // The type number alone makes up the flags, and the type price factor later finds the
            // two swords by it.
            item.flags = static_cast<uint64_t>(type);
            text += item.text();
        }
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(m_home.write_file("item_kinds1.txt", text).c_str()));
        script::read_item_kinds(reader, 3);
        // Must follow the reading, as it copies the number of kinds now loaded.
        script::script_record_counts().item_kinds = script::item_kind_count();
        // Template 0 stays empty; the band of recruits is number 1.
        campaign::party_templates().assign(2, campaign::PartyTemplate{});
        campaign::party_templates()[kRecruitBand].stacks[0] = campaign::TemplateStack{kRecruit, 10, 20, 0};
        script::script_record_counts().party_templates = 2;
        campaign::game_flow().reset();
    }
    void TearDown() override
    {
        campaign::game_flow().reset();
        campaign::party_templates().clear();
        // The counts go down together with the tables, so that no id passes as valid for a record
        // that has been removed.
        script::script_record_counts().party_templates = 0;
        script::clear_item_kinds();
        script::script_record_counts().item_kinds = 0;
        ui::ui_manager().hide_overlays = false;
        core::crt_set_rand_state(m_saved_rand);
        CampaignScenarioTest::TearDown();
    }
    static float price_factor(int32_t item) { return script::get_item_kind(item).price_multiplier; }
    static int32_t experience(int32_t troop) { return script::get_troop(troop).experience; }

private:
    uint32_t m_saved_rand = 0;
    // As a member it is made before SetUp and destroyed after TearDown, and so spans the level
    // test's writes to the campaign settings.
    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign{config::settings::campaign};
};

TEST_F(GameFlowOperationsTest, TheLevelTableIsReadScaledAndALevelOutsideItStoresNothing)
{
    struct Case {
        int64_t level;
        float multiplier;
        int64_t stored;
    };
    // The table's value is multiplied by the setting: level 3 is 1360, and at 0.5 it is 680.
    // Levels 0 and 63 are the first and last that store a value; 64 and -1 leave the 777 in place.
    for (const Case c : {Case{2, 1.0f, 600}, Case{3, 1.0f, 1360}, Case{3, 0.5f, 680}, Case{0, 2.0f, 0},
                         Case{63, 1.0f, 2050460000}, Case{64, 1.0f, kFlowUntouched}, Case{-1, 1.0f, kFlowUntouched}}) {
        config::settings::campaign.fLevelBoundaryMultiplier = c.multiplier;
        EXPECT_EQ(compute(script::kOpStoreLevelBoundary, kFlowUntouched, {c.level}), c.stored) << c.level;
    }
}

TEST_F(GameFlowOperationsTest, TheTemplateSizeRangeIsClampedAndAnInvertedRangeChangesNothing)
{
    struct Case {
        int64_t low;
        int64_t high;
        int32_t min_after;
        int32_t max_after;
    };
    // Ends are held within 0 and 101, so 150 to 200 becomes 101 to 101 and -5 becomes 0. The range
    // 90 to 80 is inverted and leaves 0 to 100 standing, while equal ends such as 30 and 30 are
    // accepted.
    for (const Case c : {Case{90, 80, 0, 100}, Case{150, 200, 101, 101}, Case{-5, 40, 0, 40}, Case{30, 30, 30, 30}}) {
        // Set anew on each pass, so that an unchanged range can be told from one left by the row
        // before.
        game().script_range_min = 0;
        game().script_range_max = 100;
        EXPECT_TRUE(run(script::kOpSetTemplateSizeRange, {c.low, c.high}));
        EXPECT_EQ(game().script_range_min, c.min_after) << c.low << ".." << c.high;
        EXPECT_EQ(game().script_range_max, c.max_after) << c.low << ".." << c.high;
    }
}

// The range the operation sets is what the party building draws from: a
// full range always gives the template's largest stack.
TEST_F(GameFlowOperationsTest, ATemplatePartyBuiltAfterAFullRangeHasTheLargestStack)
{
    // With both ends at 100 the stack of 10 to 20 recruits comes out at exactly 20, so the count
    // can be checked without seeding the random sequence.
    ASSERT_TRUE(run(script::kOpSetTemplateSizeRange, {100, 100}));
    ASSERT_TRUE(run(script::kOpSpawnAroundParty, {kTown, kRecruitBand}));
    // Spawning leaves the new party's id in register 0.
    const int32_t band = static_cast<int32_t>(context().registers[0]);
    ASSERT_TRUE(game().party_exists(band));
    EXPECT_EQ(party(band).count_member_troops(), 20);
}

TEST_F(GameFlowOperationsTest, RestingSetsTheRestValuesAndTheMainPartysBehaviourOnlyForARealRest)
{
    struct Case {
        uint32_t opcode;
        int64_t hours;
        int64_t mode;
        float rest_hours;
        int32_t no_encounter;
        int32_t interruptible;
        int32_t behaviour;
    };
    constexpr int32_t kEarlier = campaign::kBehaviourPatrolPoint;
    // With hours to rest, mode 0 sets no_encounter to 1 and the behaviour to done, while mode 1
    // gives 0 and hold. With 0 hours both keep their earlier values, whatever the mode. The
    // interruptible value depends on the opcode alone and is written even for 0 hours.
    for (const Case c : {
             Case{script::kOpStartRest, 6, 0, 6.0f, 1, 0, campaign::kBehaviourDone},
             Case{script::kOpStartRest, 6, 1, 6.0f, 0, 0, campaign::kBehaviourHold},
             Case{script::kOpStartInterruptibleRest, 12, 0, 12.0f, 1, 1, campaign::kBehaviourDone},
             Case{script::kOpStartInterruptibleRest, 0, 0, 0.0f, 7, 1, kEarlier},
             Case{script::kOpStartRest, 0, 1, 0.0f, 7, 0, kEarlier},
         }) {
        // Neither operation writes a 7, so finding one afterwards means that the option was left
        // alone.
        game().rest_option_a = 7;
        game().rest_option_b = 7;
        party(kMainParty).current_behaviour = kEarlier;
        // The operands are the hours, the speed and the mode.
        EXPECT_TRUE(run(c.opcode, {c.hours, 3, c.mode}));
        EXPECT_FLOAT_EQ(game().rest_hours, c.rest_hours);
        EXPECT_EQ(game().rest_speed, 3);
        EXPECT_EQ(game().rest_option_a, c.no_encounter) << c.opcode << " " << c.hours << " " << c.mode;
        EXPECT_EQ(game().rest_option_b, c.interruptible) << c.opcode << " " << c.hours << " " << c.mode;
        EXPECT_EQ(party(kMainParty).current_behaviour, c.behaviour) << c.opcode << " " << c.hours << " " << c.mode;
    }
}

TEST_F(GameFlowOperationsTest, OutlawsDoNotMeetAMainPartyRestingOutOfReach)
{
    for (const int64_t mode : {int64_t{0}, int64_t{1}}) {
        // Cleared on each pass, so that a meeting from another pass cannot be taken for this one.
        game().encounter_party_a = campaign::kNoEncounterParty;
        // The hours must not be 0, since only a real rest sets the option that keeps the outlaws
        // away. Mode 0 then prevents the meeting and mode 1 lets it happen.
        ASSERT_TRUE(run(script::kOpStartRest, {8, 0, mode}));
        game().start_encounter(kOutlaws, kMainParty);
        EXPECT_EQ(game().encounter_party_a, mode == 0 ? campaign::kNoEncounterParty : kOutlaws) << mode;
    }
}

TEST_F(GameFlowOperationsTest, AConversationRequestGoesToTheMapOrThePresentationWindow)
{
    struct Case {
        int64_t custom;
        int64_t state;
        int64_t presentation;
        int32_t start_state;
        uint8_t map;
        uint8_t other;
    };
    // Without the custom switch the state operand is ignored and 5 is used, so 12 becomes 5 in the
    // first row. With it the 12 is kept. The last operand chooses which of the two requests is
    // raised, and the other one stays 0.
    for (const Case c : {Case{0, 12, 0, 5, 1, 0}, Case{1, 12, 0, 12, 1, 0}, Case{1, 3, 1, 3, 0, 1}}) {
        game().pending_meeting_map = 0;
        game().pending_meeting_other = 0;
        EXPECT_TRUE(run(script::kOpRequestConversation, {kSoldier, kCaravan, c.custom, c.state, c.presentation}));
        EXPECT_EQ(game().pending_meeting_args, (std::array<int32_t, 3>{kSoldier, kCaravan, c.start_state}));
        EXPECT_EQ(game().pending_meeting_map, c.map);
        EXPECT_EQ(game().pending_meeting_other, c.other);
    }
}

TEST_F(GameFlowOperationsTest, AConversationWithNoTroopOrNoPartyIsNotRequested)
{
    // Known values are put in first, so that the checks at the end can show that neither refused
    // request wrote part of its arguments.
    game().pending_meeting_map = 0;
    game().pending_meeting_args = {-1, -1, 0};
    EXPECT_TRUE(run(script::kOpRequestConversation, {kNoTroop, kCaravan, 0, 0, 0}));
    EXPECT_TRUE(logged("Invalid Troop ID: 99"));
    EXPECT_TRUE(run(script::kOpRequestConversation, {kSoldier, kGameFlowNoParty, 0, 0, 0}));
    EXPECT_TRUE(logged("Invalid Party ID: 99"));
    EXPECT_EQ(game().pending_meeting_map, 0);
    EXPECT_EQ(game().pending_meeting_args, (std::array<int32_t, 3>{-1, -1, 0}));
}

TEST_F(GameFlowOperationsTest, TheMapCameraFollowsAPartyAndJumpsAboveItOnlyWhenAsked)
{
    // The height of 0.5 lets the camera's rise show: after the jump the target is at 1.5, one unit
    // above the party, with the same x and y.
    party(kOutlaws).position = core::Vec3(2.0f, 4.0f, 0.5f);
    game().map_flags.follow = 0;
    // With a second operand of 0 the party is followed but the target is not moved.
    EXPECT_TRUE(run(script::kOpMapCameraFollowParty, {kOutlaws, 0}));
    EXPECT_EQ(game().map_flags.party, kOutlaws);
    EXPECT_EQ(game().map_flags.follow, 1);
    EXPECT_FLOAT_EQ(game().map_camera_target.x, 0.0f) << "no jump";

    EXPECT_TRUE(run(script::kOpMapCameraFollowParty, {kOutlaws, 1}));
    EXPECT_FLOAT_EQ(game().map_camera_target.x, 2.0f);
    EXPECT_FLOAT_EQ(game().map_camera_target.y, 4.0f);
    EXPECT_FLOAT_EQ(game().map_camera_target.z, 1.5f);

    // The bad party is refused before anything is changed, so the camera goes on following the
    // outlaws.
    EXPECT_TRUE(run(script::kOpMapCameraFollowParty, {kGameFlowNoParty, 1}));
    EXPECT_TRUE(logged("Invalid Party ID: 99"));
    EXPECT_EQ(game().map_flags.party, kOutlaws);
}

TEST_F(GameFlowOperationsTest, ExperienceGoesToATroopAndIsRefusedForNoTroop)
{
    const int32_t before = experience(kSoldier);
    // The amount comes first and the troop second.
    EXPECT_TRUE(run(script::kOpAddTroopExperience, {120, kSoldier}));
    EXPECT_EQ(experience(kSoldier), before + 120);
    EXPECT_TRUE(run(script::kOpAddTroopExperience, {120, kNoTroop}));
    EXPECT_TRUE(logged("Invalid Troop ID: 99"));
}

// The player gets the whole amount; every other hero stack of the main
// party its share by the hero members; regulars nothing.
TEST_F(GameFlowOperationsTest, ThePartysHeroesShareTheExperienceThePlayerGetsWhole)
{
    // Amounts are compared with those read before the grant, so the test does not depend on the
    // experience the scenario starts with.
    const int32_t player = experience(kPlayer);
    const int32_t companion = experience(kCompanion);
    const int32_t recruit = experience(kRecruit);
    const int32_t soldier = experience(kSoldier);
    EXPECT_TRUE(run(script::kOpAddExperienceToHeroes, {100}));
    EXPECT_EQ(experience(kPlayer), player + 100);
    // The main party has two heroes, the player and the companion, so the companion's share is 100
    // / 2 = 50, although the player's own 100 is not reduced.
    EXPECT_EQ(experience(kCompanion), companion + 50);
    EXPECT_EQ(experience(kRecruit), recruit);
    EXPECT_EQ(experience(kSoldier), soldier);
}

TEST_F(GameFlowOperationsTest, TheVariedGrantAddsUpToHalfAgainFromTheRuntimeSequence)
{
    core::crt_set_rand_state(12345);
    // The share r runs from 0 to just under 1, so the factor lies between 1 and 1.5; an r of 0.5
    // would turn 1000 into 1250.
    const float r = static_cast<float>(core::crt_rand() % 15817) / 15817.0f;
    const int32_t expected = static_cast<int32_t>(1000.0f * (1.0f + r * 0.5f));
    // A draw of 0 would give exactly 1000, and then a grant without any variation would pass as
    // well.
    ASSERT_GT(expected, 1000) << "a draw that shows the variation";
    // Working out the expected amount used up a draw. The same seed is set again so that the
    // operation gets that very number.
    core::crt_set_rand_state(12345);
    const int32_t before = experience(kPlayer);
    EXPECT_TRUE(run(script::kOpAddPlayerExperienceVaried, {1000}));
    EXPECT_EQ(experience(kPlayer), before + expected);
}

TEST_F(GameFlowOperationsTest, PriceFactorsChangeByKindAndByTypeAndAllGoBackToOne)
{
    // The type reaches both swords at 50 / 100 = 0.5 and passes over the shield, which has a
    // different type.
    EXPECT_TRUE(run(script::kOpSetItemTypePriceFactor, {kSwordType, 50}));
    EXPECT_FLOAT_EQ(price_factor(kFlowSword), 0.5f);
    EXPECT_FLOAT_EQ(price_factor(kLongSword), 0.5f);
    EXPECT_FLOAT_EQ(price_factor(kShield), 1.0f);
    EXPECT_TRUE(run(script::kOpSetItemKindPriceFactor, {kShield, 150}));
    EXPECT_FLOAT_EQ(price_factor(kShield), 1.5f);
    // Id 3 is one past the last kind, so it is only reported.
    EXPECT_TRUE(run(script::kOpSetItemKindPriceFactor, {kItemCount, 150}));
    EXPECT_TRUE(logged("Invalid Item Kind ID: 3"));
    // Clears factors set by type and those set by kind alike: the swords' 0.5 and the shield's 1.5
    // all return to 1.
    EXPECT_TRUE(run(script::kOpResetItemPriceFactors, {}));
    for (const int32_t item : {kFlowSword, kLongSword, kShield})
        EXPECT_FLOAT_EQ(price_factor(item), 1.0f) << item;
}

TEST_F(GameFlowOperationsTest, SmallValuesGoWhereTheCampaignAndTheInterfaceReadThem)
{
    EXPECT_TRUE(run(script::kOpSetBattleFlag, {}));
    EXPECT_EQ(campaign::game_flow().joined_battle, 1);
    EXPECT_TRUE(run(script::kOpClearBattleFlag, {}));
    EXPECT_EQ(campaign::game_flow().joined_battle, 0);

    EXPECT_TRUE(run(script::kOpSetSpawnRadius, {7}));
    EXPECT_FLOAT_EQ(game().spawn_radius, 7.0f);
    EXPECT_TRUE(run(script::kOpSetCharacterOption, {0}));
    EXPECT_EQ(game().character_option, 0);

    // The operand says whether the interface is shown while the field says whether it is hidden,
    // so 0 sets the field and 1 clears it.
    EXPECT_TRUE(run(script::kOpSetInterfaceShown, {0}));
    EXPECT_TRUE(ui::ui_manager().hide_overlays);
    EXPECT_TRUE(run(script::kOpSetInterfaceShown, {1}));
    EXPECT_FALSE(ui::ui_manager().hide_overlays);

    EXPECT_TRUE(run(script::kOpReservedTrueA, {}));
    EXPECT_TRUE(run(script::kOpReservedTrueB, {}));
}

TEST_F(GameFlowOperationsTest, TheDifficultyAverageIsFoldedAndStoredTruncated)
{
    game().difficulty_average = 37.9f;
    game().difficulty_hours = 1.0e9f;  // the fold moves the average by a vanishing share
    const int64_t stored = compute(script::kOpStoreDifficultyAverage, kFlowUntouched, {});
    // Compared with the average after the operation, because the operation itself folds in the new
    // share before storing. The fraction is cut off, so about 37.9 gives 37 and not 38.
    EXPECT_EQ(stored, static_cast<int64_t>(game().difficulty_average));
    EXPECT_EQ(stored, 37);
}

TEST_F(GameFlowOperationsTest, AnAutosaveTellsThePlayerAndSavesToTheCurrentSlot)
{
    constexpr int32_t kSlot = 2;
    game().save_slot = kSlot;
    const std::string path = core::get_savegame_path(kSlot).c_str();
    // The path must begin with the test's own folder. This is asserted before the removal below,
    // which would otherwise delete a save outside it.
    ASSERT_EQ(path.rfind(m_home.path(), 0), 0u) << "the test's own home: " << path;
    // Removed first, so that a file found afterwards can only come from this autosave.
    std::remove(path.c_str());
    EXPECT_TRUE(run(script::kOpAutoSaveGame, {}));
    ASSERT_FALSE(screen_lines().empty());
    // The line is recognised by its string id, so the check does not depend on a translated text.
    EXPECT_NE(screen_lines().front().find("ui_autosaving"), std::string::npos);
    std::FILE* saved = std::fopen(path.c_str(), "rb");
    EXPECT_NE(saved, nullptr) << path;
    // The expectation above does not end the test on failure, so a null file still has to be kept
    // from fclose.
    if (saved) {
        std::fclose(saved);
        std::remove(path.c_str());
    }
}

}  // namespace
}  // namespace zyn::operations
