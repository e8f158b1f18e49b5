// Missiles on a scene with a flat terrain grid: the path without gravity
// or drag, the end of the path, what lands in the ground (a pick-up item,
// a kept entity, nothing), sticking in a prop, the cap on the entities
// left in the ground, and the damage a missile hit carries.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "config/battle_settings.h"
#include "mission/agent/agent_sound_fixture.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/hits/hit_damage.h"
#include "mission/missiles/missile.h"
#include "mission/missiles/missile_field.h"
#include "script/items/item_kind.h"
#include "mission/objects/mission_object_fixture.h"
#include "resources/bodies/body.h"
#include "platform/physics/fake_physics_kit.h"
#include "scene/entities/entity.h"
#include "scene/physics/physics_bridge.h"
#include "scene/terrain/terrain_grid.h"
#include "support/settings_guard.h"

namespace zyn::mission {
namespace {

// These numbers are positions in the list SetUp() passes to load_item_kinds(). The drag test loads
// a list of its own, where the same numbers mean other items (4 is a javelin there), so it uses
// plain numbers instead.
constexpr int32_t kMissileBow = 0;
constexpr int32_t kMissileArrows = 1;
constexpr int32_t kBullets = 2;
constexpr int32_t kMissileStone = 3;
constexpr int32_t kStraightArrows = 4;  // neither gravity nor drag
constexpr int32_t kHeavyArrows = 5;     // gravity without drag
constexpr int32_t kPistol = 6;
// Item flags are 64 bits wide and hold the item type beside these bits. The one must be a uint64_t
// before the shift, since shifting a 32-bit int by 47 is undefined.
constexpr uint64_t kNoGravity = uint64_t{1} << 47;
constexpr uint64_t kNoDrag = uint64_t{1} << 48;

class MissileTest : public PlacedObjectTest {
protected:
    void SetUp() override
    {
        PlacedObjectTest::SetUp();
        // The cast comes before the product, so the tick count is worked out in 64 bits.
        core::clock_ticks[core::kMissionClock] = 100ull * static_cast<uint64_t>(core::kClockTicksPerUnit);
        const script::ItemText bow = make_test_bow();
        const script::ItemText arrows = make_test_arrows();
        // The other ammunition kinds start as copies of the arrows, so a difference between two
        // cases comes from the fields set here and not from length or damage.
        script::ItemText bullets = arrows;
        bullets.id = "itm_bullets";
        bullets.flags = script::kItemTypeBullets;
        script::ItemText stone = arrows;
        stone.id = "itm_stone";
        stone.flags = script::kItemTypeThrown;
        stone.capabilities = 0x10000;
        script::ItemText straight = arrows;
        straight.id = "itm_straight_arrows";
        straight.flags = script::kItemTypeArrows | kNoGravity | kNoDrag;
        script::ItemText heavy = arrows;
        heavy.id = "itm_heavy_arrows";
        heavy.flags = script::kItemTypeArrows | kNoDrag;
        script::ItemText pistol;
        pistol.id = "itm_pistol";
        pistol.flags = script::kItemTypePistol;
        load_item_kinds({bow, arrows, bullets, stone, straight, heavy, pistol});
        load_site(0, "none", "none", -100.0f, -100.0f, 100.0f, 100.0f);
        give_scene();
        lay_flat_missile_field(the_mission());
    }

    // A missile from (0, 0, 2) along the direction, from the launcher.
    Missile& launch(int32_t launcher, int32_t ammunition, const core::Vec4& direction, float speed)
    {
        Mission& m = the_mission();
        // A negative launcher number gives an empty slot.
        const script::ItemSlot launcher_slot = launcher >= 0 ? script::ItemSlot(launcher, 0) : script::ItemSlot();
        const int32_t id = m.launch_missile(false, core::Vec4{0.0f, 0.0f, 2.0f, 0.0f}, direction, launcher_slot,
                                            script::ItemSlot(ammunition, 0), -1, speed, speed, -1);
        // An EXPECT and not an ASSERT, because ASSERT returns without a value and this method
        // returns a reference. Both speeds passed above are the same, so a missile starts at the
        // full speed its damage is measured against.
        EXPECT_GE(id, 0);
        return m.get_missile(id);
    }

