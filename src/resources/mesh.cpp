/*
 * Reads and writes mesh records through one template, derives the data that the record doesn't
 * hold, and lets copies share geometry through a base pointer. Reading checks indices as they
 * arrive, because the tangent and skinning code later uses them without checks of its own. Once
 * the arrays are in, it computes tangents if the record had none, then bone masks, skinning data
 * and bounds. A copy holds no arrays, so code that needs geometry goes through geometry_owner or
 * face_owner. Material changes go through set_material, which keeps the user counts right.
 */
#include "resources/mesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "resources/material.h"
#include "resources/resource_file_reader.h"
#include "resources/resource_file_writer.h"
#include "resources/record_fields.h"
#include "resources/shader.h"

namespace {

constexpr size_t kPointBytes = 12;
constexpr size_t kSkinWeightBytes = 8;
// The least a skin record takes in the file: bone and weight count, 4 bytes each, with no weights.
// The animation key size below is likewise a minimum: time and two counts.
constexpr size_t kSkinRecordBytes = 8;
constexpr size_t kAnimKeyBytes = 12;
constexpr size_t kFaceBytes = 12;
constexpr float kNormalLengthLimit = 1e-10f;
// Compared with squared lengths, unlike the limit above, so it stands for a length of about 0.003.
constexpr float kTangentLimit = 1e-5f;

// Written out here so that the vertex loop, the hot path of reading a
// resource file, keeps them inline.
inline Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Normalised, or (0, 1, 0) for a vector of length at most 1e-10.
inline Vec3 normalized_or_up(const Vec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length <= kNormalLengthLimit)
        return {0.0f, 1.0f, 0.0f};
    const float inverse = 1.0f / length;
    return {v.x * inverse, v.y * inverse, v.z * inverse};
}

}  // namespace

