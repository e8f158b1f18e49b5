// A map battle's simulated rounds through the module's scripts: the simple
// triggers of code -5 see the two parties as trigger parameters 1 and 2
// and may answer first; otherwise the hook "game_event_simulate_battle"
// (party_b, party_a) answers. A non-zero answer ends the battle (both sides
// back to their AI, a battle track where troops fell) and then runs
// "game_event_battle_end" with the same two parties; 0 lets it go on.

#include <gtest/gtest.h>

#include <vector>

#include "campaign/map/map_track.h"
#include "campaign/map_events/map_event_fixture.h"

namespace zyn::campaign {
namespace {

constexpr int32_t kBehaviourInBattle = 7;

class MapEventSimulationTest : public MapEventTest {
protected:
    void SetUp() override
    {
        MapEventTest::SetUp();
        campaign().main_party = make_party({hero(kPlayerHero)}, 10.0f, 10.0f);
        bandits = make_party({regulars(12)}, 3.0f, 3.0f);
        caravan = make_party({regulars(5), regulars(2, 2)}, 4.0f, 3.0f);
    }
    // The caravan's guards fall as a module's script takes them: its stacks
    // emptied, left for the round's tidy to remove.
    void lose_caravan_guards()
    {
        for (int32_t i = 0; i < party(caravan).stack_count; ++i) {
            party(caravan).get_stack(i).count = 0;
            party(caravan).get_stack(i).wounded = 0;
        }
    }
    static Party& party(int32_t id) { return *campaign().get_party(id); }

    int32_t bandits = -1;
    int32_t caravan = -1;
};

TEST_F(MapEventSimulationTest, AnAnswerOfOneOnTheThirdRoundEndsTheBattleLeavesATrackAndFreesBothSides)
{
    load_module_scripts({simulation_ending_on_round(3), tracing_hook("game_event_battle_end")});
    MapEvent& event = make_battle(bandits, caravan, 3.5f, 3.5f);
    const int32_t id = event.index;
    ASSERT_EQ(event.track_size, 12 + 7);
    lose_caravan_guards();

    step_events_for(0.12f);
    ASSERT_EQ(rounds_run(), 1);
    EXPECT_TRUE(campaign().map_events.is_live(id));
    EXPECT_EQ(party(caravan).stack_count, 0) << "the round tidied the emptied stacks away";
    step_events_for(0.75f);
    ASSERT_EQ(rounds_run(), 2);
    EXPECT_TRUE(campaign().map_events.is_live(id)) << "an answer of 0 lets the battle go on";
    EXPECT_TRUE(m_executor.trace.empty()) << "the end hook waits for the end";

    // Frame by frame until the battle is over, the clock left at its end.
    for (int32_t frame = 0; frame < 40 && campaign().map_events.is_live(id); ++frame) {
        advance_campaign_hours(0.02f);
        event.step();
    }
    ASSERT_EQ(rounds_run(), 3);
    EXPECT_FALSE(campaign().map_events.is_live(id));
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{caravan, bandits}))
        << "game_event_battle_end runs once with (party_b, party_a)";

    ASSERT_EQ(campaign().map_tracks.size(), 1u) << "12 troops are left of 19";
    const MapTrack& track = campaign().map_tracks[0];
    EXPECT_EQ(track.packed, 19u | kTrackBattle);
    EXPECT_FLOAT_EQ(track.x, 3.5f);
    EXPECT_FLOAT_EQ(track.y, 3.5f);

    struct Side {
        int32_t party;
        float decision_hours;
    };
    for (const Side side : {Side{bandits, 0.4f}, Side{caravan, 0.1f}}) {
        SCOPED_TRACE(side.party);
        const Party& freed = party(side.party);
        EXPECT_EQ(freed.current_behaviour, 0);
        EXPECT_EQ(freed.map_event, -1);
        EXPECT_FLOAT_EQ(freed.ai_decision_interval, side.decision_hours);
        EXPECT_EQ(freed.ai_decision_timer.start, core::clock_ticks[core::kCampaignClock]);
    }
}

