// The battle camera: its frames and small rules, and the frame step on a
// started battle: whom it follows, the third-person view pulled in before
// a wall, the free camera, the spectator cycle and the projection.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/context/game_context.h"
#include "core/math/camera.h"
#include "mission/agent/agent.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "windows/battle/battle_input_fixture.h"
#include "windows/battle/camera/battle_camera.h"
#include "windows/battle/camera/camera_frames.h"

namespace zyn::windows {
namespace {

// Compares x, y and z only; w is left out, so a row whose w differs still passes. The text in
// `what` names the row in the failure message.
void expect_row(const core::Vec4& row, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(row.x, x, 1e-5f) << what;
    EXPECT_NEAR(row.y, y, 1e-5f) << what;
    EXPECT_NEAR(row.z, z, 1e-5f) << what;
}

// Twelve different numbers, so a swapped row or a lost sign shows up in the checks. The rows are
// neither unit length nor perpendicular, which means a conversion that normalised them would fail
// too.
core::Position sample_mission_frame()
{
    core::Position m;
    m.s = {1.0f, 2.0f, 3.0f, 0.0f};
    m.f = {4.0f, 5.0f, 6.0f, 0.0f};
    m.u = {7.0f, 8.0f, 9.0f, 0.0f};
    m.origin = {10.0f, 11.0f, 12.0f, 0.0f};
    return m;
}

// The camera's rows are the mission's -s, u and -f, and a target differs in keeping +s. Going back
// must undo both signs: s is minus the camera's first row, f minus its third, and u its second as
// it stands. The origin passes through unchanged.
TEST(CameraFrames, TheMissionCameraFramesConvertRowByRow)
{
    const core::Position m = sample_mission_frame();
    const core::Position c = camera_frame_from_mission(m);
    expect_row(c.s, -1.0f, -2.0f, -3.0f, "first = -s");
    expect_row(c.f, 7.0f, 8.0f, 9.0f, "second = u");
    expect_row(c.u, -4.0f, -5.0f, -6.0f, "third = -f");
    expect_row(c.origin, 10.0f, 11.0f, 12.0f, "origin");
    const core::Position t = camera_frame_from_mission_target(m);
    expect_row(t.s, 1.0f, 2.0f, 3.0f, "a target keeps its first row");
    expect_row(t.u, -4.0f, -5.0f, -6.0f, "target third = -f");
    const core::Position back = mission_frame_from_camera(c);
    expect_row(back.s, 1.0f, 2.0f, 3.0f, "s back");
    expect_row(back.f, 4.0f, 5.0f, 6.0f, "f back");
    expect_row(back.u, 7.0f, 8.0f, 9.0f, "u back");
}

// The third row points backwards, so the direction of view is -u. At rest that is +y, and a yaw of
// a quarter turn carries it to -x, which makes positive yaw a turn to the left.
TEST(CameraFrames, TheLookRotationLooksAlongPlusYWithZUpAtRest)
{
    const core::Position rest = look_rotation(0.0f, 0.0f);
    expect_row(rest.s, 1.0f, 0.0f, 0.0f, "right");
    expect_row(rest.f, 0.0f, 0.0f, 1.0f, "up");
    expect_row(rest.u, 0.0f, -1.0f, 0.0f, "back");
    // Turning left by a quarter looks along -x; pitching up raises the view.
    const core::Position left = look_rotation(core::kHalfPi, 0.0f);
    expect_row(-left.u, -1.0f, 0.0f, 0.0f, "view after a left turn");
    const core::Position up = look_rotation(0.0f, 0.5f);
    // With a pitch of 0.5 the view's z is sin(0.5), about 0.479, so the bound of 0.4 checks the
    // sign and rough size, not the exact value.
    EXPECT_GT(-up.u.z, 0.4f);
}

// A swing count of zero or below returns t itself. Positive counts bend the curve but must still
// pass through 0, 0.5 and 1, or a transition would jump at its start or end.
TEST(CameraFrames, TheEaseIsLinearWithoutSwingsAndMeetsItsEnds)
{
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        EXPECT_FLOAT_EQ(camera_ease(t, 0), t);
        EXPECT_FLOAT_EQ(camera_ease(t, -2), t);
    }
    for (int32_t n : {1, 3}) {
        EXPECT_NEAR(camera_ease(0.0f, n), 0.0f, 1e-6f) << n;
        EXPECT_NEAR(camera_ease(0.5f, n), 0.5f, 1e-6f) << n;
        EXPECT_NEAR(camera_ease(1.0f, n), 1.0f, 1e-6f) << n;
    }
    EXPECT_LT(camera_ease(0.25f, 1), 0.25f);  // eases in
}

// The first input is a squared distance: 4 gives 2, less a margin of 0.675 at c = 1, which has
// grown to 1.35 at c = 0.05. For 0.5 the root is 0.707 and 0.707 - 0.675 = 0.032, so the floor of
// 0.25 takes over, as it does for a squared distance of 0.
TEST(CameraFrames, AWallNeverPullsTheCameraInBelowAQuarter)
{
    struct WallCase {
        float q, c, allowed;
    };
    for (const WallCase& w : std::vector<WallCase>{{4.0f, 1.0f, 2.0f - 0.675f},
                                                   {4.0f, 0.05f, 2.0f - 1.35f},
                                                   {1.0f, 1.0f, 0.325f},
                                                   {0.5f, 1.0f, 0.25f},
                                                   {0.0f, 0.5f, 0.25f}})
        EXPECT_NEAR(allowed_camera_distance(w.q, w.c), w.allowed, 1e-5f) << w.q << ", " << w.c;
    // One step of 0.05 closes 0.55 of a gap of 1, so the distance goes from 2 to 1.45 and does not
    // jump to its goal.
    EXPECT_FLOAT_EQ(ease_camera_distance(2.0f, 1.0f, 0.05f), 2.0f - 0.55f);
}

// Velocity is held in the camera's own axes: x to the right, y along the view. Each case runs a
// single step, so the expected value shows damping, cap and acceleration together.
TEST(CameraFrames, TheGhostCameraFliesFasterAndStopsWhenTheKeysGoUp)
{
    const GhostCameraTuning tuning;
    struct GhostCase {
        const char* name;
        GhostCameraKeys keys;
        float dt;
        core::Vec3 start;
        core::Vec3 expected;
    };
    // Forward adds 25 a second (2.5 in 0.1 s), sideways 17.5; faster doubles the gain and slower
    // halves it. Damping takes half of the old speed in 0.1 s, 8 to 4, or a quarter with faster, 8
    // to 6. The top speeds are 20 forward and 10 sideways, and the frame's gain comes after the
    // cap: 20 + 25 x 0.01 = 20.25. With no key down the velocity is zeroed at once, not damped.
    const std::vector<GhostCase> cases = {
        {"forward", {.forward = true}, 0.1f, {}, {0.0f, 2.5f, 0.0f}},
        {"forward faster", {.forward = true, .faster = true}, 0.1f, {}, {0.0f, 5.0f, 0.0f}},
        {"forward slower", {.forward = true, .slower = true}, 0.1f, {}, {0.0f, 1.25f, 0.0f}},
        {"left is slower", {.left = true}, 0.1f, {}, {-1.75f, 0.0f, 0.0f}},
        {"damped", {.forward = true}, 0.1f, {0.0f, 8.0f, 0.0f}, {0.0f, 4.0f + 2.5f, 0.0f}},
        {"faster damps half", {.forward = true, .faster = true}, 0.1f, {0.0f, 8.0f, 0.0f}, {0.0f, 6.0f + 5.0f, 0.0f}},
        {"forward top is twice", {.forward = true}, 0.01f, {0.0f, 100.0f, 0.0f}, {0.0f, 20.25f, 0.0f}},
        {"side top", {.right = true}, 0.01f, {100.0f, 0.0f, 0.0f}, {10.175f, 0.0f, 0.0f}},
        {"no key stops it", {}, 0.1f, {3.0f, 8.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const GhostCase& c : cases) {
        core::Vec3 v = c.start;
        step_ghost_camera(v, c.keys, tuning, c.dt);
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f) << c.name;
        EXPECT_NEAR(v.z, c.expected.z, 1e-4f) << c.name;
    }
    const core::Position axes = look_rotation(0.0f, 0.0f);
    // At rest the view's y is the world's y, so half a second at (1, 10, 0) moves the origin by
    // 0.5 in x and 5 in y: (1, 2, 3) becomes (1.5, 7, 3).
    const core::Vec4 moved = ghost_camera_origin({1.0f, 2.0f, 3.0f, 0.0f}, axes, {1.0f, 10.0f, 0.0f}, 0.5f);
    expect_row(moved, 1.5f, 7.0f, 3.0f, "flies along the view");
}

// Runs the real camera step on the fixture's two-soldier battle. The tests set the look, the
// distance or the agents' state by hand, call step_camera, and read the result from `view` and
// `camera`.
class BattleCameraTest : public BattleInputTest {
protected:
    void step_camera(float dt = kBattleFrame)
    {
        // The clock moves before the update, so timers running on the application clock see the
        // same frame length that is passed as dt.
        core::clock_ticks[core::kApplicationClock] += static_cast<uint64_t>(
            dt * static_cast<float>(core::kClockTicksPerUnit));
        update_camera(the_mission(), view, camera, camera_frame, dt);
    }
    // A face across the view's back: x from -5 to 5 around the agent, at
    // `gap` behind it, facing the agent (its normal +y).
    void put_wall_behind(const mission::Agent& agent, float gap)
    {
        // The corner order decides which way the face looks. The first edge runs along +x and the
        // second down -z, and their cross product points to +y, towards the agent. Listing them
        // the other way round would turn the normal away.
        const float y = agent.position.y - gap;
        const float x = agent.position.x;
        const core::Vec4 corners[] = {{x - 5.0f, y, 6.0f, 0.0f},
                                      {x + 5.0f, y, 6.0f, 0.0f},
                                      {x + 5.0f, y, -1.0f, 0.0f},
                                      {x - 5.0f, y, -1.0f, 0.0f}};
        auto body = std::make_unique<resources::FaceBody>(corners, 4);
        core::Position identity;
        identity.set_identity();
        body->set_frame(identity);
        // A failed ASSERT leaves only this helper: the wall is then not added, and the calling
        // test runs on with the failure recorded.
        ASSERT_GT(body->normal.y, 0.99f);
        (void)the_mission().scene->add_physics_body(std::move(body), identity, false);
    }
    // Sets just the status and the age of the death, without a hit or a death animation, so a test
    // can place the agent on either side of the four-second limit.
    void kill(mission::Agent& agent, float seconds_ago)
    {
        agent.status = mission::kAgentKilled;
        agent.state_timers[mission::kTimerDeath].set_elapsed(seconds_ago);
    }

    // Both are kept between steps, so what one step_camera call leaves in them is there for the
    // next.
    core::Camera camera;
    BattleCameraFrame camera_frame;
};

TEST_F(BattleCameraTest, ThirdPersonStandsBehindThePlayersAgentAtTheCameraDistance)
{
    // The wanted and the current distance are set to the same value, so no easing is under way and
    // a single step gives the final place.
    battle_input_globals().camera_distance_setting = 1.3f;
    view.camera_distance = 1.3f;
    view.look_yaw = 0.0f;
    view.look_pitch = 0.0f;
    step_camera();
    EXPECT_EQ(view.spectated_agent, player->id());
    EXPECT_EQ(view.spectator_mode, kSpectatingOwnAgent);
    const core::Vec4& eye = view.camera_frame.origin;
    EXPECT_NEAR(eye.x, player->entity->get_frame().origin.x, 1e-3f);
    EXPECT_NEAR(eye.y, player->entity->get_frame().origin.y - 1.3f, 1e-3f);
    // The eye rises with the distance as well: 0.37 x 1.3 = 0.481 above the agent's eye height.
    EXPECT_NEAR(eye.z, player->position.z + view.eye_height + 0.37f * 1.3f, 1e-3f);
    // The projection: fixed near plane, the far plane of the settings, and the mission told.
    EXPECT_FLOAT_EQ(camera.near, kCameraNearPlane);
    EXPECT_FLOAT_EQ(camera.far, config::settings::battle.fFarPlaneDistance);
    // Half the height of the near plane: 0.03 x tan(37.5 degrees), about 0.023, for a view of 75
    // degrees. The half width follows from it by the aspect.
    EXPECT_NEAR(camera.top, 0.03f * std::tan(75.0f * 0.0174533f / 2.0f), 1e-6f);
    EXPECT_NEAR(camera.right, camera.top * camera_frame.aspect, 1e-6f);
    // Compared exactly, because the mission must hold the very frame the view has, not one worked
    // out a second time.
    EXPECT_TRUE(the_mission().camera_frame.origin == view.camera_frame.origin);
}

// The offset belongs to where the agent is drawn, not to `position`, so the expected heights add
// the 0.25 by hand. The focus and the eye must rise by the same amount, or the view would tilt
// while a correction is walked off.
TEST_F(BattleCameraTest, TheThirdPersonFocusRisesWithTheServersCorrectionStillToBeWalkedOff)
{
    battle_input_globals().camera_distance_setting = 1.3f;
    view.camera_distance = 1.3f;
    view.look_yaw = 0.0f;
    view.look_pitch = 0.0f;
    player->visual_offset = core::Vec4{0.0f, 0.0f, 0.25f, 0.0f};
    step_camera();
    player->visual_offset = core::Vec4{};
    EXPECT_NEAR(view.camera_focus.z, player->position.z + view.eye_height + 0.25f, 1e-4f);
    EXPECT_NEAR(view.camera_frame.origin.z, player->position.z + view.eye_height + 0.25f + 0.37f * 1.3f, 1e-3f);
}

// The wall stands 0.9 behind the agent and the camera wants 1.6, so it has to come in. Forty
// frames of 0.05 s give it two seconds to settle.
TEST_F(BattleCameraTest, AWallBehindPullsTheCameraInSmoothlyNeverBelowAQuarter)
{
    view.look_yaw = 0.0f;
    view.look_pitch = 0.0f;
    battle_input_globals().camera_distance_setting = 1.6f;
    view.camera_distance = 1.6f;
    put_wall_behind(*player, 0.9f);
    float last = view.camera_distance;
    for (int32_t i = 0; i < 40; ++i) {
        step_camera();
        // The distance may stay or shrink but not grow while the wall is there; a camera that
        // bounced between two distances would fail here.
        EXPECT_LE(view.camera_distance, last + 1e-6f);
        last = view.camera_distance;
    }
    EXPECT_LT(view.camera_distance, 1.0f);
    EXPECT_GE(view.camera_distance, 0.25f - 1e-4f);
    // Turning round, away from the wall, lets the distance grow back.
    view.look_yaw = core::kPi;
    // Three seconds are enough for the eased distance to come within 0.01 of the setting again.
    for (int32_t i = 0; i < 60; ++i)
        step_camera();
    EXPECT_NEAR(view.camera_distance, 1.6f, 1e-2f);
}

// Thirty seconds is far beyond the four-second wait of the multiplayer test, so this shows that
// the wait does not apply in single player.
TEST_F(BattleCameraTest, ASinglePlayerCameraKeepsFollowingThePlayerAfterDeath)
{
    kill(*player, 30.0f);
    step_camera();
    EXPECT_EQ(view.spectated_agent, player->id());
    EXPECT_EQ(view.spectator_mode, kSpectatingOwnAgent);
}

// The two cases sit on either side of four seconds. The frame that step_camera adds, 0.05 s,
// cannot carry 3.9 over the limit.
TEST_F(BattleCameraTest, AMultiplayerCameraWaitsFourSecondsAfterDeathBeforeTheSpectatorDefault)
{
    the_mission().multiplayer_mission = true;
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    struct DeathCase {
        float seconds;
        int32_t mode;
        int32_t followed;
    };
    for (const DeathCase& c :
         std::vector<DeathCase>{{3.9f, kSpectatingOwnAgent, player->id()}, {4.1f, kSpectatorFreeCamera, -1}}) {
        // Set anew for each case, because the camera step writes both fields and the second case
        // must not start from the first one's result.
        view.spectator_mode = kSpectatingOwnAgent;
        view.spectated_agent = player->id();
        kill(*player, c.seconds);
        step_camera();
        EXPECT_EQ(view.spectator_mode, c.mode) << c.seconds;
        EXPECT_EQ(view.spectated_agent, c.followed) << c.seconds;
    }
    // The follow-only rule follows the other agent instead.
    camera_frame.spectator.rules_on = true;
    // The player's agent is still 4.1 s dead from the last case, so the other soldier is the one
    // left to follow.
    camera_frame.spectator.follow_only = true;
    view.spectator_mode = kSpectatingOwnAgent;
    step_camera();
    EXPECT_EQ(view.spectator_mode, kSpectatorFollowAgent);
    EXPECT_EQ(view.spectated_agent, enemy->id());
    the_mission().multiplayer_mission = false;
}

// With two agents and no rules a step in either direction from one lands on the other. The cycle
// starts from spectator_cycle_start, not from the agent being watched.
TEST_F(BattleCameraTest, TheSpectatorCycleWrapsRoundAndKeepsToTheOwnTeamWhenTheRulesSaySo)
{
    core::game_context().network_mode = core::NetworkMode::client;
    SpectatorRules rules;
    view.spectator_cycle_start = player->id();
    const int32_t other = enemy->id();
    EXPECT_EQ(next_spectator_target(the_mission(), view, rules, 1), other);
    EXPECT_EQ(next_spectator_target(the_mission(), view, rules, -1), other);
    view.spectator_cycle_start = other;
    EXPECT_EQ(next_spectator_target(the_mission(), view, rules, 1), player->id());
    rules.rules_on = true;
    rules.own_team = true;
    rules.local_team = player->team;
    EXPECT_EQ(next_spectator_target(the_mission(), view, rules, 1), player->id());
    // The enemy is skipped for its team, so the search comes all the way round and may return the
    // agent it started from.
    view.spectator_cycle_start = player->id();
    EXPECT_EQ(next_spectator_target(the_mission(), view, rules, 1), player->id()) << "wraps onto itself";
    // Camera type 2 without rules offers only the own team too; an agent
    // dead for more than 4 s is offered to nobody.
    SpectatorRules typed;
    typed.camera_type = 2;
    typed.local_team = enemy->team;
    EXPECT_EQ(next_spectator_target(the_mission(), view, typed, 1), other);
    kill(*enemy, 5.0f);
    // The start is still the player's agent, which is of the wrong team, and the enemy is now dead
    // too long. Nobody is left, and that is reported as -1.
    EXPECT_EQ(next_spectator_target(the_mission(), view, typed, 1), -1);
    EXPECT_EQ(first_spectator_target(the_mission(), view, typed), -1);
}

// The soldiers stand 20 apart and the camera is put about 1.1 from each in turn. Asking for both
// rules out a search that simply returns the first agent in the pool.
TEST_F(BattleCameraTest, TheFirstSpectatorTargetIsTheAgentNearestTheCamera)
{
    core::game_context().network_mode = core::NetworkMode::client;
    place(*player, 10.0f, 10.0f);
    place(*enemy, 30.0f, 10.0f);
    for (const mission::Agent* near : {player, enemy}) {
        view.camera_frame.origin = near->position + core::Vec4{0.5f, 0.0f, 1.0f, 0.0f};
        EXPECT_EQ(first_spectator_target(the_mission(), view, SpectatorRules{}), near->id());
    }
}

TEST_F(BattleCameraTest, TheFreeCameraFliesWithTheSpectatorKeys)
{
    view.spectator_mode = kSpectatorFreeCamera;
    the_mission().multiplayer_mission = true;
    core::game_context().network_mode = core::NetworkMode::client;
    // Ten seconds dead, well past the wait, so the camera is not drawn back to the player's own
    // agent.
    kill(*player, 10.0f);
    view.camera_frame.set_identity();
    view.camera_frame.origin = {0.0f, 0.0f, 20.0f, 0.0f};
    view.look_yaw = 0.0f;
    view.look_pitch = 0.0f;
    set_keys({kCodeW});
    step_camera(0.1f);
    // One 0.1 s step at 25 a second gives 2.5, and the origin moves with the new velocity in the
    // same step: 2.5 x 0.1 = 0.25.
    EXPECT_NEAR(view.ghost_camera_velocity.y, 2.5f, 1e-4f);
    EXPECT_NEAR(view.camera_frame.origin.y, 0.25f, 1e-4f);
    set_keys({});
    step_camera(0.1f);
    EXPECT_FLOAT_EQ(view.ghost_camera_velocity.y, 0.0f);
    the_mission().multiplayer_mission = false;
}

TEST_F(BattleCameraTest, TheFreeCameraResetsOverTheMiddleOfTheScene10AboveTheGround)
{
    // The middle of these bounds is (50, 40). They start at zero but have unequal sides, so mixing
    // up x and y would show.
    the_mission().outer_bounds = {0.0f, 0.0f, 100.0f, 80.0f};
    reset_free_camera(the_mission(), view);
    EXPECT_FLOAT_EQ(view.camera_frame.origin.x, 50.0f);
    EXPECT_FLOAT_EQ(view.camera_frame.origin.y, 40.0f);
    float ground = 0.0f;
    resources::FaceBody* face = nullptr;
    // The ground height is looked up here independently, so the check holds whatever height the
    // site's field has.
    the_mission().scene->find_ground_below({50.0f, 40.0f, 0.0f}, ground, face);
    EXPECT_NEAR(view.camera_frame.origin.z, ground + 10.0f, 1e-4f);
}

// Half a second of a two-second transition is a quarter of the way: x goes from 0 to 2.5 out of
// 10, and the field of view from 60 to 55 on its way to 40. Easing 0 keeps that fraction as it is.
TEST_F(BattleCameraTest, AScriptedTransitionWithoutSwingsBlendsLinearly)
{
    mission::ScriptedCamera& script = the_mission().scripted_camera;
    script.mode = 1;
    script.from_frame.set_identity();
    script.to_frame.set_identity();
    script.to_frame.origin = {10.0f, 0.0f, 0.0f, 0.0f};
    script.from_field_of_view = 60.0f;
    script.to_field_of_view = 40.0f;
    script.duration = 2.0f;
    script.easing = 0;
    script.timer.init(core::kApplicationClock);
    script.timer.set_elapsed(0.5f);
    // Called directly with a frame of zero, because step_camera would move the clock and with it
    // the timer just set.
    update_camera(the_mission(), view, camera, camera_frame, 0.0f);
    EXPECT_NEAR(view.camera_frame.origin.x, 2.5f, 1e-4f);
    // The script gives its angles in degrees while the camera keeps radians, hence the factor.
    EXPECT_NEAR(camera.field_of_view, 55.0f * 0.0174533f, 1e-5f);
    script.mode = 0;
    script.duration = 0.0f;
}

}  // namespace
}  // namespace zyn::windows