// The order of the io calls is the file layout, for both directions, so a field moved or added
// here changes the format. A failure returns at once and leaves the mesh partly filled, without
// the derived data computed at the end.
template <class Io>
void Mesh::transfer(Io& io, int32_t version)
{
    io.string(name);
    io.u32(flags);
    io.string(material_name);

    uint32_t position_count = static_cast<uint32_t>(positions.size());
    if (!io.count(position_count, kPointBytes))
        return;
    // The big arrays are filled element by element (reserve and push) rather
    // than resized and then overwritten, so that each output line is written
    // once: reading large files is bound by memory traffic.
    if constexpr (Io::kReading) {
        positions.clear();
        positions.reserve(position_count);
    }
    auto&& position_block = io.block(position_count * kPointBytes);
    if (!io.ok())
        return;
    for (uint32_t i = 0; i < position_count; ++i) {
        // When writing, this is a copy and just its rest point goes out. When reading, the drawn
        // point starts out equal to the rest point.
        MeshPosition position = Io::kReading ? MeshPosition{} : positions[i];
        transfer_xyz(position_block, position.rest);
        if constexpr (Io::kReading) {
            position.current = position.rest;
            positions.push_back(position);
        }
    }

    uint32_t skin_count = static_cast<uint32_t>(skin_records.size());
    if (!io.count(skin_count, kSkinRecordBytes))
        return;
    if constexpr (Io::kReading)
        skin_records.resize(skin_count);
    for (SkinRecord& record : skin_records) {
        int32_t bone = record.bone;
        io.i32(bone);
        // A bone of -1 becomes 255 here, which the bone limit at the end of reading refuses.
        record.bone = static_cast<uint8_t>(bone);
        uint32_t weight_count = static_cast<uint32_t>(record.weights.size());
        if (!io.count(weight_count, kSkinWeightBytes))
            return;
        if constexpr (Io::kReading)
            record.weights.resize(weight_count);
        auto&& weight_block = io.block(weight_count * kSkinWeightBytes);
        if (!io.ok())
            return;
        for (SkinWeight& weight : record.weights) {
            int32_t index = weight.position;
            weight_block.i32(index);
            weight_block.f32(weight.weight);
            if constexpr (Io::kReading) {
                // build_skinning_data indexes its per-position table with this value unchecked, so
                // a bad one has to stop here.
                if (index < 0 || static_cast<uint32_t>(index) >= position_count) {
                    io.fail_damaged("a skin weight for a position the mesh does not have");
                    return;
                }
                weight.position = static_cast<uint16_t>(index);
            }
        }
    }

    if (!io.count(anim_keys.count, kAnimKeyBytes))
        return;
    // The loop below runs on count, so both arrays must have that size before it starts.
    if constexpr (Io::kReading) {
        anim_keys.frames.resize(static_cast<size_t>(anim_keys.count));
        anim_keys.times.resize(static_cast<size_t>(anim_keys.count));
    }
    for (int32_t key = 0; key < anim_keys.count; ++key) {
        VertexAnimFrame& frame = anim_keys.frames[static_cast<size_t>(key)];
        io.i32(anim_keys.times[static_cast<size_t>(key)]);
        for (std::vector<Vec3>* points : {&frame.positions, &frame.normals}) {
            uint32_t point_count = static_cast<uint32_t>(points->size());
            if (!io.count(point_count, kPointBytes))
                return;
            if constexpr (Io::kReading)
                points->resize(point_count);
            auto&& point_block = io.block(point_count * kPointBytes);
            if (!io.ok())
                return;
            for (Vec3& point : *points)
                transfer_xyz(point_block, point);
        }
        // The normals can't be checked yet, since the vertex count comes later in the record; that
        // check follows the vertex loop.
        if (Io::kReading && frame.positions.size() != position_count) {
            io.fail_damaged("a vertex-animation key whose positions are not the mesh's");
            return;
        }
    }

    // Outside version 1 the two flag bits are ignored: no tangent, and a second uv is present.
    const bool with_tangent = version == 1 && (flags & kMeshVertexTangents);
    const bool second_uv = !(version == 1 && (flags & kMeshNoSecondUv));
    // 28 is index 4, colour 4, normal 12 and uv 8; 13 is a tangent of 12 and a sign byte. A
    // version 1 record with both flags set takes 41 bytes a vertex. The total must match the
    // fields transferred below, or the block has the wrong size.
    const size_t vertex_bytes = 28 + (with_tangent ? 13 : 0) + (second_uv ? 8 : 0);
    uint32_t vertex_count = static_cast<uint32_t>(vertices.size());
    if (!io.count(vertex_count, vertex_bytes))
        return;
    if constexpr (Io::kReading) {
        vertices.clear();
        vertices.reserve(vertex_count);
    }
    // Every vertex has the same layout: one check covers them all.
    auto&& vertex_block = io.block(vertex_count * vertex_bytes);
    if (!io.ok())
        return;
    for (uint32_t i = 0; i < vertex_count; ++i) {
        MeshVertex vertex = Io::kReading ? MeshVertex{} : vertices[i];
        int32_t index = vertex.position_index;
        vertex_block.i32(index);
        if constexpr (Io::kReading) {
            if (index < 0 || static_cast<uint32_t>(index) >= position_count) {
                io.fail(EngineString::format("Invalid vertex index %d in mesh %s", index, name.c_str()));
                return;
            }
            vertex.position_index = static_cast<uint16_t>(index);
        }
        vertex_block.u32(vertex.color);
        transfer_xyz(vertex_block, vertex.normal);
        if (with_tangent) {
            // The binormal is stored as one sign and rebuilt from normal and tangent. With normal
            // (0, 0, 1) and tangent (1, 0, 0) the cross product is (0, 1, 0). A binormal of (0,
            // -1, 0) gives a dot product of -1, so the sign is 1 and reading negates the product
            // again.
            uint8_t sign = 0;
            if constexpr (!Io::kReading)
                sign = cross(vertex.normal, vertex.tangent).dot(vertex.binormal) < 0.0f ? 1 : 0;
            transfer_xyz(vertex_block, vertex.tangent);
            vertex_block.u8(sign);
            if constexpr (Io::kReading) {
                vertex.normal = normalized_or_up(vertex.normal);
                vertex.binormal = cross(vertex.normal, vertex.tangent);
                if (sign != 0)
                    vertex.binormal = -vertex.binormal;
            }
        }
        vertex_block.f32(vertex.uv[0]);
        vertex_block.f32(vertex.uv[1]);
        // Read and thrown away, or written as two zeros. Either way the 8 bytes must be passed
        // over to reach the next vertex.
        if (second_uv) {
            float dropped[2] = {0.0f, 0.0f};
            vertex_block.floats(dropped, 2);
        }
        if constexpr (Io::kReading) {
            vertex.color2 = 0;
            vertex.current_normal = vertex.normal;
            vertices.push_back(vertex);
        }
    }
    if (Io::kReading && io.ok()) {
        for (const VertexAnimFrame& frame : anim_keys.frames) {
            if (frame.normals.size() != vertex_count) {
                io.fail_damaged("a vertex-animation key whose normals are not the mesh's");
                return;
            }
        }
    }

    uint32_t face_count = static_cast<uint32_t>(faces.size());
    if (!io.count(face_count, kFaceBytes))
        return;
    if constexpr (Io::kReading)
        faces.resize(face_count);  // small records: zeroing them first costs little
    auto&& face_block = io.block(face_count * kFaceBytes);
    if (!io.ok())
        return;
    for (MeshFace& face : faces) {
        for (uint16_t& corner : face.vertices) {
            int32_t index = corner;
            face_block.i32(index);
            if constexpr (Io::kReading) {
                if (static_cast<uint32_t>(index) >= vertex_count) {  // negative ones too
                    io.fail_damaged("a face that names a vertex the mesh does not have");
                    return;
                }
                corner = static_cast<uint16_t>(index);
            }
        }
    }

    if constexpr (Io::kReading) {
        if (!io.ok())
            return;
        // Set before compute_bounds, which looks for the geometry owner: without it a mesh with a
        // base could be measured by the base's positions.
        owns_faces = owns_geometry = true;
        // Needs the positions, vertices and faces read above, with their indices already checked.
        if (!with_tangent)
            compute_tangents();
        // bone_count is the highest bone plus one, not the number of bones used. Bones 2 and 40
        // give a count of 41, bit 2 in the low mask and bit 8 in the high one. Bones from 64 up
        // fit neither mask and fail the limit below.
        bone_count = 0;
        bone_mask_low = bone_mask_high = 0;
        for (const SkinRecord& record : skin_records) {
            const int32_t bone = record.bone;
            bone_count = std::max(bone_count, bone + 1);
            if (bone < 32)
                bone_mask_low |= 1u << bone;
            else if (bone < 64)
                bone_mask_high |= 1u << (bone - 32);
        }
        if (bone_count > kMaxMeshBones) {
            io.fail(EngineString::format("Too many bones in mesh %s", name.c_str()));
            return;
        }
        if (!skin_records.empty())
            build_skinning_data();
        compute_bounds();
        sort_key_valid = false;
    }
}
// The template body is in this source file, so other sources can link to it just for the types
// instantiated here.
template void Mesh::transfer(ResourceFileReader&, int32_t);
template void Mesh::transfer(ResourceFileWriter&, int32_t);