TEST_F(MapEventSimulationTest, ABattleWhoseSidesKeptEveryTroopLeavesNoTrack)
{
    load_module_scripts({simulation_ending_on_round(1)});
    const int32_t id = make_battle(bandits, caravan).index;
    step_events_for(0.12f);
    EXPECT_FALSE(campaign().map_events.is_live(id));
    EXPECT_TRUE(campaign().map_tracks.empty());
}

TEST_F(MapEventSimulationTest, TheSimpleTriggersOfCodeMinusFiveAnswerFirstAndTheHookOnlyWhenTheyLeaveZero)
{
    struct Case {
        const char* what;
        std::vector<std::pair<float, std::vector<TestStatement>>> triggers;
        std::vector<int64_t> trace;  // what the hooks traced, in order
        bool ended;
    };
    const std::vector<TestStatement> answer_one = {{script::kTestTrace, {5}}, {script::kTestSetResult, {1}}};
    const std::vector<TestStatement> trace_only = {{script::kTestTrace, {5}}};
    const Case cases[] = {
        {"a -5 trigger answers 1: the hook is skipped", {{-5.0f, answer_one}}, {5, 31}, true},
        {"a code of -4.6 rounds to -5", {{-4.6f, answer_one}}, {5, 31}, true},
        {"a -5 trigger leaves 0: the hook answers", {{-5.0f, trace_only}}, {5, 6, 31}, true},
        {"triggers of other codes only: the hook answers", {{-6.0f, answer_one}, {1.0f, answer_one}}, {6, 31}, true},
        {"no simple triggers: the hook answers", {}, {6, 31}, true},
    };
    load_module_scripts({{"game_event_simulate_battle", {{script::kTestTrace, {6}}, {script::kTestSetResult, {1}}}},
                         {"game_event_battle_end", {{script::kTestTrace, {31}}}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load_simple_triggers(c.triggers);
        m_executor.trace.clear();
        core::script_registers().trigger_result = 7;
        MapEvent& event = make_battle(bandits, caravan);
        const int32_t id = event.index;
        event.simulate_round();
        EXPECT_EQ(m_executor.trace, c.trace);
        EXPECT_EQ(campaign().map_events.is_live(id), !c.ended);
        EXPECT_EQ(core::script_registers().trigger_params[0], caravan) << "trigger parameter 1: party_b";
        EXPECT_EQ(core::script_registers().trigger_params[1], bandits) << "trigger parameter 2: party_a";
    }
}

TEST_F(MapEventSimulationTest, ARoundStartsFromATriggerResultOfZero)
{
    // The hook answers nothing; a result left by an earlier script must not end the battle.
    load_module_scripts({{"game_event_simulate_battle", {{script::kTestSucceed}}}});
    MapEvent& event = make_battle(bandits, caravan);
    core::script_registers().trigger_result = 1;
    event.simulate_round();
    EXPECT_TRUE(campaign().map_events.is_live(event.index));
    EXPECT_EQ(core::script_registers().trigger_result, 0);
    EXPECT_EQ(party(bandits).current_behaviour, kBehaviourInBattle);
}

TEST_F(MapEventSimulationTest, EveryPartyOfBothTreesIsTidiedAfterTheScripts)
{
    load_module_scripts({{"game_event_simulate_battle", {{script::kTestSucceed}}}});
    const int32_t escort = make_party({regulars(0), regulars(3)});
    campaign().attach_party(escort, bandits);
    MapEvent& event = make_battle(bandits, caravan);
    party(bandits).get_stack(0).count = 0;
    event.simulate_round();
    EXPECT_EQ(party(bandits).stack_count, 0);
    EXPECT_EQ(party(escort).stack_count, 1) << "the attached party's empty stack went too";
    EXPECT_EQ(party(caravan).stack_count, 2);
}

}  // namespace
}  // namespace zyn::campaign
