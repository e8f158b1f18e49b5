// The campaign step: how long a frame lasts in campaign hours, the clock it
// advances, the calendar's updates at most once a frame, the module's
// triggers, the one removal a frame and the reveal shortcut.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "campaign/campaign_events.h"
#include "campaign/clock/campaign_clock_fixture.h"
#include "core/context/game_context.h"
#include "script/interpreter/opcodes.h"
#include "script/records/troop.h"
#include "support/seam_guard.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kWoundTreatmentSkill = 11;  // asked twice by each hourly healing of the main party
constexpr int32_t kCampaignClockTrainingSkill = 17;
constexpr int32_t kBehaviourHidden = 8;
constexpr int32_t kBehaviourEscort = 10;
constexpr const char* kTrainingDone = "Day's training is complete.";
constexpr float kFrame = 1.0f / 60.0f;

class CampaignStepTest : public CampaignClockTest {
protected:
    // The main party's hourly healing asks the module for the player's
    // wound-treatment skill: the hook traces the skill it is asked for.
    void trace_skill_questions()
    {
        // The hook stores its second parameter, the skill, and traces it. Each question therefore
        // leaves one number in the executor's trace, which hourly_updates_since counts.
        load_scripts("1\ngame_get_skill_modifier_for_troop 0\n" +
                     script::block_text({{script::kOpStoreParameter, {test_support::local(0), 2}},
                                         {kTestTrace, {test_support::local(0)}}}));
    }
    // The player's hero trains a stack of recruits every day.
    static void give_main_party_a_trainer()
    {
        // The trainer must stand above the recruits in level and have the skill; otherwise no
        // training takes place and the line that daily_updates_shown counts never appears.
        script::get_troop(kPlayerHero).level = 10;
        script::get_troop(kPlayerHero).set_skill_level(kCampaignClockTrainingSkill, 2);
        main_party().add_members(kRecruit, 5, 0, 0, true);
    }
    // The hourly updates since the trace's `from`.
    int32_t hourly_updates_since(size_t from) const
    {
        // Other skills may be asked for as well, so only the wound-treatment ones are counted.
        // Each healing asks twice, hence the halving: two entries of 11 in the trace mean one
        // hourly update.
        int32_t questions = 0;
        for (size_t i = from; i < m_executor.trace.size(); ++i)
            questions += m_executor.trace[i] == kWoundTreatmentSkill ? 1 : 0;
        return questions / 2;
    }
    static int32_t daily_updates_shown()
    {
        int32_t count = 0;
        // shown_lines empties the log, so each call counts the daily updates since the previous
        // call and not since the start of the test.
        for (const std::string& line : shown_lines())
            count += line == kTrainingDone ? 1 : 0;
        return count;
    }
};

}  // namespace

TEST_F(CampaignStepTest, FortyEightHoursAtMapSpeedTwoFromSixInTheMorningEndAtHourFiftyFourOfDayTwo)
{
    load_fixture_map();
    main_party().position = core::Vec3(3.0f, 3.0f, 0.0f);
    trace_skill_questions();
    give_main_party_a_trainer();

    // 11520 frames at 60 a second are 192 seconds, and 192 x 0.25 gives the 48 hours.
    constexpr int32_t kFrames = 11520;  // 48 hours at a quarter of an hour each second
    int64_t ticks = 0;
    int32_t hourly = 0;
    int32_t daily = 0;
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        // The trace only grows, so its size before the step marks where this frame's questions
        // begin.
        const size_t traced = m_executor.trace.size();
        campaign().advance_campaign(kFrame);
        // Repeats the rounding per frame: 0.25 / 60 x 100,000 is 416.67 and becomes 417. Rounding
        // the whole stretch once would give a different sum.
        ticks += std::llround(0.25 * static_cast<double>(kFrame) * 100000.0);
        const int32_t hourly_now = hourly_updates_since(traced);
        const int32_t daily_now = daily_updates_shown();
        // Checked in every frame, since totals alone would not show two updates in one frame and
        // none in another.
        ASSERT_LE(hourly_now, 1) << "frame " << frame;
        ASSERT_LE(daily_now, 1) << "frame " << frame;
        hourly += hourly_now;
        daily += daily_now;
    }
    // 417 x 11520 is 4,803,840 ticks, or 48.04 hours. Added to the 6 at the start this is hour 54,
    // which lies in day 2 (54 / 24 = 2.25).
    EXPECT_EQ(campaign().hour_count, 54);
    EXPECT_EQ(campaign().day_count, 2);
    EXPECT_EQ(static_cast<int64_t>(core::clock_ticks[core::kCampaignClock]) - kNewGameTicks, ticks);
    EXPECT_EQ(ticks, int64_t{417} * kFrames);  // each frame rounds 416.67 ticks up
    EXPECT_EQ(hourly, 49);                     // hour 6 at the first step, then 7 to 54
    EXPECT_EQ(daily, 3);                       // day 0 at the first step, then days 1 and 2
    // The step itself is kept unrounded; only the ticks added to the clock are whole numbers.
    EXPECT_FLOAT_EQ(campaign().step_hours, 0.25f * kFrame);
    EXPECT_FLOAT_EQ(core::clock_delta[core::kCampaignClock], 0.25f * kFrame);
}

