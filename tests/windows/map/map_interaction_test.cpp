// Clicks on the world map through the map window: a point of the main
// party's own land sends it walking there while time runs; a click on a
// party sets it chasing that party; water or another region gives no order
// but the camera follows the party again; the party list over several
// parties, its choice, and the chase that ends when the chased party can no
// longer be seen.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>

#include "campaign/map_events/map_event.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "config/application_settings.h"
#include "platform/input/input_queue.h"
#include "scene/entities/entity.h"
#include "support/settings_guard.h"
#include "windows/map/map_keys.h"
#include "windows/map/map_window_fixture.h"

namespace zyn::windows {

namespace {

using MapInteractionTest = MapWindowTest;

// Drives the map window with synthetic clicks and reads the outcome from the campaign's own state:
// the main party's behaviour, its target party or target point, and the camera's follow flags. The
// fixture sets the main party and the raiders on a small map, turns ground points and parties into
// screen points through the window's view, and clicks there. Orders are checked right after the
// click, while walking and lost chases need further frames. Tests that loop over cases put the
// shared parties back by hand, since the fixture builds them once per test.
TEST_F(MapInteractionTest, AClickOnItsOwnLandSendsTheMainPartyWalkingThereWhileTimeRuns)
{
    const core::Vec2 goal(2.5f, 6.5f);
    click_ground(goal.x, goal.y);
    campaign::Party& main = party(main_party);
    EXPECT_EQ(main.current_behaviour, campaign::kBehaviourTravelToPoint);
    EXPECT_NEAR(main.current_target_point.x, goal.x, 0.05f);
    EXPECT_NEAR(main.current_target_point.y, goal.y, 0.05f);

    // This is a copy, while main is a reference into the campaign, so the later comparisons
    // measure the party's movement from here.
    const core::Vec3 start = main.position;
    run_frames(10);
    const float walked = std::hypot(main.position.x - start.x, main.position.y - start.y);
    EXPECT_GT(walked, 0.0f) << "time runs on the map and the party walks";
    EXPECT_LT(std::fabs(main.position.x - goal.x) + std::fabs(main.position.y - goal.y),
              std::fabs(start.x - goal.x) + std::fabs(start.y - goal.y));
    // Walks in steps of a tenth of a second, at most 600 of them or 60 seconds, so a party that
    // never arrives fails the checks below instead of looping forever.
    for (int32_t i = 0; i < 600 && std::hypot(main.position.x - goal.x, main.position.y - goal.y) > 0.05f; ++i)
        run_frames(1);
    // Compared with the order's own target and not with goal: the picked ground point may differ
    // from goal by up to 0.05, far more than the 0.001 allowed here.
    EXPECT_NEAR(main.position.x, main.current_target_point.x, 1e-3f) << main.position.y;
    EXPECT_NEAR(main.position.y, main.current_target_point.y, 1e-3f);
}

TEST_F(MapInteractionTest, AClickOnAPartySetsTheMainPartyChasingIt)
{
    // The click falls on the party's own position as the view shows it, so the order must name the
    // party by its id and not just a point of the ground.
    harness->click(screen_of_party(raiders));
    EXPECT_EQ(party(main_party).current_behaviour, campaign::kBehaviourEngage);
    EXPECT_EQ(party(main_party).current_target, raiders);
}

TEST_F(MapInteractionTest, AClickOnABattleSetsTheMainPartyOnItsFirstSide)
{
    const int32_t guards = make_party({regulars(6)}, kRaidersX + 0.05f, kRaidersY);
    campaign().create_party_map_entity(guards);
    // The raiders are passed first, which makes them the first side that the chase must name at
    // the end.
    const int32_t battle = campaign().create_battle_event(core::Vec2(kRaidersX, kRaidersY), raiders, guards);
    ASSERT_GE(battle, 0);
    // The icon is built only where creating the battle left none; the click below needs its
    // origin.
    if (!campaign().map_events.get(battle).entity)
        campaign().create_map_event_entity(battle);
    ASSERT_TRUE(campaign().map_events.get(battle).entity);
    campaign().reveal_map = 1;  // the battle is in sight
    harness->frame();
    // Its two parties hide under the battle's icon; the battle is what is clicked.
    party(raiders).map_entity->visible = false;
    party(guards).map_entity->visible = false;
    const campaign::MapEvent& event = campaign().map_events.get(battle);
    float z = 0.0f;
    ASSERT_TRUE(campaign::get_map_ground_height(event.position.x, event.position.y, z));
    // Aims at the origin of the battle's entity, since with both parties hidden the icon is what
    // can be hit there.
    harness->click(window().view->world_to_screen(event.entity->origin()));
    EXPECT_EQ(party(main_party).current_behaviour, campaign::kBehaviourEngage);
    EXPECT_EQ(party(main_party).current_target, raiders);
}

TEST_F(MapInteractionTest, AClickOnTwoPartiesOfOnePlaceChasesTheNearestWithoutAList)
{
    struct Case {
        const char* what;
        bool battle;
    };
    // A town and the party beside it are in no battle: both battle ids are -1.
    const Case cases[] = {{"in no battle", false}, {"the two sides of one battle", true}};
    for (const Case& c : cases) {
        // Only 0.05 lies between this party and the raiders, so one click reaches both and the
        // window has to choose.
        const int32_t beside = make_party({regulars(6)}, kRaidersX + 0.05f, kRaidersY);
        campaign().create_party_map_entity(beside);
        if (c.battle) {
            const int32_t battle = campaign().create_battle_event(core::Vec2(kRaidersX, kRaidersY), raiders, beside);
            ASSERT_GE(battle, 0) << c.what;
        }
        harness->frame();
        // Back to holding before each click, so that an engage order seen afterwards can only come
        // from this case.
        party(main_party).current_behaviour = campaign::kBehaviourHold;
        harness->click(screen_of_party(raiders));
        EXPECT_EQ(window().menu_kind, kMapMenuNone) << c.what;
        EXPECT_EQ(party(main_party).current_behaviour, campaign::kBehaviourEngage) << c.what;
        // Either party is accepted, because at this distance the test does not fix which of them
        // is nearer to the click.
        EXPECT_TRUE(party(main_party).current_target == raiders || party(main_party).current_target == beside)
            << c.what;
        campaign().remove_party(beside);
        // The raiders outlive the case, so their battle id is cleared by hand along with their
        // behaviour; -1 means in no battle.
        party(raiders).map_event = -1;
        party(raiders).current_behaviour = campaign::kBehaviourHold;
        harness->frame();
    }
}

TEST_F(MapInteractionTest, AClickWhereTheMainPartyCannotGoGivesNoOrderButTheCameraFollowsAgain)
{
    struct Case {
        const char* what;
        float x, y;
    };
    // The river (column 7) and the lake are another region than the plain.
    const Case cases[] = {{"the river", 7.5f, 2.5f}, {"the lake", 8.5f, 13.5f}};
    for (const Case& c : cases) {
        campaign::Party& main = party(main_party);
        main.current_behaviour = campaign::kBehaviourHold;
        // Following is switched off first, so the 1 expected below proves that the click itself
        // turned it on again.
        campaign().map_flags.follow = 0;
        click_ground(c.x, c.y);
        EXPECT_EQ(main.current_behaviour, campaign::kBehaviourHold) << c.what;
        EXPECT_EQ(campaign().map_flags.follow, 1) << c.what;
        EXPECT_EQ(campaign().map_flags.party, main_party) << c.what;
    }
}

TEST_F(MapInteractionTest, CtrlClickPutsTheMainPartyThereOnlyInCheatMode)
{
    // The loop overwrites a setting shared by the whole program, so the guard is in place before
    // the first change.
    test_support::SettingsGuard<config::settings::GeneralSettings> general{config::settings::general};
    const core::Vec2 there(3.5f, 5.5f);
    for (const bool cheat : {false, true}) {
        config::settings::general.bCheatMode = cheat;
        // The first pass leaves a walking order behind, so position and behaviour are both reset
        // for the cheat pass.
        party(main_party).position = core::Vec3(kMainX, kMainY, 0.0f);
        party(main_party).current_behaviour = campaign::kBehaviourHold;
        // Ctrl goes down before the click and comes up after it, so the click is handled with the
        // key held.
        platform::main_window_input().push_key(kMapRawLeftCtrl, true);
        click_ground(there.x, there.y);
        platform::main_window_input().push_key(kMapRawLeftCtrl, false);
        harness->frame();
        const campaign::Party& main = party(main_party);
        EXPECT_EQ(main.current_behaviour, campaign::kBehaviourTravelToPoint) << cheat;
        EXPECT_NEAR(main.current_target_point.x, there.x, 0.05f) << cheat;
        // Only x is compared: the party starts at 2.5 and the goal is 3.5, so without the cheat it
        // is still about 1.0 away and the comparison gives false.
        EXPECT_EQ(std::fabs(main.position.x - there.x) < 0.05f, cheat) << "the teleported party stands there at once";
    }
}

TEST_F(MapInteractionTest, AChaseOfAPartyNoLongerSeenBecomesAWalkToWhereItWasLastToldOnce)
{
    struct Case {
        const char* what;
        void (*lose)(campaign::Party& chased, int32_t host);
    };
    const Case cases[] = {
        {"out of sight", [](campaign::Party& chased, int32_t) { chased.visibility = 0.005f; }},
        {"removed", [](campaign::Party& chased, int32_t) { chased.flags |= campaign::kPartyDisabled; }},
        {"joined another party", [](campaign::Party& chased, int32_t host) { chased.attached_to = host; }},
    };
    ui::UiManager& ui = ui::ui_manager();
    for (const Case& c : cases) {
        campaign::Party& chased = party(raiders);
        // Undoes what the case before did to the raiders: low visibility, the disabled flag or the
        // attachment. Without this the next click could not start a chase.
        chased.visibility = 1.0f;
        chased.flags &= ~campaign::kPartyDisabled;
        chased.attached_to = -1;
        harness->click(screen_of_party(raiders));
        ASSERT_EQ(party(main_party).current_behaviour, campaign::kBehaviourEngage) << c.what;
        harness->frame();
        ASSERT_EQ(party(main_party).current_behaviour, campaign::kBehaviourEngage) << c.what << ": still seen";

        // Messages left from the click or an earlier case are flushed and the log emptied before
        // the loss, so the count below covers this loss alone.
        ui.set_message_queue_enabled(true);
        ui.flush_queued_messages();
        ui.message_log.clear();
        c.lose(chased, main_party);
        // Taken after the loss but before the frames that notice it; the walk must end at this
        // point.
        const core::Vec3 last = chased.position;
        harness->frame();
        // A second frame gives the window the chance to report the loss again, which the count of
        // one rules out.
        harness->frame();
        const campaign::Party& main = party(main_party);
        EXPECT_EQ(main.current_behaviour, campaign::kBehaviourTravelToPoint) << c.what;
        EXPECT_FLOAT_EQ(main.current_target_point.x, last.x) << c.what;
        EXPECT_FLOAT_EQ(main.current_target_point.y, last.y) << c.what;
        // Queued messages reach the log only when flushed, so this comes before the counting.
        ui.flush_queued_messages();
        const std::deque<core::EngineString>& log = ui.get_message_log();
        int32_t told = 0;
        // Counts every entry holding the text's key instead of stopping at the first, so a message
        // told twice gives 2 and fails.
        for (size_t i = 0; i < log.size(); ++i)
            told += std::string(log[i].c_str()).find("ui_target_lost") != std::string::npos ? 1 : 0;
        EXPECT_EQ(told, 1) << c.what;
    }
}

}  // namespace

}  // namespace zyn::windows
