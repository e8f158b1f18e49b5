// Blood of a blow: the two bursts at the pending hit (their counts, the
// speed and scatter of their spray growing with the blow, capped), the
// kinds a horse's item gives, and the stains on the meshes the skeleton
// carries: their size and darkness by strength, every visible mesh once,
// shared loaded meshes and hidden figures left clean.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/battle_settings.h"
#include "core/files/text_file_reader.h"
#include "mission/agent/agent.h"
#include "mission/hits/stick_figure.h"
#include "mission/mission_fixture.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "mission/agent/combat/hit.h"
#include "scene/entities/particle_system.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"
#include "script/records/particle_system_kind.h"
#include "support/settings_guard.h"

namespace zyn::mission {

namespace {

// One particle kind of the file form with emit velocity (1, 2, 3) and randomness 0.75.
std::string particle_kind_text(const std::string& id)
{
    // The kinds differ only in their id, so a burst is told apart by its kind index. The velocity
    // has three different components, so swapped axes would show in the checks.
    return id + " 0 prt_drop 10 2.5 0.5 1 3 4"
                " 0.1 0.8 0.9 0.6  0 0.2 1 0.3  0 0.4 1 0.5  0 0.6 1 0.7  0 1 1 2"
                " 0.5 0.25 0.125  1 2 3  0.75 0 0.3\n";
}

// Replaces the process-wide particle kinds with four known ones and gives the mission an empty
// scene, so a test can make an agent bleed and then read the bursts the scene holds. The old kinds
// are kept in the fixture and put back at the end.
class AgentBloodTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        // The copy must be taken before the load below replaces the list.
        m_saved_kinds = script::particle_system_kinds();
        core::TextFileReader reader;
        // The leading 4 is the number of records and must match them. Their order fixes the
        // indices the tests expect: 0 and 1 for the two game blood kinds, 2 and 3 for the horse's.
        open_text(reader, "4\n" + particle_kind_text("psys_game_blood") + particle_kind_text("psys_game_blood_2") +
                              particle_kind_text("psys_horse_blood") + particle_kind_text("psys_horse_blood_2"));
        script::load_particle_system_kinds(reader);
        for (script::ParticleSystemKind& kind : script::particle_system_kinds())
            kind.mesh = &m_particle_mesh;
        the_mission().scene = std::make_unique<scene::Scene>();
    }
    void TearDown() override
    {
        // The mission is cleared while the four test kinds are still in place, and only then is
        // the list put back. Putting it back also drops the kinds that point at m_particle_mesh,
        // which dies with the fixture.
        the_mission().clear();
        script::particle_system_kinds() = m_saved_kinds;
        MissionTest::TearDown();
    }

    // The bursts the scene started, in order.
    static std::vector<const scene::ParticleSystem*> bursts()
    {
        std::vector<const scene::ParticleSystem*> out;
        const scene::Scene& s = *the_mission().scene;
        // Only the live count is walked, not the whole vector. The pointers are borrowed from the
        // scene, so they must not be used after the systems are cleared.
        for (int32_t i = 0; i < s.live_particle_system_count(); ++i)
            out.push_back(s.particle_systems[static_cast<size_t>(i)].get());
        return out;
    }

    std::vector<script::ParticleSystemKind> m_saved_kinds;
    resources::Mesh m_particle_mesh;
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
};