namespace zyn::windows {
namespace {

// The place comes from the head bone, with some room for an offset of the eye, while the direction
// must match the look angles and not the way the head is turned.
TEST_F(BattleCameraTest, FirstPersonLooksFromTheAgentsHead)
{
    the_mission().first_person_view = true;
    view.look_yaw = 0.3f;
    view.look_pitch = 0.1f;
    step_camera();
    const core::Position head = player->get_bone_frame(9);
    const core::Vec4 gap = view.camera_frame.origin - head.origin;
    EXPECT_LT(std::sqrt(gap.dot3(gap)), 0.2f);
    const core::Position look = look_rotation(0.3f, 0.1f);
    EXPECT_NEAR(view.camera_frame.u.x, look.u.x, 1e-5f);
    EXPECT_NEAR(view.camera_frame.u.y, look.u.y, 1e-5f);
    the_mission().first_person_view = false;
}

}  // namespace
}  // namespace zyn::windows

namespace zyn::windows {
namespace {

TEST_F(BattleCameraTest, AnActionOfTheHeadCameraLooksOutOfTheHeadBoneWhateverTheMouse)
{
    the_mission().first_person_view = true;
    view.look_yaw = 0.3f;
    view.look_pitch = 0.1f;
    mission::ActionTable& actions = mission::action_table();
    // The test adds an action to the shared table, which is of use only if the player's agent
    // reads its actions from that same table.
    ASSERT_EQ(&player->get_actions(), &actions);
    // The legs play an action marked to carry the camera.
    const std::vector<mission::Action> saved_actions = actions.actions;
    const int32_t saved_action = player->channels[mission::kLowerChannel].action;
    // The count before the append is the index the new action will get.
    const int32_t lower = actions.count();
    actions.actions.emplace_back().flags = mission::kActionHeadCamera;
    player->channels[mission::kLowerChannel].action = lower;
    step_camera();
    // The channel goes back first, then the table, so the agent is never left with an action
    // number beyond the table's end.
    player->channels[mission::kLowerChannel].action = saved_action;
    actions.actions = saved_actions;
    the_mission().first_person_view = false;
    core::Position head = player->get_bone_frame(9);
    // Makes the rows unit length, so that the dot products below are plain cosines: 1 for the same
    // direction, -1 for the opposite one.
    head.orthonormalize();
    // Turned half round its forward axis, and a little ahead of the head.
    const core::Vec4 eye = head.origin + head.f * 0.15f;
    EXPECT_NEAR(view.camera_frame.origin.x, eye.x, 1e-4f);
    EXPECT_NEAR(view.camera_frame.origin.y, eye.y, 1e-4f);
    EXPECT_NEAR(view.camera_frame.origin.z, eye.z, 1e-4f);
    // A half turn about the forward axis keeps f and reverses both s and u. The look angles set
    // above play no part in the expected frame.
    EXPECT_NEAR(view.camera_frame.f.dot3(head.f), 1.0f, 1e-4f);
    EXPECT_NEAR(view.camera_frame.u.dot3(head.u), -1.0f, 1e-4f);
    EXPECT_NEAR(view.camera_frame.s.dot3(head.s), -1.0f, 1e-4f);
}

}  // namespace
}  // namespace zyn::windows

namespace zyn::windows {
namespace {

TEST_F(BattleCameraTest, AMountedFirstPersonViewTurnsWithTheHorseByTheCameraMode)
{
    the_mission().first_person_view = true;
    // The other agent stands in for the horse: only its turning is read.
    player->mount = enemy->id();
    // At 2 radians a second a frame of 0.1 s turns the horse by 0.2, and the rider's yaw must
    // follow by that amount in modes 2 and 3 and stay at 0 in modes 0 and 1.
    enemy->turn_rate = 2.0f;
    struct HorseCameraCase {
        int32_t mode;
        bool turns;  // unarmed rider
    };
    for (const HorseCameraCase& c : std::vector<HorseCameraCase>{{0, false}, {1, false}, {2, true}, {3, true}}) {
        config::settings::battle.iHorseCameraMode = c.mode;
        // Back to zero for each mode, since the turning modes add to the yaw that is already
        // there.
        view.look_yaw = 0.0f;
        step_camera(0.1f);
        EXPECT_NEAR(view.look_yaw, c.turns ? 0.2f : 0.0f, 1e-5f) << c.mode;
    }
    player->mount = -1;
    the_mission().first_person_view = false;
}

}  // namespace
}  // namespace zyn::windows
