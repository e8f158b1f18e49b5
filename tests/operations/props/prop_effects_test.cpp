// Scene prop effects through the script machine: the prop timer, fades that
// the mission's frame then runs, variation numbers, the scale, the mass,
// velocities and blows of a prop in the (fake) physics world, its sounds
// (and the server's word of them), the missiles stuck in it and its
// particle systems.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "config/battle_settings.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "mission/removal/entity_fade.h"
#include "operations/mission_operation_fixture.h"
#include "platform/physics/fake_physics_kit.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/entities/particle_system.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"
#include "script/records/particle_system_kind.h"
#include "script/records/scene_prop_kind.h"
#include "sound/sound_switches.h"
#include "support/settings_guard.h"

namespace zyn::operations {
namespace {

using test_support::reg;

// At namespace scope reg(0) is the constexpr operand code that names register 0 to the script
// machine. Inside a test the fixture's own reg hides it and gives the register's content, so the
// operand needs this separate name.
constexpr int64_t kPropEffectsDestination = reg(0);
constexpr int32_t kPropEffectsCrate = 0;
constexpr int32_t kPropEffectsBarrel = 1;   // moved by the physics world
constexpr uint64_t kDynamicProp = 0x40000;  // dynamic in single player
constexpr int32_t kSoundCount = 3;

// Adds a fake physics world and two kinds of prop to the mission fixture. A test places props with
// add_prop, runs an operation by its opcode through run, and then checks the effect on the mission
// object, its entity or the fake body directly.
class PropEffectsTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        auto kit = std::make_unique<platform::FakePhysicsKit>();
        m_kit = kit.get();
        // The world has to exist before a test adds the barrel, whose rigid body is expected as
        // soon as the prop is placed.
        scene::physics_bridge().start_with_kit(std::move(kit));
        ASSERT_TRUE(
            scene::physics_bridge().create_world(core::Vec4{-100, -100, -100, 0}, core::Vec4{100, 100, 100, 0}));
        // The leading 2 is the number of kinds and the order of the lines gives their ids, so it
        // has to match kPropEffectsCrate and kPropEffectsBarrel. Flags are written in decimal:
        // 0x40000 goes in as 262144.
        load_props("2\nspr_crate 0 0 none none 0\nspr_barrel " + std::to_string(kDynamicProp) + " 0 none none 0\n");
        script::get_scene_prop_kind(kPropEffectsCrate).body = &make_square_body(1.0f, 0.0f);
        script::get_scene_prop_kind(kPropEffectsBarrel).body = &make_square_body(0.5f, 0.0f);
        script::script_record_counts().scene_prop_kinds = script::scene_prop_kind_count();
        script::script_record_counts().sounds = kSoundCount;
        m_saved_particle_kinds = script::particle_system_kinds();
    }
    // Objects go before the physics bridge because their entities hold pointers to rigid bodies of
    // its world. The particle kinds are a global list, so the copy saved in SetUp goes back before
    // the base fixture takes down the rest.
    void TearDown() override
    {
        the_mission().clear();
        scene::physics_bridge().shut_down();
        script::particle_system_kinds() = m_saved_particle_kinds;
        MissionOperationTest::TearDown();
    }
    static int32_t add_prop(int32_t kind, float x = 0.0f)
    {
        return the_mission().add_mission_object(mission::kObjectAddedProp, kind, 0, frame_at(x, 0.0f, 0.0f), -1, -1);
    }
    static mission::MissionObject& object(int32_t id) { return the_mission().get_mission_object(id); }
    // The cast holds because SetUp started the bridge with the fake kit. The pointer is
    // dereferenced unchecked, so pass a prop that has a body, such as the barrel; a crate may have
    // none.
    static platform::FakePhysicsBody& rigid_body(int32_t id)
    {
        return static_cast<platform::FakePhysicsBody&>(*object(id).entity->rigid_body);
    }
    const std::vector<mission::MissionEvent>& events() const { return m_network.events; }

    platform::FakePhysicsKit* m_kit = nullptr;
    std::vector<script::ParticleSystemKind> m_saved_particle_kinds;
    test_support::SettingsGuard<sound::SoundSwitches> m_switches{sound::sound_switches()};
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
};

