// The Sample's campaign scripts run by the real script machine and
// operations on the Sample's campaign and world map: its battle hook
// decides a fight between a strong and a weak party within a few rounds,
// with casualties; its four-hourly simple trigger sends a band out from the
// bandit camp and a caravan toward Eastford, until enough are out; its date
// hook names the day.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "campaign/campaign_loading.h"
#include "campaign/economy/economy_texts.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/party_templates/party_template.h"
#include "campaign/sample_campaign_fixture.h"
#include "campaign/world_map/world_map.h"
#include "campaign/world_map/world_map_fixture.h"
#include "core/context/script_registers.h"
#include "core/files/current_module.h"
#include "core/files/text_file_reader.h"
#include "core/random/crt_random.h"
#include "core/tasks/game_clock.h"
#include "mission/hits/player_tallies.h"
#include "operations/base_operation_executor.h"
#include "script/hooks/engine_hooks.h"
#include "script/items/item_kind.h"
#include "script/loading/module_record_files.h"
#include "script/loading/module_script_files.h"
#include "script/loading/module_strings.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"
#include "script/triggers/simple_trigger.h"
#include "support/settings_guard.h"

namespace zyn::campaign {
namespace {

// Parties of the Sample's parties.txt, by their place in it.
constexpr int32_t kWestmarch = 3;
constexpr int32_t kEastford = 4;
constexpr int32_t kBanditCamp = 5;
constexpr int32_t kSpawnTrigger = 2;  // the four-hourly one of simple_triggers.txt
// The loop counts only rounds answered with 0, and the count must stay below this. Five unfinished
// rounds and an ending sixth still pass, while six unfinished ones fail.
constexpr int32_t kMostRounds = 6;

// The fixture loads the Sample's strings, scripts and simple triggers, starts a new game and lays
// out its world map. The tests then drive the module from outside: simulate_round() calls the
// battle hook directly, and run_spawn_trigger() moves the campaign clock and lets the trigger
// list's own entry run.
class SampleCampaignScriptsTest : public SampleCampaignTest {
protected:
    void SetUp() override
    {
        // The campaign clock is global and run_spawn_trigger() moves it forward, so its value is
        // kept before anything else happens and put back as the last step of TearDown().
        m_clock = core::clock_ticks[core::kCampaignClock];
        SampleCampaignTest::SetUp();
        const core::EngineString module_path = sample_module_path();
        ASSERT_GT(script::load_strings_file(module_path), 0);
        ASSERT_GT(script::load_scripts_file(module_path), 0);
        // The loader answers with a count while kSpawnTrigger is an index, so the count must be
        // greater than 2 for get(kSpawnTrigger) to exist.
        ASSERT_GT(script::load_simple_triggers_file(module_path, m_triggers), kSpawnTrigger);
        script::set_operation_executor(&operations::base_operation_executor());
        // The map is emptied before the new game and read after it. The grid comes last, once the
        // map file has been read.
        clear_world_map();
        campaign_loading().create_game(0, 0);
        campaign_loading().start_new_game();
        ASSERT_NE(game(), nullptr);
        read_world_map_file(module_path.c_str());
        build_map_scene_grid();
        ASSERT_NE(map_scene(), nullptr);
        // A fixed seed makes casualties and spawn places repeat from run to run. It is set last,
        // so draws made while loading cannot shift the sequence the tests see.
        core::crt_srand(3);
    }
    void TearDown() override
    {
        script::set_operation_executor(nullptr);
        clear_world_map();
        // A file that holds only the count 0 replaces the Sample's scripts with an empty table,
        // and the strings below are replaced in the same way, so neither reaches the next test.
        load_scripts("0\n");
        core::TextFileReader no_strings;
        open_text(no_strings, "0\n");
        script::read_module_strings(no_strings);
        SampleCampaignTest::TearDown();
        core::clock_ticks[core::kCampaignClock] = m_clock;
    }

    static Party& party(int32_t id) { return *game()->get_party(id); }
    static int32_t healthy(int32_t id)
    {
        // The three counts are filled in by reference. Wounded troops are among the members, so
        // they are taken off: 10 members with 3 wounded give 7. Prisoners are counted but do not
        // fight.
        int32_t members = 0;
        int32_t wounded = 0;
        int32_t prisoners = 0;
        game()->count_party_troops(id, members, wounded, prisoners);
        return members - wounded;
    }
    // One round of the module's battle hook; its answer.
    static int64_t simulate_round(int32_t a, int32_t b)
    {
        // The register keeps its value between calls. Without this reset, a round in which the
        // hook sets no result would return the answer of an earlier one.
        core::script_registers().trigger_result = 0;
        EXPECT_TRUE(script::run_engine_script(script::kHookGameEventSimulateBattle, a, b));
        return core::script_registers().trigger_result;
    }
    // Four campaign hours and a bit pass; the spawn trigger runs once.
    void run_spawn_trigger()
    {
        // The list was built on this clock, so moving it by five units takes the four-hourly
        // trigger past its interval on each call.
        core::clock_ticks[core::kCampaignClock] += 5 * core::kClockTicksPerUnit;
        m_triggers.get(kSpawnTrigger).run(1);
    }
    // The live parties of the template, and the last one in the table's order.
    static int32_t count_of_template(const char* id, int32_t& last)
    {
        int32_t count = 0;
        const PartyTable& parties = game()->parties;
        // Ids can have gaps, so next_id() does the stepping, and ids_issued() is the end of the
        // ids rather than the number of live parties.
        for (int32_t p = parties.first_id(); p < parties.ids_issued(); parties.next_id(p)) {
            const PartyTemplate& recipe = party_templates()[static_cast<size_t>(party(p).party_template)];
            // The camp is left out by its id, so that only bands sent out are counted whatever
            // template the camp has. On no match the caller's value in last stays as it was.
            if (recipe.string_id == id && p != kBanditCamp) {
                ++count;
                last = p;
            }
        }
        return count;
    }

