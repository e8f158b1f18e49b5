// A new campaign over the Sample module as module loading's Game starts it:
// 06:00 of day 1 with the calendar ready for its first step, the trigger
// timers spread over their intervals, the troops prepared from the seed (one
// seed, one set of faces and equipment), the stack values and the player
// character drawn afresh, and the windows' tutorials shown again.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "campaign/campaign_loading.h"
#include "campaign/game.h"
#include "campaign/sample_campaign_fixture.h"
#include "campaign/troop_preparation.h"
#include "config/campaign_settings.h"
#include "core/context/script_registers.h"
#include "core/files/text_file_reader.h"
#include "core/random/crt_random.h"
#include "core/tasks/game_clock.h"
#include "core/text/language_table.h"
#include "platform/clock/clock.h"
#include "resources/characters/face_key.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/items/item_kind.h"
#include "script/records/skill.h"
#include "script/records/troop.h"
#include "script/triggers/campaign_triggers.h"
#include "script/triggers/simple_trigger.h"
#include "script/triggers/trigger.h"
#include "support/scoped_env.h"
#include "support/settings_guard.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::campaign {
namespace {

// A screen with nothing of its own, for the tutorial flags every window keeps.
class PlainWindow final : public ui::GameWindow {
public:
    [[nodiscard]] bool is_top_level() const override { return true; }
};

constexpr int32_t kSampleCaptain = 0;   // the player troop: a hero with skills, gold and an inventory
constexpr int32_t kSampleSpearman = 1;  // level 6, one attribute point short of level + 20
constexpr int32_t kSampleTroops = 12;   // the kingdom's eight, the outlaws' army of three and the spoils of a fight
constexpr int32_t kSampleBandit = 5;
// Skin 0 has 4 face keys, skin 1 has 12: a face holds as many morphs as its skin's keys.
constexpr int32_t kNarrowSkinKeys = 4;
constexpr int32_t kWideSkinKeys = 12;
// Face-key words: age and hair colour at their most, and 21 morphs of 7 (1.0).
constexpr uint64_t kOldestDarkestFace = 0xFFFull << 24;
constexpr uint64_t kAllMorphsAtOne = (1ull << 63) - 1;

// What one new game drew, troop by troop.
struct NewGameDraws {
    int32_t seed = 0;
    std::vector<std::array<uint64_t, 4>> faces;
    std::vector<std::array<script::ItemSlot, script::kEquipmentSlotCount>> equipment;
    std::vector<std::array<int32_t, script::kAttributeCount>> attributes;
    std::array<int32_t, kStackValueCount> stack_values{};
};

class NewGameTest : public SampleCampaignTest {
protected:
    void SetUp() override
    {
        SampleCampaignTest::SetUp();
        m_saved_skins.swap(resources::face_params().skins);
        m_saved_skin_count = resources::face_params().skin_count;
        add_skin(kNarrowSkinKeys);
        add_skin(kWideSkinKeys);
        load_sample_troops();
    }
    void TearDown() override
    {
        ui::window_stack().delete_game_windows();
        // The campaign's lists are the program's own: leave them empty.
        read_trigger_lists(0, 0.0f, 0.0f);
        resources::face_params().skins.swap(m_saved_skins);
        resources::face_params().skin_count = m_saved_skin_count;
        resources::face_params().reset_face();
        SampleCampaignTest::TearDown();
    }

    // A skin of that many face keys and no meshes: enough for a face's values.
    static void add_skin(int32_t face_keys)
    {
        resources::FaceParams& params = resources::face_params();
        auto skin = std::make_unique<resources::Skin>();
        skin->face_keys.resize(static_cast<size_t>(face_keys));
        params.skins.push_back(std::move(skin));
        params.skin_count = static_cast<int32_t>(params.skins.size());
    }

    // The Sample's troops as module loading reads them; every regular one
    // wants a face of its own, anywhere from the youngest, lightest-haired
    // face with every morph at 0 to the oldest with every morph at 1.
    void load_sample_troops()
    {
        ASSERT_EQ(script::load_troops_file(sample_module_path(), core::EngineString("troops.txt")), kSampleTroops);
        for (int32_t t = 0; t < script::troop_count(); ++t) {
            script::Troop& troop = script::get_troop(t);
            if (troop.is_hero())
                continue;
            troop.flags |= kTroopFlagRandomFace;
            troop.face_key_1 = {0, 0, 0, 0};
            troop.face_key_2 = {kOldestDarkestFace, kAllMorphsAtOne, kAllMorphsAtOne, kAllMorphsAtOne};
        }
    }

