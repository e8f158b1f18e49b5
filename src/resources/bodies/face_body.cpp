#include <algorithm>
#include <cmath>
#include <utility>

#include "resources/bodies/body.h"
#include "resources/bodies/body_geometry.h"
#include "resources/files/record_fields.h"
#include "resources/files/resource_file_reader.h"
#include "resources/files/resource_file_writer.h"
#include "resources/materials/physics_material.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

constexpr size_t kPointBytes = 12;
// A face whose normal z lies below this is too steep to hold anything up.
constexpr float kMinUpwardNormalZ = 0.04f;

platform::PhysicsVector kit_point(const core::Vec4& p) { return {p.x, p.y, p.z}; }

}  // namespace

FaceBody::FaceBody(const core::Vec4* points, int32_t count) : point_count(std::clamp(count, 0, kMaxPoints))
{
    std::copy(points, points + point_count, local_points);
}

template <class Io>
void FaceBody::transfer(Io& io)
{
    if (!io.count(point_count, kPointBytes))
        return;
    if (point_count > kMaxPoints) {
        io.fail_damaged("a face body with more than four points");
        return;
    }
    for (int32_t i = 0; i < point_count; ++i)
        transfer_xyz(io, local_points[i]);
    io.u32(flags);
    if constexpr (Io::kReading) {
        std::copy(local_points, local_points + kMaxPoints, world_points);
        compute_edge_normals();
        update_bounds();
    }
}
void FaceBody::read(ResourceFileReader& reader) { transfer(reader); }
void FaceBody::write(ResourceFileWriter& writer) { transfer(writer); }

std::unique_ptr<Body> FaceBody::clone() const
{
    auto copy = std::make_unique<FaceBody>(local_points, point_count);
    copy->user_value = user_value;
    copy->flags = flags;
    return copy;
}

void FaceBody::scale(const core::Vec3& factors)
{
    for (int32_t i = 0; i < point_count; ++i)
        local_points[i] = scale_point(local_points[i], factors);
    const int32_t negative = (factors.x < 0.0f) + (factors.y < 0.0f) + (factors.z < 0.0f);
    if (negative == 1 || negative == 3) {
        // A mirrored face turns over: the winding reverses with the normal,
        // in the world points too, so the edge normals keep pointing inward.
        normal = -normal;
        const int32_t a = point_count == 4 ? 1 : 0;
        const int32_t b = point_count == 4 ? 3 : 2;
        std::swap(local_points[a], local_points[b]);
        std::swap(world_points[a], world_points[b]);
    }
    compute_edge_normals();
    update_bounds();
}

void FaceBody::set_frame(const core::Position& frame)
{
    for (int32_t i = 0; i < point_count; ++i)
        world_points[i] = place_point(frame, local_points[i]);
    const core::Vec3 n =
        cross3(world_points[1] - world_points[0], world_points[2] - world_points[1]).to_vec3().normalized();
    normal = to_point4(n);
    compute_edge_normals();
    update_bounds();
}

core::Vec3 FaceBody::get_point(int32_t index) const
{
    return index >= 0 && index < point_count ? local_points[index].to_vec3() : core::Vec3();
}

float FaceBody::get_material_value() const
{
    // Found by name, not through the cached default, whose absence is fatal:
    // sound occlusion is not worth ending a mission for.
    static const core::EngineString kDefaultName("default");
    const PhysicsMaterial* material = resource_manager().find_physics_material(kDefaultName);
    return material ? material->occlusion : sound::OcclusionBody::get_material_value();
}

core::Vec4 FaceBody::compute_min() const
{
    core::Vec4 result = kHighestCorner;
    for (int32_t i = 0; i < point_count; ++i)
        result = min_of(result, world_points[i]);
    return result;
}

core::Vec4 FaceBody::compute_max() const
{
    core::Vec4 result = kLowestCorner;
    for (int32_t i = 0; i < point_count; ++i)
        result = max_of(result, world_points[i]);
    return result;
}

void FaceBody::compute_edge_normals()
{
    for (int32_t i = 0; i < point_count; ++i) {
        const core::Vec4 edge = world_points[(i + 1) % point_count] - world_points[i];
        core::Vec4 e = cross3(normal, edge);
        const float squared = e.x * e.x + e.y * e.y + e.z * e.z;
        if (squared > 0.0f) {
            e = e * (1.0f / std::sqrt(squared));
            edge_normals[i] = core::Vec4{e.x, e.y, e.z, squared};
        } else {
            edge_normals[i] = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        }
    }
}

void FaceBody::create_physics_shapes(platform::PhysicsKit& kit, PhysicsShapeList& shapes) const
{
    shapes.push_back(
        kit.create_triangle_shape(kit_point(local_points[0]), kit_point(local_points[1]), kit_point(local_points[2])));
    // The second half of a quad is wound like the first, so both halves
    // face where the face's normal does: the physics filters tell the front
    // of a face from its back by that winding.
    if (point_count == 4)
        shapes.push_back(kit.create_triangle_shape(kit_point(local_points[0]), kit_point(local_points[2]),
                                                   kit_point(local_points[3])));
}

bool FaceBody::contains_xy(float x, float y) const
{
    if (normal.z < kMinUpwardNormalZ)
        return false;
    if (point_count <= 0)
        return true;
    // Each edge from a corner to the next, the closing one first: which
    // side a point lies on does not depend on the order the edges are
    // asked in, and each corner is read once, without a remainder.
    const core::Vec4* a = &world_points[point_count - 1];
    for (int32_t i = 0; i < point_count; ++i) {
        const core::Vec4& b = world_points[i];
        if ((b.x - a->x) * (y - a->y) - (b.y - a->y) * (x - a->x) < 0.0f)
            return false;
        a = &b;
    }
    return true;
}

bool FaceBody::intersect_segment(const core::Vec3& a, const core::Vec3& b, core::Vec3& point) const
{
    const core::Vec3 n = normal.to_vec3();
    const core::Vec3 d = b - a;
    const float along = n.dot(d);
    if (along == 0.0f)
        return false;
    const core::Vec3 hit = a + d * (n.dot(world_points[0].to_vec3() - a) / along);
    if (!std::isfinite(hit.x) || !std::isfinite(hit.y) || !std::isfinite(hit.z))
        return false;
    point = hit;
    return true;
}

float FaceBody::plane_height_at(float x, float y) const
{
    const core::Vec4& p = world_points[0];
    return p.z - ((x - p.x) * normal.x + (y - p.y) * normal.y) / normal.z;
}

}  // namespace zyn::resources
