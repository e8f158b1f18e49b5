// The battle's pointers: the reach of each action target kind at its
// boundary, the target chosen along the player's view on a started battle
// and its prompt, the crosshair's and arrows' fade and place before a known
// camera, and the fade of the order menu's lines after a choice.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/math/camera.h"
#include "mission/agent/agent.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "ui/manager/ui_manager.h"
#include "windows/battle/battle_input_fixture.h"
#include "windows/battle/camera/camera_frames.h"
#include "windows/battle/orders/order_menu.h"
#include "windows/battle/pointers/action_target.h"
#include "windows/battle/pointers/crosshair.h"
#include "script/items/item_kind.h"
#include "mission/agent/animation/action_channel.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/combat/combat_controls.h"

namespace zyn::windows {
namespace {

// A named row of the table below; the name is printed when its expectation fails.
struct ReachCase {
    const char* name;
    TargetReach reach;
    bool usable;
};

// Fills in just the kind and the distance. The other conditions keep their defaults, under which a
// person may be talked to and nobody rides the horse, so each case below changes one thing at a
// time.
TargetReach reach(int32_t kind, float distance)
{
    TargetReach r;
    r.kind = kind;
    r.distance = distance;
    return r;
}

// The limits themselves are out of reach: 3.49 allows talk and 3.5 does not, and items stop in the
// same way at 2.7 and destructible props at 3.6.
TEST(ActionTargetRules, EachKindIsUsableJustInsideItsReach)
{
    TargetReach horse_near = reach(kTargetHorse, 0.0f);
    // A horse is measured by its own squared distance and not by `distance`, which stays 0 here.
    // 1.44 is inside the limit and 1.69 outside.
    horse_near.horse_distance_squared = 1.2f * 1.2f;
    TargetReach horse_at = horse_near;
    horse_at.horse_distance_squared = 1.3f * 1.3f;
    TargetReach horse_ridden = horse_near;
    horse_ridden.rider = true;
    TargetReach horse_unskilled = horse_near;
    horse_unskilled.skilled_enough = false;
    // 4.9 is too far for talk, so this passes only because a duel has the longer reach.
    TargetReach duel = reach(kTargetPerson, 4.9f);
    duel.duel = true;
    TargetReach no_talk = reach(kTargetPerson, 1.0f);
    no_talk.talk_allowed = false;
    TargetReach prop = reach(kTargetUsableProp, 2.69f);
    prop.props_usable = true;
    TargetReach prop_single = prop;
    prop_single.props_usable = false;
    TargetReach destructible = reach(kTargetDestructibleProp, 3.59f);
    destructible.destructible = true;
    TargetReach destructible_far = destructible;
    destructible_far.distance = 3.6f;
    const std::vector<ReachCase> cases = {
        {"talk at 3.49", reach(kTargetPerson, 3.49f), true},
        {"talk at 3.5", reach(kTargetPerson, 3.5f), false},
        {"talk not allowed", no_talk, false},
        {"duel at 4.9", duel, true},
        {"horse at 1.2", horse_near, true},
        {"horse at 1.3", horse_at, false},
        {"horse while riding", horse_ridden, false},
        {"horse above the riding skill", horse_unskilled, false},
        {"item at 2.69", reach(kTargetItem, 2.69f), true},
        {"item at 2.7", reach(kTargetItem, 2.7f), false},
        {"passage at 2.7", reach(kTargetPassage, 2.7f), false},
        {"chest at 4.9", reach(kTargetContainer, 4.9f), true},
        {"usable prop at 2.69", prop, true},
        {"usable prop in single player", prop_single, false},
        {"destructible at 3.59", destructible, true},
        {"destructible at 3.6", destructible_far, false},
        {"dismount", reach(kTargetDismount, 0.0f), false},
        {"leave area", reach(kTargetLeaveArea, 0.0f), false},
    };
    for (const ReachCase& c : cases)
        EXPECT_EQ(target_usable(c.reach), c.usable) << c.name;
    // Takes a squared distance: 15.21 is inside and 16, the limit of 4 squared, is already out.
    EXPECT_TRUE(leave_barrier_in_reach(3.9f * 3.9f));
    EXPECT_FALSE(leave_barrier_in_reach(4.0f * 4.0f));
}

// The first flag says whether the target is usable. A person or a container out of reach gets no
// line at all, while dismounting and leaving the area have one even though target_usable is false
// for them. The later flags choose between wordings: duel for talk, retreat for leave, and
// inventory for open.
TEST(ActionTargetRules, ThePromptsActionLineFollowsTheKind)
{
    EXPECT_STREQ(target_action_text(kTargetPerson, true, false, false, true), "ui_talk");
    EXPECT_STREQ(target_action_text(kTargetPerson, true, true, false, true), "ui_duel");
    EXPECT_EQ(target_action_text(kTargetPerson, false, false, false, true), nullptr);
    EXPECT_STREQ(target_action_text(kTargetDismount, false, false, false, true), "ui_dismount");
    EXPECT_STREQ(target_action_text(kTargetLeaveArea, false, false, false, true), "ui_leave_area");
    EXPECT_STREQ(target_action_text(kTargetLeaveArea, false, false, true, true), "ui_retreat_battle");
    EXPECT_STREQ(target_action_text(kTargetItem, true, false, false, true), "ui_equip");
    EXPECT_STREQ(target_action_text(kTargetContainer, true, false, false, true), "ui_open");
    EXPECT_STREQ(target_action_text(kTargetContainer, true, false, false, false), "ui_access_inventory");
    EXPECT_EQ(target_action_text(kTargetContainer, false, false, false, true), nullptr);
}

// Adds what the target search needs and the plain battle lacks: scene bounds with a known edge,
// and a body on each soldier for the look to meet.
class ActionTargetTest : public BattleInputTest {
protected:
    void SetUp() override
    {
        BattleInputTest::SetUp();
        // An ASSERT in the base SetUp returns from that function alone, so without this check the
        // loop below could use null soldiers.
        if (HasFatalFailure())
            return;
        the_mission().outer_bounds = {-40.0f, -30.0f, 60.0f, 50.0f};
        for (mission::Agent* agent : {player, enemy}) {
            scene::Entity* entity = agent->entity;
            // A standing capsule of radius 0.3 with its axis from 0.3 to 1.8 above the feet. The
            // entity owns it, and its bounds must be worked out again after the body is exchanged.
            entity->collision_body = std::make_unique<resources::CapsuleBody>(0.3f, core::Vec4{0.0f, 0.0f, 0.3f, 0.0f},
                                                                              core::Vec4{0.0f, 0.0f, 1.8f, 0.0f});
            entity->sync_bounds_from_body();
        }
    }
    // The other soldier becomes a friend standing `gap` ahead of the player's eye line along +y.
    void stand_friend_ahead(float gap)
    {
        enemy->team = player->team;
        place(*player, 0.0f, 0.0f);
        place(*enemy, 0.0f, gap);
        for (mission::Agent* agent : {player, enemy}) {
            // No mission step runs between placing the soldiers and searching for the target, so
            // the entity's frame and bounds are brought to the agent's new position by hand.
            // Otherwise the search would meet the body at the old place.
            core::Position frame = agent->entity->get_frame();
            frame.origin = agent->position;
            agent->entity->set_frame(frame, agent->entity->get_scale());
            agent->entity->sync_bounds_from_body();
        }
        player->look.set_vector(core::Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    }
};

// Two ahead is within the talk reach of 3.5, eight is beyond it. The kind stays the same in both
// cases, so being found and being usable are separate results.
TEST_F(ActionTargetTest, AFriendAheadIsATalkTargetWithinReach)
{
    stand_friend_ahead(2.0f);
    update_action_target(the_mission(), view, ActionTargetFrame{});
    EXPECT_EQ(view.target_kind, kTargetPerson);
    EXPECT_EQ(view.target_id, enemy->id());
    EXPECT_TRUE(view.target_usable);
    // Far off, the same friend is shown but cannot be talked to.
    stand_friend_ahead(8.0f);
    update_action_target(the_mission(), view, ActionTargetFrame{});
    EXPECT_EQ(view.target_kind, kTargetPerson);
    EXPECT_FALSE(view.target_usable);
}

// The enemy stands where the friend of the previous test was talked to, so the team alone makes
// the difference.
TEST_F(ActionTargetTest, AnEnemyIsNoTargetAndTheOpenFieldShowsNothing)
{
    place(*player, 0.0f, 0.0f);
    place(*enemy, 0.0f, 2.0f);
    enemy->team = 1;
    player->look.set_vector(core::Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    update_action_target(the_mission(), view, ActionTargetFrame{});
    EXPECT_EQ(view.target_kind, kTargetNone);
    EXPECT_EQ(view.target_id, -1);
}

TEST_F(ActionTargetTest, TheSceneEdgeIsTheLeaveAreaOnlyWhenLookingOut)
{
    place(*enemy, 30.0f, 30.0f);
    // 0.2 inside the edge at x = 60. The place is the same for both looks, so only the direction
    // can change the result.
    place(*player, 59.8f, 0.0f);
    for (float x : {1.0f, -1.0f}) {
        player->look.set_vector(core::Vec4{x, 0.0f, 0.0f, 0.0f});
        update_action_target(the_mission(), view, ActionTargetFrame{});
        EXPECT_EQ(view.target_kind, x > 0.0f ? kTargetLeaveArea : kTargetNone) << x;
    }
}

// The order flag's aim is valid in a frame only while the flag is held
// long enough and its entity stands ready for the point the look meets.
TEST_F(ActionTargetTest, TheOrderFlagsAimIsValidOnlyWhileHeldAndMeetingTheGround)
{
    place(*enemy, 30.0f, 30.0f);
    place(*player, 0.0f, 0.0f);
    // A bare entity is enough, since the aim needs something to place at the point the look meets.
    view.order_flag_entity = the_mission().scene->add_entity();
    struct Case {
        const char* what;
        bool holding;
        float held_seconds;
        float look_z;
        bool aimed;
    };
    const Case cases[] = {
        {"held, looking down at the field", true, 1.0f, -0.5f, true},
        {"held only just", true, 0.1f, -0.5f, false},
        {"not held", false, 1.0f, -0.5f, false},
    };
    for (const Case& c : cases) {
        view.order_flag_holding = c.holding;
        // One second counts as long enough and 0.1 as too short; the third case has the time but
        // does not hold the flag.
        view.order_flag_hold_timer.set_elapsed(c.held_seconds);
        // Makes the look a unit vector: for z = -0.5 the length is 1.118, which gives about (0,
        // 0.894, -0.447).
        const float length = std::sqrt(1.0f + c.look_z * c.look_z);
        player->look.set_vector(core::Vec4{0.0f, 1.0f / length, c.look_z / length, 0.0f});
        update_action_target(the_mission(), view, ActionTargetFrame{});
        EXPECT_EQ(view.order_flag_aimed, c.aimed) << c.what;
    }
    // Without the flag's entity nothing is aimed.
    view.order_flag_entity = nullptr;
    // The same values as in the case that was aimed, so the missing entity is the one thing that
    // can prevent it.
    view.order_flag_holding = true;
    view.order_flag_hold_timer.set_elapsed(1.0f);
    update_action_target(the_mission(), view, ActionTargetFrame{});
    EXPECT_FALSE(view.order_flag_aimed);
}

TEST(CrosshairFade, OpacitiesMoveTowardsTheirTargetsAtTheirRates)
{
    struct FadeCase {
        int32_t indicator;
        float opacity, target, seconds, expected;
    };
    for (const FadeCase& c : std::vector<FadeCase>{
             {kIndicatorCrosshairUp, 0.0f, 0.9f, 0.5f, 0.3f},   // rises 0.5 x 1.2 a second
             {kIndicatorCrosshairUp, 0.9f, 0.0f, 0.5f, 0.65f},  // falls 0.5
             {kIndicatorCrosshairUp, 0.8f, 0.9f, 1.0f, 0.9f},   // stops on the target
             {kIndicatorArrowLeft, 0.0f, 0.7f, 0.1f, 0.3f},     // rises 2.5 x 1.2
             {kIndicatorArrowLeft, 0.7f, 0.0f, 0.1f, 0.45f},    // falls 2.5
             {kIndicatorArrowLeft, 0.1f, 0.0f, 1.0f, 0.0f},
             {kIndicatorArrowUp, 0.4f, 0.7f, 0.0f, 0.4f},  // a still frame freezes it
         })
        EXPECT_NEAR(fade_indicator(c.indicator, c.opacity, c.target, c.seconds), c.expected, 1e-5f)
            << c.indicator << " " << c.opacity << " -> " << c.target;
}

TEST(CrosshairFade, ColoursTellAlertAndSnow)
{
    EXPECT_EQ(indicator_colour(kIndicatorCrosshairLeft, 0.9f, false, false), 0xE5FFFFFFu);
    EXPECT_EQ(indicator_colour(kIndicatorCrosshairLeft, 0.9f, true, false), 0xE5FF0000u);
    EXPECT_EQ(indicator_colour(kIndicatorCrosshairLeft, 0.9f, false, true), 0xE5C05005u);
    EXPECT_EQ(indicator_colour(kIndicatorArrowDown, 0.7f, false, false), 0xB2FFBB11u);
    EXPECT_EQ(indicator_colour(kIndicatorArrowDown, 0.7f, true, false), 0xB233AAFFu);
    // Directions and arrow indicators are numbered differently, so each direction is checked by
    // itself. One past the last has no arrow and gives -1.
    EXPECT_EQ(arrow_of_direction(0), kIndicatorArrowDown);
    EXPECT_EQ(arrow_of_direction(1), kIndicatorArrowRight);
    EXPECT_EQ(arrow_of_direction(2), kIndicatorArrowLeft);
    EXPECT_EQ(arrow_of_direction(3), kIndicatorArrowUp);
    EXPECT_EQ(arrow_of_direction(4), -1);
}

TEST(CrosshairPlacement, IndicatorsFloatFiveBeforeAKnownCamera)
{
    core::Position camera = look_rotation(0.0f, 0.0f);  // right +x, up +z, looking along +y
    camera.origin = {10.0f, 20.0f, 2.0f, 0.0f};
    // At this field of view the scale k is 4.7, by which the offsets on the screen and the size of
    // the indicators are multiplied.
    const float angle = 0.64f;  // k = 4.7
    const float spread = crosshair_spread(0.05f, 75.0f);
    // The aiming angle becomes a share of the screen's height: tan(0.05) x 0.5 / tan(37.5
    // degrees), about 0.033.
    EXPECT_NEAR(spread, std::tan(0.05f) * 0.5f / std::tan(37.5f * 0.0174533f), 1e-6f);
    struct PlaceCase {
        int32_t indicator;
        float x, y;
    };
    // The side parts lie 2.26893 radians, or 130 degrees, round from the top one. The cosine is
    // negative there, so they sit below the centre and the three parts surround it.
    for (const PlaceCase& c :
         std::vector<PlaceCase>{{kIndicatorCrosshairUp, 0.0f, spread},
                                {kIndicatorCrosshairLeft, -spread * std::sin(2.26893f), spread * std::cos(2.26893f)},
                                {kIndicatorCrosshairRight, spread * std::sin(2.26893f), spread * std::cos(2.26893f)},
                                {kIndicatorArrowUp, 0.0f, 0.075f},
                                {kIndicatorArrowRight, 0.15f, -0.025f},
                                {kIndicatorArrowDown, 0.0f, -0.075f},
                                {kIndicatorArrowLeft, -0.15f, -0.025f}}) {
        const core::Position placed = indicator_frame(c.indicator, camera, angle, spread);
        // For the right arrow this is 10 + 4.7 x 0.15 = 10.705. The height works the same way from
        // the camera's z of 2, while y is the camera's 20 plus the fixed 5.
        EXPECT_NEAR(placed.origin.x, 10.0f + 4.7f * c.x, 1e-4f) << c.indicator;
        EXPECT_NEAR(placed.origin.y, 25.0f, 1e-4f) << c.indicator;
        EXPECT_NEAR(placed.origin.z, 2.0f + 4.7f * c.y, 1e-4f) << c.indicator;
        EXPECT_NEAR(placed.s.x, 4.7f, 1e-4f) << c.indicator;
    }
    // A wider projection scales the indicators up.
    EXPECT_NEAR(indicator_frame(kIndicatorArrowUp, camera, 1.0f, 0.0f).s.x, (1.0f - 0.64f) * 7.14f + 4.7f, 1e-4f);
}

// The alpha is 255 x (-e - 0.2) / 0.3, cut off to a whole number and held at 255: -0.45 gives
// 212.5 and so 212, and -0.35 gives 127. From -0.2 on the result is -1, which means hidden and is
// not the same as an alpha of 0.
TEST(OrderMenuFade, TheOtherLinesFadeOverAThirdOfASecondThenHide)
{
    struct AlphaCase {
        float e;
        int32_t alpha;
    };
    for (const AlphaCase& c : std::vector<AlphaCase>{
             {-0.6f, 255}, {-0.45f, 212}, {-0.35f, 127}, {-0.21f, 8}, {-0.2f, -1}, {-0.1f, -1}, {0.0f, -1}})
        EXPECT_EQ(order_line_fade_alpha(c.e), c.alpha) << c.e;
}

}  // namespace
}  // namespace zyn::windows

namespace zyn::windows {
namespace {

// Runs the crosshair step on the started battle. The camera is built anew in each call, but the
// opacities live in `view`, so a fade goes on from one crosshair_frames call to the next.
class CrosshairOnBattleTest : public BattleInputTest {
protected:
    void crosshair_frames(int32_t frames, float seconds = 0.1f)
    {
        core::Camera camera;
        camera.frame = look_rotation(0.0f, 0.0f);
        camera.field_of_view = 1.3f;
        CrosshairFrame crosshair;
        crosshair.frame_seconds = seconds;
        for (int32_t i = 0; i < frames; ++i)
            update_crosshair(the_mission(), view, camera, crosshair);
    }
    // A null entity counts as not shown, so an indicator that has not been created passes as
    // hidden.
    static bool shown(scene::Entity* entity) { return entity && entity->visible; }
};

TEST_F(CrosshairOnBattleTest, AReadiedSwingShowsTheArrowOfItsDirectionAndFreeLookFadesIt)
{
    mission::Mission& m = the_mission();
    script::ItemText sword;
    sword.id = "itm_sword";
    sword.flags = script::kItemTypeOneHanded;
    sword.swing_damage = 30;
    sword.thrust_damage = 20;
    sword.speed_rating = 100;
    sword.weapon_length = 90;
    // The sword is the only kind loaded, so its index is 0, which is what the slot below refers
    // to.
    load_item_kinds({sword});
    player->items[0] = script::ItemSlot(0, 0);
    player->set_wielded_slot(0, 0);
    // The wielded items have to be refreshed after the slot changes, before get_wielded_item is
    // read.
    player->refresh_wielded_items();
    const script::ItemKind* weapon = player->get_wielded_item(0).find_kind();
    ASSERT_NE(weapon, nullptr) << "the soldier carries a sword";
    // The agent holds a swing from the left ready.
    constexpr int32_t kReadyAction = 200;
    // Guards the bare action number: if it stopped being an attack-ready action, the test would
    // end here and not fail later for an unclear reason.
    ASSERT_TRUE(mission::is_attack_ready_action(kReadyAction));
    player->channels[mission::kUpperChannel].action = kReadyAction;
    player->attack.direction = mission::kDirectionLeft;
    // An arrow gains 2.5 x 1.2 x 0.1 = 0.3 a frame, so four frames are enough to reach
    // kArrowShown, where it stops.
    crosshair_frames(4);
    const int32_t arrow = kIndicatorArrowLeft;
    for (int32_t i = 0; i < kIndicatorCount; ++i) {
        // The indicators are numbered in one row, crosshair parts first and arrows after them, but
        // the mission keeps them in two arrays, so the arrows' index is shifted back.
        scene::Entity* entity = i < kCrosshairPartCount
                                    ? m.crosshair_entities[static_cast<size_t>(i)]
                                    : m.arrow_entities[static_cast<size_t>(i - kCrosshairPartCount)];
        EXPECT_EQ(shown(entity), i == arrow) << i;
        EXPECT_NEAR(view.indicator_opacity[static_cast<size_t>(i)], i == arrow ? kArrowShown : 0.0f, 1e-5f) << i;
    }
    // Free look fades every indicator out.
    input::game_key_bindings[kKeyFreeLook][0].key = kCodeLeftShift;
    set_keys({kCodeLeftShift});
    crosshair_frames(1);
    // One frame of falling takes 2.5 x 0.1 = 0.25. Three more take up to 0.75, which brings the
    // arrow down to exactly 0.
    EXPECT_NEAR(view.indicator_opacity[static_cast<size_t>(arrow)], kArrowShown - 0.25f, 1e-5f);
    crosshair_frames(3);
    EXPECT_FLOAT_EQ(view.indicator_opacity[static_cast<size_t>(arrow)], 0.0f);
    // A still frame keeps every opacity.
    crosshair_frames(1, 0.0f);
    EXPECT_FLOAT_EQ(view.indicator_opacity[static_cast<size_t>(arrow)], 0.0f);
}

}  // namespace
}  // namespace zyn::windows
