/*
 * Reads and writes the body records of resource files and computes the world box of each kind of
 * body. Sphere, capsule, face and manifold each use one transfer template for both directions, so
 * the field order cannot differ between them; on reading it also sets the world shape from the
 * local one and refreshes the box. BodyResource picks the body by its kind name, and CompositeBody
 * does the same for its parts through make_part. A failure is kept in the reader, whose ok() is
 * tested before going on.
 */
#include "resources/body.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "resources/resource_file_reader.h"
#include "resources/resource_file_writer.h"
#include "resources/record_fields.h"

namespace {

constexpr size_t kPointBytes = 12;
// The ignored number, the flags and the vertex count, four bytes each: a face without vertices.
constexpr size_t kManifoldFaceBytes = 12;
constexpr size_t kBodyPartBytes = 4;  // the shortest part: an empty kind name

Vec4 min_of(const Vec4& a, const Vec4& b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z), 0.0f}; }
Vec4 max_of(const Vec4& a, const Vec4& b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z), 0.0f}; }
// Starting values for the box loops: the first point replaces them. A body without points keeps
// this inverted box, which adds nothing when a composite merges it with other boxes.
const Vec4 kHighest{FLT_MAX, FLT_MAX, FLT_MAX, 0.0f};
const Vec4 kLowest{-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f};

Vec4 cross(const Vec4& a, const Vec4& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f}; }

// A part of a composite by its kind name; null for a kind a composite cannot hold.
std::unique_ptr<Body> make_part(const EngineString& kind)
{
    // "composite" is left out, so composites cannot nest; BodyResource::read handles that name
    // itself.
    if (kind.equals_cstr("sphere"))
        return std::make_unique<SphereBody>();
    if (kind.equals_cstr("capsule"))
        return std::make_unique<CapsuleBody>();
    if (kind.equals_cstr("face"))
        return std::make_unique<FaceBody>();
    if (kind.equals_cstr("manifold"))
        return std::make_unique<ManifoldBody>();
    return nullptr;
}

}  // namespace

template <class Io>
void SphereBody::transfer(Io& io)
{
    io.f32(radius);
    transfer_xyz(io, local_center);
    io.u32(flags);
    if constexpr (Io::kReading) {
        world_center = local_center;
        update_bounds();
    }
}
void SphereBody::read(ResourceFileReader& reader) { transfer(reader); }
void SphereBody::write(ResourceFileWriter& writer) { transfer(writer); }
Vec4 SphereBody::compute_min() const { return world_center - Vec4{radius, radius, radius, 0.0f}; }
Vec4 SphereBody::compute_max() const { return world_center + Vec4{radius, radius, radius, 0.0f}; }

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
Vec4 CapsuleBody::compute_min() const { return min_of(world_end1, world_end2) - Vec4{radius, radius, radius, 0.0f}; }
Vec4 CapsuleBody::compute_max() const { return max_of(world_end1, world_end2) + Vec4{radius, radius, radius, 0.0f}; }

template <class Io>
void FaceBody::transfer(Io& io)
{
    if (!io.count(point_count, kPointBytes))
        return;
    // The point arrays have a fixed size, so this test must come before the loop that fills them.
    if (point_count > kMaxPoints) {
        io.fail_damaged("a face body with more than four points");
        return;
    }
    for (int32_t i = 0; i < point_count; ++i)
        transfer_xyz(io, local_points[i]);
    io.u32(flags);
    if constexpr (Io::kReading) {
        std::copy(local_points, local_points + kMaxPoints, world_points);
        // Needs the world points just copied, since the edges are taken from them.
        compute_edge_normals();
        update_bounds();
    }
}
void FaceBody::read(ResourceFileReader& reader) { transfer(reader); }
void FaceBody::write(ResourceFileWriter& writer) { transfer(writer); }

Vec4 FaceBody::compute_min() const
{
    Vec4 result = kHighest;
    for (int32_t i = 0; i < point_count; ++i)
        result = min_of(result, world_points[i]);
    return result;
}

Vec4 FaceBody::compute_max() const
{
    Vec4 result = kLowest;
    for (int32_t i = 0; i < point_count; ++i)
        result = max_of(result, world_points[i]);
    return result;
}

void FaceBody::compute_edge_normals()
{
    for (int32_t i = 0; i < point_count; ++i) {
        // The modulo closes the polygon: the last edge runs back to point 0.
        const Vec4 edge = world_points[(i + 1) % point_count] - world_points[i];
        // Perpendicular to the edge within the face's plane. With normal (0, 0, 1) and edge (2, 0,
        // 0) this gives (0, 2, 0), stored as (0, 1, 0) with 4 in w.
        Vec4 e = cross(normal, edge);
        const float squared = e.x * e.x + e.y * e.y + e.z * e.z;
        if (squared > 0.0f) {
            e = e * (1.0f / std::sqrt(squared));
            edge_normals[i] = Vec4{e.x, e.y, e.z, squared};
        } else {
            edge_normals[i] = Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        }
    }
}