// The delay is in hundredths of a second: 250 makes the elapsed time read -2.5. The reading passes
// zero when the delay is over, so 3 seconds later it is -2.5 + 3 = 0.5.
TEST_F(PropEffectsTest, ThePropTimerReadsMinusTheDelay)
{
    const int32_t crate = add_prop(kPropEffectsCrate);
    ASSERT_TRUE(run(script::kOpResetPropTimer, {crate, 250}));
    EXPECT_NEAR(object(crate).use_cooldown.get_elapsed_seconds(), -2.5f, 1e-3f);
    advance_seconds(3.0f);
    EXPECT_NEAR(object(crate).use_cooldown.get_elapsed_seconds(), 0.5f, 1e-3f);
}

// The mission's frame runs the fades; at their end the entity stays in the
// scene, see-through after a fade out, opaque after a fade in.
TEST_F(PropEffectsTest, FadesRunOnTheMissionsFrameAndLeaveTheEntityInTheScene)
{
    const int32_t in = add_prop(kPropEffectsCrate);
    const int32_t out = add_prop(kPropEffectsCrate, 5.0f);
    ASSERT_TRUE(run(script::kOpFadePropIn, {in, 150}));
    ASSERT_TRUE(run(script::kOpFadePropOut, {out, 300}));
    mission::Mission& m = the_mission();
    std::vector<const mission::EntityFade*> fades;  // the fade in, then the fade out
    // Live slots need not be adjacent, so the walk goes from one live index to the next;
    // next_live_index moves id itself. An index at or past count_in_use means that no live fade is
    // left, which the check after the second update uses as well.
    for (int32_t id = m.entity_fade_pool.first_live_index(); id < m.entity_fade_pool.count_in_use();
         m.entity_fade_pool.next_live_index(id))
        fades.push_back(&m.entity_fade_pool.get(id));
    ASSERT_EQ(fades.size(), 2u);
    // Pool order is not taken to be the order of the operations, so the pair is matched by entity
    // id before the checks.
    if (fades[0]->entity != object(in).entity->id)
        std::swap(fades[0], fades[1]);
    EXPECT_EQ(fades[0]->entity, object(in).entity->id);
    EXPECT_EQ(fades[1]->entity, object(out).entity->id);
    EXPECT_FLOAT_EQ(fades[0]->duration, 1.5f) << "150 over the multiplier 100";
    EXPECT_FALSE(fades[0]->fade_out);
    EXPECT_FALSE(fades[0]->remove_at_end);
    EXPECT_FLOAT_EQ(fades[1]->duration, 3.0f);
    EXPECT_TRUE(fades[1]->fade_out);

    advance_seconds(1.0f);
    m.update_entity_fades();
    // Both factors meet at 2/3 after 1 second: the fade out has 1 - 1/3 left, the fade in has
    // reached 1/1.5. What tells them apart is the fade_out flag checked above.
    EXPECT_NEAR(object(out).entity->fade_factor, 2.0f / 3.0f, 0.01f);
    EXPECT_NEAR(object(in).entity->fade_factor, 2.0f / 3.0f, 0.01f);
    advance_seconds(2.5f);
    m.update_entity_fades();
    EXPECT_GE(m.entity_fade_pool.first_live_index(), m.entity_fade_pool.count_in_use()) << "both fades ended";
    ASSERT_NE(m.scene->find_entity(object(out).entity->id), nullptr) << "a faded-out prop stays";
    EXPECT_NE(m.scene->find_entity(object(in).entity->id), nullptr);
}

TEST_F(PropEffectsTest, VariationsAndScaleAreReadAndTheScaleIsSet)
{
    const int32_t crate = add_prop(kPropEffectsCrate);
    object(crate).value = 4;
    object(crate).second_value = 9;
    ASSERT_TRUE(run(script::kOpStorePropVariation, {kPropEffectsDestination, crate}));
    EXPECT_EQ(reg(0), 4);
    ASSERT_TRUE(run(script::kOpStorePropSecondVariation, {kPropEffectsDestination, crate}));
    EXPECT_EQ(reg(0), 9);

    // Factors come in hundredths, one for each axis: 150, 200, 50 give 1.5, 2.0, 0.5.
    ASSERT_TRUE(run(script::kOpSetPropScale, {crate, 150, 200, 50}));
    EXPECT_FLOAT_EQ(object(crate).scale.x, 1.5f);
    EXPECT_FLOAT_EQ(object(crate).scale.y, 2.0f);
    EXPECT_FLOAT_EQ(object(crate).scale.z, 0.5f);
    EXPECT_FLOAT_EQ(object(crate).entity->get_scale().y, 2.0f) << "the entity follows";

    // Only the diagonal changes: the origin and the other entries stay.
    core::Position& out = pos(4);
    out.set_identity();
    // The 7 must be replaced by 1.5, while the non-zero y and z entries show whether the rest of
    // the row is left alone.
    out.s = core::Vec4{7.0f, 0.25f, 0.5f, 0.0f};
    out.origin = core::Vec4{1.0f, 2.0f, 3.0f, 0.0f};
    ASSERT_TRUE(run(script::kOpStorePropScale, {4, crate}));
    EXPECT_FLOAT_EQ(out.s.x, 1.5f);
    EXPECT_FLOAT_EQ(out.f.y, 2.0f);
    EXPECT_FLOAT_EQ(out.u.z, 0.5f);
    EXPECT_FLOAT_EQ(out.s.y, 0.25f);
    EXPECT_FLOAT_EQ(out.s.z, 0.5f);
    EXPECT_FLOAT_EQ(out.f.x, 0.0f);
    EXPECT_FLOAT_EQ(out.origin.x, 1.0f);
    EXPECT_FLOAT_EQ(out.origin.z, 3.0f);
}

