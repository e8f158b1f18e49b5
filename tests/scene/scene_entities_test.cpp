// The scene's entities through their life: the pending list, ids, removal,
// clearing, particle-system reuse, fog, the fake-shadow distance and flora
// fading in views.

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "config/campaign_settings.h"
#include "config/rendering_settings.h"
#include "core/log/log.h"
#include "core/math/light.h"
#include "resources/bodies/body.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/renderer.h"
#include "scene/entities/entity.h"
#include "scene/entities/particle_system.h"
#include "scene/entity_fixture.h"
#include "scene/grid_cell.h"
#include "scene/scene.h"
#include "support/settings_guard.h"

namespace zyn::scene {

namespace {

using SceneEntitiesTest = EntityTest;

// Stands in for the fatal-error hook in the death test below: the message goes to stderr between
// tags the test's pattern looks for, and the exit code 42 tells this way out from a crash or an
// ordinary exit.
void print_fatal_and_exit(const core::EngineString& message)
{
    std::fprintf(stderr, "<fatal>%s</fatal>\n", message.c_str());
    // _Exit runs no destructors or exit handlers and need not flush streams, so the text is pushed
    // out first; otherwise the parent process could find nothing to match.
    std::fflush(stderr);
    std::_Exit(42);
}

// The maker's animator adds a second entity from inside the scene's own update. That entity must
// be reachable and drawable at once, yet its animator may not run until the following update, so
// the counts go 0 then 1 for it and 1 then 2 for the maker.
TEST_F(SceneEntitiesTest, EntityMadeDuringAnUpdateIsDrawnFromThePendingListButUpdatedOnlyNextFrame)
{
    Scene scene;
    Entity* maker = scene.add_entity();
    RecordingAnimator& maker_animator = give_animator(*maker);
    RecordingAnimator* made_animator = nullptr;
    Entity* made = nullptr;
    maker_animator.on_update = [&] {
        // The callback runs on both updates; without this check the second one would make a third
        // entity and the pending list would not end up empty.
        if (made)
            return;
        made = scene.add_entity();
        made_animator = &give_animator(*made);
    };

    scene.update(0.02f);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made_animator->updates, 0);
    ASSERT_EQ(scene.pending_entities.size(), 1u);
    EXPECT_EQ(scene.pending_entities[0].get(), made);
    // Lookup by id has to work while the entity still waits in the pending list, since the code
    // that made it may already hand out its id.
    EXPECT_EQ(scene.find_entity(made->id), made);

    scene.render_to_view(view, true);
    EXPECT_EQ(made_animator->renders, 1);
    EXPECT_EQ(maker_animator.renders, 1);