TEST_F(AgentBloodTest, TwoBurstsGrowWithTheBlowUpToTheCap)
{
    struct Case {
        float strength;
        float multiplier;
        int32_t first_count;
        int32_t second_count;
        float speed;    // the kinds' emit velocity times this
        float scatter;  // the kinds' randomness times this
    };
    // The rows follow b = (strength + 5) x 0.1 x multiplier + 1, held between 1 and 50. The bursts
    // get 2b and 4b particles, the velocity grows by 1 + 0.1b and the randomness by b. For
    // strength 0 and multiplier 2.5, b is 2.25: 4.5 is cut to 4, but the second count is 9, not
    // twice 4.
    const Case cases[] = {
        {0.0f, 2.0f, 4, 8, 1.2f, 2.0f},         // b = 2
        {300.0f, 2.0f, 100, 200, 6.0f, 50.0f},  // 62 capped at 50
        {15.0f, 1.0f, 6, 12, 1.3f, 3.0f},       // b = 3
        {-100.0f, 2.0f, 2, 4, 1.1f, 1.0f},      // below 1: at least 1
        {0.0f, 2.5f, 4, 9, 1.225f, 2.25f},      // b = 2.25: counts from the unrounded size
    };
    Mission& m = the_mission();
    Agent& agent = add_agent();
    agent.pending_hit.point = core::Vec4{5.0f, 6.0f, 1.2f, 0.0f};
    agent.pending_hit.impact_direction = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
    m.camera_frame.origin = core::Vec4{5.0f, 0.0f, 1.5f, 0.0f};  // near: no cheaper kind
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        config::settings::battle.fBloodMultiplier = c.multiplier;
        // Bursts of the case before would otherwise be counted with these two.
        m.scene->clear_particle_systems();
        agent.spawn_blood(c.strength);
        const std::vector<const scene::ParticleSystem*> started = bursts();
        // This must stop the test on failure, since the loop below indexes both entries.
        ASSERT_EQ(started.size(), 2u);
        const int32_t expected_counts[2] = {c.first_count, c.second_count};
        for (int32_t i = 0; i < 2; ++i) {
            const scene::ParticleSystem& burst = *started[static_cast<size_t>(i)];
            EXPECT_EQ(burst.kind, i) << "the engine's blood kinds for a human without a skin";
            EXPECT_EQ(burst.emit_total, expected_counts[i]);
            EXPECT_NEAR(burst.emit_velocity.x, 1.0f * c.speed, 1e-4f);
            EXPECT_NEAR(burst.emit_velocity.y, 2.0f * c.speed, 1e-4f);
            EXPECT_NEAR(burst.emit_velocity.z, 3.0f * c.speed, 1e-4f);
            EXPECT_NEAR(burst.emit_velocity_randomness, 0.75f * c.scatter, 1e-3f);
            // At the hit, leaning up from the blow's direction.
            EXPECT_NEAR(burst.local_frame.origin.x, 5.0f, 1e-4f);
            EXPECT_NEAR(burst.local_frame.origin.z, 1.2f, 1e-4f);
            // The blow's direction (1, 0, 0) is raised by 0.5 and brought to length 1: 1 /
            // sqrt(1.25) = 0.894 along x and 0.5 / sqrt(1.25) = 0.447 along z.
            EXPECT_NEAR(burst.local_frame.f.x, 0.8944272f, 1e-4f);
            EXPECT_NEAR(burst.local_frame.f.z, 0.4472136f, 1e-4f);
        }
    }
}

// An applied hit that draws blood starts the two bursts at the hit, sized
// by its damage: a cut of 20 makes b = 25 x 0.1 x 2 + 1 = 6, so 12 and 24.
TEST_F(AgentBloodTest, AnAppliedHitThatDrawsBloodStartsTheBursts)
{
    struct Case {
        const char* name;
        float damage;
        bool blood;
        // Bit 0x100 of the mission's template flags keeps the blood away even with the setting on.
        uint32_t template_flags;
        std::vector<int32_t> counts;  // of the bursts started
    };
    const Case cases[] = {
        {"a cut of 20", 20.0f, true, 0, {12, 24}},
        {"a scratch draws none", 0.5f, true, 0, {}},
        {"blood switched off", 20.0f, false, 0, {}},
        {"a mission without blood", 20.0f, true, 0x100, {}},
    };
    Mission& m = the_mission();
    m.camera_frame.origin = core::Vec4{0.0f, 0.0f, 1.5f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config::settings::battle.bBlood = c.blood;
        m.template_flags = c.template_flags;
        m.scene->clear_particle_systems();
        // A new victim for each case, so damage does not add up and no earlier hit is pending.
        Agent& victim = add_agent();
        victim.set_health(100.0f);
        Hit hit;
        hit.damage = c.damage;
        hit.raw_damage = c.damage;
        hit.damage_type = 0;
        hit.flags = kHitFlagScripted;
        hit.point = core::Vec4{0.0f, 1.0f, 1.2f, 0.0f};
        // The hit is first stored as the pending one and then applied. The bursts take their place
        // from the pending hit, so the order matters.
        victim.keep_strongest_hit(hit);
        victim.apply_pending_hit();
        std::vector<int32_t> counts;
        for (const scene::ParticleSystem* burst : bursts())
            counts.push_back(burst->emit_total);
        // Comparing the whole list checks the number of bursts, their order and their sizes at
        // once. An empty list means that no burst was started.
        EXPECT_EQ(counts, c.counts);
        if (!counts.empty()) {
            EXPECT_NEAR(bursts().front()->local_frame.origin.y, 1.0f, 1e-4f) << "at the hit";
        }
    }
    // The last case leaves 0x100 set on the shared mission, which would keep blood away from
    // whatever runs on it next.
    m.template_flags = 0;
}