TEST_F(CampaignStepTest, TheFirstStepOfANewGameRunsTheHourlyAndTheDailyUpdateOnce)
{
    trace_skill_questions();
    give_main_party_a_trainer();
    // The counters start at hour 0 and day -1 while the clock stands at hour 6 of day 0, so both
    // are behind and the first step catches up with one update each.
    campaign().advance_campaign(kFrame);
    EXPECT_EQ(hourly_updates_since(0), 1);
    EXPECT_EQ(daily_updates_shown(), 1);
    EXPECT_EQ(campaign().hour_count, 6);
    EXPECT_EQ(campaign().day_count, 0);

    campaign().advance_campaign(kFrame);
    // This count runs from the start of the trace, so it still includes the first step's update,
    // while the daily count below covers only the second step.
    EXPECT_EQ(hourly_updates_since(0), 1);
    EXPECT_EQ(daily_updates_shown(), 0);
}

TEST_F(CampaignStepTest, TwoHoursInOneFrameRunTheHourlyUpdateOnce)
{
    // This step takes the update for hour 6 before the hook is loaded, so the trace starts clean
    // for the long frame.
    campaign().advance_campaign(kFrame);
    trace_skill_questions();
    // The clock goes from just past 6 to about 8.5. Hours 7 and 8 both begin within the frame, yet
    // one update runs and the counter goes straight to 8.
    campaign().advance_campaign(10.0f);  // 2.5 hours
    EXPECT_EQ(hourly_updates_since(0), 1);
    EXPECT_EQ(campaign().hour_count, 8);
    EXPECT_EQ(campaign().day_count, 0);
}

TEST_F(CampaignStepTest, RestRunsFasterCountsDownAndTellsTheTriggersItIsRest)
{
    struct Case {
        int32_t rest_speed;
        float step;
        float rest_left;
    };
    // An ordinary frame of 0.1 s lasts 0.025 hours. Rest speed 0 gives ten times that, 0.25, and
    // rest speed 4 gives four times, 0.1. The step is taken off the 5 hours of rest: 5 - 0.25 =
    // 4.75.
    const Case cases[] = {{0, 0.25f, 4.75f}, {4, 0.1f, 4.9f}};
    add_tracing_campaign_triggers(1, 2);
    for (const Case& c : cases) {
        // Codes pile up over the cases, so they are cleared to let each case be compared with
        // exactly one step's worth.
        m_executor.trigger_codes.clear();
        campaign().rest_hours = 5.0f;
        campaign().rest_speed = c.rest_speed;
        const uint64_t before = core::clock_ticks[core::kCampaignClock];
        campaign().advance_campaign(0.1f);
        EXPECT_FLOAT_EQ(campaign().step_hours, c.step) << c.rest_speed;
        EXPECT_FLOAT_EQ(campaign().rest_hours, c.rest_left) << c.rest_speed;
        EXPECT_EQ(core::clock_ticks[core::kCampaignClock] - before, std::llround(c.step * 100000.0f));
        // The simple trigger's one operation, then the trigger's condition and consequence.
        EXPECT_EQ(m_executor.trigger_codes, (std::vector<int32_t>(3, 0x10001))) << c.rest_speed;
    }
}