    // This update first admits the waiting entity and then updates it, which is why the pending
    // list is empty and both entities are counted afterwards.
    scene.update(0.02f);
    EXPECT_EQ(made_animator->updates, 1);
    EXPECT_EQ(maker_animator.updates, 2);
    EXPECT_TRUE(scene.pending_entities.empty());
    EXPECT_EQ(scene.entities.size(), 2u);
}

TEST_F(SceneEntitiesTest, AdmissionLinksEveryEntityWithABodyIntoTheObjectGrid)
{
    // However its frame was set, an entity with a body that is made during
    // an update is found by the grid's queries once the next update admits
    // it, and stays there once however often it is updated.
    struct Case {
        const char* name;
        std::function<void(Entity&, const core::Position&)> place;
    };
    const Case cases[] = {
        {"scaled frame",
         [](Entity& e, const core::Position& frame) { e.set_frame_scaled(frame, core::Vec3(2.0f, 2.0f, 2.0f)); }},
        {"frame", [](Entity& e, const core::Position& frame) { e.set_frame(frame, core::Vec3(1.0f, 1.0f, 1.0f)); }},
        {"frame written directly", [](Entity& e, const core::Position& frame) { e.frame = frame; }},
    };
    for (const Case& c : cases) {
        Scene scene(core::Vec2(-30.0f, -30.0f), core::Vec2(30.0f, 30.0f), 3, 3, 0);
        Entity* maker = scene.add_entity();
        Entity* made = nullptr;
        // The lambda holds the scene, the pointer and the case by reference, and all of them
        // outlive the updates below. Each case builds a new scene, so no link from an earlier case
        // can satisfy the queries.
        give_animator(*maker).on_update = [&] {
            if (made)
                return;
            made = scene.add_entity();
            made->collision_body = std::make_unique<resources::SphereBody>(1.0f, core::Vec4());
            core::Position frame;
            frame.set_identity();
            frame.origin = core::Vec4{12.0f, 14.0f, 0.0f, 0.0f};
            c.place(*made, frame);
        };
        scene.update(0.02f);
        ASSERT_NE(made, nullptr) << c.name;

        // The first update only made the entity, so this loop covers updates 2 to 4, hence the
        // frame + 2 in the message. Repeating it shows that later updates neither drop the link
        // nor add another.
        for (int frame = 0; frame < 3; ++frame) {
            scene.update(0.02f);
            std::vector<Entity*> found;
            // The box reaches 4 units to each side of the entity's origin at (12, 14), which
            // leaves room for the radius 1 sphere even at scale 2.
            scene.gather_objects_between(core::Vec4{8.0f, 10.0f, -4.0f, 0.0f}, core::Vec4{16.0f, 18.0f, 4.0f, 0.0f},
                                         found);
            EXPECT_EQ(found, std::vector<Entity*>{made}) << c.name << ", update " << frame + 2;
            // The same box mirrored through the origin must hold nothing. The list still contains
            // the entity from the query above, so an empty result also shows that the query clears
            // its output before filling it.
            scene.gather_objects_between(core::Vec4{-16.0f, -18.0f, -4.0f, 0.0f}, core::Vec4{-8.0f, -10.0f, 4.0f, 0.0f},
                                         found);
            EXPECT_TRUE(found.empty()) << c.name;
        }
        int32_t links = 0;
        // The entity's own chain has one reference for each cell that links it, so its length
        // shows a double link that a query might hide by returning the entity once.
        for (const EntityCellRef* ref = made->cell_refs; ref != nullptr; ref = ref->next)
            ++links;
        EXPECT_EQ(links, 1) << c.name << ": one cell of the eight by eight grid holds it, once";
    }
}

TEST_F(SceneEntitiesTest, MovedEntitiesAreLinkedWhereUnlinkingAndLinkingAgainPutsThem)
{
    // Bodies that wander, mostly within their cells, now and then across a
    // border or far away, some big enough to span several cells. After
    // every update each cell links exactly the entities whose grid boxes
    // cover it, each link carries its entity's box, and a box query finds,
    // by id, the entities a walk over all of them finds.
    Scene scene(core::Vec2(-30.0f, -30.0f), core::Vec2(30.0f, 30.0f), 3, 3, 0);
    // A fixed seed repeats the same moves on every run with a given standard library. The
    // distributions may give other values elsewhere, so the totals at the end are checked only
    // against loose lower bounds.
    std::mt19937 random(49);
    // Positions run 4 units past the scene's edge at 30 on every side, so entities and query boxes
    // outside the grid's bounds are covered too.
    std::uniform_real_distribution<float> across(-34.0f, 34.0f);
    std::uniform_real_distribution<float> nudge(-1.5f, 1.5f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Entity*> made;
    for (int32_t i = 0; i < 60; ++i) {
        Entity* entity = scene.add_entity();
        // Entities 0, 7, 14 and so on up to 56, nine of the sixty, become spheres 12 units across;
        // the others are 1 unit across.
        const float radius = i % 7 == 0 ? 6.0f : 0.5f;
        entity->collision_body = std::make_unique<resources::SphereBody>(radius, core::Vec4());
        core::Position frame;
        frame.set_identity();
        frame.origin = core::Vec4{across(random), across(random), 0.0f, 0.0f};
        entity->set_frame(frame, core::Vec3(1.0f, 1.0f, 1.0f));
        made.push_back(entity);
    }
    // Where each entity's box began after the last update, to tell that
    // both kinds of move happen.
    std::vector<GridCellIndex> first_cells(made.size());
    int32_t stays = 0;
    int32_t crossings = 0;
    // Works out the expected cells from the entity's current box alone, without reading any link.
    // Both ends of the range are included, so a box lying within one cell covers exactly that
    // cell.
    const auto covers = [&](const Entity& e, int32_t x, int32_t y) {
        const GridCellIndex low = scene.cell_of_point(e.grid_box_min.to_vec3());
        const GridCellIndex high = scene.cell_of_point(e.grid_box_max.to_vec3());
        return x >= low.x && x <= high.x && y >= low.y && y <= high.y;
    };
    for (int32_t frame_index = 0; frame_index < 200; ++frame_index) {
        for (Entity* entity : made) {
            // About 40 % of the entities rest in an update, 3 % jump to a new place anywhere, and
            // the remaining 57 % shift by at most 1.5 units along x and y.
            const float chance = unit(random);
            if (chance > 0.6f)
                continue;
            core::Position frame = entity->frame;
            if (chance < 0.03f)
                frame.origin = core::Vec4{across(random), across(random), 0.0f, 0.0f};
            else
                frame.origin = core::Vec4{frame.origin.x + nudge(random), frame.origin.y + nudge(random), 0.0f, 0.0f};
            entity->set_frame(frame, core::Vec3(1.0f, 1.0f, 1.0f));
        }
        scene.update(0.02f);
        for (size_t i = 0; i < made.size(); ++i) {
            // Only the cell of the box's low corner is compared, so a box whose high corner alone
            // enters a new cell counts as staying. The two totals add up to 60 x 200 = 12000.
            const GridCellIndex now = scene.cell_of_point(made[i]->grid_box_min.to_vec3());
            (now == first_cells[i] ? stays : crossings) += 1;
            first_cells[i] = now;
        }

        for (int32_t x = 0; x < scene.cells_x(); ++x) {
            for (int32_t y = 0; y < scene.cells_y(); ++y) {
                std::vector<const Entity*> linked;
                // The link must be taken by reference: its address is compared below, and a copy
                // would have a different one.
                for (const CellLink& link : scene.entity_links({x, y})) {
                    linked.push_back(link.entity);
                    ASSERT_TRUE(link.box_min == link.entity->grid_box_min.to_vec3() &&
                                link.box_max == link.entity->grid_box_max.to_vec3())
                        << "update " << frame_index << ", cell " << x << ", " << y;
                    // The entity's reference points back at the link in the cell's storage.
                    // Whenever that link changes its place there, the pointer has to follow, or
                    // the next unlinking would act on the wrong entry.
                    ASSERT_EQ(link.ref->link, &link) << "update " << frame_index << ", cell " << x << ", " << y;
                }
                std::vector<const Entity*> covering;
                for (const Entity* entity : made) {
                    if (covers(*entity, x, y))
                        covering.push_back(entity);
                }
                // The order inside a cell is not part of the rule, so both lists are sorted before
                // they are compared. Duplicates are kept, so an entity linked twice in a cell
                // still fails.
                std::sort(linked.begin(), linked.end());
                std::sort(covering.begin(), covering.end());
                ASSERT_EQ(linked, covering) << "update " << frame_index << ", cell " << x << ", " << y;
            }
        }
        // The box is up to 8 units wide each way. Every sphere is centred at height 0 and so meets
        // the z range -1 to 1, which leaves x and y to decide.
        const core::Vec4 low{across(random), across(random), -1.0f, 0.0f};
        const core::Vec4 high{low.x + 8.0f * unit(random), low.y + 8.0f * unit(random), 1.0f, 0.0f};
        std::vector<Entity*> walked;
        for (Entity* entity : made) {
            const core::Vec4& a = entity->grid_box_min;
            const core::Vec4& b = entity->grid_box_max;
            // Boxes that merely touch count as overlapping, and the grid query has to agree on
            // that.
            if (a.x <= high.x && b.x >= low.x && a.y <= high.y && b.y >= low.y && a.z <= high.z && b.z >= low.z)
                walked.push_back(entity);
        }
        std::vector<Entity*> found;
        scene.gather_objects_between(low, high, found);
        // Neither list is sorted here: the walk follows the order of creation, so the query must
        // return its entities in that order too.
        ASSERT_EQ(found, walked) << "update " << frame_index;
    }
    EXPECT_GT(stays, 1000);
    EXPECT_GT(crossings, 100);
}

TEST_F(SceneEntitiesTest, IdsAreNeverReusedUntilTheEntitiesAreCleared)
{
    Scene scene;
    const int32_t first = scene.add_entity()->id;
    const int32_t second = scene.add_entity()->id;
    scene.update(0.02f);
    // Taking out entity 2 leaves a gap that the next entity must not fill: it gets 3, so an old id
    // held elsewhere cannot come to mean a different entity.
    scene.remove_entity(second);
    const int32_t third = scene.add_entity()->id;

    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(third, 3);
    EXPECT_EQ(scene.find_entity(second), nullptr);
    EXPECT_NE(scene.find_entity(first), nullptr);

    scene.clear_entities();
    EXPECT_EQ(scene.find_entity(first), nullptr);
    // Clearing starts the numbering over at 1, so ids kept from before it may name new entities.
    EXPECT_EQ(scene.add_entity()->id, 1);
}

TEST_F(SceneEntitiesTest, RemovingAnIdTwiceEndsTheProgram)
{
    Scene scene;
    const int32_t id = scene.add_entity()->id;
    scene.remove_entity(id);
    // The braces run in a child process, so the hook is set there and the parent keeps its own.
    // The id is 1 because the scene is new, which is the number the pattern expects.
    EXPECT_EXIT(
        {
            core::set_fatal_error_hook(&print_fatal_and_exit);
            scene.remove_entity(id);
        },
        ::testing::ExitedWithCode(42), "<fatal>.*unable to remove entity 1 \n</fatal>");
}

TEST_F(SceneEntitiesTest, RemovalForgetsTheEntityEverywhere)
{
    Scene scene;
    Entity* parent = scene.add_entity();
    Entity* child = scene.add_entity();
    Entity* flora = scene.add_flora_entity();
    // One entity is parent, sky and owner of a light at once, so its single removal has to clear
    // three kinds of reference that would otherwise dangle.
    child->parent = parent;
    scene.sky_entity = parent;
    scene.flora_substitute = flora;
    scene.update(0.02f);
    auto light = std::make_unique<core::Light>();
    parent->attach_light(std::move(light));
    ASSERT_EQ(scene.lights.size(), 1u);

    scene.remove_entity(parent->id);
    scene.remove_entity(flora->id);
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_EQ(scene.sky_entity, nullptr);
    EXPECT_EQ(scene.flora_substitute, nullptr);
    EXPECT_TRUE(scene.flora_entities.empty());
    EXPECT_TRUE(scene.lights.empty());
    // Only the child is left: losing its parent detaches it but does not remove it.
    EXPECT_EQ(scene.entities.size(), 1u);
    EXPECT_EQ(scene.entity_map.size(), 1u);
}

TEST_F(SceneEntitiesTest, FinishedParticleSystemsAreKeptAndReused)
{
    Scene scene(core::Vec2(-80.0f, -80.0f), core::Vec2(80.0f, 80.0f), 0, 0, 2);
    ParticleSystem* running = scene.create_particle_system();
    ParticleSystem* finished = scene.create_particle_system();
    // Having something left to emit keeps this system through the compaction; the other stays as
    // it was created and counts as finished.
    running->emit_remaining = 5;
    EXPECT_EQ(running->clock, 2);

    EXPECT_EQ(scene.compact_particle_systems(), 1);
    EXPECT_EQ(scene.particle_systems[0].get(), running);
    // The kept instance comes back before a new one is made.
    EXPECT_EQ(scene.create_particle_system(), finished);
    EXPECT_EQ(scene.particle_systems.size(), 2u);
    EXPECT_EQ(scene.live_particle_system_count(), 2);
}

TEST_F(SceneEntitiesTest, FogDensityIsThreeOverTheEndWithinItsLimits)
{
    struct Case {
        float end;
        float density;
    };
    // 3 / 100 gives 0.03 directly; 3 / 1 = 3 is cut to 0.95, and 3 / 10000 = 0.0003 is raised to
    // 0.001. The start of 5 has no effect on the density, even where it lies beyond the end.
    const Case cases[] = {{100.0f, 0.03f}, {1.0f, 0.95f}, {10000.0f, 0.001f}};
    for (const Case& c : cases) {
        Scene scene;
        scene.set_fog(5.0f, c.end, 0xFF102030);
        EXPECT_TRUE(scene.environment.fog_on);
        EXPECT_EQ(scene.environment.fog_color, 0xFF102030u);
        EXPECT_FLOAT_EQ(scene.environment.fog_density, c.density) << c.end;
    }
}

TEST_F(SceneEntitiesTest, FakeShadowDistanceFollowsTheShadowsDrawnLastFrame)
{
    test_support::SettingsGuard<config::settings::FakeCharacterShadowsSettings> guard{
        config::settings::fake_character_shadows};
    struct Case {
        float detail;
        int32_t drawn;
        float before;
        float after;
    };
    const Case cases[] = {
        {0.5f, 5, 1000.0f, 1050.0f},    // target 24: fewer than half grows by 5 %
        {0.5f, 12, 1000.0f, 1000.0f},   // between half and the target: kept
        {0.5f, 24, 1000.0f, 950.0f},    // at the target: shrinks by 5 %
        {0.5f, 36, 1000.0f, 500.0f},    // one and a half times the target: halves
        {0.75f, 48, 1000.0f, 950.0f},   // target 48
        {1.0f, 96, 1000.0f, 500.0f},    // target 64
        {0.5f, 36, 100.0f, 64.0f},      // never below 64
        {0.5f, 0, 39000.0f, 40000.0f},  // never above 40000
    };
    for (const Case& c : cases) {
        config::settings::fake_character_shadows.fFakeCharacterShadowDetail = c.detail;
        Scene scene;
        // Last frame's result is written in directly, so that the single render below makes
        // exactly one adjustment. For example, 100 halves to 50 and is raised to 64, and 39000
        // grows to 40950 and is cut to 40000.
        scene.fake_shadow_distance_sq = c.before;
        scene.fake_shadows_last_frame = c.drawn;
        scene.render_to_view(view, true);
        EXPECT_FLOAT_EQ(scene.fake_shadow_distance_sq, c.after) << c.detail << " " << c.drawn;
        // The render uses up the count and resets it, so the next adjustment does not see the same
        // shadows again.
        EXPECT_EQ(scene.fake_shadows_last_frame, 0);
    }
}

TEST_F(SceneEntitiesTest, FloraFadesOverTheLastQuarterOfTheDegradeDistance)
{
    test_support::SettingsGuard<config::settings::FloraSettings> guard{config::settings::flora};
    config::settings::flora.fFloraDegradeDistance = 100.0f;
    struct Case {
        float distance;
        bool visible;
        uint32_t alpha;
    };
    // With a distance of 100 the fade runs from 75 to 100. At 87.5 half of it is left, and 0.5 x
    // 255 = 127.5 is cut to 127; at 100 the flora is hidden altogether.
    const Case cases[] = {
        {10.0f, true, 255},
        {75.0f, true, 255},
        {87.5f, true, 127},
        {100.0f, false, 0},
    };
    view.flags |= resources::kViewFadeFlora;
    for (const Case& c : cases) {
        Scene scene;
        Entity* flora = scene.add_flora_entity();
        auto mesh = std::make_unique<resources::Mesh>();
        // The entity takes ownership of the mesh in the next step, so a plain pointer is kept for
        // reading its colour; it stays valid until the scene goes at the end of the pass.
        resources::Mesh* held = mesh.get();
        flora->add_mesh(std::move(mesh));
        // The camera looks at it from straight above.
        flora->frame = frame_at(0.0f, 0.0f, 10.0f - c.distance);
        scene.update(0.02f);
        scene.render_to_view(view, true);
        EXPECT_EQ(flora->visible, c.visible) << c.distance;
        if (c.visible) {
            EXPECT_EQ(held->color >> 24, c.alpha) << c.distance;
        }
        // The renderer and the view outlive this pass's scene, so what the view queued is dropped
        // while the scene's mesh still exists.
        resources::renderer().forget_queued_view(&view);
    }
}

TEST_F(SceneEntitiesTest, ViewsThatDoNotFadeFloraShowItInsteadOfItsSubstitute)
{
    Scene scene;
    Entity* flora = scene.add_flora_entity();
    Entity* substitute = scene.add_entity();
    scene.flora_substitute = substitute;
    // Hidden beforehand, so that the check after the render proves the render itself turned it
    // back on.
    flora->visible = false;
    scene.render_to_view(view, true);
    EXPECT_TRUE(flora->visible);
    EXPECT_FALSE(substitute->visible);

    view.flags |= resources::kViewFadeFlora;
    scene.render_to_view(view, true);
    EXPECT_TRUE(substitute->visible);
}

TEST_F(SceneEntitiesTest, FloraTakesTheConfiguredLevelOfDetail)
{
    test_support::SettingsGuard<config::settings::FloraSettings> guard{config::settings::flora};
    config::settings::flora.iFloraLod = 2;
    Scene scene;
    Entity* flora = scene.add_flora_entity();
    // The flags hold the configured level plus one: 2 is stored as 3, and 0 as 1, so even level 0
    // leaves a value other than zero in the field.
    EXPECT_EQ((flora->flags & kEntityForcedLodMask) >> kEntityForcedLodShift, 3);
    config::settings::flora.iFloraLod = 0;
    // Flora that already exists took its level when it was added; this call rewrites it from the
    // changed setting.
    scene.refresh_flora_lod();
    EXPECT_EQ((flora->flags & kEntityForcedLodMask) >> kEntityForcedLodShift, 1);
}

TEST_F(SceneEntitiesTest, ViewsGetTheSunFirstAndTheSceneColours)
{
    Scene scene;
    auto point = std::make_unique<core::Light>();
    auto sun = std::make_unique<core::Light>();
    sun->kind = core::kLightDirectional;
    core::Light* sun_held = sun.get();
    core::Light* point_held = point.get();
    // The point light goes in first, so finding the sun at index 0 of the view shows that the
    // order is by kind and not by insertion.
    scene.add_light(std::move(point));
    scene.add_light(std::move(sun));
    scene.ambient_color = core::Color(0.1f, 0.2f, 0.3f, 1.0f);

    scene.render_to_view(view, true);
    ASSERT_EQ(view.lights.size(), 2u);
    EXPECT_EQ(view.lights[0], sun_held);
    EXPECT_EQ(view.lights[1], point_held);
    EXPECT_FLOAT_EQ(view.ambient_color[1], 0.2f);
    EXPECT_EQ(view.scene, &scene);
}

}  // namespace

}  // namespace zyn::scene