    script::SimpleTriggerList m_triggers{core::kCampaignClock};
    uint64_t m_clock = 0;
};

TEST_F(SampleCampaignScriptsTest, TheBattleHookEndsAStrongPartysFightWithAWeakOneWithinAFewRounds)
{
    const int32_t strong_before = healthy(kWestmarch);
    const int32_t weak_before = healthy(kBanditCamp);
    // The expectations below only make sense if Westmarch starts with more healthy troops, so the
    // test stops here if the Sample's data says otherwise.
    ASSERT_GT(strong_before, weak_before);
    int32_t rounds = 0;
    while (rounds < kMostRounds && simulate_round(kWestmarch, kBanditCamp) == 0)
        ++rounds;
    ASSERT_LT(rounds, kMostRounds) << "the battle never ended";
    EXPECT_EQ(healthy(kBanditCamp), 0) << "the weak side has no healthy troops left";
    EXPECT_GT(healthy(kWestmarch), 0) << "the strong side stands";
    EXPECT_LT(healthy(kWestmarch), strong_before) << "the strong side had casualties too";
    // The main party receives no casualties of the fight.
    EXPECT_EQ(party(game()->main_party).count_member_troops(), 7);
}

TEST_F(SampleCampaignScriptsTest, TheBattleHookGoesOnWhileBothSidesHaveHealthyTroops)
{
    // With 200 troops in the first stack of each side, one round cannot wipe out either, so the
    // hook has to answer 0, meaning that the fight goes on.
    party(kWestmarch).get_stack(0).count = 200;
    party(kBanditCamp).get_stack(0).count = 200;
    EXPECT_EQ(simulate_round(kWestmarch, kBanditCamp), 0);
    EXPECT_GT(healthy(kWestmarch), 0);
    EXPECT_GT(healthy(kBanditCamp), 0);
}

TEST_F(SampleCampaignScriptsTest, TheSpawnTriggerSendsABandToPatrolTheCampAndACaravanToEastford)
{
    // The band appears around the camp and the caravan around Westmarch, so both homes are put on
    // the map before the trigger runs.
    for (const int32_t home : {kBanditCamp, kWestmarch})
        party(home).place_on_map();
    run_spawn_trigger();
    int32_t band = -1;
    int32_t caravan = -1;
    // These two are assertions because the ids they fill in are used for lookups next, and -1 is
    // no party.
    ASSERT_EQ(count_of_template("pt_bandits", band), 1);
    ASSERT_EQ(count_of_template("pt_caravan", caravan), 1);
    const Party& bandits = party(band);
    // The distance is taken in a straight line from the camp's place at 20, 18. A band at 23, 22
    // would be 5 away.
    EXPECT_LE(std::hypot(bandits.position.x - 20.0f, bandits.position.y - 18.0f), game()->spawn_radius);
    EXPECT_GE(bandits.current_face, 0) << "the band stands on the map";
    EXPECT_EQ(bandits.ai_behaviour, kBehaviourPatrolParty);
    EXPECT_EQ(bandits.ai_object, kBanditCamp);
    EXPECT_GT(bandits.count_member_troops(), 0);
    const Party& merchants = party(caravan);
    EXPECT_LE(std::hypot(merchants.position.x - 10.0f, merchants.position.y - 10.0f), game()->spawn_radius);
    EXPECT_EQ(merchants.ai_behaviour, kBehaviourTravelToParty);
    EXPECT_EQ(merchants.ai_object, kEastford);
}

TEST_F(SampleCampaignScriptsTest, TheSpawnTriggerStopsAtThreeBandsAndTwoCaravansOut)
{
    // Five runs are more than either limit, so the final 3 and 2 come from the trigger's own check
    // and not from the number of runs.
    for (int32_t run = 0; run < 5; ++run)
        run_spawn_trigger();
    int32_t last = -1;
    EXPECT_EQ(count_of_template("pt_bandits", last), 3);
    EXPECT_EQ(count_of_template("pt_caravan", last), 2);
}

TEST_F(SampleCampaignScriptsTest, TheDateIsTheDayCountedFromOne)
{
    EXPECT_EQ(format_date_text(0), "Day 1");
    // The argument is in hours: 50 hours hold two whole days of 24, and counting from one makes
    // that day 3.
    EXPECT_EQ(format_date_text(50), "Day 3");
}

}  // namespace
}  // namespace zyn::campaign