// Gives back the user count, so the material must still exist when the mesh is destroyed.
Mesh::~Mesh() { set_material(nullptr); }

// A copy of a copy takes over the same base, so copying doesn't lengthen the chain. The base is a
// plain pointer and must outlive the copies. Vertex layout, dirty flag and sort key are not
// carried over and start at their defaults.
std::unique_ptr<Mesh> Mesh::create_copy() const
{
    auto copy = std::make_unique<Mesh>();
    copy->base = base ? base : const_cast<Mesh*>(this);
    // Not a plain assignment: the copy has to be counted as a user of the material.
    copy->set_material(material);
    copy->material_name = material_name;
    copy->flags = flags;
    copy->color = color;
    copy->color2 = color2;
    copy->name = name;
    copy->bone_count = bone_count;
    copy->bone_mask_low = bone_mask_low;
    copy->bone_mask_high = bone_mask_high;
    copy->bounds_min = bounds_min;
    copy->bounds_max = bounds_max;
    copy->bounds_center = bounds_center;
    copy->bounds_radius = bounds_radius;
    copy->extra_word = extra_word;
    copy->skinned_on_cpu = skinned_on_cpu;
    copy->visibility_mask = visibility_mask;
    copy->local_frame = local_frame;
    copy->owns_faces = copy->owns_geometry = false;
    return copy;
}