template <class Io>
void ManifoldBody::transfer(Io& io)
{
    // The world points are the ones written, as the body stands.
    std::vector<Vec4>& points = Io::kReading ? local_points : world_points;
    int32_t point_count = static_cast<int32_t>(points.size());
    if (!io.count(point_count, kPointBytes))
        return;
    // Sized only once the count has been accepted; when writing, the vector already has its
    // length.
    if constexpr (Io::kReading)
        points.resize(static_cast<size_t>(point_count));
    for (Vec4& point : points)
        transfer_xyz(io, point);
    int32_t face_count = static_cast<int32_t>(faces.size());
    if (!io.count(face_count, kManifoldFaceBytes))
        return;
    if constexpr (Io::kReading)
        faces.resize(static_cast<size_t>(face_count));
    for (ManifoldBodyFace& face : faces) {
        // Keeps the record's layout: zero is written here, and whatever is read is discarded.
        int32_t ignored = 0;
        io.i32(ignored);
        io.u32(face.flags);
        if (!io.count(face.vertex_count, 4))
            return;
        // Must precede the vertex loop, because vertices holds only kMaxVertices entries.
        if (face.vertex_count > ManifoldBodyFace::kMaxVertices) {
            io.fail_damaged("a manifold face with more than four points");
            return;
        }
        for (int32_t i = 0; i < face.vertex_count; ++i) {
            io.i32(face.vertices[i]);
            // Indices run from 0 to point_count - 1. They are checked on reading, so code that
            // follows them into the points need not test again.
            if (Io::kReading && (face.vertices[i] < 0 || face.vertices[i] >= point_count)) {
                io.fail_damaged("a manifold face that names a point the body does not have");
                return;
            }
        }
    }
    if constexpr (Io::kReading) {
        // Since writing stores the world points, a body written after being moved reads back with
        // that placement as its local shape.
        world_points = local_points;
        update_bounds();
    }
}
void ManifoldBody::read(ResourceFileReader& reader) { transfer(reader); }
void ManifoldBody::write(ResourceFileWriter& writer) { transfer(writer); }

Vec4 ManifoldBody::compute_min() const
{
    Vec4 result = kHighest;
    for (const Vec4& point : world_points)
        result = min_of(result, point);
    return result;
}

Vec4 ManifoldBody::compute_max() const
{
    Vec4 result = kLowest;
    for (const Vec4& point : world_points)
        result = max_of(result, point);
    return result;
}

void CompositeBody::read(ResourceFileReader& reader)
{
    int32_t count = 0;
    if (!reader.count(count, kBodyPartBytes))
        return;
    for (int32_t i = 0; i < count && reader.ok(); ++i) {
        EngineString kind;
        reader.string(kind);
        std::unique_ptr<Body> part = make_part(kind);
        if (!part) {
            // If reading the name itself failed, that first error stands instead of being replaced
            // by one about the kind.
            if (reader.ok())
                reader.fail(EngineString::format("unrecognized body  %s \n", kind.c_str()));
            return;
        }
        part->read(reader);
        // A plain back pointer: the composite owns the part through parts.
        part->parent = this;
        parts.push_back(std::move(part));
    }
    // Comes after the loop because the composite's box is built from the boxes of its parts.
    update_bounds();
}

void CompositeBody::write(ResourceFileWriter& writer)
{
    writer.i32(static_cast<int32_t>(parts.size()));
    for (const std::unique_ptr<Body>& part : parts) {
        writer.string(part->kind_name());
        part->write(writer);
    }
}

Vec4 CompositeBody::compute_min() const
{
    Vec4 result = kHighest;
    // Uses the cached box of each part, so a part that has moved must update its bounds before the
    // composite does.
    for (const std::unique_ptr<Body>& part : parts)
        result = min_of(result, part->min);
    return result;
}

Vec4 CompositeBody::compute_max() const
{
    Vec4 result = kLowest;
    for (const std::unique_ptr<Body>& part : parts)
        result = max_of(result, part->max);
    return result;
}

void BodyResource::read(ResourceFileReader& reader)
{
    reader.string(name);
    EngineString kind;
    reader.string(kind);
    // Without this test a failed read would be reported as an unknown kind.
    if (!reader.ok())
        return;
    body = kind.equals_cstr("composite") ? std::make_unique<CompositeBody>() : make_part(kind);
    if (!body) {
        reader.fail(EngineString::format("unrecognized body part %s \n", kind.c_str()));
        return;
    }
    body->read(reader);
}

void BodyResource::write(ResourceFileWriter& writer)
{
    writer.string(name);
    // A composite's kind_name is "composite_body", which read does not accept, so the record's own
    // word is written instead. A body must be present, because it is dereferenced without a test.
    writer.string(body->type() == BodyType::composite ? "composite" : body->kind_name());
    body->write(writer);
}