TEST_F(AgentBloodTest, AHorseBleedsTheKindsOfItsItem)
{
    script::ItemText horse_text;
    horse_text.id = "itm_horse";
    horse_text.flags = script::kItemTypeHorse;
    load_item_kinds({horse_text});
    // The two slots are resolved separately: 2 is used as it stands, while -1 falls back to the
    // engine's kind for that slot alone.
    script::get_item_kind(0).hit_effect_psys = {2, -1};
    Agent& horse = add_agent(kAgentHorse);
    horse.horse_item = script::ItemSlot(0, 0);
    the_mission().camera_frame.origin = core::Vec4{};
    horse.spawn_blood(0.0f);
    const std::vector<const scene::ParticleSystem*> started = bursts();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0]->kind, 2) << "the item's first kind";
    EXPECT_EQ(started[1]->kind, 1) << "the engine's second blood kind stands in for -1";
}

// Gives one agent a posed stick figure at (3, 4, 0), to which the tests attach meshes before
// marking them. The agent only borrows the entity, which belongs to the fixture.
class AgentBloodMarkTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        build_stick_figure(m_skeleton);
        pose_stick_figure(m_entity, m_skeleton);
        m_entity.frame.set_identity();
        m_entity.frame.origin = core::Vec4{3.0f, 4.0f, 0.0f, 0.0f};
        m_agent = &add_agent();
        m_agent->entity = &m_entity;
    }
    void TearDown() override
    {
        // The entity is a member of this fixture, so the agent lets go of it before the base tears
        // the mission down.
        m_agent->entity = nullptr;
        MissionTest::TearDown();
    }

    resources::SkeletonAnimator& skeleton()
    {
        // The cast is unchecked and relies on pose_stick_figure having given the entity a skeleton
        // animator.
        return static_cast<scene::SkeletonEntityAnimator&>(*m_entity.animator).animator();
    }

    // Members are destroyed in reverse order, so the entity goes before the loaded mesh and the
    // skeleton its figure uses. Keep both declared above it.
    resources::Skeleton m_skeleton;
    resources::Mesh m_loaded;  // a loaded mesh, outliving the figure that shows it
    scene::Entity m_entity;
    Agent* m_agent = nullptr;
};

TEST_F(AgentBloodMarkTest, MarksGrowWithTheStrengthUpToTheirBounds)
{
    struct Case {
        float strength;
        float radius;
        float intensity;
    };
    // The radius fits 0.036 x strength squared, capped at 0.49, and the intensity 0.07 x strength,
    // held between 0 and 1. Strength 2 gives 0.144 and 0.14. For -3 the square loses the sign, so
    // the radius is 0.324 while the intensity stops at 0.
    const Case cases[] = {
        {5.0f, 0.49f, 0.35f},                          // 0.9 capped
        {2.0f, 0.144f, 0.14f}, {20.0f, 0.49f, 1.0f},   // both capped
        {0.0f, 0.0f, 0.0f},    {-3.0f, 0.324f, 0.0f},  // never below 0
    };
    auto body = std::make_unique<resources::MetaMesh>();
    body->add_mesh(0, std::make_unique<resources::Mesh>());
    // Taken before the body is moved into the skeleton. The move hands over ownership and leaves
    // the mesh where it is, so the reference stays good.
    resources::Mesh& mesh = *body->get_mesh(0, 0);
    skeleton().add_whole_body_mesh(std::move(body));
    const core::Vec3 point{3.1f, 4.0f, 1.2f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        mesh.clear_marks();
        m_agent->mark_blood(point, c.strength, 0xFF123456);
        ASSERT_EQ(mesh.marks.size(), 1u);
        const resources::MeshMark& mark = mesh.marks[0];
        EXPECT_NEAR(mark.radius, c.radius, 1e-5f);
        EXPECT_NEAR(mark.intensity, c.intensity, 1e-5f);
        EXPECT_EQ(mark.color, 0xFF123456u);
        // Compared exactly: the mark keeps the point as it was passed in, with no change of frame.
        EXPECT_EQ(mark.point.x, point.x);
        EXPECT_EQ(mark.point.z, point.z);
    }
}