    // Frames of `dt` until the missile's state changes or `seconds` pass.
    static void fly(Missile& missile, float seconds, float dt = 0.02f)
    {
        // The clock moves before each update, and by the same dt: the missile's place on its path
        // follows the clock, so update_flight() alone would not carry it on. The loop also ends
        // quietly when the time runs out, so callers check the state themselves.
        for (float t = 0.0f; t < seconds && missile.state == kMissileFlying; t += dt) {
            advance_seconds(dt);
            missile.update_flight(dt);
        }
    }

    int32_t count_objects(int32_t type) const
    {
        const Mission& m = *mission();
        int32_t n = 0;
        // next_live_index() moves id on in place and skips freed slots; the walk ends once id
        // reaches count_in_use().
        for (int32_t id = m.mission_object_pool.first_live_index(); id < m.mission_object_pool.count_in_use();
             m.mission_object_pool.next_live_index(id))
            n += m.get_mission_object(id).type == type ? 1 : 0;
        return n;
    }
};

TEST_F(MissileTest, APathWithoutGravityOrDragIsAStraightLineAndOneWithGravityFalls)
{
    const core::Vec4 d{0.6f, 0.0f, 0.8f, 0.0f};
    const float speed = 40.0f;
    const Missile& straight = launch(kMissileBow, kStraightArrows, d, speed);
    // Samples 24 and 25 lie on both sides of the point where the visible path joins the true one,
    // and 499 is the last sample. At sample 25 the missile is 40 x 0.02 x 25 = 20 along, so x is
    // 12 and z is 18.
    for (int32_t i : {1, 24, 25, 250, 499}) {
        const float along = speed * kMissilePathStep * static_cast<float>(i);
        EXPECT_NEAR(straight.path[static_cast<size_t>(i)].x, d.x * along, 1e-3f * along) << "sample " << i;
        EXPECT_NEAR(straight.path[static_cast<size_t>(i)].z, 2.0f + d.z * along, 1e-3f * along) << "sample " << i;
    }
    const Missile& heavy = launch(kMissileBow, kHeavyArrows, d, speed);
    for (int32_t i : {1, 10, 100}) {
        const auto n = static_cast<float>(i);
        // Each step falls 0.00392 further than the one before, starting with the first, so n steps
        // fall 0.00392 x (1 + 2 + ... + n). For n = 10 that is 2 + 6.4 - 0.00392 x 55, about
        // 8.184.
        const float expected = 2.0f + 0.02f * n * speed * d.z - 0.00392f * n * (n + 1.0f) / 2.0f;
        EXPECT_NEAR(heavy.path[static_cast<size_t>(i)].z, expected, 1e-3f * (1.0f + n)) << "sample " << i;
    }
}

// Drag takes s^2 x k x 0.02 of the speed each step, with the arrows' or
// the bullets' friction; the visible path starts at its own point and
// joins the true one over 25 samples; the missile approaches a camera
// that lies ahead of it.
TEST_F(MissileTest, DragByAmmunitionTheBlendedStartAndTheApproachingSound)
{
    // This list replaces the fixture's: 0 is the bow, 1 floating arrows, 2 floating bullets, 3
    // straight arrows, 4 the javelin. Without gravity the height changes only through the visible
    // start.
    script::ItemText floating = make_test_arrows();
    floating.id = "itm_floating_arrows";
    floating.flags = script::kItemTypeArrows | kNoGravity;
    script::ItemText floating_bullets = floating;
    floating_bullets.id = "itm_floating_bullets";
    floating_bullets.flags = script::kItemTypeBullets | kNoGravity;
    script::ItemText straight = floating;
    straight.id = "itm_straight";
    straight.flags = script::kItemTypeArrows | kNoGravity | kNoDrag;
    script::ItemText javelin = floating;
    javelin.id = "itm_javelin";
    javelin.flags = script::kItemTypeThrown;
    load_item_kinds({make_test_bow(), floating, floating_bullets, straight, javelin});
    config::settings::battle.fAirFrictionArrow = 0.002f;
    config::settings::battle.fAirFrictionBullet = 0.004f;
    // Builds a missile outside the mission's pool and returns a copy. The fields must be filled
    // before setup(), which works out the path and the sound mode from them. The visible velocity
    // equals the true one, so an offset start is the only difference to blend away.
    const auto flown = [](int32_t ammunition, const core::Vec4& visual_offset) {
        Missile missile;
        missile.ammunition = script::ItemSlot(ammunition, 0);
        missile.launch_position = core::Vec4{};
        missile.launch_direction = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        missile.speed = 100.0f;
        missile.visual_start = visual_offset;
        missile.visual_start_velocity = core::Vec4{0.0f, 100.0f, 0.0f, 0.0f};
        missile.setup();
        return missile;
    };
    struct Case {
        int32_t ammunition;
        float k;
    };
    for (const Case& c : {Case{1, 0.002f}, Case{2, 0.004f}, Case{3, 0.0f}}) {
        const Missile missile = flown(c.ammunition, core::Vec4{});
        // With k = 0.002 the speed drops from 100 to 99.6 and then to about 99.203, which puts
        // samples 1 to 3 at 2, 3.992 and about 5.976. The first step still runs at the full launch
        // speed; drag shows from the second.
        const float s1 = 100.0f - 100.0f * 100.0f * c.k * 0.02f;
        const float s2 = s1 - s1 * s1 * c.k * 0.02f;
        EXPECT_NEAR(missile.path[1].y, 2.0f, 1e-4f) << c.k;
        EXPECT_NEAR(missile.path[2].y, 2.0f + 0.02f * s1, 1e-4f) << c.k;
        EXPECT_NEAR(missile.path[3].y, 2.0f + 0.02f * s1 + 0.02f * s2, 1e-4f) << c.k;
    }
    // A visible start 1 m above: sample i lies (25 - i) / 25 m above the true path.
    const Missile blended = flown(3, core::Vec4{0.0f, 0.0f, 1.0f, 0.0f});
    // Sample 10 lies 0.6 above and sample 24 only 0.04; from 25 on the two paths are one. Along y
    // the missile makes 2 per sample throughout, so the blend must not disturb the forward motion.
    for (const int32_t i : {1, 10, 24, 25, 40}) {
        const float above = i < 25 ? static_cast<float>(25 - i) / 25.0f : 0.0f;
        EXPECT_NEAR(blended.path[static_cast<size_t>(i)].z, above, 1e-5f) << "sample " << i;
        EXPECT_NEAR(blended.path[static_cast<size_t>(i)].y, 2.0f * static_cast<float>(i), 1e-3f) << "sample " << i;
    }
    // Sample 0 is checked apart because the blend formula would put it 1 above.
    EXPECT_FLOAT_EQ(blended.path[0].z, 0.0f) << "the path starts at the launch position";
    // The camera ahead of the launch: approaching; behind it: silent.
    Mission& m = the_mission();
    // The camera has to be placed before the missile is built, as setup() picks the sound mode
    // from it.
    m.camera_frame.origin = core::Vec4{0.0f, 10.0f, 0.0f, 0.0f};
    EXPECT_EQ(flown(3, core::Vec4{}).sound_mode, kMissileApproaching);
    m.camera_frame.origin = core::Vec4{0.0f, -10.0f, 0.0f, 0.0f};
    EXPECT_EQ(flown(3, core::Vec4{}).sound_mode, kMissileSilent);
    // What flies: a bow's arrow, but a thrown weapon itself.
    Missile shot;
    shot.ammunition = script::ItemSlot(1, 0);
    shot.launcher = script::ItemSlot(0, 0);
    EXPECT_EQ(shot.get_flying_item().kind, 1);
    shot.launcher = script::ItemSlot(4, 0);
    shot.ammunition = script::ItemSlot(4, 0);
    EXPECT_EQ(shot.get_flying_item().kind, 4);
    // Both slots held 4 in the check before, which could not tell them apart; now only the
    // launcher does.
    shot.ammunition = script::ItemSlot(1, 0);
    EXPECT_EQ(shot.get_flying_item().kind, 4) << "the launcher, whatever the ammunition slot holds";
}

TEST_F(MissileTest, AMissileFlyingStraightUpEndsAtTheEndOfItsPathAfter998Seconds)
{
    Missile& missile = launch(kMissileBow, kStraightArrows, core::Vec4{0.0f, 0.0f, 1.0f, 0.0f}, 10.0f);
    // The index is kept because the slot is freed further down, after which the reference no
    // longer stands for a live missile.
    const int32_t id = missile.index;
    // One jump of the clock is enough, since the position comes from the time since launch and not
    // from the dt passed in. 9.97 s falls halfway between samples 498 (99.6) and 499 (99.8), so
    // the 0.05 tolerance also requires blending between samples.
    advance_seconds(9.97f);
    missile.update_flight(0.02f);
    EXPECT_EQ(missile.state, kMissileFlying) << "still on its path at 9.97 s";
    EXPECT_NEAR(missile.position.z, 2.0f + 99.7f, 0.05f);
    // This brings the flight to 9.981 s, just past the last sample.
    advance_seconds(0.011f);
    missile.update_flight(0.02f);
    EXPECT_EQ(missile.state, kMissileEnded) << "the last sample is 9.98 s after launch";
    EXPECT_EQ(missile.removal_countdown, 1);
    // The countdown stands at 1 when the missile ends. Three updates take it to 4 with the slot
    // still live, and the next one reaches 5.
    for (int32_t frame = 0; frame < 3; ++frame)
        missile.update_flight(0.02f);
    EXPECT_TRUE(the_mission().is_live_missile(id));
    missile.update_flight(0.02f);
    EXPECT_FALSE(the_mission().is_live_missile(id)) << "the slot is freed at a countdown of 5";
    EXPECT_EQ(count_objects(kObjectSpentMissile), 0) << "an end in the air leaves nothing";
}

TEST_F(MissileTest, WhatFallsIntoTheGroundStaysAsItsKindAllows)
{
    struct Case {
        const char* what;
        int32_t launcher;
        int32_t ammunition;
        int32_t state_after_landing;  // after the end's handling
        int32_t pick_up_items;
    };
    const Case cases[] = {
        {"an arrow becomes a pick-up item", kMissileBow, kMissileArrows, kMissileEnded, 1},
        {"a bullet stays in the ground", kPistol, kBullets, kMissileInScene, 0},
        {"a thrown stone never sticks", kMissileStone, kMissileStone, kMissileEnded, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one mission and the arrow's item stays in it, so each case counts only
        // what it added.
        const int32_t before = count_objects(kObjectSpentMissile);
        // From a height of 2, sinking 0.8 per unit flown, the ground is about 2.5 away. At speed
        // 20 that takes roughly 0.125 s, well within the second allowed.
        Missile& missile = launch(c.launcher, c.ammunition, core::Vec4{0.0f, 0.6f, -0.8f, 0.0f}, 20.0f);
        fly(missile, 1.0f);
        EXPECT_EQ(missile.state, c.state_after_landing);
        EXPECT_EQ(count_objects(kObjectSpentMissile) - before, c.pick_up_items);
        if (c.state_after_landing == kMissileInScene) {
            // The tip 0.02 deep below the ground.
            const core::Vec4 tip = missile.stuck_frame.origin + missile.get_direction() * missile.get_length();
            EXPECT_NEAR(tip.z, -0.02f * 0.8f, 0.01f);
        }
    }
    // The item keeps the arrow's kind and holds one round: all but one used.
    const Mission& m = the_mission();
    for (int32_t id = m.mission_object_pool.first_live_index(); id < m.mission_object_pool.count_in_use();
         m.mission_object_pool.next_live_index(id)) {
        const MissionObject& item = m.get_mission_object(id);
        if (item.type != kObjectSpentMissile)
            continue;
        EXPECT_EQ(item.kind, kMissileArrows);
        // The low byte of the value counts the rounds used, so 29 leaves one of 30.
        EXPECT_EQ(item.value & 0xFF, 29);
        // The arrow is 1 long and its tip is 0.02 deep, so its origin lies 0.98 back along the
        // flight, which is 0.784 above the ground at this slope.
        EXPECT_NEAR(item.current_frame.origin.z, 0.98f * 0.8f, 0.02f) << "where the arrow lay";
    }
}

TEST_F(MissileTest, AnArrowSticksInAPropRelativeToItsFrameAndFollowsIt)
{
    Missile& missile = launch(kMissileBow, kMissileArrows, core::Vec4{0.0f, 1.0f, 0.0f, 0.0f}, 30.0f);
    core::Position prop = frame_at(0.0f, 10.0f, 2.0f);
    // The turn makes the prop's axes differ from the world's, so a stuck frame stored in world
    // terms would fail the checks below.
    prop.rotate_z(0.5f);
    missile.position = core::Vec4{0.0f, 10.0f, 2.0f, 0.0f};
    // The frame is passed in beside the object's id; the test sets up no object for 7 and checks
    // only that the id is kept.
    missile.stick_in_prop(7, prop, core::Vec4{0.0f, 10.0f, 2.0f, 0.0f});
    EXPECT_EQ(missile.state, kMissileInObject);
    EXPECT_EQ(missile.stuck_object, 7);
    const core::Position world = prop.transform_to_global(missile.stuck_frame);
    // The tip ends at y = 10.12 and the origin is one arrow length behind it, at 9.12. As the
    // stuck frame is relative to the prop, applying a later prop frame to it moves the arrow
    // along.
    EXPECT_NEAR(world.origin.y, 10.0f + 0.12f - 1.0f, 1e-4f) << "the tip 0.12 deep";
    EXPECT_NEAR(world.origin.x, 0.0f, 1e-4f);
}

// An arrow that sticks in a prop whose physics body moves pushes it along
// its flight at the stick point; a prop whose entity has no rigid body
// (or a mission without a physics world) takes no push.
TEST_F(MissileTest, AnArrowStuckInALoosePropPushesItsPhysicsBody)
{
    struct Case {
        const char* name;
        bool rigid_body;
        bool pushed;
    };
    const Case cases[] = {{"a loose prop", true, true}, {"a prop without a rigid body", false, false}};
    // The bridge is shared beyond this test, so it is started with the fake kit here and shut down
    // at the end.
    scene::PhysicsBridge& bridge = scene::physics_bridge();
    bridge.start_with_kit(std::make_unique<platform::FakePhysicsKit>());
    ASSERT_TRUE(bridge.create_world(core::Vec4{-100, -100, -100, 0}, core::Vec4{100, 100, 100, 0}));
    Mission& m = the_mission();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resources::SphereBody body(0.5f, core::Vec4{0.0f, 10.0f, 2.0f, 0.0f});
        platform::PhysicsBodyInfo info;
        info.shape = bridge.kit()->create_sphere_shape(0.5f);
        info.motion = platform::PhysicsMotion::dynamic;
        info.mass = 10.0f;
        // The cast holds only because the bridge was started with the fake kit. It gives access to
        // the list of impulses the body records.
        auto* rigid = static_cast<platform::FakePhysicsBody*>(bridge.world()->add_body(info));
        bridge.register_body(&body, rigid);
        scene::Entity entity;
        entity.physics_body = &body;
        // The body is created and registered in both cases; only the entity's pointer to it
        // differs. That lets the second case look at the same kind of body and find no impulse on
        // it.
        entity.rigid_body = c.rigid_body ? rigid : nullptr;
        const int32_t object = m.mission_object_pool.allocate();
        m.get_mission_object(object).entity = &entity;

        Missile& missile = launch(kMissileBow, kMissileArrows, core::Vec4{0.0f, 1.0f, 0.0f, 0.0f}, 30.0f);
        missile.position = core::Vec4{0.0f, 10.0f, 2.0f, 0.0f};
        missile.stick_in_prop(object, frame_at(0.0f, 10.0f, 2.0f), core::Vec4{0.0f, 10.0f, 2.0f, 0.0f});
        EXPECT_EQ(missile.state, kMissileInObject);
        if (c.pushed) {
            ASSERT_EQ(rigid->impulses.size(), 1u);
            EXPECT_NEAR(rigid->impulses[0].impulse.x, 0.0f, 1e-4f);
            EXPECT_NEAR(rigid->impulses[0].impulse.y, 20.0f, 0.5f) << "20 along the flight";
            EXPECT_EQ(rigid->impulses[0].point, (platform::PhysicsVector{0.0f, 10.0f, 2.0f}));
        } else {
            EXPECT_TRUE(rigid->impulses.empty());
        }
        // The entity and the sphere live on this iteration's stack, so the object must drop its
        // pointer before they go out of scope, and the bridge must forget the body before the next
        // case registers a new one.
        m.get_mission_object(object).entity = nullptr;
        (void)m.mission_object_pool.free(object);
        entity.physics_body = nullptr;
        entity.rigid_body = nullptr;
        bridge.unregister_rigid_body(rigid);
    }
    bridge.shut_down();
}

// An arrow that whizzes past the camera and strikes the ground soon after
// cuts its pass-by short as its hit is heard; one that strikes long after
// lets the pass-by play on.
TEST_F(MissileTest, AHitCutsShortAPassByStartedJustBefore)
{
    struct Case {
        const char* name;
        float seconds_between;  // application clock, from the pass-by to the hit
        bool cut;
    };
    const Case cases[] = {{"soon after", 0.0f, true}, {"a second after", 1.0f, false}};
    ProgramSilentSound sound({"snd_arrow_pass_by", "snd_incoming_arrow_hit_ground", "snd_outgoing_arrow_hit_ground"});
    Mission& m = the_mission();
    // At y = 6 the straight line of flight has sunk from 2 to about 1.4, so the arrow passes some
    // 0.4 above the camera.
    m.camera_frame.origin = core::Vec4{0.0f, 6.0f, 1.0f, 0.0f};  // just beside the path, below it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sound outlives each case, and a pass-by left playing by one would spoil the counts
        // of the next.
        sound.stop_all();
        Missile& missile = launch(kMissileBow, kMissileArrows, core::Vec4{0.0f, 0.995f, -0.0995f, 0.0f}, 30.0f);
        ASSERT_EQ(missile.sound_mode, kMissileApproaching);
        // One frame carries the arrow only 0.6 of the 6 to the camera, yet the mode already turns
        // to passed: the pass-by starts ahead of the actual passing.
        advance_seconds(0.02f);
        missile.update_flight(0.02f);
        ASSERT_EQ(missile.sound_mode, kMissilePassed);
        ASSERT_EQ(sound.playing("snd_arrow_pass_by").size(), 1u);
        // Only the application clock is moved here, which widens the gap between the two sounds
        // without calling for a flight update.
        core::advance_clock(core::kApplicationClock, c.seconds_between);
        fly(missile, 2.0f);
        EXPECT_NE(missile.state, kMissileFlying) << "it reached the ground";
        EXPECT_EQ(sound.playing("snd_outgoing_arrow_hit_ground").size(), 1u);
        EXPECT_EQ(sound.playing("snd_arrow_pass_by").size(), c.cut ? 0u : 1u);
    }
}

TEST_F(MissileTest, TheEntitiesLeftInTheGroundAreCappedOldestFirst)
{
    // The guard puts the battle settings back when the test ends, so the small cap does not reach
    // other tests.
    test_support::SettingsGuard<config::settings::BattleSettings> battle{config::settings::battle};
    config::settings::battle.iMaxNumStuckMissiles = 2;
    Mission& m = the_mission();
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 3; ++i) {
        scene::Entity* entity = m.scene->add_entity();
        // Ids are kept instead of pointers, because the entity dropped by the cap can then still
        // be looked up without touching it.
        ids.push_back(entity->id);
        m.keep_stuck_missile_entity(entity);
    }
    EXPECT_EQ(m.stuck_missile_entities.size(), 2u);
    EXPECT_EQ(m.scene->find_entity(ids[0]), nullptr) << "the oldest left the scene";
    EXPECT_NE(m.scene->find_entity(ids[2]), nullptr);
}