TEST_F(CampaignStepTest, TheStepFollowsTheMapSpeedModeThePauseAndTheNetworkMode)
{
    const int32_t escorted = make_party({regulars(3)}, 20.0f, 20.0f);
    struct Case {
        const char* what;
        int32_t mode;
        bool paused;
        core::NetworkMode network;
        bool ctrl;
        bool moving;
        int32_t escort_behaviour;  // of the escorted party; -1: no escort
        float step;                // hours of a 0.1 s frame
    };
    // Mode and pause decide the step in single player, ctrl multiplies it by ten (0.025 to 0.25),
    // and a campaign client runs at 0.025 whatever its mode or pause. The two escort rows differ
    // only in the behaviour of the escorted party: 0 lets time run while the main party stands,
    // hidden stops it.
    const Case cases[] = {
        {"still", kMapSpeedStill, false, core::NetworkMode::single_player, false, true, -1, 0.0f},
        {"always", kMapSpeedAlways, false, core::NetworkMode::single_player, false, false, -1, 0.025f},
        {"always with ctrl", kMapSpeedAlways, false, core::NetworkMode::single_player, true, false, -1, 0.25f},
        {"while moving, standing", kMapSpeedWhileMoving, false, core::NetworkMode::single_player, false, false, -1,
         0.0f},
        {"while moving, moving", kMapSpeedWhileMoving, false, core::NetworkMode::single_player, false, true, -1,
         0.025f},
        {"escorting a moving party", kMapSpeedWhileMoving, false, core::NetworkMode::single_player, false, false, 0,
         0.025f},
        {"escorting a hidden party", kMapSpeedWhileMoving, false, core::NetworkMode::single_player, false, false,
         kBehaviourHidden, 0.0f},
        {"paused", kMapSpeedAlways, true, core::NetworkMode::single_player, false, true, -1, 0.0f},
        {"paused campaign client", kMapSpeedStill, true, core::NetworkMode::campaign_client, false, false, -1, 0.025f},
        {"campaign client", kMapSpeedStill, false, core::NetworkMode::campaign_client, false, false, -1, 0.025f},
    };
    // Every field a row controls is assigned again for each case, so no setting of an earlier row
    // carries over.
    for (const Case& c : cases) {
        Game& game = campaign();
        game.map_speed_mode = c.mode;
        game.paused = c.paused ? 1 : 0;
        core::game_context().network_mode = c.network;
        input::input_state().keys[kKeyLeftControl] = c.ctrl ? kKeyDown : 0;
        Party& main = main_party();
        // A waypoint other than zero is what makes the main party count as moving.
        main.next_waypoint = c.moving ? core::Vec2(1.0f, 0.0f) : core::Vec2(0.0f, 0.0f);
        main.current_behaviour = c.escort_behaviour >= 0 ? kBehaviourEscort : 0;
        main.current_target = c.escort_behaviour >= 0 ? escorted : -1;
        // Rows without an escort hold -1, which becomes behaviour 0 here.
        party(escorted).current_behaviour = std::max(c.escort_behaviour, 0);
        // The clock keeps running from case to case, so only the difference is compared with the
        // step.
        const uint64_t before = core::clock_ticks[core::kCampaignClock];
        game.advance_campaign(0.1f);
        EXPECT_FLOAT_EQ(game.step_hours, c.step) << c.what;
        EXPECT_EQ(core::clock_ticks[core::kCampaignClock] - before, std::llround(c.step * 100000.0f)) << c.what;
    }
}

TEST_F(CampaignStepTest, APausedStepRunsNothing)
{
    add_tracing_campaign_triggers(1, 2);
    campaign().paused = 1;
    // A running step sets this back to 0, so the 7 that survives shows the step ended before that
    // point.
    campaign().request_value = 7;
    campaign().advance_campaign(0.1f);
    EXPECT_TRUE(m_executor.trace.empty());
    EXPECT_EQ(campaign().request_value, 7);
    // The counter stays at 0 although the clock stands at hour 6: a paused step does not even
    // catch up with the hour.
    EXPECT_EQ(campaign().hour_count, 0);
    EXPECT_EQ(core::clock_ticks[core::kCampaignClock], static_cast<uint64_t>(kNewGameTicks));
}

TEST_F(CampaignStepTest, EachStepRunsTheSimpleTriggersThenTheTriggersWithCodeOne)
{
    add_tracing_campaign_triggers(1, 2);
    campaign().request_value = 7;
    campaign().advance_campaign(kFrame);
    // Each step marks the main party's speed dirty, and its map step, later
    // in the same frame, computes it again.
    main_party().speed_dirty = false;
    // A value the computation is not expected to give. With the dirty flag cleared as well, it
    // changes only if the step marks the speed dirty and then computes it again.
    main_party().base_speed = -1.0f;
    campaign().advance_campaign(kFrame);
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{1, 2, 1, 2}));
    // Two steps with three traced operations each: the simple trigger's one, and the trigger's
    // condition and consequence.
    EXPECT_EQ(m_executor.trigger_codes, (std::vector<int32_t>(6, 1)));
    EXPECT_EQ(campaign().request_value, 0);
    EXPECT_NE(main_party().base_speed, -1.0f);
}

