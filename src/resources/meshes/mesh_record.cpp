// The "mesh" record of a resource file (layout in mesh.h), read and written
// by one template so that the two cannot drift apart.
//
// A record whose faces name vertices it does not have, whose skin weights
// name positions it does not have, or whose animation keys hold other counts
// than its positions and vertices is read to its end (the file stays in
// step) and refused: the loader logs why, naming the mesh, and files the
// other records. Vertex positions past the table and more than 64 bones stay
// fatal, as the engine has always treated them.

#include <algorithm>
#include <cmath>

#include "resources/files/record_fields.h"
#include "resources/files/resource_file_reader.h"
#include "resources/files/resource_file_writer.h"
#include "resources/meshes/mesh.h"

namespace zyn::resources {

namespace {

constexpr size_t kPointBytes = 12;
constexpr size_t kSkinWeightBytes = 8;
constexpr size_t kSkinRecordBytes = 8;
constexpr size_t kAnimKeyBytes = 12;
constexpr size_t kFaceBytes = 12;
constexpr size_t kVertexBytes = 28;         // position index, colour, normal, uv
constexpr size_t kVertexTangentBytes = 13;  // tangent and the binormal sign byte
constexpr size_t kVertexSecondUvBytes = 8;

// Vec3::normalize with the same rule (length at most 1e-10 gives (0, 1, 0)),
// inline: it runs once a vertex in the reader's hot loop, where the call and
// its three divisions cost as much as the rest of the vertex.
inline core::Vec3 unit_normal(const core::Vec3& v)
{
    const float length = std::sqrt(v.length_squared());
    if (length <= core::kNormalizeThreshold)
        return {0.0f, 1.0f, 0.0f};
    return v * (1.0f / length);
}

// The vertex loop, the hot path of reading a resource file: one instance per
// vertex layout so that the loop carries no per-vertex layout tests. Reading
// gathers a vertex's fields in locals and writes the record once (reading a
// field back from a record half written stalls the store buffer), pushing
// element by element so that each output line is written once.
template <bool kWithTangent, bool kSecondUv, class Io, class Block>
bool transfer_vertices(Io& io, Block& block, std::vector<MeshVertex>& vertices, uint32_t vertex_count,
                       uint32_t position_count, const core::EngineString& name)
{
    for (uint32_t i = 0; i < vertex_count; ++i) {
        const MeshVertex* written = Io::kReading ? nullptr : &vertices[i];
        int32_t index = written ? written->position_index : 0;
        uint32_t color = written ? written->color : 0;
        core::Vec3 normal = written ? written->normal : core::Vec3{};
        core::Vec3 tangent = written ? written->tangent : core::Vec3{};
        float uv[2] = {written ? written->uv[0] : 0.0f, written ? written->uv[1] : 0.0f};
        block.i32(index);
        block.u32(color);
        transfer_xyz(block, normal);
        core::Vec3 binormal;
        if constexpr (kWithTangent) {
            uint8_t sign = 0;
            if constexpr (!Io::kReading)
                sign = written->normal.cross(written->tangent).dot(written->binormal) < 0.0f ? 1 : 0;
            transfer_xyz(block, tangent);
            block.u8(sign);
            if constexpr (Io::kReading) {
                normal = unit_normal(normal);
                binormal = normal.cross(tangent);
                if (sign != 0)
                    binormal = -binormal;
            }
        }
        block.f32(uv[0]);
        block.f32(uv[1]);
        if constexpr (kSecondUv) {
            float dropped[2] = {0.0f, 0.0f};
            block.floats(dropped, 2);
        }
        if constexpr (Io::kReading) {
            if (static_cast<uint32_t>(index) >= position_count) {  // negative ones too
                io.fail(core::EngineString::format("Invalid vertex index %d in mesh %s", index, name.c_str()));
                return false;
            }
            MeshVertex& vertex = vertices.emplace_back();
            vertex.normal = normal;
            vertex.tangent = tangent;
            vertex.binormal = binormal;
            vertex.current_normal = normal;
            vertex.uv[0] = uv[0];
            vertex.uv[1] = uv[1];
            vertex.color = color;
            vertex.color2 = 0;
            vertex.position_index = static_cast<uint16_t>(index);
        }
    }
    return true;
}

// The first reason to refuse the mesh (reading only).
template <class Io>
void refuse(Mesh& mesh, core::EngineString why)
{
    if (Io::kReading && mesh.refusal.empty())
        mesh.refusal = std::move(why);
}

// The rest positions; reading starts each one's current position there.
template <class Io>
bool transfer_positions(Io& io, Mesh& mesh, uint32_t& position_count)
{
    std::vector<MeshPosition>& positions = mesh.positions;
    position_count = static_cast<uint32_t>(positions.size());
    if (!io.count(position_count, kPointBytes))
        return false;
    if constexpr (Io::kReading) {
        positions.clear();
        positions.reserve(position_count);
    }
    auto&& position_block = io.block(position_count * kPointBytes);
    if (!io.ok())
        return false;
    for (uint32_t i = 0; i < position_count; ++i) {
        MeshPosition position = Io::kReading ? MeshPosition{} : positions[i];
        transfer_xyz(position_block, position.rest);
        if constexpr (Io::kReading) {
            position.current = position.rest;
            positions.push_back(position);
        }
    }
    return true;
}

// Each bone's skin weights; a weight naming a position past the table
// refuses the mesh.
template <class Io>
bool transfer_skin_records(Io& io, Mesh& mesh, uint32_t position_count)
{
    uint32_t skin_count = static_cast<uint32_t>(mesh.skin_records.size());
    if (!io.count(skin_count, kSkinRecordBytes))
        return false;
    if constexpr (Io::kReading)
        mesh.skin_records.resize(skin_count);
    for (SkinRecord& record : mesh.skin_records) {
        int32_t bone = record.bone;
        io.i32(bone);
        record.bone = static_cast<uint8_t>(bone);
        uint32_t weight_count = static_cast<uint32_t>(record.weights.size());
        if (!io.count(weight_count, kSkinWeightBytes))
            return false;
        if constexpr (Io::kReading)
            record.weights.resize(weight_count);
        auto&& weight_block = io.block(weight_count * kSkinWeightBytes);
        if (!io.ok())
            return false;
        for (SkinWeight& weight : record.weights) {
            int32_t index = weight.position;
            weight_block.i32(index);
            weight_block.f32(weight.weight);
            if constexpr (Io::kReading) {
                if (static_cast<uint32_t>(index) >= position_count)
                    refuse<Io>(mesh, core::EngineString::format("a skin weight names position %d of %u", index,
                                                                position_count));
                weight.position = static_cast<uint16_t>(index);
            }
        }
    }
    return true;
}

// The vertex-animation keys: each one's time, positions and normals. A key
// with another count of positions than the mesh refuses it (the normals
// are checked once the vertex count is known).
template <class Io>
bool transfer_anim_keys(Io& io, Mesh& mesh, uint32_t position_count)
{
    VertexAnimKeys& anim_keys = mesh.anim_keys;
    if (!io.count(anim_keys.count, kAnimKeyBytes))
        return false;
    if constexpr (Io::kReading) {
        anim_keys.frames.assign(static_cast<size_t>(anim_keys.count), VertexAnimFrame{});
        anim_keys.times.assign(static_cast<size_t>(anim_keys.count), 0);
    }
    for (int32_t key = 0; key < anim_keys.count; ++key) {
        VertexAnimFrame& frame = anim_keys.frames[static_cast<size_t>(key)];
        io.i32(anim_keys.times[static_cast<size_t>(key)]);
        for (std::vector<core::Vec3>* points : {&frame.positions, &frame.normals}) {
            uint32_t point_count = static_cast<uint32_t>(points->size());
            if (!io.count(point_count, kPointBytes))
                return false;
            if constexpr (Io::kReading)
                points->resize(point_count);
            auto&& point_block = io.block(point_count * kPointBytes);
            if (!io.ok())
                return false;
            for (core::Vec3& point : *points)
                transfer_xyz(point_block, point);
        }
        if (frame.positions.size() != position_count)
            refuse<Io>(mesh, core::EngineString::format("a vertex-animation key holds %zu positions, the mesh %u",
                                                        frame.positions.size(), position_count));
    }
    return true;
}

// The vertex table in the layout the flags and version give, then the
// animation keys' normals against its count.
template <class Io>
bool transfer_vertex_table(Io& io, Mesh& mesh, bool with_tangent, bool second_uv, uint32_t position_count,
                           uint32_t& vertex_count)
{
    std::vector<MeshVertex>& vertices = mesh.vertices;
    const size_t vertex_bytes = kVertexBytes + (with_tangent ? kVertexTangentBytes : 0) +
                                (second_uv ? kVertexSecondUvBytes : 0);
    vertex_count = static_cast<uint32_t>(vertices.size());
    if (!io.count(vertex_count, vertex_bytes))
        return false;
    if constexpr (Io::kReading) {
        vertices.clear();
        vertices.reserve(vertex_count);
    }
    // Every vertex has the same layout: one check covers them all.
    auto&& vertex_block = io.block(vertex_count * vertex_bytes);
    if (!io.ok())
        return false;
    const auto vertices_of = [&](auto tangent, auto second) {
        return transfer_vertices<decltype(tangent)::value, decltype(second)::value>(io, vertex_block, vertices,
                                                                                    vertex_count, position_count,
                                                                                    mesh.name);
    };
    using Yes = std::true_type;
    using No = std::false_type;
    const bool vertices_read = with_tangent ? (second_uv ? vertices_of(Yes{}, Yes{}) : vertices_of(Yes{}, No{}))
                                            : (second_uv ? vertices_of(No{}, Yes{}) : vertices_of(No{}, No{}));
    if (!vertices_read)
        return false;
    for (const VertexAnimFrame& frame : mesh.anim_keys.frames) {
        if (frame.normals.size() != vertex_count)
            refuse<Io>(mesh,
                       core::EngineString::format("a vertex-animation key holds %zu normals, the mesh %u vertices",
                                                  frame.normals.size(), vertex_count));
    }
    return true;
}

// The faces; a corner naming a vertex past the table refuses the mesh.
template <class Io>
bool transfer_faces(Io& io, Mesh& mesh, uint32_t vertex_count)
{
    std::vector<MeshFace>& faces = mesh.faces;
    uint32_t face_count = static_cast<uint32_t>(faces.size());
    if (!io.count(face_count, kFaceBytes))
        return false;
    if constexpr (Io::kReading) {
        faces.clear();
        faces.reserve(face_count);
    }
    auto&& face_block = io.block(face_count * kFaceBytes);
    if (!io.ok())
        return false;
    uint32_t highest_corner = 0;  // as unsigned: a negative index counts as past the end
    int32_t bad_corner = 0;
    for (uint32_t i = 0; i < face_count; ++i) {
        int32_t corners[3] = {0, 0, 0};
        if constexpr (!Io::kReading) {
            for (int c = 0; c < 3; ++c)
                corners[c] = faces[i].vertices[c];
        }
        for (int32_t& corner : corners)
            face_block.i32(corner);
        if constexpr (Io::kReading) {
            for (const int32_t corner : corners) {
                if (static_cast<uint32_t>(corner) >= highest_corner) {
                    highest_corner = static_cast<uint32_t>(corner);
                    bad_corner = corner;
                }
            }
            faces.push_back({{static_cast<uint16_t>(corners[0]), static_cast<uint16_t>(corners[1]),
                              static_cast<uint16_t>(corners[2])}});
        }
    }
    // One test after the loop: the highest corner names a vertex or it does not.
    if (Io::kReading && face_count > 0 && highest_corner >= vertex_count)
        refuse<Io>(mesh, core::EngineString::format("a face names vertex %d of %u", bad_corner, vertex_count));
    return true;
}

// The bone count and the two masks of the bones the skin records name.
void count_skin_bones(Mesh& mesh)
{
    mesh.bone_count = 0;
    mesh.bone_mask_low = mesh.bone_mask_high = 0;
    for (const SkinRecord& record : mesh.skin_records) {
        const int32_t bone = record.bone;
        mesh.bone_count = std::max(mesh.bone_count, bone + 1);
        if (bone < 32)
            mesh.bone_mask_low |= 1u << bone;
        else if (bone < 64)
            mesh.bone_mask_high |= 1u << (bone - 32);
    }
}

// What follows from a mesh read whole and kept: its own geometry, tangents
// the file did not carry, its bones, skinning data and bounds, and fresh
// render slots. More bones than a mesh may have fail the file.
void finish_reading(ResourceFileReader& reader, Mesh& mesh, bool with_tangent)
{
    mesh.owns_faces = mesh.owns_geometry = true;
    if (!with_tangent)
        mesh.compute_tangents();
    count_skin_bones(mesh);
    if (mesh.bone_count > kMaxMeshBones) {
        reader.fail(core::EngineString::format("Too many bones in mesh %s", mesh.name.c_str()));
        return;
    }
    // A skinning shader needs the data too, but materials are bound
    // after loading: ensure_skinning_data builds it at submission then.
    if (!mesh.skin_records.empty())
        mesh.build_skinning_data();
    mesh.compute_bounds();
    mesh.vertex_slot.dynamic = 0;
    mesh.index_slot.dynamic = 0;
    mesh.sort_key_valid = false;
}

}  // namespace

template <class Io>
void Mesh::transfer(Io& io, int32_t version)
{
    io.string(name);
    io.u32(flags);
    io.string(material_name);

    const bool with_tangent = version == 1 && (flags & kMeshVertexTangents);
    const bool second_uv = !(version == 1 && (flags & kMeshNoSecondUv));
    uint32_t position_count = 0;
    uint32_t vertex_count = 0;
    if (!transfer_positions(io, *this, position_count) || !transfer_skin_records(io, *this, position_count) ||
        !transfer_anim_keys(io, *this, position_count) ||
        !transfer_vertex_table(io, *this, with_tangent, second_uv, position_count, vertex_count) ||
        !transfer_faces(io, *this, vertex_count))
        return;

    if constexpr (Io::kReading) {
        if (io.ok() && refusal.empty())
            finish_reading(io, *this, with_tangent);
    }
}
template void Mesh::transfer(ResourceFileReader&, int32_t);
template void Mesh::transfer(ResourceFileWriter&, int32_t);

bool Mesh::read(ResourceFileReader& reader, int32_t version)
{
    refusal.clear();
    transfer(reader, version);
    return reader.ok() && refusal.empty();
}

}  // namespace zyn::resources