TEST_F(MissileTest, AMissileHitScalesItsDamageByTheSpeedItStrikesWith)
{
    Missile& missile = launch(kMissileBow, kStraightArrows, core::Vec4{0.0f, 1.0f, 0.0f, 0.0f}, 40.0f);
    EXPECT_FLOAT_EQ(missile.base_damage, 25.0f) << "a bow adds its arrows' damage";
    AttackState attack;
    attack.power = 1.0f;
    float raw = 0.0f;
    uint8_t thrust = 0;
    // raw and thrust are results, written by the call. The missile has not moved since launch, so
    // it strikes at 40 against a launch speed of 40 and the factor is 1.
    compute_hit_damage(missile.launcher, &missile, raw, thrust, -1, -1, attack, false);
    EXPECT_EQ(thrust, 1);
    EXPECT_NEAR(raw, 25.0f, 1e-3f) << "at its launch speed the base damage";
    // speed is the launch speed the strike is measured against. Doubling it while the missile
    // still flies at 40 makes the ratio 40 / 80 = 0.5; with a power of 2, for example, the damage
    // would be 6.25.
    missile.speed = 80.0f;
    compute_hit_damage(missile.launcher, &missile, raw, thrust, -1, -1, attack, false);
    EXPECT_NEAR(raw, 25.0f * std::pow(0.5f, config::settings::battle.fMissileDamageSpeedPower), 1e-3f);
}

}  // namespace
}  // namespace zyn::mission