    // `count` campaign triggers of one interval and as many simple triggers of another.
    void read_trigger_lists(int32_t count, float trigger_hours, float simple_hours)
    {
        std::string triggers = std::to_string(count) + "\n";
        std::string simple_triggers = triggers;
        for (int32_t i = 0; i < count; ++i) {
            triggers += std::to_string(trigger_hours) + " 0 0\n" + script::block_text({}) + script::block_text({});
            simple_triggers += std::to_string(simple_hours) + "\n" + script::block_text({});
        }
        core::TextFileReader reader;
        open_text(reader, triggers);
        script::campaign_triggers().read(reader, "Game");
        core::TextFileReader simple_reader;
        open_text(simple_reader, simple_triggers);
        script::campaign_simple_triggers().read(simple_reader, "Game");
    }

    // A new game of module loading's Game over freshly read troops, the C
    // runtime sequence seeded with `sequence_seed` before it.
    NewGameDraws start_fresh_game(uint32_t sequence_seed)
    {
        load_sample_troops();
        core::crt_srand(sequence_seed);
        campaign_loading().create_game(0, 0);
        campaign_loading().start_new_game();
        NewGameDraws draws;
        draws.seed = game()->seed;
        for (int32_t t = 0; t < script::troop_count(); ++t) {
            const script::Troop& troop = script::get_troop(t);
            draws.faces.push_back(troop.face_key_1);
            draws.equipment.push_back(troop.equipment);
            draws.attributes.push_back(troop.attributes);
        }
        draws.stack_values = game()->stack_values;
        return draws;
    }

    static void wait_for_the_next_millisecond()
    {
        const uint32_t first_millisecond = platform::milliseconds_since_start();
        while (platform::milliseconds_since_start() == first_millisecond) {
        }
    }