// A scale of 0 on an axis is kept at the smallest scale, so scaling back
// restores the prop instead of leaving its frame divided by zero.
TEST_F(PropEffectsTest, AZeroScaleShrinksThePropAndScalingBackRestoresIt)
{
    const int32_t crate = add_prop(kPropEffectsCrate);
    // In C++ -0 is the plain integer 0, so x and y both get a zero scale while z stays at 1.
    ASSERT_TRUE(run(script::kOpSetPropScale, {crate, 0, -0, 100}));
    EXPECT_GT(object(crate).scale.x, 0.0f);
    EXPECT_LT(object(crate).scale.x, 0.01f);
    EXPECT_FLOAT_EQ(object(crate).scale.z, 1.0f);
    const scene::Entity& entity = *object(crate).entity;
    EXPECT_TRUE(std::isfinite(entity.bounds.center.x) && std::isfinite(entity.bounds.center.y))
        << "the bounds' centre is divided by the scale";

    ASSERT_TRUE(run(script::kOpSetPropScale, {crate, 100, 100, 100}));
    EXPECT_FLOAT_EQ(entity.get_scale().x, 1.0f);
    for (const core::Vec4& axis : {entity.frame.s, entity.frame.f, entity.frame.u, entity.frame.origin})
        EXPECT_TRUE(std::isfinite(axis.x) && std::isfinite(axis.y) && std::isfinite(axis.z));
    // Finite numbers alone would not prove the way back, since an axis still shrunk is finite too.
    // Its length has to be 1 again.
    EXPECT_NEAR(std::hypot(entity.frame.s.x, entity.frame.s.y, entity.frame.s.z), 1.0f, 1e-4f);
}