TEST_F(AgentBloodMarkTest, EveryVisibleMeshOfTheFigureIsMarkedOnce)
{
    // The body: level 0 a mesh moved within the figure, level 1 another;
    // level 0 is drawn now.
    auto body = std::make_unique<resources::MetaMesh>();
    body->add_mesh(0, std::make_unique<resources::Mesh>());
    body->add_mesh(1, std::make_unique<resources::Mesh>());
    resources::Mesh* finest = body->get_mesh(0, 0);
    resources::Mesh* coarse = body->get_mesh(1, 0);
    finest->local_frame.set_identity();
    finest->local_frame.origin = core::Vec4{0.0f, 0.0f, 0.5f, 0.0f};
    // Level 0 is the one drawn, and its mark uses the mesh's own frame. The coarser level is
    // marked as well, so the stain is there when the figure changes level.
    body->current_lod = 0;
    // A hidden helmet and a loaded (shared) mesh held by reference.
    auto helmet = std::make_unique<resources::MetaMesh>();
    helmet->add_mesh(0, std::make_unique<resources::Mesh>());
    resources::Mesh* helmet_mesh = helmet->get_mesh(0, 0);
    helmet->set_visibility_mask(kMeshHidden);
    m_loaded.resource_owned = true;
    auto shared = std::make_unique<resources::MetaMesh>();
    // A raw pointer is passed here where the other meshes are handed over by unique_ptr: the
    // fixture keeps the loaded mesh and the figure only refers to it.
    shared->add_mesh(0, &m_loaded);
    // A sword on a bone.
    auto sword = std::make_unique<resources::MetaMesh>();
    sword->add_mesh(0, std::make_unique<resources::Mesh>());
    resources::Mesh* sword_mesh = sword->get_mesh(0, 0);
    skeleton().add_whole_body_mesh(std::move(body));
    skeleton().attach_to_bone(9, std::move(helmet));
    skeleton().attach_to_bone(1, std::move(shared));
    skeleton().attach_to_bone(3, std::move(sword));

    m_agent->mark_blood(core::Vec3{3.0f, 4.0f, 1.0f}, 5.0f, 0xFF660202);
    struct Case {
        const char* name;
        const resources::Mesh* mesh;
        size_t marks;
        float frame_z;  // of the mark's frame
    };
    const Case cases[] = {
        {"the drawn level, in its own frame", finest, 1, 0.5f},
        {"a coarser level, in the entity's frame", coarse, 1, 0.0f},
        {"a mesh on a bone", sword_mesh, 1, 0.0f},
        {"a hidden figure", helmet_mesh, 0, 0.0f},
        {"a loaded mesh others show too", &m_loaded, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The exact count catches a mesh marked twice as well as one missed, and it guards the
        // access to marks[0] below.
        ASSERT_EQ(c.mesh->marks.size(), c.marks);
        if (c.marks == 0)
            continue;
        EXPECT_NEAR(c.mesh->marks[0].frame.origin.x, 3.0f, 1e-5f);
        // The mark's frame joins the entity's origin (3, 4, 0) with the mesh's own offset, so the
        // drawn level ends at 0 + 0.5 and the others stay at 0.
        EXPECT_NEAR(c.mesh->marks[0].frame.origin.z, c.frame_z, 1e-5f);
    }
}

TEST_F(AgentBloodMarkTest, AnAgentWithoutAFigureTakesNoMarks)
{
    m_agent->entity = nullptr;
    // The missing entity must be noticed before the skeleton is reached through it.
    m_agent->mark_blood(core::Vec3{}, 5.0f, 0xFF660202);  // nothing to mark, nothing fails
    SUCCEED();
}

}  // namespace

}  // namespace zyn::mission