void Mesh::set_material(Material* new_material)
{
    if (new_material == material)
        return;
    const Material* old = material;
    if (old)
        --material->user_count;
    material = new_material;
    if (material)
        ++material->user_count;
    sort_key_valid = false;
    // The layout is changed just when both the old and the new material have a shader and the
    // kinds differ. A first material therefore leaves vertex_kind as it was.
    if (old && material && old->shader && material->shader &&
        old->shader->vertex_kind() != material->shader->vertex_kind()) {
        vertex_kind = material->shader->vertex_kind();
        vertex_dirty = true;
    }
}

// Asks the current shader, with 0 when there is no material or shader. The vertex_kind field may
// differ from this.
int32_t Mesh::get_vertex_kind() const { return material && material->shader ? material->shader->vertex_kind() : 0; }

// Stops at an owner or at the end of the chain, so a mesh without a base returns itself even if it
// owns nothing.
const Mesh& Mesh::geometry_owner() const
{
    const Mesh* mesh = this;
    while (!mesh->owns_geometry && mesh->base)
        mesh = mesh->base;
    return *mesh;
}

// The cast to const picks the other overload; without it this function would call itself.
Mesh& Mesh::geometry_owner() { return const_cast<Mesh&>(static_cast<const Mesh*>(this)->geometry_owner()); }

// Faces have an ownership flag of their own, so this can end at a different mesh than
// geometry_owner.
const Mesh& Mesh::face_owner() const
{
    const Mesh* mesh = this;
    while (!mesh->owns_faces && mesh->base)
        mesh = mesh->base;
    return *mesh;
}

// Sums a tangent and a binormal from each face into its three vertices, then makes them
// perpendicular to the normal and of unit length. It works on this mesh's own arrays, not on those
// of its base.
void Mesh::compute_tangents()
{
    for (MeshVertex& vertex : vertices) {
        vertex.tangent = Vec3{};
        vertex.binormal = Vec3{};
        // The projection in the last loop assumes a normal of unit length.
        vertex.normal = normalized_or_up(vertex.normal);
    }
    for (const MeshFace& face : faces) {
        MeshVertex* v[3];
        Vec3 p[3];
        for (int i = 0; i < 3; ++i) {
            v[i] = &vertices[face.vertices[i]];
            p[i] = positions[v[i]->position_index].rest;
        }
        const float s1 = v[1]->uv[0] - v[0]->uv[0], s2 = v[2]->uv[0] - v[0]->uv[0];
        const float d1 = v[1]->uv[1] - v[0]->uv[1], d2 = v[2]->uv[1] - v[0]->uv[1];
        const float denominator = s2 * d1 - s1 * d2;
        // A face whose uvs span no area adds nothing, where dividing would give infinities.
        const float r = denominator == 0.0f ? 0.0f : 1.0f / denominator;
        const Vec3 e1 = p[1] - p[0], e2 = p[2] - p[0];
        // For corners (0,0,0), (1,0,0), (0,1,0) with uvs (0,0), (1,0), (0,1), the denominator is
        // -1, t is (1, 0, 0) and b is (0, -1, 0). So t follows growing u, and b runs against
        // growing v.
        const Vec3 t = (e2 * d1 - e1 * d2) * r;
        const Vec3 b = (e2 * s1 - e1 * s2) * r;
        for (MeshVertex* vertex : v) {
            vertex->tangent += t;
            vertex->binormal += b;
        }
    }
    for (MeshVertex& vertex : vertices) {
        const Vec3 n = vertex.normal;
        const Vec3 t = vertex.tangent, b = vertex.binormal;
        // Takes out the part along the normal. If almost nothing is left, a fixed direction
        // crossed with the normal replaces it, and a second one serves normals nearly parallel to
        // the first.
        Vec3 tangent = t - n * n.dot(t);
        if (tangent.length_squared() < kTangentLimit) {
            tangent = n.cross({0.1f, 0.2f, 0.7f});
            if (tangent.length_squared() < kTangentLimit)
                tangent = n.cross({0.73f, 0.17f, 0.35f});
        }
        tangent = normalized_or_up(tangent);
        Vec3 binormal = n.cross(tangent);
        if (binormal.length_squared() < kTangentLimit) {
            tangent = n.cross({0.2f, 0.8f, 0.4f});
            if (tangent.length_squared() < kTangentLimit)
                tangent = n.cross({0.76f, 0.67f, 0.39f});
            tangent = normalized_or_up(tangent);
            binormal = n.cross(tangent);
        }
        // Tests the raw sums, so that mirrored uvs keep their handedness. In the example above,
        // with normal (0, 0, 1), the result is -1 and the binormal becomes (0, -1, 0).
        if (n.cross(t).dot(b) < 0.0f)
            binormal = -binormal;
        vertex.tangent = tangent;
        vertex.binormal = binormal;
    }
    vertex_dirty = true;
}

