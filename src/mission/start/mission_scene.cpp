// The scene of a mission start: the site's objects taken into the pool, the
// scene itself over the site's area with its static collision, the interior
// meshes, four walls that keep everything inside the playable square, and
// the 128 entry points laid out and put on the ground.

#include <algorithm>
#include <cmath>

#include "core/context/game_context.h"
#include "core/log/log.h"
#include "core/math/math_constants.h"
#include "core/random/random_draws.h"
#include "core/random/crt_random.h"
#include "mission/mission.h"
#include "resources/bodies/body.h"
#include "resources/bodies/manifold.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "scene/physics/scene_static_collision.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"

namespace zyn::mission {

namespace {

constexpr int32_t kSiteRandomEntryPoints = 0x400;
constexpr float kSceneMargin = 1.0f;
constexpr float kGridCellSize = 3.0f;
constexpr float kGridLogEpsilon = 1e-8f;
constexpr int32_t kSceneParticleClock = 2;
constexpr float kInteriorBound = 100000.0f;
constexpr float kWallBottom = -50.0f;
constexpr float kWallTop = 100.0f;
constexpr uint32_t kWallFlags = 0x1000c;
// Entry points are laid out this high so that the downward ground search at the end of
// layout_entry_points starts well above the scene. A point that finds no ground keeps this height.
constexpr float kEntryDropHeight = 1000.0f;
constexpr float kNetworkEntryStep = 10.0f;
constexpr float kNetworkEntrySpacing = 3.0f;
constexpr int32_t kNetworkEntryLast = 69;
// Drawn entry points 64 to 69 are kept clear of the first 64 but not of one another, because
// clearance() looks no further than this.
constexpr int32_t kNetworkEntryCheckedBelow = 64;
// A crowded area could otherwise redraw for ever; the farthest try wins.
constexpr int32_t kMaxNetworkEntryDraws = 1000;
// The owner of the site's own bodies: no entity (entity ids start at 1),
// but not negative, which the scene's ground and ray queries pass over.
constexpr intptr_t kStaticWorldOwner = 0;

bool is_named(const core::EngineString& name) { return !(name == "none"); }

// ceil(log2(extent / 3)) in single precision, nudged away from a whole number.
int32_t grid_depth(float extent)
{
    // The extent must be above zero for the logarithm to be finite. An extent of 100 gives
    // log2(33.3) = 5.06 and so depth 6: 3 x 2^6 = 192 covers it, while 3 x 2^5 = 96 would not.
    const float log = std::log2(extent / kGridCellSize);
    return static_cast<int32_t>(std::ceil(log > 0.0f ? log + kGridLogEpsilon : log - kGridLogEpsilon));
}

core::Position identity_frame()
{
    core::Position frame;
    frame.set_identity();
    return frame;
}

// Forward along the direction, up (0, 0, 1) made square to it.
void face_along(core::Position& frame, const core::Vec4& forward)
{
    // A zero vector has no direction to normalize, and a vertical one would leave no side axis to
    // build against the up axis. Callers pass flat vectors.
    core::Vec3 direction = forward.to_vec3();
    direction.normalize();
    frame.f = core::Vec4{direction.x, direction.y, direction.z, 0.0f};
    frame.u = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
    frame.rebuild_s();
    frame.rebuild_u();
}

// How far a candidate stands from the entry points below 64, in the larger
// of the x and y gaps; two points closer than the spacing in both collide.
float clearance(const std::array<EntryPoint, kEntryPointCount>& entries, float x, float y)
{
    float nearest = 1e30f;
    for (int32_t e = 0; e < kNetworkEntryCheckedBelow; ++e) {
        // Entry points not drawn yet have their origin at zero and are counted too, so while some
        // remain below 64 a candidate near (0, 0) scores as crowded.
        const core::Vec4& o = entries[static_cast<size_t>(e)].placed_frame.origin;
        // With a spacing of 3, gaps of 2 and 5 score 5 and pass, while gaps of 2 and 2.5 score 2.5
        // and call for another draw.
        nearest = std::min(nearest, std::max(std::fabs(o.x - x), std::fabs(o.y - y)));
    }
    return nearest;
}

}  // namespace

// An unknown site leaves the pool as it was. Otherwise the pool id of an object equals its index
// in the site's list, so these ids must still be free when this runs.
void Mission::copy_site_objects()
{
    scene::Site* site_record = scene::find_site(site);
    if (site_record == nullptr)
        return;
    for (size_t i = 0; i < site_record->scene_objects.size(); ++i) {
        const auto id = static_cast<int32_t>(i);
        (void)mission_object_pool.allocate_at(id);
        mission_object_pool.get(id).read(site_record->scene_objects[i]);
    }
}

// Three kinds of site are told apart: generated terrain gets only the area and no static body
// here, a site without a named body gets a flat rectangle at height 0, and a named body is cloned
// and replaces the area with its own extent.
void Mission::create_scene()
{
    const scene::Site& site_record = get_site();
    const bool terrain = (site_record.flags & scene::kSiteGeneratedTerrain) != 0;
    core::Vec2 min{outer_bounds[0] - kSceneMargin, outer_bounds[1] - kSceneMargin};
    core::Vec2 max{outer_bounds[2] + kSceneMargin, outer_bounds[3] + kSceneMargin};
    std::unique_ptr<resources::Body> body;
    if (!terrain && !is_named(site_record.body_name)) {
        const core::Vec4 corners[] = {{min.x, min.y, 0.0f, 0.0f},
                                      {max.x, min.y, 0.0f, 0.0f},
                                      {max.x, max.y, 0.0f, 0.0f},
                                      {min.x, max.y, 0.0f, 0.0f}};
        body = std::make_unique<resources::FaceBody>(corners, 4);
        body->set_frame(identity_frame());
    } else if (!terrain) {
        resources::ResourceManager& resources = resources::resource_manager();
        resources::BodyResource* resource = resources.find_body_resource(site_record.body_name);
        if (resource == nullptr) {
            core::log_warning_once("Failed to get body %s", site_record.body_name.c_str());
            // The first loaded body stands in for a missing one. If there is none either, body
            // stays null and the scene is made over the outer bounds without static collision.
            resource = resources.bodies.empty() ? nullptr : resources.bodies.front();
        }
        if (resource != nullptr && resource->body) {
            // Frame and owner are set per mission, so they go on a clone and leave the shared
            // resource unchanged.
            body = resource->body->clone();
            body->set_frame(identity_frame());
            // Both corners move by -1: the body's maximum is not enlarged.
            const core::Vec4 low = body->compute_min();
            const core::Vec4 high = body->compute_max();
            min = core::Vec2{low.x - kSceneMargin, low.y - kSceneMargin};
            max = core::Vec2{high.x - kSceneMargin, high.y - kSceneMargin};
        }
    }
    // The scene can only be made after the body is settled, since a named body changes min and
    // max, and the grid depths follow from them.
    scene = std::make_unique<scene::Scene>(min, max, grid_depth(max.x - min.x), grid_depth(max.y - min.y),
                                           kSceneParticleClock);
    if (terrain || !body)
        return;
    const core::Position identity = identity_frame();
    // Owner and sound geometry are dealt with while body is still held here; the move into the
    // scene below leaves the pointer null.
    body->set_owner(kStaticWorldOwner);
    (void)scene::create_entity_sound_geometry(*body, identity, core::Vec3{1.0f, 1.0f, 1.0f});
    scene->set_static_collision(std::make_unique<resources::Manifold>());
    (void)scene->add_physics_body(std::move(body), identity, false);
}

// Needs the scene from create_scene; without one, or without a named mesh, only the old list is
// cleared.
void Mission::add_interior_meshes()
{
    interior_meshes.clear();
    const scene::Site& site_record = get_site();
    if (!is_named(site_record.mesh_name) || !scene)
        return;
    scene::Entity* entity = scene->add_entity();
    const std::vector<resources::Mesh*> found = resources::resource_manager().find_meshes_with_base_name(
        site_record.mesh_name);
    // Unlike a missing body, which is replaced with a warning, a missing interior mesh is reported
    // as a fatal error.
    if (found.empty())
        core::fatal_error("Error unable to find interior mesh %s", site_record.mesh_name.c_str());
    for (const resources::Mesh* mesh : found) {
        std::unique_ptr<resources::Mesh> copy = mesh->create_copy();
        // The entity owns the copy. This list holds plain pointers, taken before the move, and
        // they are good only as long as the entity keeps its meshes.
        interior_meshes.push_back(copy.get());
        entity->add_mesh(std::move(copy));
    }
    entity->bounds.radius = kInteriorBound;
    entity->bounds.center = entity->frame.origin;
    entity->set_cube_bounds(kInteriorBound);
}

void Mission::add_boundary_walls()
{
    if (!scene)
        return;
    // Half the longer side, so a site of 200 by 100 is walled as a square of 200.
    const float h = std::max(inner_bounds[3] - inner_bounds[1], inner_bounds[2] - inner_bounds[0]) * 0.5f;
    // The square starts at (min x, min x): the minimum y is not used.
    const float m = inner_bounds[0];
    // Side and forward are distances along the wall's own turned axes, not along x and y. For
    // bounds from 10 to 210, h is 100 and m is 10: the first wall, turned by -90 degrees, has s =
    // (0, -1) and f = (1, 0), so -110 and 210 put it at (210, 110), the middle of the maximum x
    // edge.
    struct Wall {
        float turn;  // radians about the up axis
        float side;
        float forward;
    };
    const float pi = core::kPi;
    const Wall walls[] = {
        {-pi / 2.0f, -h - m, 2.0f * h + m},
        {pi / 2.0f, m + h, -m},
        {pi, -h - m, -m},
        {0.0f, m + h, 2.0f * h + m},
    };
    // Corners are in the wall's own frame: 2h wide, so that neighbouring walls meet at the corners
    // of the square.
    const core::Vec4 corners[] = {{-h, 0.0f, kWallBottom, 0.0f},
                                  {h, 0.0f, kWallBottom, 0.0f},
                                  {h, 0.0f, kWallTop, 0.0f},
                                  {-h, 0.0f, kWallTop, 0.0f}};
    for (const Wall& wall : walls) {
        core::Position frame = identity_frame();
        if (wall.turn != 0.0f)
            frame.rotate_z(wall.turn);
        // The turn has to come first, because the offsets are measured along the turned s and f.
        frame.origin = frame.s * wall.side + frame.f * wall.forward;
        frame.origin.w = 0.0f;
        auto body = std::make_unique<resources::FaceBody>(corners, 4);
        body->flags = kWallFlags;
        body->set_owner(kStaticWorldOwner);
        body->set_frame(frame);
        (void)scene->add_physics_body(std::move(body), frame, false);
    }
}

// Positions and facings are settled first and heights last. In single player, a site without the
// random flag keeps its stored positions and only has them put on the ground. The scene must
// already hold its ground.
void Mission::layout_entry_points()
{
    if (!scene)
        return;
    const scene::Site& site_record = get_site();
    const float min_xy[2] = {inner_bounds[0], inner_bounds[1]};
    const float max_xy[2] = {inner_bounds[2], inner_bounds[3]};
    auto entry = [this](int32_t e) -> core::Position& { return entry_points[static_cast<size_t>(e)].placed_frame; };

    if (site_record.flags & kSiteRandomEntryPoints) {
        // Axis a, x or y at random, is the one the five points are strung along; b is the axis
        // across, where they stay within the middle 40 percent.
        const int32_t a = core::crt_rand() & 1;
        const int32_t b = 1 - a;
        for (int32_t i = 0; i < 5; ++i) {
            float along[2];
            along[b] = min_xy[b] + (max_xy[b] - min_xy[b]) * (0.3f + 0.4f * core::random_unit_float());
            // Before the adjustment below, t is about 0.2, 0.35, 0.5, 0.65 and 0.8 for i = 0 to 4,
            // each with a jitter of at most 0.0075. The adjustment pushes the outer points towards
            // the ends, giving about 0.15, 0.26, 0.5, 0.74 and 0.85.
            float t = 0.2f + 0.15f * (static_cast<float>(i) - 0.05f + 0.1f * core::random_unit_float());
            if (i < 2)
                t = 0.75f * t;
            else if (i > 2)
                t = 1.0f - 0.75f * (1.0f - t);
            along[a] = min_xy[a] + (max_xy[a] - min_xy[a]) * t;
            core::Position& frame = entry(i);
            frame.set_identity();
            frame.origin = core::Vec4{along[0], along[1], kEntryDropHeight, 0.0f};
            // Points 0 and 1 look up the axis and points 2 to 4 look down it, so the two ends face
            // each other.
            core::Vec4 forward{0.0f, 0.0f, 0.0f, 0.0f};
            (a == 0 ? forward.x : forward.y) = i < 2 ? 1.0f : -1.0f;
            face_along(frame, forward);
        }
    }

    if (!core::game_context().is_single_player()) {
        // Points 0 and 4 become two pairs, 0 with 1 and 32 with 33, the second of each 10 units
        // ahead of the first. Point 4 must be copied before the loop below clears it.
        entry(1) = entry(0);
        entry(1).origin = entry(0).origin + entry(0).f * kNetworkEntryStep;
        entry(32) = entry(4);
        entry(33) = entry(4);
        entry(33).origin = entry(4).origin + entry(4).f * kNetworkEntryStep;
        // Old positions are cleared so that they do not count in clearance(). Points from 70 up
        // are not drawn again and stay at the origin.
        for (int32_t e = 2; e < kEntryPointCount; ++e)
            if (e != 32 && e != 33)
                entry(e).origin = core::Vec4{};
        const float centre_x = (min_xy[0] + max_xy[0]) * 0.5f;
        const float centre_y = (min_xy[1] + max_xy[1]) * 0.5f;
        for (int32_t i = 2; i <= kNetworkEntryLast; ++i) {
            if (i == 32 || i == 33)
                continue;
            float best_x = 0.0f;
            float best_y = 0.0f;
            // Below any real clearance, so the first draw is always taken as the best so far.
            float best_clearance = -1.0f;
            for (int32_t draw = 0; draw < kMaxNetworkEntryDraws && best_clearance < kNetworkEntrySpacing; ++draw) {
                // Draws keep to the middle 80 percent: bounds of 0 to 200 give 20 to 180.
                const float x = min_xy[0] + (max_xy[0] - min_xy[0]) * (0.1f + 0.8f * core::random_unit_float());
                const float y = min_xy[1] + (max_xy[1] - min_xy[1]) * (0.1f + 0.8f * core::random_unit_float());
                const float c = clearance(entry_points, x, y);
                if (c > best_clearance) {
                    best_clearance = c;
                    best_x = x;
                    best_y = y;
                }
            }
            core::Position& frame = entry(i);
            frame.set_identity();
            frame.origin = core::Vec4{best_x, best_y, kEntryDropHeight, 0.0f};
            face_along(frame, core::Vec4{centre_x - best_x, centre_y - best_y, 0.0f, 0.0f});
        }
    }

    for (EntryPoint& point : entry_points) {
        float height = 0.0f;
        resources::FaceBody* face = nullptr;
        scene->find_ground_below(point.placed_frame.origin.to_vec3(), height, face);
        if (face != nullptr)
            point.placed_frame.origin.z = height;
        // Copied after the height is set, otherwise the cursor would keep the height from before
        // the ground search.
        point.cursor = point.placed_frame;
    }
}

}  // namespace zyn::mission