// The barrel is simulated; the crate is not, and takes nothing.
TEST_F(PropEffectsTest, ASimulatedPropTakesMassVelocitiesAndBlowsAndWakes)
{
    const int32_t barrel = add_prop(kPropEffectsBarrel, 3.0f);
    const int32_t crate = add_prop(kPropEffectsCrate);
    ASSERT_NE(object(barrel).entity->rigid_body, nullptr);
    ASSERT_EQ(rigid_body(barrel).motion(), platform::PhysicsMotion::dynamic);
    // The mass operation takes the number of a position register, not a mass: the origin's x, 12,
    // is the mass and its y, 0.4, the friction.
    pos(1) = frame_at(12.0f, 0.4f, 0.0f);
    ASSERT_TRUE(run(script::kOpSetPropMass, {barrel, 1}));
    EXPECT_FLOAT_EQ(rigid_body(barrel).material().mass, 12.0f);
    EXPECT_FLOAT_EQ(rigid_body(barrel).material().friction, 0.4f);

    struct Case {
        uint32_t opcode;
        core::Vec4 value;
    };
    const Case cases[] = {
        {script::kOpSetPropLinearVelocity, {1.0f, 2.0f, 3.0f, 0.0f}},
        {script::kOpSetPropAngularVelocity, {0.5f, 0.0f, -1.0f, 0.0f}},
        {script::kOpPushProp, {0.0f, 24.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        // Both flags are cleared on each pass; otherwise the wake-up by the first operation would
        // hide a later one that wakes nothing.
        rigid_body(barrel).active = false;
        object(barrel).entity->physics_active = false;
        pos(2) = frame_at(c.value.x, c.value.y, c.value.z);
        ASSERT_TRUE(run(c.opcode, {barrel, 2})) << c.opcode;
        EXPECT_TRUE(rigid_body(barrel).is_active()) << c.opcode << ": the body wakes";
        EXPECT_TRUE(object(barrel).entity->physics_active) << c.opcode;
    }
    // The velocities are read after the push as well. An impulse of 24 on a mass of 12 would add 2
    // to the y velocity in a real simulation; the fake body just records it, so y still reads 2.
    EXPECT_EQ(rigid_body(barrel).linear_velocity(), (platform::PhysicsVector{1.0f, 2.0f, 3.0f}))
        << "the angular velocity leaves the linear one";
    EXPECT_EQ(rigid_body(barrel).angular_velocity(), (platform::PhysicsVector{0.5f, 0.0f, -1.0f}));
    ASSERT_EQ(rigid_body(barrel).impulses.size(), 1u);
    EXPECT_EQ(rigid_body(barrel).impulses[0].impulse, (platform::PhysicsVector{0.0f, 24.0f, 0.0f}));
    EXPECT_FLOAT_EQ(rigid_body(barrel).impulses[0].point.x, 3.0f) << "at the entity's position";

    // A crate without a rigid body skips this block. With one, the material is copied before the
    // operations, since a reference could end up compared with itself.
    if (platform::PhysicsBody* other = object(crate).entity->rigid_body) {
        const platform::PhysicsBodyMaterial before = other->material();
        ASSERT_TRUE(run(script::kOpSetPropMass, {crate, 1}));
        ASSERT_TRUE(run(script::kOpSetPropLinearVelocity, {crate, 2}));
        EXPECT_FLOAT_EQ(other->material().mass, before.mass) << "a fixed body keeps its mass";
    }
}

TEST_F(PropEffectsTest, SoundsPlayAtThePropReachThePeersAndStop)
{
    sound::sound_switches().sound = true;
    set_server();
    const int32_t crate = add_prop(kPropEffectsCrate);
    config::settings::battle.bCanObjectsMakeSound = false;
    ASSERT_TRUE(run(script::kOpPlayPropSound, {crate, 2, 0x10}));
    EXPECT_TRUE(events().empty()) << "objects make no sound for the peers";
    config::settings::battle.bCanObjectsMakeSound = true;
    ASSERT_TRUE(run(script::kOpPlayPropSound, {crate, 2, 0x10}));
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].kind, mission::MissionEventKind::object_sound);
    EXPECT_EQ(events()[0].object, crate);
    EXPECT_EQ(events()[0].sound, 2);
    EXPECT_EQ(events()[0].flags, 0x10u);

    clear_log();
    // An id equal to the count is refused and logged, yet run still returns true, so the log and
    // the unchanged event count are what show the refusal.
    ASSERT_TRUE(run(script::kOpPlayPropSound, {crate, kSoundCount, 0}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Sound ID: 3"));
    EXPECT_EQ(events().size(), 1u);

    // The channel number is set by hand so that stopping has something to release; -1 means no
    // channel.
    object(crate).sound_channel.set(4);
    ASSERT_TRUE(run(script::kOpStopPropSound, {crate}));
    EXPECT_EQ(object(crate).sound_channel.get(), -1);
}

// Three missiles stuck in two props: clearing one prop's leaves the other's
// entries in their order and takes the meshes off the cleared prop only.
TEST_F(PropEffectsTest, StuckMissilesLeaveOneProp)
{
    const int32_t a = add_prop(kPropEffectsCrate);
    const int32_t b = add_prop(kPropEffectsCrate, 5.0f);
    mission::Mission& m = the_mission();
    const size_t a_meshes = object(a).entity->meta_meshes.size();
    const size_t b_meshes = object(b).entity->meta_meshes.size();
    std::vector<resources::MetaMesh*> made;
    // The entries of the two props alternate, so taking out a's at 0 and 2 has to keep those at 1
    // and 3. Cutting a run of two entries would take one of b's along.
    for (const int32_t id : {a, b, a, b}) {
        made.push_back(new resources::MetaMesh());
        m.attach_stuck_mesh_to_object(id, frame_at(0.0f, 0.0f, 0.0f), made.back());
    }
    ASSERT_EQ(m.stuck_meshes.size(), 4u);
    ASSERT_EQ(object(a).entity->meta_meshes.size(), a_meshes + 2);

    ASSERT_TRUE(run(script::kOpClearPropMissiles, {a}));
    // The two lists run in parallel, object id and mesh at the same index, so both must lose the
    // same entries.
    EXPECT_EQ(m.stuck_mesh_objects, (std::vector<int32_t>{b, b}));
    EXPECT_EQ(m.stuck_meshes, (std::vector<resources::MetaMesh*>{made[1], made[3]}));
    EXPECT_EQ(object(a).entity->meta_meshes.size(), a_meshes);
    EXPECT_EQ(object(b).entity->meta_meshes.size(), b_meshes + 2);

    object(b).type = mission::kObjectDroppedItem;
    ASSERT_TRUE(run(script::kOpClearPropMissiles, {b}));
    EXPECT_EQ(m.stuck_meshes.size(), 2u) << "only scene props are cleared";
}

TEST_F(PropEffectsTest, ParticleSystemsAreAddedAtTheRegisterAndRemoved)
{
    // The kind keeps the address of this local mesh, so it is usable only until the test body
    // ends; TearDown then drops the kind by restoring the saved list.
    resources::Mesh mesh;
    script::ParticleSystemKind kind;
    kind.id = "psys_smoke";
    kind.mesh = &mesh;
    const int32_t smoke = script::add_particle_system_kind(kind);
    // Raising the count to the size of the list makes smoke the last valid id and smoke + 1 the
    // first refused one.
    script::script_record_counts().particle_system_kinds = static_cast<int32_t>(script::particle_system_kinds().size());
    const int32_t crate = add_prop(kPropEffectsCrate);
    pos(3) = frame_at(0.0f, 0.0f, 2.0f);
    ASSERT_TRUE(run(script::kOpAddPropParticles, {crate, smoke, 3}));
    ASSERT_TRUE(run(script::kOpAddPropParticles, {crate, smoke, 3}));
    const scene::Entity& entity = *object(crate).entity;
    ASSERT_EQ(entity.particle_systems.size(), 2u);
    EXPECT_EQ(entity.particle_systems[0]->kind, smoke);
    EXPECT_FLOAT_EQ(entity.particle_systems[0]->local_frame.origin.z, 2.0f);

    ASSERT_TRUE(run(script::kOpClearPropParticles, {crate}));
    EXPECT_TRUE(entity.particle_systems.empty());

    clear_log();
    ASSERT_TRUE(run(script::kOpAddPropParticles, {crate, smoke + 1, 3}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid particle_system ID: " + std::to_string(smoke + 1)));
    EXPECT_TRUE(entity.particle_systems.empty());
}

TEST_F(PropEffectsTest, AnInstanceNamingNoLiveObjectIsAScriptErrorAndChangesNothing)
{
    set_server();
    const int32_t gone = add_prop(kPropEffectsCrate);
    // Removal leaves an id that was valid once; the cases below also use -1 and 5000, which were
    // not handed out here.
    the_mission().remove_mission_object(gone, false);
    const std::string bad = "Invalid Scene_prop Instance ID: " + std::to_string(gone);
    // The instance comes second in the store operations, after the destination, so a check of the
    // first operand alone would miss those rows.
    const RefusedCase cases[] = {
        {script::kOpResetPropTimer, {gone, 100}, bad},
        {script::kOpFadePropIn, {gone, 100}, bad},
        {script::kOpFadePropOut, {-1, 100}, "Invalid Scene_prop Instance ID: -1"},
        {script::kOpStorePropVariation, {kPropEffectsDestination, gone}, bad},
        {script::kOpStorePropSecondVariation, {kPropEffectsDestination, gone}, bad},
        {script::kOpStorePropScale, {1, gone}, bad},
        {script::kOpSetPropScale, {gone, 100, 100, 100}, bad},
        {script::kOpSetPropMass, {gone, 1}, bad},
        {script::kOpSetPropLinearVelocity, {gone, 1}, bad},
        {script::kOpSetPropAngularVelocity, {gone, 1}, bad},
        {script::kOpPushProp, {gone, 1}, bad},
        {script::kOpPlayPropSound, {gone, 0, 0}, bad},
        {script::kOpStopPropSound, {gone}, bad},
        {script::kOpClearPropMissiles, {gone}, bad},
        {script::kOpAddPropParticles, {gone, 0, 1}, bad},
        {script::kOpClearPropParticles, {5000}, "Invalid Scene_prop Instance ID: 5000"},
    };
    for (const RefusedCase& c : cases)
        expect_refused(c);
    // Two effects that a missing prop must not have on the mission as a whole: a fade started in
    // the pool or a message recorded for the peers.
    EXPECT_GE(the_mission().entity_fade_pool.first_live_index(), the_mission().entity_fade_pool.count_in_use());
    EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace zyn::operations