// Turns the lists of weights per bone into four slots per position, then copies them to the
// vertices that use the position. Expects indices already checked by transfer.
void Mesh::build_skinning_data()
{
    struct Slots {
        uint8_t bones[4] = {0, 0, 0, 0};
        float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };
    std::vector<Slots> per_position(positions.size());
    for (const SkinRecord& record : skin_records) {
        for (const SkinWeight& weight : record.weights) {
            Slots& slots = per_position[weight.position];
            for (int i = 0; i < 4; ++i) {
                // A slot below 1e-5 counts as free. Slots fill in record order, not by size, and
                // weights that come after four filled slots are left out.
                if (slots.weights[i] < 1e-5f) {
                    slots.bones[i] = record.bone;
                    slots.weights[i] = weight.weight;
                    break;
                }
            }
        }
    }
    skinning.assign(vertices.size(), SkinningData{});
    for (size_t v = 0; v < vertices.size(); ++v) {
        const Slots& slots = per_position[vertices[v].position_index];
        SkinningData& data = skinning[v];
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i) {
            data.bones[i] = slots.bones[i];
            data.weights[i] = slots.weights[i];
            data.bone_numbers[i] = static_cast<float>(slots.bones[i]);
            sum += slots.weights[i];
        }
        // A shortfall goes to the first slot: 0.5 and 0.3 become 0.7 and 0.3, and a vertex without
        // weights follows bone 0 fully. A larger sum is scaled down: 0.75 and 0.5 become 0.6 and
        // 0.4. Sums up to 1.0005 are left alone.
        if (sum < 1.0f) {
            data.weights[0] += 1.0f - sum;
        } else if (sum > 1.0005f) {
            for (float& weight : data.weights)
                weight *= 1.0f / sum;
        }
    }
}

// Measures the rest positions of the geometry owner, so it also works on a copy. An empty mesh
// gets a zero box, centre and radius.
void Mesh::compute_bounds()
{
    const Mesh& owner = geometry_owner();
    if (owner.positions.empty()) {
        bounds_min = bounds_max = Vec3{};
    } else {
        bounds_min = Vec3{FLT_MAX, FLT_MAX, FLT_MAX};
        bounds_max = Vec3{-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (const MeshPosition& position : owner.positions) {
            const Vec3& p = position.rest;
            bounds_min = Vec3{std::min(bounds_min.x, p.x), std::min(bounds_min.y, p.y), std::min(bounds_min.z, p.z)};
            bounds_max = Vec3{std::max(bounds_max.x, p.x), std::max(bounds_max.y, p.y), std::max(bounds_max.z, p.z)};
        }
    }
    // The box stays inverted if no x coordinate could be compared, as with NaN; centre and radius
    // then keep their earlier values.
    if (bounds_min.x <= bounds_max.x) {
        bounds_center = (bounds_min + bounds_max) * 0.5f;
        // Half the diagonal, so the sphere encloses the whole box. A box from (0, 0, 0) to (2, 4,
        // 4) has centre (1, 2, 2) and radius 3.
        bounds_radius = (bounds_max - bounds_center).length();
    }
}
