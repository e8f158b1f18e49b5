/*
 * Gives the sphere body its record format, scaling, placement, world box and physics shape. The
 * local centre is the source from which reading and set_frame derive the world centre, and the box
 * is refreshed after each change to the radius or world centre.
 */
#include <cmath>

#include "resources/bodies/body.h"
#include "resources/bodies/body_geometry.h"
#include "resources/files/record_fields.h"
#include "resources/files/resource_file_reader.h"
#include "resources/files/resource_file_writer.h"

namespace zyn::resources {

SphereBody::SphereBody(float radius_value, const core::Vec4& centre)
    : local_center(centre), world_center(centre), radius(radius_value)
{
    update_bounds();
}

template <class Io>
void SphereBody::transfer(Io& io)
{
    io.f32(radius);
    transfer_xyz(io, local_center);
    io.u32(flags);
    if constexpr (Io::kReading) {
        // The record holds no world centre, so a sphere just read stands at its local centre until
        // set_frame places it.
        world_center = local_center;
        update_bounds();
    }
}
void SphereBody::read(ResourceFileReader& reader) { transfer(reader); }
void SphereBody::write(ResourceFileWriter& writer) { transfer(writer); }

std::unique_ptr<Body> SphereBody::clone() const { return std::make_unique<SphereBody>(*this); }

void SphereBody::scale(const core::Vec3& factors)
{
    local_center = scale_point(local_center, factors);
    // Only the x factor sizes the radius, and its sign is dropped: a factor of -2 turns radius 3
    // into 6. The world centre follows the scaled local one at the next set_frame.
    radius *= std::fabs(factors.x);
    update_bounds();
}

void SphereBody::set_frame(const core::Position& frame)
{
    world_center = place_point(frame, local_center);
    update_bounds();
}

core::Vec4 SphereBody::compute_min() const { return world_center - core::Vec4{radius, radius, radius, 0.0f}; }
core::Vec4 SphereBody::compute_max() const { return world_center + core::Vec4{radius, radius, radius, 0.0f}; }

void SphereBody::create_physics_shapes(platform::PhysicsKit& kit, PhysicsShapeList& shapes) const
{
    platform::PhysicsShapeRef sphere = kit.create_sphere_shape(radius);
    // A centre at the origin needs no offset, which spares the wrapping shape.
    if (local_center.x != 0.0f || local_center.y != 0.0f || local_center.z != 0.0f)
        sphere = kit.create_translate_shape(std::move(sphere), {local_center.x, local_center.y, local_center.z});
    shapes.push_back(std::move(sphere));
}

}  // namespace zyn::resources
