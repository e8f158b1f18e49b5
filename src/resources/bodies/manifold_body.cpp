/*
 * Loads and saves a body made of faces over one shared point list, and keeps its placed points,
 * flags and bounds up to date. A single transfer() template serves both directions, so the field
 * order cannot differ between reading and writing. Faces refer to points by index, and the same
 * index serves the local and the world list. set_frame() derives the world points from the local
 * ones, and the bounds and clone() work from the world points.
 */
#include "resources/bodies/body.h"
#include "resources/bodies/body_geometry.h"
#include "resources/files/record_fields.h"
#include "resources/files/resource_file_reader.h"
#include "resources/files/resource_file_writer.h"

namespace zyn::resources {

namespace {

constexpr size_t kManifoldBodyPointBytes = 12;
// The fixed part of a face: the leading integer, the flags and the vertex count, before any vertex
// index.
constexpr size_t kManifoldFaceBytes = 12;

}  // namespace

template <class Io>
void ManifoldBody::transfer(Io& io)
{
    // The world points are the ones written, as the body stands.
    std::vector<core::Vec4>& points = Io::kReading ? local_points : world_points;
    // When writing this is the real size; when reading, the count from the file replaces it before
    // the resize.
    int32_t point_count = static_cast<int32_t>(points.size());
    if (!io.count(point_count, kManifoldBodyPointBytes))
        return;
    if constexpr (Io::kReading)
        points.resize(static_cast<size_t>(point_count));
    for (core::Vec4& point : points)
        transfer_xyz(io, point);
    int32_t face_count = static_cast<int32_t>(faces.size());
    if (!io.count(face_count, kManifoldFaceBytes))
        return;
    if constexpr (Io::kReading)
        faces.resize(static_cast<size_t>(face_count));
    for (ManifoldBodyFace& face : faces) {
        // This field keeps its place in the format but carries nothing: it is dropped on reading
        // and written as 0.
        int32_t ignored = 0;
        io.i32(ignored);
        io.u32(face.flags);
        if (!io.count(face.vertex_count, 4))
            return;
        // Has to come before the loop, which would otherwise write past the face's vertex array.
        if (face.vertex_count > ManifoldBodyFace::kMaxVertices) {
            io.fail_damaged("a manifold face with more than four points");
            return;
        }
        for (int32_t i = 0; i < face.vertex_count; ++i) {
            io.i32(face.vertices[i]);
            // clone() indexes world_points with these numbers unchecked, so a bad one has to be
            // stopped here.
            if (Io::kReading && (face.vertices[i] < 0 || face.vertices[i] >= point_count)) {
                io.fail_damaged("a manifold face that names a point the body does not have");
                return;
            }
        }
    }
    // A body saved after being placed reads back with that placement already in its local points.
    // Both lists start out equal until set_frame() moves the world points.
    if constexpr (Io::kReading) {
        world_points = local_points;
        update_bounds();
    }
}
void ManifoldBody::read(ResourceFileReader& reader) { transfer(reader); }
void ManifoldBody::write(ResourceFileWriter& writer) { transfer(writer); }

// Contact tests and the physics kit take no manifolds: its clone is a
// composite of one face per manifold face, built from the world points.
// The faces keep the manifold as their parent.
std::unique_ptr<Body> ManifoldBody::clone() const
{
    auto composite = std::make_unique<CompositeBody>();
    composite->parts.reserve(faces.size());
    for (const ManifoldBodyFace& face : faces) {
        core::Vec4 points[FaceBody::kMaxPoints];
        for (int32_t i = 0; i < face.vertex_count; ++i)
            points[i] = world_points[static_cast<size_t>(face.vertices[i])];
        auto part = std::make_unique<FaceBody>(points, face.vertex_count);
        part->user_value = face.user_value;
        part->index = face.index;
        part->flags = flags;
        // A plain pointer back to this body, so the manifold has to outlive the clone.
        part->parent = this;
        composite->parts.push_back(std::move(part));
    }
    composite->user_value = user_value;
    composite->flags = flags;
    // The parts were made from world points, so the identity frame leaves them where they are;
    // this body's own frame would be applied twice.
    composite->set_frame(core::kIdentityPosition);
    composite->set_owner(owner);
    return composite;
}

// Changes the local points only; the world points take up the new size at the next set_frame().
void ManifoldBody::scale(const core::Vec3& factors)
{
    for (core::Vec4& point : local_points)
        point = scale_point(point, factors);
    update_bounds();
}

void ManifoldBody::set_frame(const core::Position& frame)
{
    world_points.resize(local_points.size());
    for (size_t i = 0; i < local_points.size(); ++i)
        world_points[i] = place_point(frame, local_points[i]);
    update_bounds();
}

core::Vec4 ManifoldBody::compute_min() const
{
    // A body without points returns this starting corner unchanged.
    core::Vec4 result = kHighestCorner;
    for (const core::Vec4& point : world_points)
        result = min_of(result, point);
    return result;
}

core::Vec4 ManifoldBody::compute_max() const
{
    core::Vec4 result = kLowestCorner;
    for (const core::Vec4& point : world_points)
        result = max_of(result, point);
    return result;
}

// Overwrites whatever flags single faces had, while add_flags() and remove_flags() leave the other
// bits of each face alone.
void ManifoldBody::set_flags(uint32_t new_flags, bool notify)
{
    for (ManifoldBodyFace& face : faces)
        face.flags = new_flags;
    Body::set_flags(new_flags, notify);
}

void ManifoldBody::add_flags(uint32_t added, bool notify)
{
    for (ManifoldBodyFace& face : faces)
        face.flags |= added;
    Body::add_flags(added, notify);
}

void ManifoldBody::remove_flags(uint32_t removed, bool notify)
{
    // Clearing 2 from a face with flags 11 leaves 9.
    for (ManifoldBodyFace& face : faces)
        face.flags &= ~removed;
    Body::remove_flags(removed, notify);
}

}  // namespace zyn::resources
