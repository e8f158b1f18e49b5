/*
 * Tests particle systems from emission to the drawn mesh, mostly through kinds that the fixture
 * adds to the script table. A test usually creates a system from a kind's index, steps it with
 * fixed frames and checks the live particles, then may have a render mesh built or submitted to a
 * view. The drawing tests skip emission and fill the particle list by hand, so they must mark the
 * mesh dirty themselves. The last test takes its kinds from module text instead and steps two
 * systems of each kind against the live particle bound. Kinds and systems refer to a particle mesh
 * by plain pointer, so the fixture's quad has to outlive the systems in the test bodies.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/campaign_settings.h"
#include "core/files/current_module.h"
#include "core/random/crt_random.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/mesh_batch.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "scene/entities/particle_system.h"
#include "scene/scene.h"
#include "scene/scene_fixture.h"
#include "script/loading/module_record_files.h"
#include "support/settings_guard.h"

namespace zyn::scene {

namespace {

constexpr int32_t kMissionClock = 2;
// One frame of this length is enough for a system to step: the life test gets its particle from a
// single one, while a lone 0.015 s update does nothing.
constexpr float kStep = 0.02f;

// A particle mesh of `corners` vertices around the origin, in pairs of triangles.
std::unique_ptr<resources::Mesh> make_particle_mesh(int32_t corners)
{
    auto mesh = std::make_unique<resources::Mesh>();
    for (int32_t i = 0; i < corners; ++i) {
        // Corners alternate in x and climb in z by integer division: 0 to 3 give (-0.5, -0.5),
        // (0.5, -0.5), (-0.5, 0.5) and (0.5, 0.5) in x and z. Corner 3 is the one the placement
        // test follows. Eight corners make a strip with z from -0.5 to 2.5.
        const core::Vec3 p{static_cast<float>(i % 2) - 0.5f, 0.0f, static_cast<float>(i / 2) - 0.5f};
        mesh->positions.push_back({p, p});
        resources::MeshVertex vertex;
        vertex.position_index = static_cast<uint16_t>(i);
        vertex.normal = {0.0f, -1.0f, 0.0f};
        mesh->vertices.push_back(vertex);
    }
    // Each pass joins two neighbouring rows, so the last row starts no pair: 4 corners give 2
    // faces, 8 corners give 3 x 2 = 6.
    for (int32_t i = 0; i + 2 < corners; i += 2) {
        mesh->faces.push_back({{static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 3)}});
        mesh->faces.push_back({{static_cast<uint16_t>(i), static_cast<uint16_t>(i + 3), static_cast<uint16_t>(i + 2)}});
    }
    return mesh;
}

// Keeps the settings, scene, view and quad the tests share. The settings guard is a member, so it
// is constructed before SetUp overwrites the settings.
class ParticleSystemTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Starts from default settings, so a test that needs the particle switches changed has to
        // do so in its own body.
        config::settings::particle_systems = config::settings::ParticleSystemsSettings();
        // A fixed seed makes the draws from this generator repeat from run to run, which the tests
        // with count ranges depend on.
        core::crt_srand(77);
        m_frame.set_identity();
        // Both the scene and the antialias value are needed: build_render_mesh returns null for a
        // view that lacks either one.
        m_view.scene = &m_scene;
        m_view.antialias = 1;
    }

    // A kind emitting `rate` particles a second that live `life` seconds.
    int32_t add_kind(const std::string& id, uint32_t flags, float rate, float life, const resources::Mesh* mesh)
    {
        script::ParticleSystemKind kind;
        kind.id = id.c_str();
        kind.flags = flags;
        // The kind takes a non-const pointer and the cast only satisfies that type. The caller
        // keeps ownership, and null is allowed for testing a kind without a mesh.
        kind.mesh = const_cast<resources::Mesh*>(mesh);
        kind.emit_rate = rate;
        kind.life = life;
        kind.gravity_strength = 1.0f;
        // Keys are two pairs of time and value. Alpha goes from 1 at time 0 to 0 at time 1, while
        // the colours and the scale stay at 1 throughout.
        kind.alpha_keys = {0.0f, 1.0f, 1.0f, 0.0f};
        kind.red_keys = kind.green_keys = kind.blue_keys = kind.scale_keys = {0.0f, 1.0f, 1.0f, 1.0f};
        // The returned index is what create_particle_system and init_particle_system take as the
        // kind.
        return script::add_particle_system_kind(kind);
    }

    // Steps the system for `seconds` in frames of kStep, the camera 5 m away.
    void run(ParticleSystem& system, float seconds)
    {
        // Stopping half a step early keeps rounding in the summed time from adding a frame: 1 s
        // gives 50 frames, 0.06 s gives 3 and 0.02 s exactly 1.
        for (float t = 0.0f; t < seconds - kStep * 0.5f; t += kStep)
            system.update(kStep, m_frame, {5.0f, 0.0f, 0.0f});
    }

    test_support::SettingsGuard<config::settings::ParticleSystemsSettings> m_settings{
        config::settings::particle_systems};
    core::Position m_frame;
    Scene m_scene;
    resources::RenderView m_view;
    std::unique_ptr<resources::Mesh> m_quad = make_particle_mesh(4);
};

TEST_F(ParticleSystemTest, AnEmitRateOfTenEmitsAboutTenASecond)
{
    // A life of 100 s outlasts the twenty seconds run here, so no particle dies and the live count
    // equals the number emitted.
    const int32_t kind = add_kind("psys_ten", script::kParticleEmitForever, 10.0f, 100.0f, m_quad.get());
    std::unique_ptr<ParticleSystem> system = create_particle_system(kind, {0, 0, 0}, kMissionClock);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->emit_remaining, kEndlessEmission);
    run(*system, 1.0f);
    EXPECT_GE(system->particles.size(), 6u);
    EXPECT_LE(system->particles.size(), 14u);
    run(*system, 19.0f);
    EXPECT_NEAR(static_cast<float>(system->particles.size()), 200.0f, 30.0f) << "twenty seconds";
    // The endless count is a large number that may still go down, so the check leaves room for a
    // drop of up to 300, more than the 230 particles allowed above.
    EXPECT_GT(system->emit_remaining, kEndlessEmission - 300) << "never runs out";
}

TEST_F(ParticleSystemTest, EmissionCountsTaperAndStop)
{
    const int32_t kind = add_kind("psys_counted", 0, 50.0f, 100.0f, m_quad.get());
    std::unique_ptr<ParticleSystem> system = create_particle_system(kind, {0, 0, 0}, kMissionClock);
    // Sets the count explicitly, so the result does not depend on what creation left there.
    system->start_emission(0);
    run(*system, 1.0f);
    EXPECT_TRUE(system->particles.empty()) << "a count of 0 emits nothing";
    system->start_emission(12);
    // At 50 a second, 12 particles would need about a quarter of a second. Five seconds leave
    // ample time for a slower tail and would expose any emission past the count.
    run(*system, 5.0f);
    EXPECT_EQ(system->particles.size(), 12u);
    EXPECT_EQ(system->emit_remaining, 0);

    // Far beyond the degrade distance emission falls with the square of the distance.
    ParticleSystem far(kMissionClock);
    init_particle_system(far, kind, {0, 0, 0});
    // The count is set after init_particle_system, which prepares the system anew. The 50 frames
    // below cover one second, in which the full rate would give about 50 particles against the 2
    // allowed.
    far.start_emission(1000);
    for (int32_t i = 0; i < 50; ++i)
        far.update(kStep, m_frame, {500.0f, 0.0f, 0.0f});
    EXPECT_LE(far.particles.size(), 2u);
}

TEST_F(ParticleSystemTest, AParticleDiesAfterItsLife)
{
    // At 1000 a second one 0.02 s frame is due about 20 particles, so the single one allowed by
    // the count is sure to appear in the first frame.
    const int32_t kind = add_kind("psys_short", 0, 1000.0f, 2.0f, m_quad.get());
    std::unique_ptr<ParticleSystem> system = create_particle_system(kind, {0, 0, 0}, kMissionClock);
    system->start_emission(1);
    run(*system, 0.02f);
    ASSERT_EQ(system->particles.size(), 1u);
    run(*system, 1.96f);
    EXPECT_EQ(system->particles.size(), 1u) << "1.96 s old";
    // The frame that emits the particle adds nothing to the age in these messages: 1.96 s is still
    // under the life of 2 s, and three more frames make 2.02 s.
    run(*system, 0.06f);
    EXPECT_TRUE(system->particles.empty()) << "2.02 s old";
}

TEST_F(ParticleSystemTest, StepsGatherTimeAndFallUnderGravity)
{
    const int32_t kind = add_kind("psys_fall", 0, 1000.0f, 100.0f, m_quad.get());
    std::unique_ptr<ParticleSystem> system = create_particle_system(kind, {0, 0, 10}, kMissionClock);
    // Without damping, gravity alone changes the velocity, so the expected numbers can be worked
    // out exactly.
    system->damping = 0.0f;
    system->start_emission(1);
    system->update(0.015f, m_frame, {});
    EXPECT_TRUE(system->particles.empty()) << "below the update interval nothing moves";
    // The time of the refused update is kept: 0.015 + 0.015 = 0.03 s now passes the interval and
    // the particle is emitted.
    system->update(0.015f, m_frame, {});
    ASSERT_EQ(system->particles.size(), 1u);
    // The reference stays valid through the next update because the emission count of 1 is used
    // up, so nothing more is added to the vector, and the life of 100 s keeps the particle in it.
    Particle& p = system->particles[0];
    // Overwrites the state given at emission, so that the fall starts at rest from a known height.
    p.velocity = {};
    p.position = {0.0f, 0.0f, 10.0f};
    system->update(0.5f, m_frame, {});
    // The 0.5 s is taken as one step, velocity first: -9.8 x 0.5 = -4.9. The position then moves
    // with the new velocity, -4.9 x 0.5 = -2.45; using the old velocity would leave it at 10.
    EXPECT_FLOAT_EQ(p.velocity.z, -4.9f);
    EXPECT_FLOAT_EQ(p.position.z, 10.0f - 2.45f);
    EXPECT_NEAR(system->radius, 2.45f, 1e-4f) << "from the system's origin at (0, 0, 10)";
}

TEST_F(ParticleSystemTest, SwitchedOffOnlyKindsThatAlwaysRunStepAndDraw)
{
    config::settings::particle_systems.bParticleSystems = false;
    const int32_t plain = add_kind("psys_plain", script::kParticleEmitForever, 100.0f, 10.0f, m_quad.get());
    const int32_t always = add_kind("psys_always", script::kParticleEmitForever | script::kParticleAlwaysOn, 100.0f,
                                    10.0f, m_quad.get());
    std::unique_ptr<ParticleSystem> off = create_particle_system(plain, {0, 0, 0}, kMissionClock);
    std::unique_ptr<ParticleSystem> on = create_particle_system(always, {0, 0, 0}, kMissionClock);
    run(*off, 1.0f);
    run(*on, 1.0f);
    EXPECT_TRUE(off->particles.empty());
    EXPECT_FALSE(on->particles.empty());
    EXPECT_EQ(off->build_render_mesh(m_view, {}), nullptr);
    EXPECT_NE(on->build_render_mesh(m_view, {}), nullptr);

    // The main switch stays off here, and the same system that was idle a moment ago starts to
    // emit without being created again.
    config::settings::particle_systems.bHasForcedParticles = true;
    run(*off, 1.0f);
    EXPECT_FALSE(off->particles.empty()) << "forced particles run every system";
}

TEST_F(ParticleSystemTest, TheDrawnMeshIsCappedByParticlesAndVertices)
{
    struct Case {
        int32_t corners;
        size_t particles;
        size_t drawn;
    };
    const Case cases[] = {
        {8, 6000, 4000},  // 32000 vertices / 8
        {4, 6000, 5000},  // at most 5000 in any case
        {4, 30, 30},
    };
    for (const Case& c : cases) {
        std::unique_ptr<resources::Mesh> mesh = make_particle_mesh(c.corners);
        ParticleSystem system(kMissionClock);
        // No kind is involved: the mesh pointer, the particle list and the dirty flag are all
        // build_render_mesh needs for this test.
        system.mesh = mesh.get();
        system.particles.resize(c.particles);
        system.mesh_dirty = true;
        const resources::Mesh* drawn = system.build_render_mesh(m_view, {0.0f, -10.0f, 0.0f});
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->vertices.size(), c.drawn * static_cast<size_t>(c.corners)) << c.corners << " corners";
        // Faces and positions must be cut off with the vertices, or indices would point past the
        // end: 4000 copies of the 8-corner mesh have 24000 faces, 5000 quads have 10000.
        EXPECT_EQ(drawn->faces.size(), c.drawn * mesh->faces.size());
        EXPECT_EQ(drawn->positions.size(), c.drawn * mesh->positions.size());
        EXPECT_FALSE(system.mesh_dirty);
    }
}

TEST_F(ParticleSystemTest, EachCopyIsScaledColouredAndPlacedAtItsParticle)
{
    ParticleSystem system(kMissionClock);
    system.mesh = m_quad.get();
    // The scale runs from 1 to 3, so the copy at age 0.5 gets 2 and the one at age 0 gets 1. Red
    // has the same value at both ends and does not depend on age.
    system.scale_keys = {0.0f, 1.0f, 1.0f, 3.0f};
    system.red_keys = {0.0f, 0.5f, 1.0f, 0.5f};
    system.particles.resize(2);
    system.particles[1].position = {1.0f, 2.0f, 3.0f};
    system.particles[1].size = 2.0f;
    system.particles[1].age = 0.5f;
    system.mesh_dirty = true;

    resources::RenderView no_scene;
    no_scene.antialias = 1;
    EXPECT_EQ(system.build_render_mesh(no_scene, {}), nullptr) << "a view without a scene draws no particles";
    resources::RenderView plain;
    plain.scene = &m_scene;
    EXPECT_EQ(system.build_render_mesh(plain, {}), nullptr) << "nor one without antialiasing";

    const resources::Mesh* drawn = system.build_render_mesh(m_view, {});
    ASSERT_NE(drawn, nullptr);
    // Copy 1: its quad corner (0.5, 0, 0.5) x size 2 x scale key 2 (halfway from 1 to 3).
    const resources::MeshPosition& corner = drawn->positions[4 + 3];
    EXPECT_EQ(corner.current, core::Vec3(1.0f + 2.0f, 2.0f, 3.0f + 2.0f));
    EXPECT_EQ(corner.rest, corner.current);
    // Copy 1 starts at position 4, after the four of copy 0, so its corner 3 becomes index 7.
    EXPECT_EQ(drawn->vertices[4 + 3].position_index, 7);
    EXPECT_EQ(drawn->faces[2].vertices[0], 4) << "copy 1's faces index copy 1's vertices";
    // Alpha halfway from 1 to 0 (128), red 0.5 (128), green and blue 1 (capped at 255).
    EXPECT_EQ(drawn->vertices[4].color, 0x80'80'FF'FFu);
    // Channels are packed from the top byte as alpha, red, green, blue. Full alpha is 1 x 256,
    // capped to 255, and red is 0.5 x 256 = 128.
    EXPECT_EQ(drawn->vertices[0].color, 0xFF'80'FF'FFu) << "age 0: the first alpha key is at 0";

    EXPECT_EQ(system.build_render_mesh(m_view, {}), drawn) << "not rebuilt until the particles move";
}

TEST_F(ParticleSystemTest, KindsWithoutAMeshOrOutsideTheTableMakeNoParticles)
{
    // Relies on the table holding fewer than six kinds at this point. An index outside it gives no
    // system at all, unlike a kind without a mesh, which gives an unset one.
    EXPECT_EQ(create_particle_system(5, {0, 0, 0}, kMissionClock), nullptr);
    const int32_t kind = add_kind("psys_meshless_test", script::kParticleEmitForever, 10.0f, 1.0f, nullptr);
    std::unique_ptr<ParticleSystem> system = create_particle_system(kind, {0, 0, 0}, kMissionClock);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->kind, -1) << "reset but unset";
    // The kind asks for endless emission, so a count of 0 shows that its values were not taken
    // over.
    EXPECT_EQ(system->emit_remaining, 0);
    init_particle_system(*system, kind, {0, 0, 0});
    // The kind has been tried twice by now, once in creation and once directly, yet the warning
    // appears a single time.
    EXPECT_EQ(count_logged("Particle system psys_meshless_test has no mesh"), 1);
}

// A torch's fire: the mesh that owns the system moves it with its own frame
// and, in a view of a whole scene, has it submit its particles.
TEST_F(ParticleSystemTest, AMeshMovesAndDrawsItsAttachedSystem)
{
    // The pools belong to the renderer, which outlives this test, so they are restarted here and
    // again at the end.
    resources::renderer().restart_batch_pools();
    const int32_t kind = add_kind("psys_torch_test", script::kParticleEmitForever, 200.0f, 10.0f, m_quad.get());
    std::unique_ptr<ParticleSystem> owned = create_particle_system(kind, {0, 0, 0}, kMissionClock);
    // Taken before the move below, which empties the pointer but leaves the system at the same
    // address, now owned by the mesh.
    ParticleSystem& fire = *owned;
    resources::Mesh torch;
    torch.local_frame.set_identity();
    torch.local_frame.origin = {0.0f, 0.0f, 2.0f, 0.0f};
    torch.attach_particle_system(std::move(owned));
    core::Position owner;
    owner.set_identity();
    owner.origin = {10.0f, 0.0f, 0.0f, 0.0f};
    torch.update_particle_systems(0.1f, owner, {10.0f, -5.0f, 2.0f});
    ASSERT_FALSE(fire.particles.empty());
    // With no rotation in either frame the origins simply add up: (10, 0, 0) from the owner and
    // (0, 0, 2) from the torch.
    EXPECT_EQ(fire.world_frame.origin, (core::Vec4{10.0f, 0.0f, 2.0f, 0.0f}));

    fire.render(m_view);
    ASSERT_EQ(m_view.batches.size(), 1u) << "its own batch in a view of one object";
    EXPECT_EQ(m_view.batches[0]->mesh, fire.render_mesh.get());

    resources::RenderView scene_view;
    scene_view.scene = &m_scene;
    scene_view.antialias = 1;
    scene_view.dynamic_lights = true;  // a view of the whole scene
    torch.update_particle_systems(0.1f, owner, {10.0f, -5.0f, 2.0f});
    torch.submit_to_view(scene_view, owner);
    // The particles may end up in a batch of their own or in a mesh merged by material, so either
    // one counts as drawn.
    EXPECT_TRUE(!scene_view.batches.empty() || !scene_view.material_batch_meshes.empty()) << "the torch drew its fire";
    resources::renderer().restart_batch_pools();
}

// particle_systems.txt is module text: an emission rate and a life of any
// size (or none at all) are read as they are, and the system's live
// particles stay within the bound however long it runs, with one warning
// naming each kind.
TEST_F(ParticleSystemTest, AbsurdRatesFromTheFileStayWithinTheLiveParticleBound)
{
    // Builds one record in which only the id, rate and life vary, so the two kinds differ in
    // nothing else.
    const auto record = [](const std::string& id, const std::string& rate, const std::string& life) {
        return id + " 2 prt_quad " + rate + " " + life +
               " 0 1 1 0  0 1 1 0  0 1 1 1  0 1 1 1  0 1 1 1  0 1 1 1  0.5 0.5 0.5  0 0 1  0.5 0 0\n";
    };
    // The 2 on the second line is the record count and has to match the records that follow; the
    // loader is expected to return the same number.
    const std::string text = "particle_systemsfile version 1\n2\n" + record("psys_torrent", "1e30", "1e30") +
                             record("psys_unnumbered", "nan", "nan");
    write_home_file("Modules/Test/particle_systems.txt", std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_EQ(script::load_particle_systems_file(core::module_selection().module_path), 2);
    // Replaces whatever mesh the loader found for the name in the text, since a kind without a
    // mesh would make no particles.
    for (script::ParticleSystemKind& kind : script::particle_system_kinds())
        kind.mesh = m_quad.get();

    struct Case {
        int32_t kind;
        const char* warning;
    };
    const Case cases[] = {
        {0, "Particle system psys_torrent reached 20000 live particles, the most a system holds"},
        {1, "Particle system psys_unnumbered reached 20000 live particles, the most a system holds"},
    };
    for (const Case& c : cases) {
        // Two systems of one kind show that the bound holds for each system separately, while the
        // warning is shared by the kind.
        std::unique_ptr<ParticleSystem> first = create_particle_system(c.kind, {0, 0, 0}, kMissionClock);
        std::unique_ptr<ParticleSystem> other = create_particle_system(c.kind, {0, 0, 0}, kMissionClock);
        ASSERT_NE(first, nullptr);
        for (int32_t second = 0; second < 3; ++second) {
            run(*first, 1.0f);
            run(*other, 1.0f);
            // The bound is reached within the first second and must be met exactly after each of
            // the three, so the count neither overshoots nor falls back.
            EXPECT_EQ(first->particles.size(), kMaxLiveParticles) << c.warning;
            EXPECT_EQ(other->particles.size(), kMaxLiveParticles) << c.warning;
        }
        EXPECT_EQ(count_logged(c.warning), 1) << "once for every system of the kind";
    }
}

}  // namespace

}  // namespace zyn::scene
