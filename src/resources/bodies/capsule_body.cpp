/*
 * Keeps a capsule as two segment ends and a radius, with the ends held twice: local ones, which
 * files, scaling and physics shapes use, and world ones, from which the bounds are computed.
 * Placing the body by a frame derives the world ends from the local ones, so a frame must follow
 * scaling before the world ends show the new size.
 */
#include <cmath>

#include "resources/bodies/body.h"
#include "resources/bodies/body_geometry.h"
#include "resources/files/record_fields.h"
#include "resources/files/resource_file_reader.h"
#include "resources/files/resource_file_writer.h"

namespace zyn::resources {

CapsuleBody::CapsuleBody(float radius_value, const core::Vec4& end1, const core::Vec4& end2)
    : world_end1(end1), world_end2(end2), local_end1(end1), local_end2(end2), radius(radius_value)
{
    CapsuleBody::update_bounds();
}

// One template serves reading and writing, so the field order cannot differ between them. A
// capsule just read stands where its local ends are until a frame places it.
template <class Io>
void CapsuleBody::transfer(Io& io)
{
    io.f32(radius);
    transfer_xyz(io, local_end1);
    transfer_xyz(io, local_end2);
    io.u32(flags);
    if constexpr (Io::kReading) {
        world_end1 = local_end1;
        world_end2 = local_end2;
        update_bounds();
    }
}
void CapsuleBody::read(ResourceFileReader& reader) { transfer(reader); }
void CapsuleBody::write(ResourceFileWriter& writer) { transfer(writer); }

std::unique_ptr<Body> CapsuleBody::clone() const { return std::make_unique<CapsuleBody>(*this); }

void CapsuleBody::scale(const core::Vec3& factors)
{
    local_end1 = scale_point(local_end1, factors);
    local_end2 = scale_point(local_end2, factors);
    // A capsule has one radius, so only the x factor counts, without its sign: radius 0.5 scaled
    // by x = -2 becomes 1.0.
    radius *= std::fabs(factors.x);
    update_bounds();
}

void CapsuleBody::set_frame(const core::Position& frame)
{
    world_end1 = place_point(frame, local_end1);
    world_end2 = place_point(frame, local_end2);
    update_bounds();
}

// Leaves the local ends alone, so the next set_frame replaces these ends but keeps the new radius.
void CapsuleBody::set_segment(float new_radius, const core::Vec4& end1, const core::Vec4& end2)
{
    radius = new_radius;
    world_end1 = end1;
    world_end2 = end2;
    update_bounds();
}

core::Vec4 CapsuleBody::compute_min() const
{
    // Ends at z 0.3 and 1.5 with radius 0.3 give a box from z 0 to 1.8.
    return min_of(world_end1, world_end2) - core::Vec4{radius, radius, radius, 0.0f};
}
core::Vec4 CapsuleBody::compute_max() const
{
    return max_of(world_end1, world_end2) + core::Vec4{radius, radius, radius, 0.0f};
}

void CapsuleBody::update_bounds()
{
    min = CapsuleBody::compute_min();
    max = CapsuleBody::compute_max();
}

void CapsuleBody::create_physics_shapes(platform::PhysicsKit& kit, PhysicsShapeList& shapes) const
{
    shapes.push_back(kit.create_capsule_shape({local_end1.x, local_end1.y, local_end1.z},
                                              {local_end2.x, local_end2.y, local_end2.z}, radius));
}

CachedCapsuleBody::CachedCapsuleBody(float radius_value, const core::Vec4& end1, const core::Vec4& end2)
{
    radius = radius_value;
    world_end1 = local_end1 = end1;
    world_end2 = local_end2 = end2;
}

std::unique_ptr<Body> CachedCapsuleBody::clone() const { return std::make_unique<CachedCapsuleBody>(*this); }

// Computes the corner from the current world ends at each call; the constructor leaves the bounds
// unfilled.
core::Vec4 CachedCapsuleBody::get_min()
{
    min = compute_min();
    return min;
}

core::Vec4 CachedCapsuleBody::get_max()
{
    max = compute_max();
    return max;
}

}  // namespace zyn::resources