    std::vector<std::unique_ptr<resources::Skin>> m_saved_skins;
    int32_t m_saved_skin_count = 0;
    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign{config::settings::campaign};
};

TEST_F(NewGameTest, ANewGameStandsAtSixOfDayOneWithTheCalendarReadyForItsFirstStep)
{
    m_home.write_file("languages/en/campaign.csv", "ui_group_1|Vanguard\nui_group_9|Reserve\n");
    core::language_table().set_language_code(core::EngineString("en"));
    core::language_table().load_language_files(core::EngineString((m_home.path() + "/").c_str()));
    core::clock_ticks[core::kCampaignClock] = 12345678;  // a campaign played before in this run
    campaign_loading().create_game(0, 0);
    Game& campaign = *game();
    campaign.hour_count = 77;
    campaign.day_count = campaign.week_count = campaign.month_count = campaign.year_count = 3;
    campaign_loading().start_new_game();

    EXPECT_EQ(core::clock_ticks[core::kCampaignClock], 600000u);
    EXPECT_EQ(campaign.campaign_timer.clock, core::kCampaignClock);
    EXPECT_FLOAT_EQ(campaign.campaign_timer.get_elapsed_seconds(), 6.0f);
    // The first step finds 6 hours past hour 0 and day 0 past -1: one hourly
    // and one daily update.
    EXPECT_EQ(campaign.hour_count, 0);
    EXPECT_EQ(campaign.day_count, -1);
    EXPECT_EQ(campaign.week_count, -1);
    EXPECT_EQ(campaign.month_count, -1);
    EXPECT_EQ(campaign.year_count, -1);
    EXPECT_EQ(campaign.show_gold_changes, 0) << "the campaign has not been launched yet";
    EXPECT_GE(campaign.seed, 0);
    EXPECT_LE(campaign.seed, core::kCrtRandMax);
    struct Case {
        int32_t group;
        const char* name;
    };
    const Case cases[] = {{0, "Vanguard"}, {4, "STR NOT FOUND: ui_group_5"}, {8, "Reserve"}};
    for (const Case& c : cases)
        EXPECT_STREQ(campaign.group_names[static_cast<size_t>(c.group)].c_str(), c.name) << c.group;
}

TEST_F(NewGameTest, ANewGameEmptiesTheScriptMachinesGlobalState)
{
    core::ScriptRegisters& registers = core::script_registers();
    registers.global_variables = {4, 5, 6};
    registers.trigger_params[0] = 17;
    registers.trigger_result = 3;
    registers.fixed_point_multiplier = 1000;
    campaign_loading().create_game(0, 0);
    campaign_loading().start_new_game();
    EXPECT_TRUE(registers.global_variables.empty());
    EXPECT_EQ(registers.trigger_params[0], core::ScriptRegisters::kUnsetTriggerParam);
    EXPECT_EQ(registers.trigger_result, 0);
    EXPECT_EQ(registers.fixed_point_multiplier, 100);
}

// What scripts kept on the module's troops, item kinds and scenes belongs to
// the campaign that kept it.
TEST_F(NewGameTest, ANewGameStartsWithoutTheScriptSlotsOfTheLastCampaign)
{
    scene::load_sites_file(sample_module_path());
    ASSERT_GT(scene::site_count(), 0);
    ASSERT_GT(script::item_kind_count(), 0);
    script::get_troop(0).slots.set(4, 1);
    script::get_item_kind(0).slots.set(2, 1);
    scene::find_site(0)->slots.set(7, 1);
    campaign_loading().create_game(0, 0);
    campaign_loading().start_new_game();
    EXPECT_EQ(script::get_troop(0).slots.size(), 0);
    EXPECT_EQ(script::get_item_kind(0).slots.size(), 0);
    EXPECT_EQ(scene::find_site(0)->slots.size(), 0);
    scene::clear_sites();
}

// Each trigger checks again a random part of its interval early, each simple
// trigger runs again that part of its own after 06:00; with 16 of each the
// parts are not all one.
TEST_F(NewGameTest, TheTriggerTimersStartARandomPartOfTheirIntervalIntoTheNewGame)
{
    constexpr int32_t kCount = 16;
    constexpr float kTriggerHours = 2.0f;
    constexpr float kSimpleHours = 24.0f;
    read_trigger_lists(kCount, kTriggerHours, kSimpleHours);
    campaign_loading().create_game(0, 0);
    campaign_loading().start_new_game();
    std::set<uint64_t> trigger_stamps;
    std::set<uint64_t> simple_stamps;
    for (int32_t i = 0; i < kCount; ++i) {
        // Read at clock 0 before the game; now 6 hours and a part of 2 hours ago.
        const float since_check = script::campaign_triggers().get(i).check_timer.get_elapsed_seconds();
        EXPECT_GE(since_check, 6.0f) << i;
        EXPECT_LT(since_check, 6.0f + kTriggerHours) << i;
        trigger_stamps.insert(script::campaign_triggers().get(i).check_timer.start);
        const float since_run = script::campaign_simple_triggers().get(i).timer.get_elapsed_seconds();
        EXPECT_GE(since_run, 0.0f) << i;
        EXPECT_LT(since_run, kSimpleHours) << i;
        simple_stamps.insert(script::campaign_simple_triggers().get(i).timer.start);
    }
    EXPECT_GT(trigger_stamps.size(), 1u);
    EXPECT_GT(simple_stamps.size(), 1u);
}

TEST_F(NewGameTest, TwoNewGamesOfOneSeedGiveTheSameFacesAndEquipmentButOtherStackValues)
{
    const std::array<uint64_t, 4> spearman_key = script::get_troop(kSampleSpearman).face_key_1;
    const NewGameDraws first = start_fresh_game(7);
    // The stack values are drawn from the clock's milliseconds: let them move on.
    wait_for_the_next_millisecond();
    const NewGameDraws second = start_fresh_game(7);

    EXPECT_EQ(second.seed, first.seed);
    EXPECT_EQ(second.faces, first.faces);
    EXPECT_EQ(second.equipment, first.equipment);
    EXPECT_EQ(second.attributes, first.attributes);
    EXPECT_NE(second.stack_values, first.stack_values);
    // The faces are the seed's own: another seed gives another, and either
    // differs from the key the troop was read with.
    EXPECT_NE(first.faces[kSampleSpearman], spearman_key);
    const NewGameDraws other = start_fresh_game(8);
    EXPECT_NE(other.seed, first.seed);
    EXPECT_NE(other.faces, first.faces);
    // The hero chose its equipment from its inventory: a weapon in hand.
    EXPECT_GE(first.equipment[kSampleCaptain][script::kEquipmentWeapon0].kind, 0);
    // The spearman's level grants one more attribute point than he has spent.
    int32_t spent = 0;
    for (int32_t value : first.attributes[kSampleSpearman])
        spent += value;
    EXPECT_EQ(spent, script::get_troop(kSampleSpearman).level + 20);
}

// A scripted run's ZYN2_SEED stands in for the clock: the stack values
// repeat however much later the second game starts.
TEST_F(NewGameTest, ZYN2_SEEDGivesTwoNewGamesTheSameStackValues)
{
    test_support::ScopedEnv seed("ZYN2_SEED", "4242");
    const NewGameDraws first = start_fresh_game(7);
    wait_for_the_next_millisecond();
    const NewGameDraws second = start_fresh_game(7);
    EXPECT_EQ(second.stack_values, first.stack_values);
    EXPECT_EQ(second.faces, first.faces);
}

// The face is made for the troop's skin: it holds as many morphs as that
// skin has face keys; a skin index past the module's skins takes the last.
TEST_F(NewGameTest, ARandomFaceHoldsTheMorphsOfTheTroopsSkin)
{
    struct Case {
        const char* what;
        int32_t troop;
        uint64_t skin;
        int32_t morphs;
    };
    const Case cases[] = {
        {"skin 0", kSampleSpearman, 0, kNarrowSkinKeys},
        {"skin 1", kSampleBandit, 1, kWideSkinKeys},
        {"skin 9, past the two skins", kSampleBandit + 1, 9, kWideSkinKeys},
    };
    for (const Case& c : cases)
        script::get_troop(c.troop).flags = (script::get_troop(c.troop).flags & ~script::kTroopFlagSkinMask) | c.skin;
    campaign_loading().create_game(0, 0);
    campaign_loading().start_new_game();
    for (const Case& c : cases) {
        const resources::FaceKey face(script::get_troop(c.troop).face_key_1);
        int32_t moved = 0;
        for (int32_t morph = 0; morph < resources::kFaceMorphCount; ++morph) {
            if (morph >= c.morphs)
                EXPECT_EQ(face.get_morph_field(morph), 0u) << c.what << ", morph " << morph;
            else
                moved += face.get_morph_field(morph) != 0 ? 1 : 0;
        }
        EXPECT_GT(moved, c.morphs / 2) << c.what;
        EXPECT_GT(face.get_age(), 0.0f) << c.what;
    }
}

TEST_F(NewGameTest, ThePlayerCharacterStartsNamelessUnskilledPennilessAndHealthy)
{
    script::Troop& player = script::get_troop(kSampleCaptain);
    player.gold = 500;
    player.set_name_only(core::EngineString("Aldric"));
    ASSERT_GT(player.get_skill_level(script::kSkillIronflesh), 0);
    const int32_t strength = player.get_attribute(script::kAttributeStrength);
    campaign_loading().create_game(0, 0);
    ASSERT_EQ(game()->player_troop, kSampleCaptain);
    campaign_loading().start_new_game();

    EXPECT_TRUE(player.name.empty());
    for (int32_t skill = 0; skill < script::kSkillCount; ++skill)
        EXPECT_EQ(player.get_skill_level(skill), 0) << skill;
    EXPECT_EQ(player.gold, 0);
    EXPECT_GE(player.experience, 107);
    EXPECT_LT(player.experience, 157);
    EXPECT_FLOAT_EQ(player.hit_points, static_cast<float>(strength + 35));
    EXPECT_EQ(player.attribute_points, 4);
    EXPECT_EQ(player.skill_points, 4);
    EXPECT_EQ(player.proficiency_points, 10);
    EXPECT_EQ(player.get_attribute(script::kAttributeStrength), strength) << "the player spends no level points";
}

// The main party keeps the map icon its record names (the flag word's low
// byte) and starts with an aggressiveness of 8.
TEST_F(NewGameTest, TheMainPartyKeepsItsIconAndStartsWithAnAggressivenessOfEight)
{
    campaign_loading().create_game(0, 0);
    campaign_loading().start_new_game();
    const Party* main = game()->get_main_party();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->get_icon(), 1) << "the Sample's main party is drawn with icon 1";
    EXPECT_EQ((main->personality >> 4) & 0xF, 8u);
}