TEST_F(CampaignStepTest, EachStepTellsTheModulesLuaAfterTheTriggersUnlessPaused)
{
    // The recorder notes how long the trace was when the event came. That shows the order: a
    // length of 2 after the first step means both triggers had already run.
    struct RecordedEvents final : CampaignEvents {
        explicit RecordedEvents(const test_support::FakeExecutor& executor) : executor(executor) {}
        void world_trigger() override { traced_before.push_back(executor.trace.size()); }
        const test_support::FakeExecutor& executor;
        std::vector<size_t> traced_before;  // the trigger runs traced when the event came
    } events(m_executor);
    test_support::SeamGuard<CampaignEvents> guard(campaign_events_seam(), &events);
    add_tracing_campaign_triggers(1, 2);
    campaign().advance_campaign(kFrame);
    campaign().advance_campaign(kFrame);
    campaign().paused = 1;
    campaign().advance_campaign(kFrame);
    // The second event finds four entries, and the paused third step adds no event.
    EXPECT_EQ(events.traced_before, (std::vector<size_t>{2, 4}));
}

TEST_F(CampaignStepTest, OnlyOnePartyThatAskedToGoIsRemovedEachFrame)
{
    const int32_t first = make_party({regulars(2)});
    const int32_t second = make_party({regulars(2)});
    const int32_t stays = make_party({regulars(2)});
    // Two conditions are needed for removal, the hidden behaviour and the flag. Both parties meet
    // them at the same moment, so only the limit of one a frame can keep them apart.
    for (const int32_t id : {first, second}) {
        party(id).current_behaviour = kBehaviourHidden;
        party(id).flags |= kPartyRemoveAtBehaviourEnd;
    }
    party(stays).flags |= kPartyRemoveAtBehaviourEnd;  // not hidden: it stays

    // The client step comes first, while both parties are still due, so their survival shows that
    // a client does not act on the request.
    core::game_context().network_mode = core::NetworkMode::campaign_client;
    campaign().advance_campaign(kFrame);
    EXPECT_TRUE(campaign().party_exists(first));
    EXPECT_TRUE(campaign().party_exists(second));  // a client leaves removals to its server

    // The last of them in pool order goes first.
    int32_t later = -1;
    PartyTable& parties = campaign().parties;
    // Walks the table in its own order and keeps the last match, because that order need not be
    // the order in which the parties were made.
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id))
        later = id == first || id == second ? id : later;
    const int32_t earlier = later == first ? second : first;

    core::game_context().network_mode = core::NetworkMode::single_player;
    campaign().advance_campaign(kFrame);
    EXPECT_TRUE(campaign().party_exists(earlier));
    EXPECT_FALSE(campaign().party_exists(later));
    campaign().advance_campaign(kFrame);
    EXPECT_FALSE(campaign().party_exists(earlier));
    // Nothing is left to remove, so this step would take the third party if the flag alone were
    // enough.
    campaign().advance_campaign(kFrame);
    EXPECT_TRUE(campaign().party_exists(stays));
}

TEST_F(CampaignStepTest, CtrlAndTRevealTheMapToAPlayerInCheatMode)
{
    struct Case {
        const char* what;
        bool cheat_mode;
        core::NetworkMode network;
        bool t_pressed_now;  // else held since the previous frame
        bool ctrl;
        bool toggles;
    };
    // The first row meets every condition and each of the others breaks one, so each condition is
    // shown to be needed.
    const Case cases[] = {
        {"cheat mode", true, core::NetworkMode::single_player, true, true, true},
        {"without cheat mode", false, core::NetworkMode::single_player, true, true, false},
        {"t held", true, core::NetworkMode::single_player, false, true, false},
        {"without ctrl", true, core::NetworkMode::single_player, true, false, false},
        {"on a battle server", true, core::NetworkMode::hosted_server, true, true, false},
    };
    for (const Case& c : cases) {
        config::settings::general.bCheatMode = c.cheat_mode;
        core::game_context().network_mode = c.network;
        // A press means the key was up in the previous frame. A key that stays down must not
        // toggle, or the map would flip with each frame it is held.
        if (c.t_pressed_now)
            press_key(kKeyT);
        else
            hold_key(kKeyT);
        input::input_state().keys[kKeyLeftControl] = c.ctrl ? kKeyDown : 0;
        // Put back for each case because the shortcut toggles, and a 1 left from the first row
        // would be taken for a result of the next.
        campaign().reveal_map = 0;
        campaign().advance_campaign(kFrame);
        EXPECT_EQ(campaign().reveal_map, c.toggles ? 1 : 0) << c.what;
    }
    // The same press with the map already revealed hides it again, so the shortcut works in both
    // directions.
    press_key(kKeyT);
    input::input_state().keys[kKeyLeftControl] = kKeyDown;
    config::settings::general.bCheatMode = true;
    core::game_context().network_mode = core::NetworkMode::single_player;
    campaign().reveal_map = 1;
    campaign().advance_campaign(kFrame);
    EXPECT_EQ(campaign().reveal_map, 0);
}

}  // namespace zyn::campaign
