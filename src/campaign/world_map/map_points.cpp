// Faces and points of the world map that parties, spawning and map events
// ask for: the face under a point (the party's own face first, since a
// moving party stays on it most steps), the region rule a step must keep,
// the plane height of a face, and random points near a centre.
//
// Region codes are the mesh's int16 fields: a party-facing rule that speaks
// of the unsigned codes 0xffff (no region) and 0xfffe reads them as -1 and -2.

#include <cmath>

#include "campaign/campaign_draws.h"
#include "campaign/world_map/map_terrain.h"
#include "campaign/world_map/world_map.h"
#include "resources/bodies/body.h"
#include "resources/bodies/manifold.h"

namespace zyn::campaign {

namespace {

// The unsigned region codes 0xffff and 0xfffe as the mesh's int16 holds them.
constexpr int16_t kNoRegion = -1;
constexpr int16_t kAnyRegion = -2;
// The second region of an ordinary face: the new face's never equals the current face's.
constexpr int16_t kNewFaceNoSecondRegion = -1;
constexpr int16_t kCurrentFaceNoSecondRegion = -2;

constexpr int32_t kNearPointTries = 5000;
constexpr int32_t kTerrainPointTries = 50000;
// A plane this close to upright has no useful height over a point.
constexpr float kMinNormalZ = 1e-6f;

const resources::ManifoldFace* mesh_face(int32_t face)
{
    const resources::Manifold* mesh = map_mesh();
    if (!mesh || !mesh->is_face(face))
        return nullptr;
    return &mesh->faces[static_cast<size_t>(face)];
}

struct FaceRegions {
    int16_t first;
    int16_t second;
};

FaceRegions regions_of(const resources::ManifoldFace& face, int16_t no_second)
{
    if (face.region != resources::Manifold::kLinkRegion)
        return {face.region, no_second};
    return {face.link_region_a, face.link_region_b < 0 ? no_second : face.link_region_b};
}

// One offset of the draw both random points use: each axis (2r - 1) x radius.
core::Vec2 draw_offset(float radius)
{
    const float dx = (2.0f * draw_campaign_fraction() - 1.0f) * radius;
    const float dy = (2.0f * draw_campaign_fraction() - 1.0f) * radius;
    return {dx, dy};
}

bool inside_circle(const core::Vec2& offset, float radius)
{
    return offset.x * offset.x + offset.y * offset.y <= radius * radius;
}

bool has_wanted_terrain(int32_t code, bool water)
{
    if (code == kTerrainBridge)
        return true;
    return water ? is_water_terrain(code) : is_land_terrain(code);
}

}  // namespace

int32_t find_map_face_id(float x, float y, int32_t hint_face)
{
    if (const resources::ManifoldFace* hint = mesh_face(hint_face)) {
        if (hint->body && hint->body->contains_xy(x, y))
            return hint_face;
    }
    const resources::FaceBody* face = find_map_face(x, y);
    return face ? face->owner : -1;
}

bool map_faces_connect(int32_t new_face, int32_t current_face)
{
    const resources::ManifoldFace* a = mesh_face(new_face);
    const resources::ManifoldFace* b = mesh_face(current_face);
    if (!a || !b)
        return false;
    const FaceRegions ra = regions_of(*a, kNewFaceNoSecondRegion);
    const FaceRegions rb = regions_of(*b, kCurrentFaceNoSecondRegion);
    return ra.first == rb.first || ra.first == rb.second || ra.second == rb.first || ra.second == rb.second;
}

float map_face_height(int32_t face, float x, float y)
{
    const resources::ManifoldFace* f = mesh_face(face);
    if (!f)
        return 0.0f;
    if (std::fabs(f->normal.z) < kMinNormalZ)
        return f->centre.z;
    return f->centre.z - ((x - f->centre.x) * f->normal.x + (y - f->centre.y) * f->normal.y) / f->normal.z;
}

core::Vec2 random_point_near(float radius, const core::Vec2& center)
{
    const int32_t origin_face = find_map_face_id(center.x, center.y, -1);
    const resources::ManifoldFace* origin = mesh_face(origin_face);
    if (!origin)
        return center;
    core::Vec2 point = center;
    for (int32_t attempt = 0; attempt < kNearPointTries; ++attempt) {
        const core::Vec2 offset = draw_offset(radius);
        if (!inside_circle(offset, radius))
            continue;
        point = center + offset;
        const resources::ManifoldFace* face = mesh_face(find_map_face_id(point.x, point.y, origin_face));
        if (!face)
            continue;
        if (face->region == origin->region || origin->region == kAnyRegion || face->region == kNoRegion)
            return point;
    }
    return point;
}

bool random_point_with_terrain(float radius, const core::Vec2& center, bool water, core::Vec2& point)
{
    point = center;
    int32_t previous_face = -1;
    for (int32_t attempt = 0; attempt < kTerrainPointTries; ++attempt) {
        const core::Vec2 offset = draw_offset(radius);
        if (!inside_circle(offset, radius))
            continue;
        point = center + offset;
        previous_face = find_map_face_id(point.x, point.y, previous_face);
        const resources::ManifoldFace* face = mesh_face(previous_face);
        if (face && has_wanted_terrain(face->kind, water))
            return true;
    }
    return false;
}

}  // namespace zyn::campaign