TEST_F(NewGameTest, TheWindowsTutorialsShowAgainUnlessKeptOrSkipped)
{
    struct Case {
        const char* what;
        bool keep_tutorials;
        bool skip_tutorial;
        bool still_shown;
    };
    const Case cases[] = {
        {"a new single-player game", false, false, false},
        {"a multiplayer start keeps them", true, false, true},
        {"tutorials skipped by the configuration", false, true, true},
    };
    ui::WindowStack& stack = ui::window_stack();
    for (const Case& c : cases) {
        stack.register_window(ui::WindowId::message, std::make_unique<PlainWindow>());
        stack.register_window(ui::WindowId::loading, std::make_unique<PlainWindow>());
        stack.window(ui::WindowId::message)->tutorial_shown = true;
        stack.window(ui::WindowId::loading)->tutorial_shown = true;
        config::settings::campaign.bSkipTutorial = c.skip_tutorial;
        campaign_loading().create_game(0, 0);
        campaign_loading().start_new_game(c.keep_tutorials);
        EXPECT_EQ(stack.window(ui::WindowId::message)->tutorial_shown, c.still_shown) << c.what;
        EXPECT_EQ(stack.window(ui::WindowId::loading)->tutorial_shown, c.still_shown) << c.what;
        load_sample_troops();
    }
}

}  // namespace
}  // namespace zyn::campaign
